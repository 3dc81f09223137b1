/* gogo.kfm: saves waves as MP3 by driving the encoder library libgogo.so frame by frame. The
 * library comes from the program folder (the parent of Kfm/); failing that, ORVANDO_GOGO_DLL
 * may name it by absolute path. The settings are asked for at every Init, starting from the
 * defaults. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/fileformat/kfm_description.h"
#include "plugins/fileformat/program_library.h"
#include "sdk/host_window.h"
#include "sdk/kfm_plugin.h"

enum {
    kItemInput = 1,
    kItemOutput = 2,
    kItemMode = 3,
    kItemBitrate = 4,
    kItemPsycho = 8,
    kItemFrames = 15,
    kCannotOpenInput = 13,
    kFinished = 1
};

enum { kDefaultMode = 2, kDefaultBitrate = 8, kDefaultPsycho = 0 };

static const char* const kModes[] = {"モノラル/強制モノラル", "ステレオ", "ジョイントステレオ",
                                     "ミッドサイドステレオ", "デュアルチャネル"};
static const char* const kBitrateTexts[] = {"32",  "40",  "48",  "56",  "64",  "80",  "96",
                                            "112", "128", "160", "192", "224", "256", "320"};
static const uint32_t kBitrates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
#define COUNT(array) ((int32_t)(sizeof(array) / sizeof((array)[0])))

typedef uint32_t (*PlainFunction)(void);
typedef uint32_t (*SetConfigureFunction)(uint32_t item, uint32_t value, const void* pointer);
typedef uint32_t (*GetConfigureFunction)(uint32_t item, void* out);

/* The encoder as Process uses it: loaded by the first Process and kept while its end call
 * fails, so that a later Process reuses it as it is. */
static void* encoder;
static PlainFunction initializeWork;
static SetConfigureFunction setConfigure;
static GetConfigureFunction getConfigure;
static PlainFunction detectConfigure;
static PlainFunction processFrame;
static PlainFunction closeCoder;
static PlainFunction endCoder;

static KfmData data;
static KfmInit received;
/* From Init to Process: indexes into kModes and kBitrates, and the check box. */
static int32_t mode = kDefaultMode;
static int32_t bitrate = kDefaultBitrate;
static int32_t psycho = kDefaultPsycho;

/* The library beside the program, else the one ORVANDO_GOGO_DLL names by absolute path (a
 * relative one would depend on the current directory). */
static void* LocateEncoder(void) {
    void* library = OpenProgramLibrary("libgogo.so");
    if (library) return library;
    const char* path = getenv("ORVANDO_GOGO_DLL");
    if (!path || path[0] != '/') return NULL;
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

/* dlsym hands out object pointers; the copy into a function pointer is what POSIX allows. */
static int Lookup(void* target, size_t size, const char* name) {
    void* address = dlsym(encoder, name);
    memcpy(target, &address, size);
    return address != NULL;
}

static int LookupEncoder(void) {
    void* unused;
    int found = Lookup(&initializeWork, sizeof initializeWork, "MPGE_initializeWork");
    found &= Lookup(&setConfigure, sizeof setConfigure, "MPGE_setConfigure");
    found &= Lookup(&getConfigure, sizeof getConfigure, "MPGE_getConfigure");
    found &= Lookup(&detectConfigure, sizeof detectConfigure, "MPGE_detectConfigure");
    found &= Lookup(&processFrame, sizeof processFrame, "MPGE_processFrame");
    found &= Lookup(&closeCoder, sizeof closeCoder, "MPGE_closeCoder");
    found &= Lookup(&endCoder, sizeof endCoder, "MPGE_endCoder");
    /* Never called, but a library without them is not the one this plug-in knows. */
    found &= Lookup(&unused, sizeof unused, "MPGE_getVersion");
    found &= Lookup(&unused, sizeof unused, "MPGE_getUnitStates");
    return found;
}

static void Tell(const char* text) {
    HostShowMessage(received.window, text, HOST_ICON_STOP);
}

KFM_EXPORT KfmData* GetKfmData(void) {
    void* found = LocateEncoder();
    FillKfmData(&data, "GOGO.DLL Wrapping ... MP3 Encoder", 0, "mp3");
    /* Only tells that the library was found: it is freed again at once. */
    data.library = found;
    if (found) dlclose(found);
    return &data;
}

/* The settings dialog "午後のこ～だ設定", on the defaults. 1 for OK, 0 for Cancel; without a
 * window to ask with, the defaults stand. */
static int AskSettings(void) {
    HostDialogField fields[3] = {
        {HOST_FIELD_LIST, "エンコードモード", kModes, COUNT(kModes), kDefaultMode, 0},
        {HOST_FIELD_LIST, "ビットレート", kBitrateTexts, COUNT(kBitrateTexts), kDefaultBitrate, 0},
        {HOST_FIELD_CHECK, "音響心理解析", NULL, 0, 0, kDefaultPsycho},
    };
    HostDialog dialog = {"午後のこ～だ設定", fields, 3, "OK", "ｷｬﾝｾﾙ"};
    mode = kDefaultMode;
    bitrate = kDefaultBitrate;
    psycho = kDefaultPsycho;
    const int32_t answer = HostRunDialog(received.window, &dialog);
    if (answer == 0) return 0;
    if (answer < 0) return 1;
    if (fields[0].selected >= 0 && fields[0].selected < COUNT(kModes)) mode = fields[0].selected;
    if (fields[1].selected >= 0 && fields[1].selected < COUNT(kBitrates))
        bitrate = fields[1].selected;
    psycho = fields[2].checked ? 1 : 0;
    return 1;
}

KFM_EXPORT int32_t Init(KfmInit* init) {
    if (init) received = *init;
    void* library = LocateEncoder();
    if (!library) return 0;
    const int ok = AskSettings();
    dlclose(library);
    return ok;
}

static int32_t Encode(void) {
    const uint32_t ready = initializeWork();
    if (ready != 0) return (int32_t)ready;
    setConfigure(kItemOutput, 0, received.outputPath);
    setConfigure(kItemInput, 0, received.inputPath);
    setConfigure(kItemBitrate, kBitrates[bitrate], NULL);
    setConfigure(kItemPsycho, (uint32_t)psycho, NULL);
    setConfigure(kItemMode, (uint32_t)mode, NULL);
    const uint32_t detected = detectConfigure();
    if (detected != 0) {
        Tell(detected == kCannotOpenInput ? "入力ファイルを開けませんでした\n"
                                          : "解析エラーが発生しました\n");
    } else {
        uint32_t total = 0;
        getConfigure(kItemFrames, &total);
        /* One report per frame, before it is encoded; the host drops repeated percents. */
        uint32_t done = 0;
        uint32_t result;
        do {
            if (total != 0)
                HostPost(received.window, HOST_COMMAND_PROGRESS, done / ((total + 99) / 100));
            ++done;
            result = processFrame();
        } while (result == 0);
        if (result != kFinished) {
            char text[96];
            snprintf(text, sizeof text, "エラーが発生しました errcode = %d \n", (int)result);
            Tell(text);
        }
    }
    closeCoder();
    const uint32_t ended = endCoder();
    if (ended == 0) {
        dlclose(encoder);
        encoder = NULL;
    }
    return (int32_t)ended;
}

KFM_EXPORT int32_t Process(void) {
    if (!encoder) {
        encoder = LocateEncoder();
        if (!encoder) {
            Tell(
                "DLLの読み込みを失敗しました。\nDLLをEXEファイルと同じディレクトリへ複写してくださ"
                "い\n");
            return -1;
        }
        if (!LookupEncoder()) {
            Tell("DLLの内容を正しく識別することが出来ませんでした\n");
            dlclose(encoder);
            encoder = NULL;
            return -2;
        }
    }
    return Encode();
}
