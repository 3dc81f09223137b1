// The measuring half of Auto Maximize with the real FitMean.kan, and the effect it builds
// run over the wave.

#include "hosts/auto_maximize_measure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/pipeline/runs.h"
#include "tests/hosts/hosts_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// One second: 20 blocks of 2205 frames, block b at 100·(b+1) in both channels, as 4-frame
// cycles -v/2, -v, v, v/2 (one stretch each); a block's level is then the RMS of those.
std::pair<int, int> RisingBlocks(uint32_t i) {
    static constexpr int shape[4] = {-1, -2, 2, 1};
    const int v = 100 * int(i / 2205 + 1);
    return {shape[i % 4] * v / 2, shape[i % 4] * v / 2};
}

class AutoMaximizeTest : public HostsTest {
  protected:
    std::unique_ptr<AutoMaximizeEffect> Measure() {
        StartJob();
        return MeasureForAutoMaximize(*store);
    }
};

TEST_F(AutoMaximizeTest, MeasuresTheWholeWaveShowsTheAverageAndBuildsTheEffect) {
    Install("FitMean.kan");
    SetLanguage(0);
    OpenStereo(44100, [](uint32_t i) {
        const int v = 100 * int(i / 2205 + 1);
        return std::pair{v, -v};
    });
    Select(0, 2205);  // only the quietest block: ignored

    const std::unique_ptr<AutoMaximizeEffect> effect = Measure();

    // N = 1: the loudest block, 2000.
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->measuredAverage, 20 * std::log10(2000.0 / 32768) - 4, 1e-9);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Average : -28.29 dB");
    EXPECT_EQ(Messages()[0].icon, UiPort::Icon::Information);
    EXPECT_EQ(store->Current(), 0);
}

TEST_F(AutoMaximizeTest, CancelledMeasuringBuildsNothingAndShowsNothing) {
    MakeStoreCancellingAt(1);
    Install("FitMean.kan");
    OpenStereo(200000, RisingBlocks);

    EXPECT_EQ(Measure(), nullptr);

    EXPECT_TRUE(Messages().empty()) << AllMessages();
    EXPECT_EQ(store->Current(), 0);
}

TEST_F(AutoMaximizeTest, WithoutFitMeanKanNothingRunsAndTheUserIsTold) {
    Install("Max.kan");
    OpenStereo(1000, RisingBlocks);

    EXPECT_EQ(Measure(), nullptr);

    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Cannot start plugin.");
    EXPECT_TRUE(trigger->queue.Take().empty());
}

struct TargetCase {
    const char* name;
    bool atAverage;  // the target is the measured average itself; otherwise 0 dB
};
void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class AutoMaximizeRun : public AutoMaximizeTest,
                        public ::testing::WithParamInterface<TargetCase> {};

TEST_P(AutoMaximizeRun, MeasuredAverageSetsHowFarStretchesMayRise) {
    Install("FitMean.kan");
    OpenStereo(44100, RisingBlocks);
    const std::unique_ptr<AutoMaximizeEffect> effect = Measure();
    ASSERT_NE(effect, nullptr);
    // The measured average is about -30 dB.
    ASSERT_LT(effect->measuredAverage, -30.0);
    effect->paramValues[0] = GetParam().atAverage ? effect->measuredAverage : 0.0;
    StartJob();

    RunEffect(*store, *effect, EffectScope::WholeWave());

    ASSERT_EQ(store->Current(), 1);
    // The gain allowed is the distance from the average to the target: 1 at the average, so
    // nothing rises; at 0 dB about 30 dB, which takes the loud cycles (1000 and more) to full
    // scale (the writer clips +32768 to 32767) and raises the quiet ones by that much only.
    const double maxGain = effect->maxGain;
    if (GetParam().atAverage)
        EXPECT_EQ(maxGain, 1.0);
    else
        EXPECT_NEAR(maxGain, std::pow(10.0, -effect->measuredAverage / 20), 1.0 / 32768);
    // Each 4-frame cycle is a stretch, also where it straddles two blocks.
    const std::vector<int16_t> out = ReadWave16(Version(1));
    ASSERT_EQ(out.size(), 2u * 44100);
    for (uint32_t i = 0; i < 44100; ++i) {
        double peak = 0;
        for (uint32_t j = i / 4 * 4; j < i / 4 * 4 + 4; ++j)
            peak = std::max(peak, std::fabs(RisingBlocks(j).first));
        const double gain = std::min(32768 / peak, maxGain);
        const double want = std::min(32767.0, std::trunc(RisingBlocks(i).first * gain));
        ASSERT_NEAR(out[2 * i], want, 1.0) << i;  // within the float rounding of the product
        ASSERT_EQ(out[2 * i + 1], out[2 * i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Target, AutoMaximizeRun,
                         ::testing::Values(TargetCase{"AtTheAverage", true},
                                           TargetCase{"ZeroDb", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
