#pragma once

#include <cstdint>

#include "sdk/analyzer.h"
#include "sdk/frame_effect.h"
#include "sdk/stereo_frame.h"

// Marks a hot block loop to be built twice, with AVX2 and for any x86-64; the loader picks
// the one the CPU can run, so one binary serves every x86-64 and uses the wider registers
// where they exist. AVX2 only, without FMA: a fused multiply-add rounds once where the
// source rounds twice, and a result must not depend on the CPU it was made on.
// The choice is made by an ifunc resolver while the program loads, which ThreadSanitizer's
// runtime does not survive (it is not set up yet): its builds take the plain loops.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__) && !defined(__SANITIZE_THREAD__)
#define ORVANDO_BLOCK_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define ORVANDO_BLOCK_KERNEL
#endif

namespace orvando {

// Effects and analysers that take whole blocks: one call per block in place of one per
// frame, so that their loops vectorise. Each extends the per-frame class with one virtual
// operation after the others; FrameEffect and Analyzer keep their layout and slot order. The
// host finds the block entry point with dynamic_cast where the object carries run-time type
// information (a plug-in built without it gets the per-frame calls); an object of neither
// class gets the per-frame calls, so plug-ins built before these classes existed run as they
// did.

class BlockEffect : public FrameEffect {
  public:
    // `count` frames in place, in order: what ProcessFrame on each of them in turn gives.
    virtual void ProcessBlock(StereoFrame* frames, uint32_t count) = 0;
    void ProcessFrame(StereoFrame* frame) override { ProcessBlock(frame, 1); }
};

class BlockAnalyzer : public Analyzer {
  public:
    // `count` frames, in order: what AddFrame on each of them in turn gives. The host calls
    // either this or AddFrame for the frames of a pass, in the order of the frames.
    virtual void AddFrames(const StereoFrame* frames, uint32_t count) = 0;
};

}  // namespace orvando
