/* The description record both MP3 plug-ins hand out: the same author and extension, their
   own text and direction. C, for the plug-ins. */
#ifndef ORVANDO_KFM_DESCRIPTION_H
#define ORVANDO_KFM_DESCRIPTION_H

#include <string.h>

#include "sdk/kfm_plugin.h"

static void CopyKfmText(char* target, size_t size, const char* text) {
    strncpy(target, text, size - 1);
    target[size - 1] = '\0';
}

static void FillKfmData(KfmData* data, const char* description, int32_t decodes,
                        const char* extensions) {
    data->head = 1;
    CopyKfmText(data->description, sizeof data->description, description);
    CopyKfmText(data->author, sizeof data->author, "Orvando");
    data->decodes = decodes;
    CopyKfmText(data->extensions, sizeof data->extensions, extensions);
}

#endif
