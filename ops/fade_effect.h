#pragma once

#include <cstdint>

#include "sdk/block_processing.h"

namespace orvando {

// Fade In and Fade Out: a linear gain from the first of paramValues at `start` towards the
// second at `end`, over the frames of [start, end) handed to it in order (a selection-only
// run). The last frame gets (n − 1) / n of the way, n being end − start.
class FadeEffect : public BlockEffect {
  public:
    FadeEffect(uint32_t start, uint32_t end, double startGain, double endGain);
    static FadeEffect FadeIn(uint32_t start, uint32_t end) { return {start, end, 0.0, 1.0}; }
    static FadeEffect FadeOut(uint32_t start, uint32_t end) { return {start, end, 1.0, 0.0}; }

    void Start() override;
    void ProcessBlock(StereoFrame* frames, uint32_t count) override;

  private:
    uint32_t start_;
    uint32_t end_;
    uint32_t position_ = 0;
    double startGain_ = 0.0;
    double endGain_ = 0.0;
    double length_ = 0.0;
    double perFrame_ = 0.0;  // 1 / length_
};

}  // namespace orvando
