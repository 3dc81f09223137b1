#pragma once

#include "sdk/frame_effect.h"

namespace orvando {

// Multiplies both channels by one factor (Normalize's effect). No knobs.
class GainEffect : public FrameEffect {
  public:
    explicit GainEffect(double factor = 1.0) : gain(factor) {}

    void Start() override {}
    void ProcessFrame(StereoFrame* frame) override;

    double gain;
};

}  // namespace orvando
