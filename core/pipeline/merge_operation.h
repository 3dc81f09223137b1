#pragma once

#include <cstdint>

#include "sdk/stereo_frame.h"

namespace orvando {

class WaveFileWriter;

// Combines the current version with a second wave, driven by RunMerge in three phases: the
// document before the selection start, the overlap of the selection with the other wave,
// and the rest of the other wave. What followed the selection is not kept.
class MergeOperation {
  public:
    virtual ~MergeOperation() = default;

    // Phase 1: document frames before the selection start; forwards them unchanged.
    virtual void PassFirst(const StereoFrame* frames, uint32_t count, uint32_t position);
    // Phase 2: document and other frames side by side; position counts from the overlap's
    // start. May change `document` in place; must forward `count` frames.
    virtual void Combine(StereoFrame* document, const StereoFrame* other, uint32_t count,
                         uint32_t position) = 0;
    // Phase 3: the other wave's frames after the overlap; forwards them unchanged.
    virtual void PassSecond(const StereoFrame* frames, uint32_t count, uint32_t position);
    // Before the first block, after the fields are set.
    virtual bool Begin() { return true; }

    WaveFileWriter* sink = nullptr;
    uint32_t selectionStart = 0;
    uint32_t overlapLength = 0;
    uint32_t restLength = 0;
    uint32_t channels = 2;
    uint32_t sampleRate = 44100;
    int32_t fullScale = kFullScale;
};

// Cross Fade: over the overlap the document fades out while the other wave fades in.
class CrossFadeMerge : public MergeOperation {
  public:
    void Combine(StereoFrame* document, const StereoFrame* other, uint32_t count,
                 uint32_t position) override;
};

}  // namespace orvando
