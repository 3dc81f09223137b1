// FitMean.kan: the mean of the loudest 2205-frame block levels, less 4 dB. Most signals here
// are constant within each block, so a block's level (the RMS of its mean magnitude) is that
// constant, and the kept blocks can be chosen by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/plugins/analysis/analyzer_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr uint32_t kBlock = 2205;

// Block b holds level(b) in both channels, for `blocks` blocks.
Signal Blocks(std::function<float(uint32_t)> level) {
    return [level](uint32_t i) {
        const float v = level(i / kBlock);
        return StereoFrame{v, -v};
    };
}

Signal Sequence(std::vector<float> levels) {
    return Blocks([levels](uint32_t b) { return levels[b]; });
}

class FitMeanTest : public AnalyzerTest {
  protected:
    void SetUp() override { LoadPlugin("FitMean.kan"); }
    static double Expected(double meanLevel) { return Db(meanLevel) - 4.0; }
};

TEST_F(FitMeanTest, TenSecondsKeepTheEightLoudestOf200Blocks) {
    // N = 441000 / 52920 = 8. Levels 100 … 20000, each once, scattered over the wave: the
    // eight loudest are 19300 … 20000, mean 19650.
    const Signal signal = Blocks([](uint32_t b) { return 100.0f * (1 + (b * 37) % 200); });
    EXPECT_NEAR(Measure(signal, 441000), Expected(19650), 1e-9);
}

TEST_F(FitMeanTest, OneSecondKeepsOnlyTheLoudestBlock) {
    // 441000 / 52920 = 0, raised to 1. The loudest of the 20 blocks is in the middle.
    const Signal signal = Blocks([](uint32_t b) { return b == 11 ? 9000.0f : 1000.0f + b; });
    EXPECT_NEAR(Measure(signal, 44100), Expected(9000), 1e-9);
}

TEST_F(FitMeanTest, WaveLongerThanTwentyMinutesKeepsAtMost1000Blocks) {
    // 25 minutes: 66150000 / 52920 = 1250, lowered to 1000. The capacity is fixed by
    // endFrame at Start, so the first 1100 blocks tell it: levels 10 … 11000, each once;
    // the 1000 loudest are 1010 … 11000, mean 6005.
    const Signal signal = Blocks([](uint32_t b) { return 10.0f * (1 + (b * 3) % 1100); });
    EXPECT_NEAR(Measure(signal, 1100 * kBlock, Pass{.endFrame = 44100 * 60 * 25}), Expected(6005),
                1e-9);
}

TEST_F(FitMeanTest, BlocksStay2205FramesAtOtherRates) {
    // 48 kHz, 10 s: N = 480000 / 57600 = 8 and 217 whole blocks of 2205 frames (not 2400):
    // block b at 50·(b+1), so the eight loudest are blocks 209 … 216, mean 10675.
    const Signal signal = Blocks([](uint32_t b) { return 50.0f * (b + 1); });
    EXPECT_NEAR(Measure(signal, 480000, Pass{.sampleRate = 48000}), Expected(10675), 1e-9);
}

struct TieCase {
    const char* name;
    std::vector<float> blocks;
    double mean;
};
void PrintTo(const TieCase& c, std::ostream* os) {
    *os << c.name;
}

class FitMeanTies : public FitMeanTest, public ::testing::WithParamInterface<TieCase> {};

TEST_P(FitMeanTies, ALouderBlockReplacesOneQuietestKeptBlock) {
    // 3 · 52920 frames give N = 3.
    const TieCase c = GetParam();
    const uint32_t frames = static_cast<uint32_t>(c.blocks.size()) * kBlock;
    EXPECT_NEAR(Measure(Sequence(c.blocks), frames, Pass{.endFrame = 3 * 52920}), Expected(c.mean),
                1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Kept, FitMeanTies,
    ::testing::Values(
        TieCase{"ThreeEqual", {5000, 5000, 5000}, 5000},
        TieCase{"LouderReplacesOnlyOne", {5000, 5000, 5000, 9000}, 19000.0 / 3},
        TieCase{"EqualReplacesNothing", {5000, 5000, 5000, 9000, 5000}, 19000.0 / 3},
        TieCase{"QuieterReplacesNothing", {9000, 5000, 5000, 4000}, 19000.0 / 3},
        TieCase{"EachLouderTakesOneOfTheTies", {5000, 9000, 5000, 7000, 7000}, 23000.0 / 3},
        TieCase{"FewerBlocksThanKept", {6000, 3000}, 4500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FitMeanTest, BlockLevelIsTheRmsOfTheMeanMagnitudeOfBothChannels) {
    // One block: the mean of |left| and |right| is 2000 in every frame.
    EXPECT_NEAR(Measure(Constant(1000, -3000), kBlock), Expected(2000), 1e-9);
    // Alternating 1000 and 3000: the RMS, not the mean.
    const Signal alternating = [](uint32_t i) {
        const float v = i % 2 ? 3000.0f : 1000.0f;
        return StereoFrame{v, v};
    };
    EXPECT_NEAR(Measure(alternating, kBlock),
                Expected(std::sqrt((1103 * 1e6 + 1102 * 9e6) / kBlock)), 1e-9);
}

TEST_F(FitMeanTest, FramesAfterTheLastWholeBlockAreIgnored) {
    // Two blocks of 1000, then 2204 loud frames that never make a block.
    const Signal signal = [](uint32_t i) {
        const float v = i < 2 * kBlock ? 1000.0f : 30000.0f;
        return StereoFrame{v, v};
    };
    EXPECT_NEAR(Measure(signal, 3 * kBlock - 1, Pass{.endFrame = 200000}), Expected(1000), 1e-9);
}

TEST_F(FitMeanTest, LessThanOneBlockIsMinusInfinity) {
    EXPECT_EQ(Measure(Constant(20000, 20000), kBlock - 1),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(analyzer->GetResultText(), "Average : -inf dB");
    analyzer->language = 1;
    EXPECT_EQ(analyzer->GetResultText(), "平均 : -inf dB");
}

TEST_F(FitMeanTest, StartForgetsThePreviousRun) {
    Measure(Constant(30000, 30000), 20 * kBlock);
    EXPECT_NEAR(Measure(Constant(300, 300), 20 * kBlock), Expected(300), 1e-9);
    EXPECT_EQ(analyzer->GetResultText(), "Average : -44.77 dB");  // -40.77 - 4
}

TEST_F(FitMeanTest, RateZeroDoesNotDivideByZero) {
    EXPECT_NEAR(Measure(Constant(2000, 2000), 2 * kBlock, Pass{.sampleRate = 0}), Expected(2000),
                1e-9);
}

}  // namespace
