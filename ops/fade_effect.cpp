#include "ops/fade_effect.h"

#include <algorithm>

namespace orvando {
namespace {

// Frame i of `frames` times base + (first + i) × slope. An int counter: its conversion to
// double vectorises, an unsigned one's does not.
ORVANDO_BLOCK_KERNEL void Ramp(StereoFrame* frames, int32_t n, double base, double first,
                               double slope) {
    for (int32_t i = 0; i < n; ++i) {
        const double g = base + (first + double(i)) * slope;
        frames[i].left = static_cast<float>(frames[i].left * g);
        frames[i].right = static_cast<float>(frames[i].right * g);
    }
}

}  // namespace

FadeEffect::FadeEffect(uint32_t start, uint32_t end, double startGain, double endGain)
    : start_(start), end_(end) {
    paramValues[0] = startGain;
    paramValues[1] = endGain;
}

void FadeEffect::Start() {
    position_ = start_;
    length_ = end_ > start_ ? double(end_ - start_) : 0.0;
    perFrame_ = length_ > 0.0 ? 1.0 / length_ : 0.0;
    startGain_ = paramValues[0];
    endGain_ = paramValues[1];
}

void FadeEffect::ProcessBlock(StereoFrame* frames, uint32_t count) {
    // An empty range has no gain curve (0 / 0); past the end the frames are left alone (the
    // end itself still gets the second gain).
    if (position_ > end_ || length_ == 0.0) return;
    count = static_cast<uint32_t>(std::min<uint64_t>(count, uint64_t(end_) - position_ + 1));
    // The gain steps by a constant: the start gain plus the frame's offset times the slope,
    // the difference of the gains over the length. For Fade In and Out (gains 0 and 1) that is
    // the offset times the reciprocal of the length, or one less it: the quotient of the
    // linear formula differs from it by an ulp of a double at most, which reaches the float
    // result only in rare frames, and the division per frame is gone.
    const double base = startGain_, slope = (endGain_ - startGain_) * perFrame_;
    while (count > 0) {
        const int32_t n = static_cast<int32_t>(std::min(count, kBlockFrames));
        Ramp(frames, n, base, double(position_ - start_), slope);
        frames += n;
        count -= uint32_t(n);
        position_ += uint32_t(n);
    }
}

}  // namespace orvando
