#pragma once

#include <cstddef>
#include <vector>

#include "sdk/frame_effect.h"

namespace orvando {

// A linear-phase low-pass (or its high-pass complement): a Kaiser-windowed sinc whose pass
// band ends at the cutoff and whose stop band, at least 100 dB down, starts at
// cutoff / 0.95. Sample-rate conversion gives it a cutoff of 0.475 × the lower rate at the
// higher rate, so everything above the lower rate's Nyquist frequency is gone before it can
// fold back. The taps are as many as that transition needs; the delay is half of them
// (latencyFrames).
//
// Parameters (paramValues):
//   0 "Filter"  on when its integer part is 1 or more; off passes frames unchanged;
//   1 "HPF"     integer part 1 or more: the high-pass complement;
//   2 "Cutoff"  pass-band edge in Hz; at or above half of option.sampleRate (or not above
//               0) the filter passes frames unchanged;
//   3 "Gain"    factor on the output.
class SteepLowpass : public FrameEffect {
  public:
    static constexpr double kStopBandDb = 100.0;
    static constexpr double kEdgeRatio = 0.95;  // cutoff / start of the stop band
    static constexpr size_t kMaxTaps = 16383;

    SteepLowpass();

    // Designs the filter for paramValues and option.sampleRate and clears the delay lines.
    void Start() override;
    void ProcessFrame(StereoFrame* frame) override;
    // Designs the filter again; the delay lines are kept while the tap count stays.
    void ApplyParams() override;
    void DescribeParams() override;

    // The taps in use (empty when frames pass unchanged).
    const std::vector<float>& Taps() const { return taps_; }

  private:
    void Design();
    void Clear();

    std::vector<float> taps_;
    // taps_[0 … n / 2 - 1], each twice, for the left and the right sample of a frame; the
    // taps are symmetric, so each one meets the sum of its two frames.
    std::vector<float> pairedTaps_;
    // The last taps_.size() frames as left, right pairs, stored twice so that the window of
    // them is always contiguous: oldest first in forward_, newest first in backward_.
    std::vector<float> forward_;
    std::vector<float> backward_;
    size_t position_ = 0;  // forward_'s slot for the next frame; backward_ uses n - 1 - it
    bool on_ = false;
    float gain_ = 1.0f;
};

}  // namespace orvando
