#pragma once

#include <cstdint>
#include <string>

#include "sdk/stereo_frame.h"

namespace orvando {

// An analyser fed with the frames of a wave, one at a time, that then gives one number and
// one line of text. Analysis plug-ins are built against this very declaration: the order of
// the fields and of the virtual operations is part of the contract with them. A plug-in's
// object belongs to the plug-in; the host never deletes it.
//
// Calling order: the host fills startFrame, endFrame, channels, sampleRate, fullScale and
// language; Start once; AddFrame for every frame of the range in order (it may stop early
// on cancel); Finish once; then result, and GetResultText as often as it likes. One thread.
class Analyzer {
  public:
    uint32_t startFrame = 0;  // first frame analysed
    uint32_t endFrame = 0;    // one past the last
    double result = 0.0;      // written by Finish; the unit is the analyser's own
    double resultDb = 0.0;    // the peak in dB, written by the peak analyser's GetResultText
    int32_t wholeWave = 0;    // nonzero: analyse the whole wave even when a range is selected
    int32_t channels = 2;
    int32_t sampleRate = 44100;
    int32_t fullScale = kFullScale;
    int16_t language = 1;  // nonzero: Japanese texts
    std::string name;
    std::string resultText;

    // Computes result from what was accumulated.
    virtual void Finish() = 0;
    // Formats the result into resultText and returns a copy.
    virtual std::string GetResultText() { return std::string(); }
    // Resets everything accumulated.
    virtual void Start() = 0;
    // Takes one frame: two floats, left then right.
    virtual void AddFrame(const float* frame) = 0;
    virtual ~Analyzer() = default;
};

// The exports of an analysis plug-in, looked up by name.
extern "C" {
using GetAnalyFunction = Analyzer* (*)();
using GetKanVerFunction = int32_t (*)();
}

}  // namespace orvando
