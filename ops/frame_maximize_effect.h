#pragma once

#include <cstdint>
#include <vector>

#include "sdk/frame_effect.h"

namespace orvando {

// Frame Maximize: every stretch of a channel between two falling zero crossings is scaled so
// that its peak reaches full scale, by at most maxGain. A stretch is known only once it has
// closed, so frames wait in a ring of 0.4 s (at 44.1 kHz) and come out exactly that many
// frames later; the run drops that latency at the start and feeds as much silence at the end,
// which closes the last stretches. A stretch open longer than the ring is scaled only in the
// part still in the ring when it closes.
class FrameMaximizeEffect : public FrameEffect {
  public:
    static constexpr uint32_t kRingFrames = 17640;

    FrameMaximizeEffect();

    // Clears the ring and the open stretches, then takes over the knob.
    void Start() override;
    void ProcessFrame(StereoFrame* frame) override;
    // maxGain from the knob's level, as every built-in level operation turns dB into a factor.
    void ApplyParams() override;
    void DescribeParams() override;

    double maxGain = 1.0;  // the largest gain a stretch may get

  protected:
    // The level in dB whose gain is the largest allowed.
    virtual double AllowedLevelDb() const { return paramValues[0]; }

  private:
    std::vector<StereoFrame> ring_;
    uint32_t write_ = 0;
    uint32_t previous_ = kRingFrames - 1;
    uint32_t stretchStart_[2] = {0, 0};
    float stretchPeak_[2] = {0.0f, 0.0f};
};

}  // namespace orvando
