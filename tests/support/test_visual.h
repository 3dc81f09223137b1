#pragma once

// What the test visual plug-ins (test_visual_plugin.cpp) record, read by the tests through
// the library handle the host stores in the Visual's module field.

#include <cstdint>

#include "sdk/stereo_frame.h"

namespace orvando::test {

struct TestVisualLog {
    int32_t creates = 0;
    int32_t sizes = 0;
    int32_t rates = 0;
    int32_t draws = 0;
    int32_t lastRate = 0;
    // The first and the last frame of the last picture.
    StereoFrame first{0.0f, 0.0f};
    StereoFrame last{0.0f, 0.0f};
};

// The export that hands the log out.
inline constexpr const char* kTestVisualLogExport = "TestVisualLog";
using TestVisualLogFunction = TestVisualLog* (*)();

}  // namespace orvando::test
