#pragma once

#include <cstdint>

namespace orvando {

// Handed to an effect before it describes itself; plug-ins copy the whole record.
struct KfxOption {
    int32_t channels;    // always 2
    int32_t sampleRate;  // 44100 for a version-1 library; the wave's rate during a run
    int32_t fullScale;   // always 32768
    int16_t language;    // nonzero: Japanese texts
    int16_t reserved;    // the high half of the fourth word
};
static_assert(sizeof(KfxOption) == 16);

}  // namespace orvando
