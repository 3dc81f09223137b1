#pragma once

#include "sdk/block_processing.h"

namespace orvando {

// The first pass of DC Adjust: the mean of each channel over the whole wave. The samples are
// summed in blocks, four partial sums each, and the blocks' sums added up: far fewer roundings
// in a row than one running total of every sample, and one division at the end. The samples
// of a 16-bit file sum exactly.
class MeanAnalyzer : public BlockAnalyzer {
  public:
    // `frames`: the wave's length, the divisor.
    explicit MeanAnalyzer(double frames = 1.0);

    void Finish() override {}
    void Start() override;
    void AddFrame(const float* frame) override;
    void AddFrames(const StereoFrame* frames, uint32_t count) override;

    double MeanLeft() const { return sumLeft_ / divisor_; }
    double MeanRight() const { return sumRight_ / divisor_; }

  private:
    double sumLeft_ = 0.0;
    double sumRight_ = 0.0;
    double divisor_;
};

}  // namespace orvando
