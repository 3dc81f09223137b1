#pragma once

#include "sdk/frame_effect.h"

namespace orvando {

// The second pass of DC Adjust: adds a constant to each channel.
class DcOffsetEffect : public FrameEffect {
  public:
    DcOffsetEffect() = default;
    DcOffsetEffect(float left, float right) : offsetLeft(left), offsetRight(right) {}

    void Start() override {}
    void ProcessFrame(StereoFrame* frame) override {
        frame->left = offsetLeft + frame->left;
        frame->right = offsetRight + frame->right;
    }

    float offsetLeft = 0.0f;
    float offsetRight = 0.0f;
};

}  // namespace orvando
