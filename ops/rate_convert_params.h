#pragma once

#include "sdk/frame_effect.h"

namespace orvando {

// The effect dialog's view of Sample Rate Convert: one knob for the new rate (ParamType 34,
// 11025 … 96000 Hz, shown in kHz). It processes nothing; the conversion is RateConvertStage.
class RateConvertParams : public FrameEffect {
  public:
    static constexpr uint32_t kRateType = 34;

    void Start() override {}
    void ApplyParams() override {}
    // Names and the one parameter, in the language of option.language.
    void DescribeParams() override;
};

}  // namespace orvando
