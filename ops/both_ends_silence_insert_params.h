#pragma once

#include "sdk/frame_effect.h"

namespace orvando {

// The knobs of Both Ends Silence Insert, shown in the effect dialog; it processes nothing.
// paramValues: silence before the wave and after it, in seconds.
class BothEndsSilenceInsertParams : public FrameEffect {
  public:
    void Start() override {}
    void ProcessFrame(StereoFrame* /*frame*/) override {}
    void SetPosition(uint32_t /*frame*/) override {}
    void DescribeParams() override;
};

}  // namespace orvando
