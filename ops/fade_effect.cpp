#include "ops/fade_effect.h"

namespace orvando {

FadeEffect::FadeEffect(uint32_t start, uint32_t end, double startGain, double endGain)
    : start_(start), end_(end) {
    paramValues[0] = startGain;
    paramValues[1] = endGain;
}

void FadeEffect::Start() {
    position_ = start_;
    length_ = end_ > start_ ? double(end_ - start_) : 0.0;
    startGain_ = paramValues[0];
    endGain_ = paramValues[1];
}

void FadeEffect::ProcessFrame(StereoFrame* frame) {
    // An empty range has no gain curve (0 / 0); past the end the frames are left alone.
    if (position_ > end_ || length_ == 0.0) return;
    const double t = (position_ - start_) / length_;
    const double g = (1.0 - t) * startGain_ + t * endGain_;
    frame->left = static_cast<float>(frame->left * g);
    frame->right = static_cast<float>(frame->right * g);
    ++position_;
}

}  // namespace orvando
