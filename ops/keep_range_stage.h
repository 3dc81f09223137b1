#pragma once

#include <cstdint>

#include "core/pipeline/passing_stage.h"

namespace orvando {

// Keeps only the frames [A, B) and drops the rest: Trim keeps the selection, Both Ends
// Silence Delete the range its detector found. A range reaching past the wave is cut at its
// end, and an inverted one keeps nothing.
class KeepRangeStage : public PassingStage {
  public:
    // Trim: the range is the selection.
    KeepRangeStage() = default;
    KeepRangeStage(uint32_t rangeStart, uint32_t rangeEnd)
        : fixed_(true), rangeStart_(rangeStart), rangeEnd_(rangeEnd) {}

    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

    uint32_t RangeStart() const { return rangeStart_; }
    uint32_t RangeEnd() const { return rangeEnd_; }

  private:
    bool fixed_ = false;
    uint32_t rangeStart_ = 0;
    uint32_t rangeEnd_ = 0;
};

}  // namespace orvando
