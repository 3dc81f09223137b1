#pragma once

#include "ops/frame_maximize_effect.h"

namespace orvando {

// Auto Maximize: Frame Maximize whose knob is a target level; the gain allowed is the
// distance from the wave's measured average (Average for Auto Maximize) to it.
class AutoMaximizeEffect : public FrameMaximizeEffect {
  public:
    void DescribeParams() override;

    double measuredAverage = 0.0;  // dB, set by the command before the dialog opens

  protected:
    double AllowedLevelDb() const override { return paramValues[0] - measuredAverage; }
};

}  // namespace orvando
