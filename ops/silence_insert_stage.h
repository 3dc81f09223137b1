#pragma once

#include <vector>

#include "core/pipeline/stream_stage.h"

namespace orvando {

// Insert Silence: E − S silent frames at the selection start; the selected frames move
// right by the same amount.
class SilenceInsertStage : public StreamStage {
  public:
    SilenceInsertStage();

    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

  private:
    std::vector<StereoFrame> zeros_;
    uint32_t insertAt_ = 0;
    bool done_ = false;
};

}  // namespace orvando
