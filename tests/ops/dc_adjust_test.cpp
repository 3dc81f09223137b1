// DC Adjust: the mean of each channel over the whole wave, subtracted from every frame.

#include "ops/dc_adjust.h"

#include <gtest/gtest.h>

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

}  // namespace
