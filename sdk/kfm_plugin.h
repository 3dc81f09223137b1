/* The file-format plug-in interface (.kfm in the program folder's Kfm/): a plug-in converts
 * one file into another in one direction, a foreign file into a PCM wave (decoding) or a
 * 16-bit PCM wave into a foreign file (encoding). Usable from C and C++: the host looks the
 * three exports up by name and calls them through the function types below.
 *
 * Calling order for one conversion: GetKfmData once (the host may also have loaded the
 * library before, only to call GetKfmData while searching); Init once on the user-interface
 * thread, which may ask for settings through the host window; if Init returned nonzero,
 * Process once on a worker thread; then the library is unloaded. A plug-in keeps nothing
 * from one conversion to the next but what its outside library keeps, and tolerates being
 * loaded and unloaded repeatedly. */
#ifndef ORVANDO_SDK_KFM_PLUGIN_H
#define ORVANDO_SDK_KFM_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "sdk/host_window.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Plug-ins build with hidden visibility; only the exports are seen by the host. */
#define KFM_EXPORT __attribute__((visibility("default")))

/* The plug-in's description, a static record inside it. */
typedef struct KfmData {
    int32_t head;          /* 1; the host does not read it */
    char description[256]; /* the plug-in and the library it drives, zero-terminated */
    char author[256];      /* zero-terminated; the host does not read it */
    int32_t decodes;       /* nonzero: its format into a wave; 0: a wave into its format */
    char extensions[256];  /* the extension(s) handled without the dot, e.g. "mp3" */
    void* library;         /* the outside library, non-null when it was found; not read */
} KfmData;

/* What the host hands to Init. The paths stay valid until Process has returned. */
typedef struct KfmInit {
    void* module;           /* the plug-in's own handle, as the host's dlopen returned it */
    HostWindow* window;     /* progress goes there; null when the host has no window */
    const char* outputPath; /* the file to write */
    const char* inputPath;  /* the file to read */
} KfmInit;

/* The layout has no gaps: the handles and pointers are pointer-sized, after 776 bytes. */
#ifdef __cplusplus
static_assert(offsetof(KfmData, library) == 776 && sizeof(KfmData) == 776 + sizeof(void*),
              "KfmData layout");
static_assert(sizeof(KfmInit) == 4 * sizeof(void*), "KfmInit layout");
#else
_Static_assert(offsetof(KfmData, library) == 776 && sizeof(KfmData) == 776 + sizeof(void*),
               "KfmData layout");
_Static_assert(sizeof(KfmInit) == 4 * sizeof(void*), "KfmInit layout");
#endif

/* The description; the same record on every call. User-interface thread. */
KFM_EXPORT KfmData* GetKfmData(void);
/* Takes the record (a copy of its values) and may ask the user for settings: nonzero to go
 * on with Process, 0 to refuse (library missing, settings cancelled; the plug-in has told
 * the user what it had to). User-interface thread. */
KFM_EXPORT int32_t Init(KfmInit* init);
/* Converts, posting HOST_COMMAND_PROGRESS with the percentage to the window as it goes, and
 * reports its own errors in message boxes. Its result is the plug-in's own; the host does
 * not look at it. Worker thread. */
KFM_EXPORT int32_t Process(void);

/* Optional exports, looked up by name; the host does without them.
 *
 * A plug-in that converts both ways exports GetKfmDataFor: the record of one direction
 * (decodes nonzero: its format into a wave; 0: a wave into its format). The host calls it in
 * place of GetKfmData with the direction it searches or converts in; the Init and Process that
 * follow in the same load work in the direction last asked for. Its GetKfmData hands out the
 * decoding record, so a host that knows only the three calls still opens files with it.
 *
 * An encoding plug-in that reads every wave the editor writes as it is (8, 16 and 24-bit
 * integers, 32-bit floats: format 1 with floats in 16-bit scale, or format 3 in unit scale)
 * exports KfmTakesAnyDepth returning nonzero; the host then hands it the wave at its own depth
 * in place of a 16-bit copy. */
KFM_EXPORT KfmData* GetKfmDataFor(int32_t decodes);
KFM_EXPORT int32_t KfmTakesAnyDepth(void);

typedef KfmData* (*GetKfmDataFunction)(void);
typedef KfmData* (*GetKfmDataForFunction)(int32_t decodes);
typedef int32_t (*KfmTakesAnyDepthFunction)(void);
typedef int32_t (*KfmInitFunction)(KfmInit* init);
typedef int32_t (*KfmProcessFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVANDO_SDK_KFM_PLUGIN_H */
