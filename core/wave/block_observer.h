#pragma once

#include <cstdint>

#include "sdk/stereo_frame.h"

namespace orvando {

// Sees every block a writer writes, before conversion (the peak summary of a new version).
class BlockObserver {
  public:
    virtual ~BlockObserver() = default;
    virtual void Add(const StereoFrame* frames, uint32_t count) = 0;
};

}  // namespace orvando
