#pragma once

#include <cstdint>
#include <vector>

#include "core/pipeline/stream_stage.h"

namespace orvando {

// Both Ends Silence Insert: preFrames of silence before the first frame and postFrames
// after the last; every mark moves right by preFrames.
class BothEndsSilenceInsertStage : public StreamStage {
  public:
    BothEndsSilenceInsertStage(uint32_t preFrames, uint32_t postFrames);

    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

    const uint32_t preFrames;
    const uint32_t postFrames;
    uint32_t sourceLength = 0;

  private:
    void WriteSilence(uint32_t frames);

    std::vector<StereoFrame> silence_;
    bool preDone_ = false;
    bool postDone_ = false;
};

}  // namespace orvando
