#pragma once

#include <cstdint>
#include <string>

#include "sdk/stereo_frame.h"

namespace orvando {

class EditListener;
class WaveFileWriter;

// A block processor driven by RunStage over the whole current version. It may change, drop
// or insert frames; it forwards its output with sink->Write, as often as it likes, and must
// forward exactly the length it announced in AdjustLength.
class StreamStage {
  public:
    virtual ~StreamStage() = default;

    // Before the run, on the user-interface thread: open a file the stage reads (the
    // clipboard, say). False ends the command with nothing done.
    virtual bool Open(const std::string& /*path*/) { return true; }
    // Once per block of at most 65,536 frames, in order; position is the index of frames[0]
    // in the current version. Past the end the blocks are empty (count 0): a stage that
    // inserts at the end pushes its frames then.
    virtual bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) = 0;
    // After the sink is set, before the first block. False ends the run without a version.
    virtual bool Begin() { return true; }
    // *length in: the current length; out: the result's. Moves the marks as the stage will
    // move the frames (marks->OnRemoveFrames / OnInsertFrames).
    virtual void AdjustLength(uint32_t* length) = 0;

    // Filled by the driver just before a run.
    WaveFileWriter* sink = nullptr;
    EditListener* marks = nullptr;
    uint32_t selectionStart = 0;
    uint32_t selectionEnd = 0;     // exclusive
    int32_t selectionChannel = 1;  // 0 left only, 1 both, 2 right only
    uint32_t channels = 2;         // of the current version
    uint32_t sampleRate = 44100;
    int32_t fullScale = kFullScale;
};

}  // namespace orvando
