#pragma once

#include "core/pipeline/passing_stage.h"

namespace orvando {

// Insert Silence: E − S silent frames at the selection start; the selected frames move
// right by the same amount.
class SilenceInsertStage : public PassingStage {
  public:
    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

  private:
    uint32_t insertAt_ = 0;
    bool done_ = false;
};

}  // namespace orvando
