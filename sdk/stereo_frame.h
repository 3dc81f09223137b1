#pragma once

#include <cstdint>

namespace orvando {

// One frame: left then right, in 16-bit scale (32768.0 is full scale whatever the file's bit
// depth). A mono wave is carried with left = right. Values beyond full scale are allowed
// inside the pipeline; they are clipped only when written as integers.
struct StereoFrame {
    float left;
    float right;
};
static_assert(sizeof(StereoFrame) == 8);

// Processing works on blocks of at most this many frames.
inline constexpr uint32_t kBlockFrames = 0x10000;

// Full scale of the 16-bit sample scale used everywhere inside the program.
inline constexpr int32_t kFullScale = 32768;

}  // namespace orvando
