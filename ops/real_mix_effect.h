#pragma once

#include <cstdint>
#include <string>

#include "core/wave/wave_file_reader.h"
#include "sdk/frame_effect.h"

namespace orvando {

// Real Mix: adds a second wave into the selection, a delay after its start, panned and at a
// chosen level, without clipping. Run over the selected frames only, it never changes the
// length; the second wave is cut off at the selection end. Previewed through the play
// reader: each restart of the loop starts the second wave again.
// paramValues: delay (s), pan (dB, positive toward the right), level (dB).
class RealMixEffect : public FrameEffect {
  public:
    // Opens the second wave; `waveRate` is the document's rate, at which the delay is
    // counted. False when the file cannot be read.
    bool Open(const std::string& path, uint32_t waveRate);

    void Start() override;
    void ProcessFrame(StereoFrame* frame) override;
    // Takes the knobs without restarting the second wave.
    void ApplyParams() override;
    void SetPosition(uint32_t frame) override;
    void DescribeParams() override;

    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    uint32_t delayFrames = 0;
    float mixGain = 0.0f;

  private:
    WaveFileReader clipReader_;
    int64_t position_ = 0;  // frames since the selection start; negative before it
    uint32_t lastPlayPosition_ = 0;
};

}  // namespace orvando
