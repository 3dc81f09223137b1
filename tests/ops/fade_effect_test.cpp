// FadeEffect run over the selection: a linear gain from the first value to the second.

#include "ops/fade_effect.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class FadeTest : public StoreTest {
  protected:
    void OpenConstant(uint32_t frames, int left, int right) {
        WriteStereo(userPath, frames, Constant(left, right));
        Open(userPath);
    }
    // Success is judged by the new version, with the messages shown if there is none. A failed
    // ASSERT leaves only this helper, so the calling test goes on to its own checks.
    void RunOverSelection(FrameEffect& effect) {
        RunEffect(*store, effect, EffectScope::Of(store->Selection()));
        ASSERT_EQ(store->Current(), 1) << AllMessages();
    }
};

struct FadeCase {
    const char* name;
    bool fadeIn;
    int32_t channel;
    // One left/right pair for each of the wave's 8 frames, since the check indexes this array by
    // frame.
    std::pair<int, int> expected[8];
};
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class FadeCases : public FadeTest, public ::testing::WithParamInterface<FadeCase> {};

// Frames 2 to 5 of a constant 1000 / -1000 wave of 8 frames.
TEST_P(FadeCases, FourFramesGetQuarterSteps) {
    const FadeCase c = GetParam();
    OpenConstant(8, 1000, -1000);
    Select(2, 6, c.channel);
    // The fade takes positions in the wave, the same ones as the selection: at frame i the gain is
    // (i - 2) / 4 going in, and 1 minus that going out.
    FadeEffect fade = c.fadeIn ? FadeEffect::FadeIn(2, 6) : FadeEffect::FadeOut(2, 6);

    RunOverSelection(fade);

    EXPECT_TRUE(StereoFramesAre(Version(1), 8, [&](uint32_t i) { return c.expected[i]; }));
}

constexpr std::pair<int, int> kAll{1000, -1000};
// The second gain value is not reached inside the selection: In ends at 750 and Out at 250, as
// frame 5 is only three quarters through.
INSTANTIATE_TEST_SUITE_P(
    Fade, FadeCases,
    ::testing::Values(
        FadeCase{"In",
                 true,
                 SelectionRange::kBoth,
                 {kAll, kAll, {0, 0}, {250, -250}, {500, -500}, {750, -750}, kAll, kAll}},
        FadeCase{"Out",
                 false,
                 SelectionRange::kBoth,
                 {kAll, kAll, {1000, -1000}, {750, -750}, {500, -500}, {250, -250}, kAll, kAll}},
        FadeCase{"InLeftOnly",
                 true,
                 SelectionRange::kLeft,
                 {kAll, kAll, {0, -1000}, {250, -1000}, {500, -1000}, {750, -1000}, kAll, kAll}},
        FadeCase{
            "OutRightOnly",
            false,
            SelectionRange::kRight,
            {kAll, kAll, {1000, -1000}, {1000, -750}, {1000, -500}, {1000, -250}, kAll, kAll}}),
    [](const auto& info) { return std::string(info.param.name); });

// Over two blocks: frame k of the fade has gain k / 131072, so 16384 × gain is k / 8.
TEST_F(FadeTest, FadeInAcrossBlocksRisesEveryFrame) {
    OpenConstant(140000, 16384, -16384);
    // Starting at 4000 keeps the fade off the start of the wave, so a gain counted from frame 0
    // would fail.
    Select(4000, 4000 + 131072);
    FadeEffect fade = FadeEffect::FadeIn(4000, 4000 + 131072);

    RunOverSelection(fade);

    EXPECT_TRUE(StereoFramesAre(Version(1), 140000, [](uint32_t i) {
        if (i < 4000 || i >= 4000 + 131072) return std::pair{16384, -16384};
        // Division drops the fraction toward zero, as the 16-bit writer does: frame 15 of the fade
        // is 1.875, giving 1 on the left and -1 on the right.
        const int v = int(i - 4000) / 8;
        return std::pair{v, -v};
    }));
}

}  // namespace
