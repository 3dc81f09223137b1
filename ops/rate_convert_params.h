#pragma once

#include <array>
#include <cstdint>

#include "sdk/frame_effect.h"

namespace orvando {

// The effect dialog's view of Sample Rate Convert: one knob for the new rate (ParamType 34,
// 11025 … 96000 Hz, shown in kHz). It processes nothing; the conversion is RateConvertStage.
class RateConvertParams : public FrameEffect {
  public:
    static constexpr uint32_t kRateType = 34;
    // The rates offered to pick besides the knob, in Hz; those outside its range too.
    static constexpr std::array<uint32_t, 11> kStandardRates = {
        8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

    void Start() override {}
    void ApplyParams() override {}
    // Names and the one parameter, in the language of option.language.
    void DescribeParams() override;
};

}  // namespace orvando
