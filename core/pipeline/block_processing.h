#pragma once

#include <cstdint>

#include "sdk/analyzer.h"
#include "sdk/frame_effect.h"
#include "sdk/stereo_frame.h"

namespace orvando {

// The program's own effects and analysers take whole blocks: one call per block in place of
// one per frame, so that their loops vectorise. The runs find them with dynamic_cast; the
// declarations plug-ins are built against stay as they are, and a plug-in's object, which is
// neither of these, keeps the per-frame path.

class BlockEffect : public FrameEffect {
  public:
    // `count` frames in place, in order: what ProcessFrame on each of them in turn gives.
    virtual void ProcessBlock(StereoFrame* frames, uint32_t count) = 0;
    void ProcessFrame(StereoFrame* frame) override { ProcessBlock(frame, 1); }
};

class BlockAnalyzer : public Analyzer {
  public:
    // `count` frames, in order: what AddFrame on each of them in turn gives.
    virtual void AddFrames(const StereoFrame* frames, uint32_t count) = 0;
};

}  // namespace orvando
