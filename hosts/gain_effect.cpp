/*
 * Scales stereo frames in place by one factor, handing the gain over once per block.
 */
#include "hosts/gain_effect.h"

namespace orvando {
namespace {

// Multiplies in double, then rounds to float; nothing is clamped.
ORVANDO_BLOCK_KERNEL void Scale(StereoFrame* frames, uint32_t count, double gain) {
    for (uint32_t i = 0; i < count; ++i) {
        frames[i].left = static_cast<float>(frames[i].left * gain);
        frames[i].right = static_cast<float>(frames[i].right * gain);
    }
}

}  // namespace

void GainEffect::ProcessBlock(StereoFrame* frames, uint32_t count) {
    Scale(frames, count, gain);
}

}  // namespace orvando
