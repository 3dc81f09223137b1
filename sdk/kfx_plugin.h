/* The exports of a version-1 effect plug-in, as the plug-in declares them. Usable from C,
 * so that a plug-in needs nothing of the C++ library; the host looks the functions up by
 * name and calls them through the types of sdk/kfx_exports.h. */
#ifndef ORVANDO_SDK_KFX_PLUGIN_H
#define ORVANDO_SDK_KFX_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Plug-ins build with hidden visibility; only the exports are seen by the host. */
#define KFX_EXPORT __attribute__((visibility("default")))

/* The record handed to SetKfxOption; laid out as the host's KfxOption. */
typedef struct KfxOption {
    int32_t channels;   /* always 2 */
    int32_t sampleRate; /* 44100 for a version-1 library */
    int32_t fullScale;  /* always 32768 */
    int16_t language;   /* nonzero: Japanese texts */
    int16_t reserved;   /* the high half of the fourth word */
} KfxOption;

/* 1 for this interface. */
KFX_EXPORT int32_t GetKfxVer(void);
/* English display name. */
KFX_EXPORT const char* GetKfxName(void);
/* Japanese display name; optional. */
KFX_EXPORT const char* GetKfxJName(void);
/* Called once after loading, before the names are asked for; the plug-in keeps a copy. */
KFX_EXPORT void SetKfxOption(KfxOption* option);
/* Number of parameters, at most 10. */
KFX_EXPORT int32_t GetParamNum(void);
/* The ParamType code of a parameter. */
KFX_EXPORT int32_t GetParamType(int32_t index);
/* A parameter's name, Japanese when the option's language is nonzero. */
KFX_EXPORT const char* GetParamName(int32_t index);
/* The delivered knob value of a parameter; may come at any time, derived values follow. */
KFX_EXPORT void SetParam(double value, int32_t index);
/* Before the frames of a preview or a run. */
KFX_EXPORT void Init(void);
/* One frame, left then right, in 16-bit scale, overwritten with the output. */
KFX_EXPORT void Proceed(double* frame);
/* Optional: `count` frames of two floats each (left, right), in place, in one call; what
 * Proceed gives each of them in turn, taken as doubles and stored back as floats. A host
 * that finds it saves a call per frame; one that does not calls Proceed. */
KFX_EXPORT void ProceedFrames(float* frames, int32_t count);

#ifdef __cplusplus
}
#endif

#endif /* ORVANDO_SDK_KFX_PLUGIN_H */
