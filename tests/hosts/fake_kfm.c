/* File-format plug-ins with the faults the real ones cannot have, one variant per build:
 *   FAKE_DECODES, FAKE_EXTENSIONS  the description record
 *   FAKE_REFUSE                    Init returns 0
 *   FAKE_NO_DATA, FAKE_NO_PROCESS  an export is missing
 *   FAKE_VANISH                    GetKfmData removes the plug-in's own file, so that the
 *                                  host's second load of it fails
 * Process writes a text into the output file: the input path, then "worker" or "same thread"
 * for the thread it ran on compared with Init's, then "module ok" when KfmInit.module is
 * this library's own handle. It posts 50, 50, 100 and shows one message. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

#include "sdk/host_window.h"
#include "sdk/kfm_plugin.h"

#ifndef FAKE_DECODES
#define FAKE_DECODES 1
#endif
#ifndef FAKE_EXTENSIONS
#define FAKE_EXTENSIONS "mp3"
#endif

static KfmData data = {1, "fake", "tests", FAKE_DECODES, FAKE_EXTENSIONS, NULL};
static KfmInit received;
static pthread_t initThread;

__attribute__((unused)) static const char* OwnPath(void) {
    Dl_info info;
    return dladdr((void*)&data, &info) && info.dli_fname ? info.dli_fname : "";
}

#ifndef FAKE_NO_DATA
KFM_EXPORT KfmData* GetKfmData(void) {
#ifdef FAKE_VANISH
    unlink(OwnPath());
#endif
    return &data;
}
#endif

KFM_EXPORT int32_t Init(KfmInit* init) {
    received = *init;
    initThread = pthread_self();
#ifdef FAKE_REFUSE
    return 0;
#else
    return 1;
#endif
}

#ifndef FAKE_NO_PROCESS
KFM_EXPORT int32_t Process(void) {
    HostPost(received.window, HOST_COMMAND_PROGRESS, 50);
    HostPost(received.window, HOST_COMMAND_PROGRESS, 50);
    HostPost(received.window, HOST_COMMAND_PROGRESS, 100);
    HostShowMessage(received.window, "fake: converted", HOST_ICON_INFORMATION);
    void* own = dlopen(OwnPath(), RTLD_NOW | RTLD_NOLOAD);
    if (own) dlclose(own);
    FILE* out = fopen(received.outputPath, "w");
    if (!out) return 1;
    fprintf(out, "%s\n%s\n%s\n", received.inputPath,
            pthread_equal(initThread, pthread_self()) ? "same thread" : "worker",
            own && own == received.module ? "module ok" : "module wrong");
    fclose(out);
    return 0;
}
#endif
