// MeanLevel.kan and Max.kan take whole blocks as well as single frames: fed in blocks of
// uneven sizes, each gives the result of one frame at a time, bit for bit, on loud noise,
// values beyond full scale and values that are not numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/plugins/analysis/analyzer_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

struct SignalCase {
    const char* name;
    Signal signal;
};

// Noise over the whole 16-bit range with fractions, a channel held at the most negative
// sample, floats past full scale, and NaNs and infinities among ordinary samples.
std::vector<SignalCase> Signals() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto noise = [](uint32_t i) {
        const uint32_t x = i * 2654435761u;
        return float(int32_t(x >> 16) - 32768) + float(x & 0xFF) / 256.0f;
    };
    return {
        {"Noise",
         [=](uint32_t i) {
             return StereoFrame{noise(i), -0.5f * noise(i + 7)};
         }},
        {"MostNegativeAndQuiet",
         [](uint32_t i) {
             return StereoFrame{-32768, float(i % 5)};
         }},
        {"BeyondFullScale",
         [=](uint32_t i) {
             return StereoFrame{noise(i) * 3.0f, i == 150001 ? -1e9f : 1.0f};
         }},
        {"NaNAndInfinities",
         [=](uint32_t i) {
             return StereoFrame{i % 1000 == 3 ? nan : noise(i),
                                i == 99999 ? -inf : (i % 7 ? -nan : -0.0f)};
         }},
    };
}

class BlockFeed : public AnalyzerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BlockFeed, BlocksGiveTheResultOfSingleFrames) {
    LoadPlugin(GetParam());
    for (const SignalCase& c : Signals()) {
        SCOPED_TRACE(c.name);
        const Pass run{.startFrame = 500, .endFrame = 500 + 200003};
        const double single = Measure(c.signal, 200003, run);
        const double blocks = MeasureInBlocks(c.signal, 200003, run);
        EXPECT_EQ(std::memcmp(&single, &blocks, sizeof single), 0)
            << single << " one frame at a time, " << blocks << " in blocks";
        // Start clears what the blocks added.
        EXPECT_EQ(MeasureInBlocks(c.signal, 1000, run), Measure(c.signal, 1000, run));
    }
}

INSTANTIATE_TEST_SUITE_P(Kan, BlockFeed, ::testing::Values("MeanLevel.kan", "Max.kan"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
