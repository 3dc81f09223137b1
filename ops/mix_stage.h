#pragma once

#include <string>
#include <vector>

#include "core/pipeline/stream_stage.h"
#include "core/wave/wave_file_reader.h"

namespace orvando {

// Mix: adds the clipboard wave into the selection, sample by sample, from the selection
// start for min(selection, clipboard) frames. The length stays; nothing is clipped here.
class MixStage : public StreamStage {
  public:
    MixStage();

    // Opens the clipboard wave; false when it cannot be read.
    bool Open(const std::string& path) override;
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

  private:
    WaveFileReader clip_;
    std::vector<StereoFrame> block_;
    uint32_t mixLength_ = 0;
    uint32_t clipPosition_ = 0;
    bool done_ = false;
};

}  // namespace orvando
