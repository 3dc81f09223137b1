/*
 * Finds the loud range of a wave in one pass, then widens it. Start turns dB and milliseconds into
 * sample levels and frame counts, so sampleRate has to be set before it. AddFrame fixes the start
 * once, keeps moving the end and counts frames in position, which Finish needs as its upper limit.
 */
#include "ops/silence_detector.h"

#include <algorithm>
#include <cmath>

namespace orvando {
namespace {

double Threshold(double db) {
    return std::trunc(std::pow(10.0, db * 0.05) * 32768.0);
}

// The rooms are times: at the wave's own rate, so that 500 ms is 500 ms at 48 or 96 kHz.
uint32_t RoomFrames(double ms, int32_t rate) {
    const double frames = std::trunc(ms * rate / 1000.0);
    return frames > 0.0 ? static_cast<uint32_t>(std::min(frames, 4294967295.0)) : 0;
}

}  // namespace

SilenceDetector::SilenceDetector(double startLevelDb, double startRoomMs, double endLevelDb,
                                 double endRoomMs)
    : startLevel(startLevelDb), startRoom(startRoomMs), endLevel(endLevelDb), endRoom(endRoomMs) {
    wholeWave = 1;
}

void SilenceDetector::Start() {
    startThreshold = Threshold(startLevel);
    endThreshold = Threshold(endLevel);
    startRoomFrames = RoomFrames(startRoom, sampleRate);
    endRoomFrames = RoomFrames(endRoom, sampleRate);
    found = 0;
    soundStart = soundEnd = position = 0;
}

void SilenceDetector::AddFrame(const float* frame) {
    const float left = frame[0], right = frame[1];
    if (!found) {
        if (left > startThreshold || right > startThreshold) {
            found = 1;
            soundStart = position;
        }
    } else if (left > endThreshold || right > endThreshold) {
        soundEnd = position + 1;
    }
    ++position;
}

void SilenceDetector::Finish() {
    // Compared before subtracting because the values are unsigned: a start of 1000 with a room of
    // 24000 gives 0 instead of wrapping round.
    soundStart = soundStart >= startRoomFrames ? soundStart - startRoomFrames : 0;
    soundEnd =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(soundEnd) + endRoomFrames, position));
}

}  // namespace orvando
