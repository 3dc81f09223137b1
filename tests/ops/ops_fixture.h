#pragma once

// Shared by the tests of the built-in operations: waves whose every frame is known, and
// readers of versions written as 32-bit floats, which keep sums beyond full scale.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/stereo_frame.h"
#include "tests/core/pipeline/run_fixture.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {

// A 16-bit stereo wave of `frames` frames, frame i being f(i).
inline void WriteStereo(const std::string& path, uint32_t frames, const FrameFn& f,
                        uint32_t rate = 44100) {
    std::vector<int16_t> samples(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        const auto [l, r] = f(i);
        samples[2 * size_t(i)] = static_cast<int16_t>(l);
        samples[2 * size_t(i) + 1] = static_cast<int16_t>(r);
    }
    WriteWave16(path, 2, rate, samples);
}

inline FrameFn Constant(int left, int right) {
    return [=](uint32_t) { return std::pair{left, right}; };
}

// The frames of a 32-bit stereo version (floats in 16-bit scale).
inline std::vector<StereoFrame> FloatFrames(const std::string& path) {
    const std::string data = DataBytes(path);
    std::vector<StereoFrame> frames(data.size() / sizeof(StereoFrame));
    if (!frames.empty())
        std::memcpy(frames.data(), data.data(), frames.size() * sizeof(StereoFrame));
    return frames;
}

}  // namespace orvando::test
