// Max.kan: the largest magnitude of the whole wave, linear; its text gives it in dB.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plugins/analysis/analyzer_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Feeds synthetic stereo signals to the plugin and checks the peak it reports. Each test builds a
// signal as a function of the frame index, passes it to Measure with a frame count, then compares
// the returned value or the analyzer's fields. The decibel value and text are checked separately,
// through GetResultText. Parameterised cases cover ordinary samples; a later table covers NaN,
// infinity and negative zero.
class MaxTest : public AnalyzerTest {
  protected:
    void SetUp() override { LoadPlugin("Max.kan"); }
};

// Silence but for frame `at`.
Signal Spike(uint32_t at, float left, float right) {
    // Captures by copy, since the returned function outlives these parameters.
    return [=](uint32_t i) { return i == at ? StereoFrame{left, right} : StereoFrame{0, 0}; };
}

struct PeakCase {
    const char* name;
    Signal signal;
    double peak;
};
// Makes gtest print a failing case by name rather than as raw bytes.
void PrintTo(const PeakCase& c, std::ostream* os) {
    *os << c.name;
}

class MaxCases : public MaxTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(MaxCases, ResultIsThePeakMagnitudeLinear) {
    const PeakCase c = GetParam();
    // Exact comparison works because every expected peak, even 40000.5, is representable as a
    // float.
    EXPECT_EQ(Measure(c.signal, 5000), c.peak);
}

// Spikes at frames 0 and 4999 cover both ends of the 5000-frame run.
INSTANTIATE_TEST_SUITE_P(
    Peaks, MaxCases,
    ::testing::Values(PeakCase{"NegativeLeft", Spike(4321, -16384, 100), 16384},
                      PeakCase{"NegativeRight", Spike(0, 1000, -2000), 2000},
                      PeakCase{"PositiveWinsOverSmallerNegative", Spike(4999, 30000, -29999),
                               30000},
                      PeakCase{"BeyondFullScale", Spike(17, -3, 40000.5f), 40000.5},
                      PeakCase{"LargestOfMany",
                               [](uint32_t i) {
                                   // The right channel reaches -1776 at frame 1776, while the left
                                   // never exceeds 999.
                                   return StereoFrame{float(i % 1000), -float(i % 1777)};
                               },
                               1776},
                      PeakCase{"Silence", Constant(0, 0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaxTest, DbAppearsOnlyWithTheText) {
    Measure(Spike(2500, 0, -16384), 5000);
    // A marker: it must survive Finish and be replaced only when the text is requested, here by
    // 20·log10(16384 / 32768) = -6.02.
    analyzer->resultDb = 123.0;
    analyzer->Finish();
    EXPECT_EQ(analyzer->result, 16384.0);
    EXPECT_EQ(analyzer->resultDb, 123.0);
    EXPECT_EQ(analyzer->GetResultText(), "Max : -6.02 dB");
    EXPECT_NEAR(analyzer->resultDb, -6.0206, 1e-4);
    analyzer->language = 1;
    EXPECT_EQ(analyzer->GetResultText(), "最大 : -6.02 dB");
    EXPECT_EQ(analyzer->resultText, "最大 : -6.02 dB");
}

TEST_F(MaxTest, TextsOfLouderThanFullScaleAndOfSilence) {
    Measure(Spike(1, 40000, 0), 10);
    // 20·log10(40000 / 32768) = 1.73, so the level is not capped at 0 dB.
    EXPECT_EQ(analyzer->GetResultText(), "Max : 1.73 dB");
    Measure(Constant(0, 0), 10);
    EXPECT_EQ(analyzer->result, 0.0);
    EXPECT_EQ(analyzer->GetResultText(), "Max : -inf dB");
    EXPECT_EQ(analyzer->resultDb, -std::numeric_limits<double>::infinity());
}

TEST_F(MaxTest, StartForgetsThePreviousPeak) {
    Measure(Spike(3, 30000, 0), 10);
    // A peak left over from the first run would give 30000 here.
    EXPECT_EQ(Measure(Spike(3, 0, -5), 10), 5.0);
}

}  // namespace

namespace {

// Values that are not plain samples: a NaN is neither above 0 nor below it, so it never
// becomes the peak; an infinity is a magnitude like any other.
TEST_F(MaxTest, SpecialValuesFollowThePeakRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Signal signal;
        double peak;
    };
    const Case cases[] = {
        {"NaNAroundAPeak",
         [=](uint32_t i) {
             // At frame 77 the NaN on the left must not hide the -1234 on the right.
             return i == 77 ? StereoFrame{nan, -1234} : StereoFrame{nan, -nan};
         },
         1234},
        {"OnlyNaN", Constant(nan, -nan), 0},
        {"NegativeInfinity", Spike(10, 3, -inf), inf},
        {"NegativeZero", Constant(-0.0f, -0.0f), 0},
        // The larger channel wins whichever one holds it and whenever it comes.
        {"LeftEarlyRightLater",
         [](uint32_t i) {
             return i == 5      ? StereoFrame{-20000, 0}
                    : i == 4000 ? StereoFrame{0, 20000.5f}
                                : StereoFrame{1, -1};
         },
         20000.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Measure(c.signal, 5000), c.peak);
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(analyzer->result));
    }
}

}  // namespace
