#pragma once

#include "sdk/frame_effect.h"

namespace orvando {

// The knobs of Both Ends Silence Delete, shown in the effect dialog; it processes nothing.
// paramValues: start level (dB), start room (ms), end level (dB), end room (ms).
class BothEndsSilenceDeleteParams : public FrameEffect {
  public:
    void Start() override {}
    void ProcessFrame(StereoFrame* /*frame*/) override {}
    void SetPosition(uint32_t /*frame*/) override {}
    void DescribeParams() override;
};

}  // namespace orvando
