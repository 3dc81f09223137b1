#pragma once

#include "sdk/analyzer.h"

namespace orvando {

// The first pass of DC Adjust: the mean of each channel over the whole wave. Each sample is
// divided by the frame count before it is added, so the sums stay near the samples' scale.
class MeanAnalyzer : public Analyzer {
  public:
    // `frames`: the wave's length, the divisor.
    explicit MeanAnalyzer(double frames = 1.0);

    void Finish() override {}
    void Start() override;
    void AddFrame(const float* frame) override;

    double MeanLeft() const { return sumLeft_; }
    double MeanRight() const { return sumRight_; }

  private:
    double sumLeft_ = 0.0;
    double sumRight_ = 0.0;
    double divisor_;
};

}  // namespace orvando
