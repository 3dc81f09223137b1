#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>

#include "core/pipeline/slot_ring.h"
#include "core/wave/wave_file_reader.h"
#include "sdk/stereo_frame.h"

namespace orvando {

// Reads the frames [position, end) of a reader block by block on a thread of its own, a few
// blocks ahead of the run that takes them (Take, in order), so that reading and decoding
// overlap the run's own work. The thread owns the reader until the object is destroyed.
class ReadAhead {
  public:
    ReadAhead(WaveFileReader& reader, uint32_t position, uint32_t end)
        : reader_(reader),
          ring_(kBlockFrames, 1),
          thread_([this, position, end] { Loop(position, end); }) {}
    ~ReadAhead() {
        ring_.Close();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block and its frame count, valid until the next Take; 0 frames after the end.
    const StereoFrame* Take(uint32_t* count) {
        if (taken_) ring_.Release();
        taken_ = false;
        const StereoFrame* frames = ring_.Full(count);
        if (!frames || *count == 0) {
            *count = 0;
            return &none_;
        }
        taken_ = true;
        return frames;
    }

  private:
    void Loop(uint32_t position, uint32_t end) {
        while (StereoFrame* slot = ring_.Free()) {
            uint32_t count = std::min(kBlockFrames, end - std::min(position, end));
            if (count) reader_.DecodeInto(position, &count, slot);
            ring_.Fill(count);
            if (count == 0) return;  // the end, or nothing more to read
            position += count;
        }
    }

    WaveFileReader& reader_;
    SlotRing<StereoFrame> ring_;
    bool taken_ = false;
    StereoFrame none_{0.0f, 0.0f};
    std::thread thread_;  // last: it starts on the members above
};

}  // namespace orvando
