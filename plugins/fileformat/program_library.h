/* Loads an outside library from the program folder: the parent of the folder (Kfm/) this
 * plug-in was loaded from, taken from the plug-in's own path, never the current directory or
 * the system's search path. A bare name resolved through the plug-in's run path would do the
 * same, but a sanitizer's dlopen interceptor makes itself the caller whose run path counts. */
#ifndef ORVANDO_PLUGINS_FILEFORMAT_PROGRAM_LIBRARY_H
#define ORVANDO_PLUGINS_FILEFORMAT_PROGRAM_LIBRARY_H

#include <dlfcn.h>
#include <limits.h>
#include <string.h>

static const char programLibraryAnchor = 0;

/* The library's handle, or NULL when it is not in the program folder or does not load. */
static void* OpenProgramLibrary(const char* name) {
    Dl_info info;
    if (!dladdr(&programLibraryAnchor, &info) || !info.dli_fname || info.dli_fname[0] != '/')
        return NULL;
    char path[PATH_MAX];
    const size_t length = strlen(info.dli_fname);
    if (length >= sizeof path) return NULL;
    memcpy(path, info.dli_fname, length + 1);
    for (int cut = 0; cut < 2; ++cut) { /* the plug-in's name, then "Kfm" */
        char* slash = strrchr(path, '/');
        if (!slash || slash == path) return NULL;
        *slash = '\0';
    }
    const size_t folder = strlen(path);
    if (folder + 1 + strlen(name) >= sizeof path) return NULL;
    path[folder] = '/';
    strcpy(path + folder + 1, name);
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

#endif /* ORVANDO_PLUGINS_FILEFORMAT_PROGRAM_LIBRARY_H */
