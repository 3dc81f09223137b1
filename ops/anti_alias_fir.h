#pragma once

#include <cstdint>

#include "sdk/frame_effect.h"

namespace orvando {

// The built-in low-pass of sample-rate conversion: 33 symmetric taps, a sinc at `cutoff`
// (cycles per frame) under a Kaiser window (beta 8). Linear phase with a delay of
// kDelayFrames frames.
class AntiAliasFir : public FrameEffect {
  public:
    static constexpr int kHalfTaps = 16;
    static constexpr int kTaps = 2 * kHalfTaps + 1;
    static constexpr int kDelayFrames = kHalfTaps;

    double cutoff = 1.0;

    // Computes the taps for `cutoff` and clears both delay lines.
    void Start() override;
    void ProcessFrame(StereoFrame* frame) override;
    // The same as ProcessFrame on each frame in turn, to the last bit, but computed over
    // many frames at once so that the compiler can vectorise it.
    void ProcessBlock(StereoFrame* frames, uint32_t count);

    // h[n] for n = -16 … 16.
    float Tap(int n) const { return taps_[n + kHalfTaps]; }

    // The modified Bessel function of order 0, summed until a term is not above 1e-10.
    static double BesselI0(double x);

  private:
    float Filter(float* line, float sample);
    // Filters `count` (at most kChunk) samples of one channel in place, reading the
    // 32 samples before them from history[0 … 31], oldest first.
    void FilterChunk(float* history, uint32_t count) const;

    static constexpr uint32_t kChunk = 1024;

    float taps_[kTaps] = {};
    // Each channel's delay line, every sample stored twice so that the last 33 samples
    // are always contiguous.
    float left_[2 * kTaps] = {};
    float right_[2 * kTaps] = {};
    int index_ = 0;
};

}  // namespace orvando
