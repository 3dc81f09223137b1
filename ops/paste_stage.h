#pragma once

#include <string>

#include "core/pipeline/passing_stage.h"
#include "core/wave/wave_file_reader.h"

namespace orvando {

// Paste: inserts the whole clipboard wave at the selection start; the frames from there on
// move right by its length.
class PasteStage : public PassingStage {
  public:
    // Opens the clipboard wave; false when it cannot be read.
    bool Open(const std::string& path) override;
    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override;
    void AdjustLength(uint32_t* length) override;

  private:
    WaveFileReader clip_;
    uint32_t insertAt_ = 0;
    uint32_t inserted_ = 0;
    bool done_ = false;
};

}  // namespace orvando
