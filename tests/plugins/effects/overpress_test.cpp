#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/plugins/effects/gain_check.h"
#include "tests/plugins/effects/kfx_library.h"

namespace orvando {
namespace {

using test::Constant;
using test::CrossingFrame;
using test::Frame;
using test::Frames;
using test::GainCheck;
using test::Join;
using test::KfxLibrary;
using test::ReducedGain;
using test::ThresholdLevel;
using test::VolumeGain;

struct Knobs {
    double threshold = -20, ratio = 4, attack = 10, release = 10, volume = 0;
    std::vector<double> Values() const { return {threshold, ratio, attack, release, volume}; }
};

// Frame n: left n + 1, right -2 (n + 1); every frame tells where it came from.
std::vector<Frame> Ramp(size_t n, double from = 0) {
    std::vector<Frame> frames;
    for (size_t i = 0; i < n; ++i)
        frames.push_back({from + i + 1, -2 * (from + i + 1)});
    return frames;
}

// Whether every frame of `output` from `first` on is the input `delay` frames earlier times
// `gain` (silence before the input began), exactly.
testing::AssertionResult Delayed(const std::vector<Frame>& input, const std::vector<Frame>& output,
                                 size_t delay, double gain, size_t first = 0) {
    for (size_t n = first; n < output.size(); ++n) {
        for (int c = 0; c < 2; ++c) {
            const double expected = n < delay ? 0.0 : input[n - delay][c] * gain;
            if (output[n][c] != expected) {
                return testing::AssertionFailure() << "frame " << n << " channel " << c << ": "
                                                   << output[n][c] << ", expected " << expected;
            }
        }
    }
    return testing::AssertionSuccess();
}

std::vector<Frame> Press(const Knobs& knobs, const std::vector<Frame>& input) {
    KfxLibrary kfx;
    EXPECT_TRUE(kfx.Open("Kfx/Overpress.kfx"));
    kfx.Start(knobs.Values());
    return kfx.Run(input);
}

// Ratio 1 reduces nothing: the output is the input delayed by the attack, the first frames
// silent. The lines hold 4410 frames, so a longer attack is held to 4410; an attack of no
// whole frame, or of one, delays by one frame.
TEST(OverpressTest, RatioOneDelaysTheInputByTheAttack) {
    struct Case {
        double attackMs;
        size_t delay;
    };
    for (const Case& c : {Case{10, 441}, Case{1, 44}, Case{2.3, 101}, Case{100, 4410},
                          Case{250, 4410}, Case{0.01, 1}, Case{0.03, 1}}) {
        SCOPED_TRACE(c.attackMs);
        Knobs knobs;
        knobs.ratio = 1, knobs.attack = c.attackMs;
        const std::vector<Frame> input = Ramp(9000);
        EXPECT_TRUE(Delayed(input, Press(knobs, input), c.delay, 32767.0 / 32768));
    }
}

// A loud step after silence reaches the output one attack later, by which time the gain has
// come down: no output frame carries more than the gain at that moment, and once the level
// crosses in the step's first frame the step comes out at its reduced level from its first
// frame. The Compressor, with the same attack, lets that first frame through unreduced.
TEST(OverpressTest, LoudStepComesOutAlreadyReduced) {
    struct Case {
        double threshold, ratio, attackMs, x;
    };
    const Case cases[] = {
        {-20, 4, 10, 30000},   // crosses in the step's first frame
        {-30, 10, 5, 20000},   // likewise
        {-12, 2, 1, 32768},    // crosses in the third frame: the first frames a little higher
        {-6, 20, 100, 32000},  // a few frames later, over a long ramp
    };
    const size_t silence = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " dB, " << c.ratio << ":1, " << c.attackMs
                                        << " ms, step to " << c.x);
        Knobs knobs;
        knobs.threshold = c.threshold, knobs.ratio = c.ratio, knobs.attack = c.attackMs;
        const int attack = Frames(c.attackMs);
        const int cross = CrossingFrame(c.x, ThresholdLevel(c.threshold));
        const double reduced = ReducedGain(c.threshold, c.ratio);
        const std::vector<Frame> input =
            Join({Constant(silence, 0, 0), Constant(attack + 3000, c.x, -c.x)});
        const std::vector<Frame> output = Press(knobs, input);

        // Output frame silence + attack + j is the step's frame j under the gain of the step's
        // frame attack + j, whose ramp began in the crossing frame.
        std::vector<double> expected(silence + attack, 0.0);
        for (int j = 0; expected.size() < output.size(); ++j) {
            const int into = attack + j - cross + 1;  // frames of the ramp at that moment
            expected.push_back(
                c.x * (into >= attack ? reduced : ((attack - into) + into * reduced) / attack));
        }
        std::vector<double> left;
        for (const Frame& f : output)
            left.push_back(f[0] / VolumeGain(0));
        EXPECT_TRUE(GainCheck::Same(left, expected));
        const double limit = c.x * (reduced + (1 - reduced) * (cross - 1) / attack);
        EXPECT_LE(*std::max_element(left.begin(), left.end()), limit * (1 + 1e-12));
        if (cross == 1) {
            EXPECT_NEAR(left[silence + attack], c.x * reduced, 1e-9);
        }

        KfxLibrary compressor;
        ASSERT_TRUE(compressor.Open("Kfx/Compressor.kfx"));
        compressor.Start({c.threshold, c.ratio, c.attackMs, 10, 0, 0, 0});
        const std::vector<Frame> plain = compressor.Run(input);
        EXPECT_EQ(plain[silence][0], c.x * VolumeGain(0));
    }
}

// The two channels' gains are always linked: 65 % own, 35 % the other's.
TEST(OverpressTest, GainsAreLinkedSixtyFiveToThirtyFive) {
    Knobs knobs;
    const double reduced = ReducedGain(knobs.threshold, knobs.ratio);
    const std::vector<Frame> input = Constant(3000, 30000, 1000);  // right stays below
    const std::vector<Frame> output = Press(knobs, input);
    const size_t delay = Frames(knobs.attack);
    EXPECT_NEAR(GainCheck::Of(input, output, 0, 0, delay).back(), 0.65 * reduced + 0.35, 1e-12);
    EXPECT_NEAR(GainCheck::Of(input, output, 1, 0, delay).back(), 0.65 + 0.35 * reduced, 1e-12);
}

// A knob move puts both gains back to 1.0 but keeps the lines' contents and index: the
// delayed signal runs on without a break while a new attack ramp starts from 1.0.
TEST(OverpressTest, KnobMoveResetsTheGainButKeepsTheLines) {
    Knobs knobs;
    const int attack = Frames(knobs.attack);
    const double reduced = ReducedGain(knobs.threshold, knobs.ratio);
    const std::vector<Frame> input = Ramp(6000, 20000);  // loud throughout

    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open("Kfx/Overpress.kfx"));
    kfx.Start(knobs.Values());
    std::vector<Frame> output = kfx.Run({input.begin(), input.begin() + 3000});
    kfx.SetParams(knobs.Values());
    output = Join({output, kfx.Run({input.begin() + 3000, input.end()})});

    const std::vector<double> gains = GainCheck::Of(input, output, 0, 0, attack);
    const size_t moved = 3000 - attack;  // the gain index of the first frame after the move
    EXPECT_DOUBLE_EQ(gains[moved - 1], reduced);
    std::vector<double> expected;
    for (int c = 1; c < attack; ++c)
        expected.push_back(((attack - c) + c * reduced) / attack);
    expected.resize(gains.size() - moved, reduced);
    EXPECT_TRUE(GainCheck::Same({gains.begin() + moved, gains.end()}, expected));
}

// Init at the start of the run empties the lines: after a loud preview the run's first
// attack frames are silent again.
TEST(OverpressTest, InitEmptiesTheLines) {
    Knobs knobs;
    knobs.ratio = 1;
    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open("Kfx/Overpress.kfx"));
    kfx.Start(knobs.Values());
    kfx.Run(Constant(1000, 30000, -30000));
    kfx.SetParams(knobs.Values());
    kfx.init();
    const std::vector<Frame> input = Ramp(2000);
    EXPECT_TRUE(Delayed(input, kfx.Run(input), Frames(knobs.attack), 32767.0 / 32768));
}

// A shorter attack set while the lines' index stands beyond the new length: the lines wrap
// at once, and once the stale entries have passed the new delay holds.
TEST(OverpressTest, ShorterAttackWhileRunningTakesHoldAtOnce) {
    Knobs knobs;
    knobs.ratio = 1;
    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open("Kfx/Overpress.kfx"));
    kfx.Start(knobs.Values());  // 441 frames
    const std::vector<Frame> input = Ramp(9000);
    std::vector<Frame> output = kfx.Run({input.begin(), input.begin() + 300});
    knobs.attack = 1;  // 44 frames
    kfx.SetParams(knobs.Values());
    output = Join({output, kfx.Run({input.begin() + 300, input.end()})});
    EXPECT_TRUE(Delayed(input, output, 44, 32767.0 / 32768, 300 + 45));
}

}  // namespace
}  // namespace orvando
