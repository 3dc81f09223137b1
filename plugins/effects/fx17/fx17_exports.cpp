// The exports of a version-2 effect plug-in.

#include <cstdint>

#include "plugins/effects/fx17/steep_lowpass.h"
#include "sdk/kfx_exports.h"

extern "C" {

int32_t GetKfxVer() {
    return 2;
}

// The plug-in's one effect; it stays the library's.
orvando::FrameEffect* GetEffect() {
    static orvando::SteepLowpass effect;
    return &effect;
}
}
