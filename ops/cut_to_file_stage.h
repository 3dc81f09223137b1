#pragma once

#include <string>

#include "core/wave/wave_file_writer.h"
#include "ops/delete_stage.h"

namespace orvando {

class UiPort;

// Cut and Cut to File: the selected frames go to a wave file of their own (the clipboard
// file or a chosen one) in the document's output format; the others form the next version.
class CutToFileStage : public DeleteStage {
  public:
    // `ui` hears why the cut file cannot be begun (no room on the disk); may be null.
    explicit CutToFileStage(UiPort* ui = nullptr);

    // Creates the cut file at `path`; false when it cannot be created.
    bool Open(const std::string& path) override;
    // Why Open failed, in the system's words.
    const std::string& OpenFailureText() const { return openError_; }
    // Writes the cut file's header; false (no version is made) when that fails, so the
    // selection is never removed without having been kept.
    bool Begin() override;
    void AdjustLength(uint32_t* length) override;

    // A write of the cut file failed: the file is incomplete.
    bool CutFailed() const { return cut_.Failed(); }
    // What went wrong with the cut file, for the user.
    std::string CutFailureText() const { return cut_.FailureText(); }

  private:
    // The cut file is begun in the version's format, so the bytes of a block fit it too.
    void Removed(const StageBlock& block, uint32_t count) override { block.WriteTo(cut_, count); }

    WaveFileWriter cut_;
    UiPort* ui_;
    std::string openError_;
    uint32_t newLength_ = 0;
};

}  // namespace orvando
