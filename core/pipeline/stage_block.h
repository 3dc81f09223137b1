#pragma once

#include <cstdint>

#include "core/wave/wave_file_writer.h"
#include "sdk/stereo_frame.h"

namespace orvando {

// A block of the current version as a stage that leaves the samples as they are passes it
// on: decoded frames, or the file's own bytes when the new version is written in the format
// the current one is stored in. Either way the stage only chooses which frames go where.
class StageBlock {
  public:
    explicit StageBlock(const StereoFrame* frames) : frames_(frames) {}
    StageBlock(const uint8_t* bytes, uint32_t frameBytes)
        : bytes_(bytes), frameBytes_(frameBytes) {}

    // The block from its frame `offset` on.
    StageBlock From(uint32_t offset) const {
        return frames_ ? StageBlock(frames_ + offset)
                       : StageBlock(bytes_ + size_t(offset) * frameBytes_, frameBytes_);
    }
    // Writes its first `count` frames to `sink`.
    void WriteTo(WaveFileWriter& sink, uint32_t count) const {
        if (count == 0) return;
        if (frames_) {
            sink.Write(frames_, count);
        } else {
            sink.WriteEncoded(bytes_, count);
        }
    }

  private:
    const StereoFrame* frames_ = nullptr;
    const uint8_t* bytes_ = nullptr;
    uint32_t frameBytes_ = 0;
};

}  // namespace orvando
