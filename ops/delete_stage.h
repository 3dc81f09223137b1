#pragma once

#include "core/pipeline/stream_stage.h"

namespace orvando {

// Delete: forwards only the frames outside the selection.
class DeleteStage : public StreamStage {
  public:
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

  protected:
    // The selected frames of a block, in order, as they are dropped.
    virtual void Removed(const StereoFrame* /*frames*/, uint32_t /*count*/) {}
};

}  // namespace orvando
