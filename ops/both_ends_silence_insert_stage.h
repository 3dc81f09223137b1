#pragma once

#include <cstdint>
#include "core/pipeline/passing_stage.h"

namespace orvando {

// Both Ends Silence Insert: preFrames of silence before the first frame and postFrames
// after the last; every mark moves right by preFrames.
class BothEndsSilenceInsertStage : public PassingStage {
  public:
    BothEndsSilenceInsertStage(uint32_t preFrames, uint32_t postFrames);

    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

    const uint32_t preFrames;
    const uint32_t postFrames;
    uint32_t sourceLength = 0;

  private:
    bool preDone_ = false;
    bool postDone_ = false;
};

}  // namespace orvando
