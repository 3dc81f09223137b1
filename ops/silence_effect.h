#pragma once

#include "sdk/frame_effect.h"

namespace orvando {

// Silence: every frame handed to it becomes 0 (a selection-only run silences the selected
// frames of the selected channel and keeps the length).
class SilenceEffect : public FrameEffect {
  public:
    void Start() override {}
    void ProcessFrame(StereoFrame* frame) override { *frame = StereoFrame{0.0f, 0.0f}; }
};

}  // namespace orvando
