#pragma once

#include <cstdint>

#include "sdk/analyzer.h"

namespace orvando {

// The detection pass of Both Ends Silence Delete, over the whole wave: where the sound
// begins (the first frame with a sample above the start level) and ends (one past the last
// frame after it with a sample above the end level), widened by the rooms and kept inside
// the wave. Samples are compared as signed values, so negative ones never count.
class SilenceDetector : public Analyzer {
  public:
    // Levels in dB, rooms in milliseconds.
    SilenceDetector(double startLevelDb, double startRoomMs, double endLevelDb, double endRoomMs);

    void Finish() override;
    void Start() override;
    void AddFrame(const float* frame) override;

    double startLevel, startRoom, endLevel, endRoom;
    double startThreshold = 0.0;
    double endThreshold = 0.0;
    uint32_t startRoomFrames = 0;
    uint32_t endRoomFrames = 0;
    int32_t found = 0;
    uint32_t soundStart = 0;  // after Finish: the first frame to keep
    uint32_t soundEnd = 0;    // after Finish: one past the last frame to keep
    uint32_t position = 0;
};

}  // namespace orvando
