#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "audio/sound_player.h"

namespace orvando::test {

// The document's player as far as the view uses it: it "plays" by being told a position,
// and keeps every range it was given.
class ScriptedPlayer : public SoundPlayer {
  public:
    uint32_t position = 0;
    bool playing = false;
    bool loops = false;
    int stops = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;

    void Stop() override {
        playing = false;
        ++stops;
    }
    void Play() override { playing = true; }
    uint32_t GetPosition() override { return position; }
    bool IsPlaying() const override { return playing; }
    bool Loops() const override { return loops; }
    void SetRange(uint32_t a, uint32_t b) override { ranges.emplace_back(a, b); }
    // The last range given, or none.
    std::pair<uint32_t, uint32_t> Range() const {
        return ranges.empty() ? std::pair<uint32_t, uint32_t>{} : ranges.back();
    }
};

}  // namespace orvando::test
