/*
 * Adds the negated channel means from DcAdjust to each block in place, without clamping: with a
 * mean of 0.25, a sample of 0.5 becomes 0.25.
 */
#include "ops/dc_offset_effect.h"

namespace orvando {
namespace {

ORVANDO_BLOCK_KERNEL void Offset(StereoFrame* frames, uint32_t count, float left, float right) {
    for (uint32_t i = 0; i < count; ++i) {
        frames[i].left = left + frames[i].left;
        frames[i].right = right + frames[i].right;
    }
}

}  // namespace

void DcOffsetEffect::ProcessBlock(StereoFrame* frames, uint32_t count) {
    Offset(frames, count, offsetLeft, offsetRight);
}

}  // namespace orvando
