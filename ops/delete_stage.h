#pragma once

#include "core/pipeline/passing_stage.h"

namespace orvando {

// Delete: forwards only the frames outside the selection.
class DeleteStage : public PassingStage {
  public:
    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

  protected:
    // The selected frames of a block, in order, as they are dropped.
    virtual void Removed(const StageBlock& /*block*/, uint32_t /*count*/) {}
};

}  // namespace orvando
