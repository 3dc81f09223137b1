/*
 * Adds a second wave to the frames passing through, with a separate gain for each channel. Open
 * stores the rate that ApplyParams uses to turn the delay into frames, so it has to come first.
 * ProcessFrame then counts frames in position_, which Start zeroes and SetPosition moves when
 * playback jumps back.
 */
#include "ops/real_mix_effect.h"

#include <cmath>

namespace orvando {
namespace {

double Level(double db) {
    return std::trunc(std::pow(10.0, db * 0.05) * 32768.0);
}

}  // namespace

bool RealMixEffect::Open(const std::string& path, uint32_t waveRate) {
    if (!clipReader_.Open(path, nullptr)) return false;
    if (waveRate != 0) option.sampleRate = static_cast<int32_t>(waveRate);
    return true;
}

void RealMixEffect::Start() {
    position_ = 0;
}

void RealMixEffect::ApplyParams() {
    mixGain = static_cast<float>(Level(paramValues[2]) / 32768.0);
    const double delay = std::trunc(option.sampleRate * paramValues[0]);
    delayFrames = delay > 0.0 ? static_cast<uint32_t>(std::fmin(delay, 4294967295.0)) : 0;
    // Pan enters with opposite signs: at 20 dB the left level is 3276 and the right 327680,
    // against 32768 for both at 0 dB.
    gainLeft = static_cast<float>(Level(-paramValues[1]) / option.fullScale * mixGain);
    gainRight = static_cast<float>(Level(paramValues[1]) / option.fullScale * mixGain);
}

void RealMixEffect::SetPosition(uint32_t frame) {
    // Playback jumped back: the preview loop started again.
    if (lastPlayPosition_ > frame) position_ = int64_t(frame) - int64_t(selectionStart);
    lastPlayPosition_ = frame;
}

void RealMixEffect::ProcessFrame(StereoFrame* frame) {
    // From position 0 with a delay of 22050, k is negative for the first 22050 frames; they pass
    // unchanged but still advance the count.
    const int64_t k = position_ - int64_t(delayFrames);
    ++position_;
    if (k < 0 || k >= int64_t(clipReader_.GetFrames())) return;
    uint32_t count = 1;
    const StereoFrame* other = clipReader_.ReadFrames(static_cast<uint32_t>(k), &count);
    if (count == 0) return;
    frame->left = static_cast<float>(double(gainLeft) * other->left + frame->left);
    frame->right = static_cast<float>(double(gainRight) * other->right + frame->right);
}

void RealMixEffect::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Mix Ex";
    japaneseName = japanese ? "リアルミックス" : "";
    paramCount = 0;
    AddParam(japanese ? "遅れ (sec)" : "Late (sec)", 29);
    AddParam(japanese ? "定位 (L<->R)" : "Pan (L<->R)", 15);
    AddParam(japanese ? "ﾐｯｸｽ (dB)" : "Mix (dB)", 2);
}

}  // namespace orvando
