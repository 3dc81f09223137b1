#pragma once

#include <cstdint>

#include "core/pipeline/stage_block.h"
#include "core/pipeline/stream_stage.h"

namespace orvando {

// A stage that leaves the samples as they are: it drops frames, or inserts silence or the
// frames of another wave, and only chooses which frames go where. When the new version is
// written in the format the current one is stored in, RunStage hands it the file's bytes,
// and nothing is decoded or encoded on the way; otherwise the decoded frames.
class PassingStage : public StreamStage {
  public:
    // As Process; the block writes itself to the sink (StageBlock::WriteTo).
    virtual bool Pass(const StageBlock& block, uint32_t count, uint32_t position) = 0;

    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) final {
        return Pass(StageBlock(frames), count, position);
    }
};

}  // namespace orvando
