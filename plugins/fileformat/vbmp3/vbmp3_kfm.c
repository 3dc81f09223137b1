/* VBMP3.kfm: opens MP3 files by driving the decoder library libvbmp3.so, which decodes into a
 * wave file on a thread of its own; this plug-in only turns its state into progress. The
 * library comes from the program folder (the parent of Kfm/) and stays loaded as long as the
 * plug-in is. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <stdatomic.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#include "plugins/fileformat/kfm_description.h"
#include "plugins/fileformat/program_library.h"
#include "sdk/host_window.h"
#include "sdk/kfm_plugin.h"

/* The library's records as far as this plug-in reads them: the information record is 272
 * bytes with the total length in its last field, the state record 32 bytes with the position
 * (in the same unit) first. */
typedef struct DecoderInfo {
    int32_t words[67];
    int32_t length;
} DecoderInfo;

typedef struct DecoderState {
    int32_t position;
    int32_t rest[7];
} DecoderState;

_Static_assert(sizeof(DecoderInfo) == 272, "information record");
_Static_assert(sizeof(DecoderState) == 32, "state record");

typedef int32_t (*NotifyFunction)(int32_t code, int32_t value);
typedef int32_t (*CallbackFunction)(NotifyFunction notify);
typedef int32_t (*DecodeWaveFunction)(const char* outputPath);
typedef int32_t (*PlainFunction)(void);
typedef int32_t (*OpenFunction)(const char* path, DecoderInfo* info);
typedef int32_t (*GetStateFunction)(DecoderState* state);

static void* library;
static CallbackFunction decoderCallback;
static DecodeWaveFunction decoderDecodeWave;
static PlainFunction decoderInit;
static PlainFunction decoderFree;
static OpenFunction decoderOpen;
static PlainFunction decoderClose;
static GetStateFunction decoderGetState;

static KfmData data;
static KfmInit received;
/* Set by Process, cleared by the library's thread through Notify. */
static atomic_int_least32_t decoding;

/* dlsym hands out object pointers; the copy into a function pointer is what POSIX allows. */
static void Lookup(void* target, size_t size, const char* name) {
    void* address = dlsym(library, name);
    memcpy(target, &address, size);
}

__attribute__((constructor)) static void LoadDecoder(void) {
    library = OpenProgramLibrary("libvbmp3.so");
    if (!library) return;
    Lookup(&decoderCallback, sizeof decoderCallback, "vbmp3_callback");
    Lookup(&decoderDecodeWave, sizeof decoderDecodeWave, "vbmp3_decodeWave");
    Lookup(&decoderInit, sizeof decoderInit, "vbmp3_init");
    Lookup(&decoderFree, sizeof decoderFree, "vbmp3_free");
    Lookup(&decoderOpen, sizeof decoderOpen, "vbmp3_open");
    Lookup(&decoderClose, sizeof decoderClose, "vbmp3_close");
    Lookup(&decoderGetState, sizeof decoderGetState, "vbmp3_getState");
    if (decoderInit) decoderInit();
}

__attribute__((destructor)) static void UnloadDecoder(void) {
    if (!library) return;
    if (decoderFree) decoderFree();
    dlclose(library);
    library = NULL;
}

/* Codes 0 (done) and 4 (stopped) end the decoding; the others are the library's own. */
static int32_t Notify(int32_t code, int32_t value) {
    (void)value;
    if (code == 0 || code == 4) atomic_store(&decoding, 0);
    return code;
}

KFM_EXPORT KfmData* GetKfmData(void) {
    FillKfmData(&data, "VBMP3.DLL Wrapping ... MP3 Decoder", 1, "mp3");
    data.library = library;
    return &data;
}

KFM_EXPORT int32_t Init(KfmInit* init) {
    if (init) received = *init;
    return library != NULL;
}

KFM_EXPORT int32_t Process(void) {
    DecoderInfo info;
    memset(&info, 0, sizeof info);
    if (!decoderOpen || !decoderOpen(received.inputPath, &info)) return 0;
    if (decoderCallback) decoderCallback(Notify);
    atomic_store(&decoding, 1);
    if (decoderDecodeWave && decoderDecodeWave(received.outputPath)) {
        const struct timespec pause = {0, 100 * 1000 * 1000};
        while (atomic_load(&decoding)) {
            DecoderState state;
            memset(&state, 0, sizeof state);
            if (decoderGetState) decoderGetState(&state);
            /* A total of 0 (unknown) shows 0 %; the product is taken in 64 bits so that a
             * position past 21 million units cannot wrap. */
            const int32_t percent =
                info.length > 0 ? (int32_t)((int64_t)state.position * 100 / info.length) : 0;
            HostPost(received.window, HOST_COMMAND_PROGRESS, percent);
            nanosleep(&pause, NULL);
        }
    }
    return decoderClose ? decoderClose() : 0;
}
