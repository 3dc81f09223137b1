#pragma once

#include "sdk/block_processing.h"

namespace orvando {

// The second pass of DC Adjust: adds a constant to each channel.
class DcOffsetEffect : public BlockEffect {
  public:
    DcOffsetEffect() = default;
    DcOffsetEffect(float left, float right) : offsetLeft(left), offsetRight(right) {}

    void Start() override {}
    void ProcessBlock(StereoFrame* frames, uint32_t count) override;

    float offsetLeft = 0.0f;
    float offsetRight = 0.0f;
};

}  // namespace orvando
