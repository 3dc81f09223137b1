// MeanLevel.kan: the mean magnitude of every sample of the range, in dB.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "tests/plugins/analysis/analyzer_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class MeanLevelTest : public AnalyzerTest {
  protected:
    void SetUp() override { LoadPlugin("MeanLevel.kan"); }
};

struct LevelCase {
    const char* name;
    float left, right;
    double meanMagnitude;  // by hand
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class MeanLevelCases : public MeanLevelTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(MeanLevelCases, MeanOfIntegerMagnitudesOfBothChannels) {
    const LevelCase c = GetParam();
    EXPECT_NEAR(Measure(Constant(c.left, c.right), 3000), Db(c.meanMagnitude), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MeanLevelCases,
    ::testing::Values(LevelCase{"HalfScale", 16384, -16384, 16384},
                      LevelCase{"ChannelsAveraged", 1000, -3000, 2000},
                      LevelCase{"TruncatedTowardZero", 100.9f, -100.9f, 100},
                      // No counter above 32767: full scale and beyond count in the top one.
                      LevelCase{"MostNegative16Bit", -32768, -32768, 32767},
                      LevelCase{"BeyondFullScale", 40000, -1e9f, 32767},
                      LevelCase{"LoudestCounted", 32767, -32767, 32767}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeanLevelTest, RangeOf1000To3000DividesBy2000Frames) {
    // Frames 1000 … 2999 of half scale: the range length, not the wave, is the divisor.
    EXPECT_NEAR(Measure(Constant(16384, -16384), 2000, Pass{.startFrame = 1000, .endFrame = 3000}),
                Db(16384), 1e-9);
    // A pass stopped halfway still divides by the whole range.
    EXPECT_NEAR(Measure(Constant(16384, -16384), 2000, Pass{.startFrame = 1000, .endFrame = 5000}),
                Db(8192), 1e-9);
}

TEST_F(MeanLevelTest, FullScaleSineIsAbout3Point9DbDown) {
    // One second of 1 kHz at ±32767, as a 16-bit file holds it: the mean magnitude is 2/π of
    // the peak, 20·log10(2/π) = -3.92 dB.
    const Signal sine = [](uint32_t i) {
        const float v = std::trunc(32767.0 * std::sin(2 * std::numbers::pi * 1000 * i / 44100));
        return StereoFrame{v, v};
    };
    EXPECT_NEAR(Measure(sine, 44100), -3.92, 0.01);
}

TEST_F(MeanLevelTest, SilenceAndEmptyRangeAreMinusInfinity) {
    EXPECT_EQ(Measure(Constant(0, 0), 5000), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(analyzer->GetResultText(), "Average : -inf dB");
    EXPECT_EQ(Measure(Constant(1000, 1000), 0, Pass{.startFrame = 700, .endFrame = 700}),
              -std::numeric_limits<double>::infinity());
}

TEST_F(MeanLevelTest, StartForgetsThePreviousRun) {
    Measure(Constant(30000, 30000), 10000);
    EXPECT_NEAR(Measure(Constant(100, 100), 10), Db(100), 1e-9);
}

struct TextCase {
    int16_t language;
    const char* text;
};

TEST_F(MeanLevelTest, TextFollowsLanguage) {
    for (const TextCase c : {TextCase{0, "Average : -6.02 dB"}, TextCase{1, "平均 : -6.02 dB"},
                             TextCase{7, "平均 : -6.02 dB"}, TextCase{-1, "平均 : -6.02 dB"}}) {
        Measure(Constant(16384, 16384), 100, Pass{.language = c.language});
        EXPECT_EQ(analyzer->GetResultText(), c.text) << "language " << c.language;
        EXPECT_EQ(analyzer->resultText, c.text);
    }
    // Two decimals, rounded: 20·log10(1000 / 32768) = -30.309.
    Measure(Constant(1000, 1000), 100);
    EXPECT_EQ(analyzer->GetResultText(), "Average : -30.31 dB");
}

}  // namespace

namespace {

// Each frame fed counts once, and the divisor is the range, up to the longest a 32-bit frame
// index allows: a pass stopped early still divides by the whole range.
TEST_F(MeanLevelTest, EveryRangeLengthCountsEachFrameOnce) {
    // Each frame different, so that many counters take part.
    const Signal stairs = [](uint32_t i) {
        return StereoFrame{float(i % 32768), -float((i * 7) % 30011)};
    };
    constexpr uint32_t kFrames = 200000;
    long double sum = 0;
    for (uint32_t i = 0; i < kFrames; ++i)
        sum += (i % 32768) + (i * 7) % 30011;
    struct Case {
        uint32_t startFrame, length;
    };
    for (const Case c : {Case{0, kFrames}, Case{0, 0x7FFFFFFF}, Case{0, 0x80000000},
                         Case{5, 0x80000000}, Case{0, 0xFFFFFFFF}}) {
        SCOPED_TRACE(testing::Message() << c.startFrame << " + " << c.length);
        const double mean = static_cast<double>(sum / c.length * 0.5);
        EXPECT_NEAR(Measure(stairs, kFrames,
                            Pass{.startFrame = c.startFrame, .endFrame = c.startFrame + c.length}),
                    Db(mean), 1e-9);
    }
}

}  // namespace
