/* The exports every version-1 effect of this program answers alike. A plug-in defines
 * kParamCount, kTypes, kEnglishNames, kJapaneseNames, params, option and Recompute() before
 * it includes this file, and writes GetKfxName, Init and Proceed itself. */
#include "sdk/kfx_plugin.h"

KFX_EXPORT int32_t GetKfxVer(void) {
    return 1;
}

KFX_EXPORT void SetKfxOption(KfxOption* newOption) {
    if (newOption) option = *newOption;
}

KFX_EXPORT int32_t GetParamNum(void) {
    return kParamCount;
}

KFX_EXPORT int32_t GetParamType(int32_t index) {
    return index >= 0 && index < kParamCount ? kTypes[index] : 0;
}

KFX_EXPORT const char* GetParamName(int32_t index) {
    if (index < 0 || index >= kParamCount) return "";
    return option.language ? kJapaneseNames[index] : kEnglishNames[index];
}

/* A plug-in recomputes its derived values at once, whenever a knob moves. */
KFX_EXPORT void SetParam(double value, int32_t index) {
    if (index < 0 || index >= kParamCount) return;
    params[index] = value;
    Recompute();
}
