// The built-in low-pass over whole blocks: the same frames, to the last bit, as one at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ops/anti_alias_fir.h"

using namespace orvando;

namespace {

TEST(AntiAliasFirBlockTest, BlocksOfAnySizeGiveTheFramesOfProcessFrame) {
    AntiAliasFir one;
    AntiAliasFir blocks;
    one.cutoff = blocks.cutoff = 22050.0 / 48000 * 0.99;
    one.Start();
    blocks.Start();
    std::vector<StereoFrame> input;
    for (int n = 0; n < 8000; ++n)
        input.push_back({static_cast<float>(20000.0 * std::sin(0.37 * n) + (n % 7) * 100.0),
                         static_cast<float>(-15000.0 * std::cos(0.011 * n * n))});
    std::vector<StereoFrame> expected = input;
    for (StereoFrame& f : expected)
        one.ProcessFrame(&f);
    // Sizes below, at and beyond a delay line and the block method's own chunks; a few
    // frames one at a time in between, so that both ways share the state.
    std::vector<StereoFrame> got = input;
    size_t at = 0;
    for (size_t size : {1, 2, 32, 33, 34, 0, 1023, 1024, 1025, 2047}) {
        blocks.ProcessBlock(got.data() + at, static_cast<uint32_t>(size));
        at += size;
        blocks.ProcessFrame(&got[at++]);
    }
    blocks.ProcessBlock(got.data() + at, static_cast<uint32_t>(got.size() - at));
    for (size_t n = 0; n < input.size(); ++n) {
        ASSERT_EQ(got[n].left, expected[n].left) << n;
        ASSERT_EQ(got[n].right, expected[n].right) << n;
    }
}

}  // namespace
