#pragma once

#include <cstdint>

#include "sdk/stereo_frame.h"

namespace orvando {

// A level meter as its feeders see it: the play monitor during playback, the recorder while
// monitoring and recording. User-interface thread.
class LevelMeterFeed {
  public:
    virtual ~LevelMeterFeed() = default;
    // `count` stereo frames in 16-bit scale; the meter reads its own channel and redraws.
    virtual void Feed(const StereoFrame* frames, uint32_t count) = 0;
};

}  // namespace orvando
