// DC Adjust: the mean of each channel over the whole wave, subtracted from every frame.

#include "ops/dc_adjust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ops/mean_analyzer.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class DcAdjustTest : public StoreTest {};

TEST_F(DcAdjustTest, ConstantChannelsBecomeSilence) {
    WriteStereo(userPath, 10000, Constant(100, -50));
    Open(userPath);
    // The selection does not limit it.
    Select(2000, 3000, SelectionRange::kLeft);

    ASSERT_TRUE(DcAdjust(*store));

    EXPECT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), 10000, [](uint32_t) { return std::pair{0, 0}; }));
}

// Over several blocks, each channel swings around a mean of its own.
TEST_F(DcAdjustTest, OffsetGoesAndTheSwingStays) {
    WriteStereo(userPath, 200000, [](uint32_t i) {
        return i % 2 ? std::pair{110, -290} : std::pair{90, -310};
    });
    Open(userPath);

    ASSERT_TRUE(DcAdjust(*store));

    EXPECT_TRUE(StereoFramesAre(Version(1), 200000, [](uint32_t i) {
        return i % 2 ? std::pair{10, 10} : std::pair{-10, -10};
    }));
}

// Means of 100.5 and -50.5 are taken whole: every sample ends half a step from zero, which
// the 16-bit writer truncates to 0.
TEST_F(DcAdjustTest, AMeanBetweenWholeNumbersIsSubtractedAsItIs) {
    WriteStereo(userPath, 10000, [](uint32_t i) {
        return i % 2 ? std::pair{101, -51} : std::pair{100, -50};
    });
    Open(userPath);

    ASSERT_TRUE(DcAdjust(*store));

    EXPECT_TRUE(StereoFramesAre(Version(1), 10000, [](uint32_t) { return std::pair{0, 0}; }));
}

TEST_F(DcAdjustTest, CancelledMeasurementChangesNothing) {
    MakeStoreCancellingAt(1);
    WriteStereo(userPath, 200000, Constant(100, -50));
    Open(userPath);
    const std::string before = ReadAll(userPath);

    EXPECT_FALSE(DcAdjust(*store));

    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(ReadAll(userPath), before);
}

TEST(MeanAnalyzer, SumsAreTheChannelMeans) {
    MeanAnalyzer mean(4.0);
    EXPECT_NE(mean.wholeWave, 0);
    mean.Start();
    for (const float f : {1.0f, 3.0f, -5.0f, 9.0f}) {
        const float frame[2] = {f, -2.0f * f};
        mean.AddFrame(frame);
    }
    mean.Finish();
    EXPECT_DOUBLE_EQ(mean.MeanLeft(), 2.0);
    EXPECT_DOUBLE_EQ(mean.MeanRight(), -4.0);
    // A new run starts from nothing.
    mean.Start();
    EXPECT_EQ(mean.MeanLeft(), 0.0);
    EXPECT_EQ(mean.MeanRight(), 0.0);
}

// Summed in blocks and divided once, the mean of a long wave of fractional samples with a
// large offset is as close to the exact (long double) mean as dividing every sample first,
// or closer; both paths agree on whole samples.
TEST(MeanAnalyzer, BlockSumsMatchALongDoubleReference) {
    constexpr uint32_t kFrames = 3000017;
    std::vector<StereoFrame> frames(kFrames);
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);  // [0, 1)
    };
    for (StereoFrame& f : frames)
        f = {20000.0f + 12000.0f * next() - 0.001f, -3.0f * next() + 1.0f / 3.0f};
    long double exactLeft = 0, exactRight = 0;
    double dividedLeft = 0, dividedRight = 0;
    for (const StereoFrame& f : frames) {
        exactLeft += f.left;
        exactRight += f.right;
        dividedLeft += f.left / double(kFrames);
        dividedRight += f.right / double(kFrames);
    }
    exactLeft /= kFrames;
    exactRight /= kFrames;

    MeanAnalyzer mean(kFrames);
    mean.Start();
    for (uint32_t at = 0; at < kFrames; at += 65536)
        mean.AddFrames(frames.data() + at, std::min(65536u, kFrames - at));
    mean.Finish();

    const auto error = [](double got, long double exact) {
        return double(std::fabs(static_cast<long double>(got) - exact));
    };
    EXPECT_LE(error(mean.MeanLeft(), exactLeft), error(dividedLeft, exactLeft));
    EXPECT_LE(error(mean.MeanRight(), exactRight), error(dividedRight, exactRight));
    EXPECT_LT(error(mean.MeanLeft(), exactLeft), 1e-9);
    EXPECT_LT(error(mean.MeanRight(), exactRight), 1e-12);

    // Whole samples, odd block sizes against one frame at a time: the sums are exact.
    MeanAnalyzer blocks(1001), single(1001);
    blocks.Start();
    single.Start();
    std::vector<StereoFrame> whole(1001);
    for (uint32_t i = 0; i < 1001; ++i)
        whole[i] = {float(int(i * 7919 % 65536) - 32768), float(int(i % 3) - 1)};
    for (uint32_t at = 0, n = 1; at < 1001; at += n, n = std::min(n * 3, 1001 - at))
        blocks.AddFrames(whole.data() + at, n);
    for (const StereoFrame& f : whole)
        single.AddFrame(&f.left);
    EXPECT_EQ(blocks.MeanLeft(), single.MeanLeft());
    EXPECT_EQ(blocks.MeanRight(), single.MeanRight());
}

}  // namespace
