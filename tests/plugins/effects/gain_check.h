#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/plugins/effects/kfx_library.h"

namespace orvando::test {

// Compares two gain curves frame by frame and reports only the first frame that differs, so
// a failure names the moment the curves part instead of every frame after it.
class GainCheck {
  public:
    static testing::AssertionResult Same(const std::vector<double>& actual,
                                         const std::vector<double>& expected,
                                         double tolerance = 1e-12) {
        if (actual.size() != expected.size()) {
            return testing::AssertionFailure()
                   << actual.size() << " frames, expected " << expected.size();
        }
        for (size_t n = 0; n < actual.size(); ++n) {
            if (!(std::abs(actual[n] - expected[n]) <= tolerance * std::abs(expected[n]))) {
                return testing::AssertionFailure()
                       << "frame " << n << ": gain " << actual[n] << ", expected " << expected[n];
            }
        }
        return testing::AssertionSuccess();
    }

    // The gain each output frame of one channel carries: output / (input * volume gain).
    static std::vector<double> Of(const std::vector<Frame>& input, const std::vector<Frame>& output,
                                  int channel, double volumeDb = 0, size_t delay = 0) {
        std::vector<double> gains;
        for (size_t n = delay; n < output.size(); ++n) {
            gains.push_back(output[n][channel] /
                            (input[n - delay][channel] * VolumeGain(volumeDb)));
        }
        return gains;
    }
};

// The detector's smoothing: the level follows a step from silence to x as
// x (1 - (1 - k)^m) in the step's frame m.
inline constexpr double kSmoothing = 32.0 / 252.0;

// The first frame of a step from silence to x whose level is above the threshold t.
inline int CrossingFrame(double x, double t) {
    int m = 0;
    while (!(x * (1 - std::pow(1 - kSmoothing, m)) > t))
        ++m;
    return m;
}

// Threshold level and reduced gain from the knobs, at full scale 32768.
inline double ThresholdLevel(double db) {
    return std::pow(10.0, db * 0.05) * 32768;
}
inline double ReducedGain(double thresholdDb, double ratio) {
    return std::trunc(std::pow(10.0, thresholdDb / ratio * (ratio - 1) * 0.05) * 32768) / 32768;
}
// Frames in ms at the 44100 Hz the host passes.
inline int Frames(double ms) {
    return static_cast<int>(44100 * ms * 0.001);
}

}  // namespace orvando::test
