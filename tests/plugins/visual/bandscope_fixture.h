#pragma once

// Shared by the spectrum analyser tests: the real plug-in loaded afresh from the build's Kvs/,
// created and sized on a software canvas as the host does, fed with generated blocks; and the
// curve read back from the picture.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/library.h"
#include "sdk/visual.h"
#include "tests/support/pixel_canvas.h"
#include "tests/support/test_env.h"

namespace orvando::test {

inline const char* const kBandscopeFile = "Kvs/Spectrum Analyzer.kvs";
inline constexpr uint32_t kGreen = 0x00FF00;  // the curve and the labels
inline constexpr uint32_t kGrey = 0x969696;   // the grid
inline constexpr uint32_t kRed = 0xFF0000;    // the axes

using Block = std::vector<StereoFrame>;

// kVisualFrames frames of silence.
inline Block Silence() {
    return Block(kVisualFrames, StereoFrame{0.0f, 0.0f});
}

// A sine of `amplitude` on both channels with `cycles` periods per block (a whole number puts
// it on the centre of transform bin `cycles`), starting at `phase`.
inline Block Sine(double amplitude, double cycles, double phase = 0.0) {
    Block block(kVisualFrames);
    for (uint32_t i = 0; i < kVisualFrames; ++i) {
        const auto v = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * cycles * i / kVisualFrames + phase));
        block[i] = {v, v};
    }
    return block;
}

// A point of the curve: the highest green pixel.
struct Point {
    int32_t x = -1;
    int32_t y = -1;
};

// The highest green pixel of column x, or -1.
inline int32_t CurveTop(const PixelCanvas& picture, int32_t x) {
    for (int32_t y = 0; y < picture.Height(); ++y)
        if (picture.At(x, y) == kGreen) return y;
    return -1;
}

// The highest point of the curve (the leftmost of equals).
inline Point CurvePeak(const PixelCanvas& picture) {
    Point peak;
    for (int32_t x = 0; x < picture.Width(); ++x) {
        const int32_t y = CurveTop(picture, x);
        if (y >= 0 && (peak.y < 0 || y < peak.y)) peak = {x, y};
    }
    return peak;
}

// Loads the plug-in afresh into `library`, so that its object is constructed anew, and
// returns its Visual; fails when the library is still loaded from an earlier test.
inline void LoadBandscope(Library& library, Visual*& visual) {
    const std::string path = BuiltFile(kBandscopeFile);
    if (void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(still);
        FAIL() << path << " is loaded already";
    }
    ASSERT_TRUE(library.Open(path)) << library.Error();
    const auto getVisual = library.Function<decltype(&GetVisual)>("GetVisual");
    ASSERT_NE(getVisual, nullptr);
    visual = getVisual();
    ASSERT_NE(visual, nullptr);
}

// Drawing sizes as test parameters, named "340x280".
using Size = std::pair<int32_t, int32_t>;
inline std::string SizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

class BandscopeTest : public ::testing::Test {
  protected:
    // Creates the fresh plug-in on the target and gives it 44100 Hz and the largest size.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadBandscope(library, visual));
        visual->Create(target);
        visual->SetRate(44100);
        Resize(340, 280);
    }

    void Resize(int32_t width, int32_t height) { visual->SetSize(width, height); }
    // The plug-in's own off-screen canvas.
    const PixelCanvas& Offscreen() const {
        return dynamic_cast<const PixelCanvas&>(*visual->canvas);
    }

    // Draws one picture of `block` onto the target.
    const PixelCanvas& Draw(const Block& block) {
        visual->Draw(target, block.data());
        return target;
    }

    Library library;
    Visual* visual = nullptr;
    PixelCanvas target{340, 280};
};

}  // namespace orvando::test
