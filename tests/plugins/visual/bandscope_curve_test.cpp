// The curve of the spectrum analyser: where a sound shows, how high, and how its peaks fall.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>

#include "tests/plugins/visual/bandscope_fixture.h"

namespace orvando::test {
namespace {

// Bin 20 (861 Hz at 44100 Hz): elements 40 and 41, in columns 165 and 166 at 340 pixels.
constexpr double kBin = 20;
constexpr int32_t kBinColumns[] = {165, 166};

TEST_F(BandscopeTest, SilenceIsAFlatLineOnTheBottom) {
    const PixelCanvas& picture = Draw(Silence());
    for (int32_t x = 0; x < 340; ++x)
        EXPECT_EQ(CurveTop(picture, x), x >= 12 && x <= 329 ? 260 : -1) << x;
}

// The curve shows the magnitude of each bin: a steady sine stands at the same place and
// height whatever its phase (drawing the cosine and sine sums as points of their own would
// let it sink or vanish at some phases).
TEST_F(BandscopeTest, SinePeakStaysPutAtEveryPhase) {
    Point first;
    for (int step = 0; step < 32; ++step) {
        const double phase = step * std::numbers::pi / 16;
        SCOPED_TRACE("phase " + std::to_string(phase));
        Resize(340, 280);  // forget the peaks held from the phase before
        const Point peak = CurvePeak(Draw(Sine(8192, kBin, phase)));
        EXPECT_TRUE(peak.x == kBinColumns[0] || peak.x == kBinColumns[1]) << peak.x;
        if (step == 0) first = peak;
        EXPECT_NEAR(peak.y, first.y, 1);
    }
    EXPECT_GT(first.y, 10);
    EXPECT_LT(first.y, 200);
}

// A float wave may hold infinite or undefined samples: such a block draws nothing, and
// nothing of it stays held for the pictures after it.
TEST_F(BandscopeTest, BlocksWithNonFiniteSamplesLeaveNothingHeld) {
    for (float bad :
         {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        Resize(340, 280);
        Block broken = Sine(8192, kBin);
        broken[300].left = bad;
        EXPECT_EQ(CurvePeak(Draw(broken)).y, 260);
        const Point peak = CurvePeak(Draw(Sine(8192, kBin)));
        EXPECT_EQ(peak.x, kBinColumns[0]);
        EXPECT_GT(peak.y, 10);
    }
}

// Full scale on both channels comes close to the top grid line (y = 10), within a tenth of
// the drawing height, at any size.
class BandscopeFullScale : public BandscopeTest, public ::testing::WithParamInterface<Size> {};

TEST_P(BandscopeFullScale, RisesNearTheTopGridLine) {
    const auto [width, height] = GetParam();
    Resize(width, height);
    // Bin 186, 4005 Hz.
    for (double phase : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
        Resize(width, height);
        const Point peak = CurvePeak(Draw(Sine(32767, 186, phase)));
        EXPECT_GE(peak.y, 10) << phase;
        EXPECT_LE(peak.y, 10 + (height - 30) / 10) << phase;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BandscopeFullScale,
                         ::testing::Values(std::pair{340, 280}, std::pair{200, 150},
                                           std::pair{171, 100}),
                         SizeName);

// After the sound stops each held value keeps 81% per picture; on the logarithmic scale of
// 0.075 × (height − 30) pixels per factor e the curve sinks by the same amount every picture,
// until it lies on the bottom line.
TEST_F(BandscopeTest, CurveSinksEvenlyAfterTheSoundStops) {
    const Point start = CurvePeak(Draw(Sine(8192, kBin)));
    const double perPicture = -std::log(0.81) * 0.075 * 250;
    for (int n = 1; n <= 40; ++n) {
        const Point peak = CurvePeak(Draw(Silence()));
        EXPECT_EQ(peak.x, start.x) << n;
        EXPECT_NEAR(peak.y - start.y, n * perPicture, 1.0) << n;
    }
    for (int n = 0; n < 20; ++n)
        Draw(Silence());
    EXPECT_EQ(CurvePeak(Draw(Silence())).y, 260);
}

// A new size or rate forgets the held values: the next picture shows only its own sound.
struct ResetCase {
    const char* name;
    void (*change)(Visual&);
};
void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class BandscopeReset : public BandscopeTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(BandscopeReset, HeldValuesStartAgain) {
    Draw(Sine(8192, kBin));
    EXPECT_LT(CurvePeak(Draw(Silence())).y, 100);
    GetParam().change(*visual);
    EXPECT_EQ(CurvePeak(Draw(Silence())).y, 260);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BandscopeReset,
    ::testing::Values(ResetCase{"SetSize", [](Visual& v) { v.SetSize(340, 280); }},
                      ResetCase{"SetRate", [](Visual& v) { v.SetRate(44100); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvando::test
