#include "ops/frame_maximize_effect.h"

#include "sdk/param_type.h"

#include <algorithm>
#include <cmath>

namespace orvando {
namespace {

// A knob of its own range, 0 .. 40: bit 31 set, A = 40, B = 0.
constexpr uint32_t kVolumeRange = param_type::CustomRange(40, 0);

float& Channel(StereoFrame& frame, int c) {
    return c == 0 ? frame.left : frame.right;
}

}  // namespace

FrameMaximizeEffect::FrameMaximizeEffect() : ring_(kRingFrames, StereoFrame{0.0f, 0.0f}) {
    tailFrames = kRingFrames;
    latencyFrames = kRingFrames;
}

void FrameMaximizeEffect::Start() {
    std::fill(ring_.begin(), ring_.end(), StereoFrame{0.0f, 0.0f});
    write_ = 0;
    previous_ = kRingFrames - 1;
    for (int c = 0; c < 2; ++c) {
        stretchStart_[c] = 0;
        stretchPeak_[c] = 0.0f;
    }
    ApplyParams();
}

void FrameMaximizeEffect::ApplyParams() {
    // std::trunc, not an integer cast: an unmeasurable average (silence) allows an
    // infinite gain, which no integer holds.
    maxGain = std::trunc(std::pow(10.0, AllowedLevelDb() * 0.05) * 32768.0) / option.fullScale;
}

void FrameMaximizeEffect::ProcessFrame(StereoFrame* frame) {
    // The slot about to be written holds the frame of kRingFrames frames ago: the output.
    const StereoFrame out = ring_[write_];
    ring_[write_] = *frame;
    const double fullScale = option.fullScale;
    for (int c = 0; c < 2; ++c) {
        const float x = Channel(*frame, c);
        const float xp = Channel(ring_[previous_], c);
        // The product in double: two tiny floats of one sign would round to zero in float.
        if (double(x) * xp <= 0.0 && x <= 0.0f) {
            // The signal fell to zero or below: the open stretch ends just before x. A silent
            // stretch is left alone, which also keeps it silent under an infinite maxGain.
            const float peak = stretchPeak_[c];
            if (peak > 0.0f) {
                const double g = std::min(fullScale / peak, maxGain);
                for (uint32_t s = stretchStart_[c]; s != write_;
                     s = s + 1 == kRingFrames ? 0 : s + 1) {
                    float& v = Channel(ring_[s], c);
                    v = static_cast<float>(v * g);
                }
            }
            stretchStart_[c] = write_;
            stretchPeak_[c] = 0.0f;
        }
        stretchPeak_[c] = std::max(stretchPeak_[c], std::fabs(x));
    }
    *frame = out;
    previous_ = write_;
    write_ = write_ + 1 == kRingFrames ? 0 : write_ + 1;
}

void FrameMaximizeEffect::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Frame Maximize";
    japaneseName = japanese ? "フレームマキシマイズ" : "";
    paramCount = 0;
    AddParam(japanese ? "ﾎﾞﾘｭｰﾑ (dB)" : "Volume (dB)", kVolumeRange);
}

}  // namespace orvando
