#pragma once

#include "sdk/block_processing.h"

namespace orvando {

// Multiplies both channels by one factor (Normalize's effect). No knobs.
class GainEffect : public BlockEffect {
  public:
    explicit GainEffect(double factor = 1.0) : gain(factor) {}

    void Start() override {}
    void ProcessBlock(StereoFrame* frames, uint32_t count) override;

    double gain;
};

}  // namespace orvando
