#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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

struct Knobs {
    double threshold = -20, ratio = 4, attack = 0, release = 10, link = 0, postLoad = 0, volume = 0;
    std::vector<double> Values() const {
        return {threshold, ratio, attack, release, link, postLoad, volume};
    }
};

// Runs `input` through a freshly loaded Compressor.
std::vector<Frame> Compress(const Knobs& knobs, const std::vector<Frame>& input) {
    KfxLibrary kfx;
    EXPECT_TRUE(kfx.Open("Kfx/Compressor.kfx"));
    kfx.Start(knobs.Values());
    return kfx.Run(input);
}

// A step from silence to x: the gain stays 1.0 until the detector's level passes the
// threshold, then falls along a straight line to the reduced gain in `attack` frames (at once
// with attack 0) and holds there.
TEST(CompressorTest, StepRampsTheGainDownOverTheAttack) {
    struct Case {
        double threshold, ratio, attackMs, x;
    };
    const Case cases[] = {
        {-6, 4, 10, 32000},    // crosses in frame 6, 441-frame ramp
        {-20, 4, 1, 30000},    // crosses in frame 1, 44 frames
        {-12, 2, 0, 20000},    // attack 0: down to the reduced gain in the crossing frame
        {-20, 50, 100, 3500},  // just above the threshold: crosses late, 4410 frames
        {-36, 50, 2.5, 1000},  // a quiet step over the lowest threshold
        {-10, 1, 5, 32000},    // ratio 1: the machine runs but the gain stays 1.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " dB, " << c.ratio << ":1, " << c.attackMs
                                        << " ms, step to " << c.x);
        const int cross = CrossingFrame(c.x, ThresholdLevel(c.threshold));
        const int attack = Frames(c.attackMs);
        const double reduced = ReducedGain(c.threshold, c.ratio);
        std::vector<double> expected;
        for (int m = 0; m < cross + attack + 500; ++m) {
            const int into = m - cross + 1;  // frames of the ramp, this one included
            if (m < cross) {
                expected.push_back(1.0);
            } else if (into >= attack) {
                expected.push_back(reduced);
            } else {
                expected.push_back(((attack - into) + into * reduced) / attack);
            }
        }
        Knobs knobs;
        knobs.threshold = c.threshold, knobs.ratio = c.ratio, knobs.attack = c.attackMs;
        const std::vector<Frame> input = Constant(expected.size(), c.x, -c.x);
        const std::vector<Frame> output = Compress(knobs, input);
        EXPECT_TRUE(GainCheck::Same(GainCheck::Of(input, output, 0), expected));
        EXPECT_TRUE(GainCheck::Same(GainCheck::Of(input, output, 1), expected));
    }
}

// The one reduced gain is what the ratio gives a full-scale signal, threshold * (1 - 1 /
// ratio) dB, truncated to 1/32768; a level just above the threshold gets the same gain, as
// no ratio curve is followed.
TEST(CompressorTest, HeldGainIsTheRatioGivenToFullScale) {
    struct Case {
        double threshold, ratio;
        int gain32768;  // trunc(10^(threshold (1 - 1 / ratio) / 20) * 32768)
    };
    const Case cases[] = {{-6, 4, 19518},   // -4.5 dB
                          {-20, 4, 5827},   // -15 dB
                          {-12, 2, 16422},  // -6 dB
                          {-36, 50, 564},   // -35.28 dB
                          {-20, 1, 32768}};
    for (const Case& c : cases) {
        for (double x : {32768.0, 1.2 * ThresholdLevel(c.threshold)}) {
            SCOPED_TRACE(testing::Message() << c.threshold << " dB, " << c.ratio << ":1, " << x);
            Knobs knobs;
            knobs.threshold = c.threshold, knobs.ratio = c.ratio, knobs.attack = 10;
            const std::vector<Frame> input = Constant(3000, x, x);
            const std::vector<Frame> output = Compress(knobs, input);
            EXPECT_DOUBLE_EQ(output.back()[0], x * c.gain32768 / 32768 * 32767 / 32768);
        }
    }
}

// With the threshold at 0 dB the level of a full-scale square wave never exceeds it.
TEST(CompressorTest, FullScaleSquareNeverPassesAZeroDecibelThreshold) {
    Knobs knobs;
    knobs.threshold = 0, knobs.ratio = 10;
    std::vector<Frame> input;
    for (int n = 0; n < 44100; ++n) {
        const double x = (n / 50) % 2 ? -32768.0 : 32768.0;
        input.push_back({x, -x});
    }
    const std::vector<Frame> output = Compress(knobs, input);
    const std::vector<double> unity(input.size(), 1.0);
    EXPECT_TRUE(GainCheck::Same(GainCheck::Of(input, output, 0), unity, 0));
    EXPECT_TRUE(GainCheck::Same(GainCheck::Of(input, output, 1), unity, 0));
}

// Frames until the level of a held x has decayed to t once the input drops well below it.
// The peak fed to the smoother is then 0.995 times the last smoothed level, so
// level[n + 1] = (1 - k) level[n] + 0.995 k level[n - 1], which decays by the root r of
// r^2 = (1 - k) r + 0.995 k, about 0.99944 per frame: some 3900 frames from 30000 to -20 dB.
int HoldFrames(double x, double t) {
    const double k = test::kSmoothing;
    const double r = ((1 - k) + std::sqrt((1 - k) * (1 - k) + 4 * 0.995 * k)) / 2;
    return static_cast<int>(std::ceil(std::log(x / t) / -std::log(r)));
}

// Loud, then quiet below the threshold: the reduced gain holds while the detector's level
// decays, then rises along a straight line back to 1.0 in `release` frames and stays there.
TEST(CompressorTest, QuietPassageReleasesTheGainBackToUnity) {
    for (double releaseMs : {1.0, 10.0, 100.0, 0.0}) {
        SCOPED_TRACE(releaseMs);
        Knobs knobs;
        knobs.release = releaseMs;
        const int release = Frames(releaseMs);
        const double reduced = ReducedGain(knobs.threshold, knobs.ratio);
        const std::vector<Frame> input =
            Join({Constant(2000, 30000, 30000), Constant(4100 + release, 1000, 1000)});
        const std::vector<double> gains = GainCheck::Of(input, Compress(knobs, input), 0);
        ASSERT_EQ(gains[1999], reduced);

        int start = 2000;  // the first quiet frame whose gain has left the reduced gain
        while (start < static_cast<int>(gains.size()) && gains[start] == reduced)
            ++start;
        EXPECT_NEAR(start - 2000, HoldFrames(30000, ThresholdLevel(knobs.threshold)), 1);
        std::vector<double> expected;
        for (int c = 1; c < release; ++c)
            expected.push_back(((release - c) * reduced + c) / release);
        expected.resize(gains.size() - start, 1.0);
        EXPECT_TRUE(GainCheck::Same({gains.begin() + start, gains.end()}, expected));
    }
}

// A level that passes the threshold again during the release starts the attack from the gain
// reached so far.
TEST(CompressorTest, RiseDuringReleaseRestartsTheAttackFromTheGainReached) {
    Knobs knobs;
    knobs.attack = 10, knobs.release = 100;
    const int attack = Frames(10);
    const double reduced = ReducedGain(knobs.threshold, knobs.ratio);
    const std::vector<Frame> input = Join(
        {Constant(2000, 30000, 30000), Constant(5500, 1000, 1000), Constant(3000, 30000, 30000)});
    const std::vector<double> gains = GainCheck::Of(input, Compress(knobs, input), 0);

    int turn = 7500;  // the first frame whose gain falls again
    while (turn < static_cast<int>(gains.size()) && gains[turn] >= gains[turn - 1])
        ++turn;
    ASSERT_LT(turn, 7520);
    const double reached = gains[turn - 1];
    EXPECT_GT(reached, reduced + 0.1 * (1 - reduced));
    EXPECT_LT(reached, 1.0);
    std::vector<double> expected;
    for (int c = 1; c < attack; ++c)
        expected.push_back(((attack - c) * reached + c * reduced) / attack);
    expected.resize(gains.size() - turn, reduced);
    EXPECT_TRUE(GainCheck::Same({gains.begin() + turn, gains.end()}, expected));
}

// Each channel's own gain is mixed with the other's: own (100 - link) %, other link %.
TEST(CompressorTest, StereoLinkMixesTheTwoGains) {
    const double reduced = ReducedGain(-20, 4);
    for (double link : {0.0, 25.0, 50.0}) {
        SCOPED_TRACE(link);
        Knobs knobs;
        knobs.link = link;
        const std::vector<Frame> input = Constant(1000, 30000, 1000);  // right stays below
        const std::vector<Frame> output = Compress(knobs, input);
        const double own = (100 - link) / 100;
        EXPECT_NEAR(GainCheck::Of(input, output, 0).back(), own * reduced + (1 - own), 1e-12);
        EXPECT_NEAR(GainCheck::Of(input, output, 1).back(), own + (1 - own) * reduced, 1e-12);
    }
}

// Post load applies each gain that many frames after it was computed; the gain lines hold
// 4410 frames, so a longer post load is held to 4410.
TEST(CompressorTest, PostLoadDelaysTheGain) {
    Knobs knobs;
    knobs.attack = 1;
    const std::vector<Frame> input =
        Join({Constant(200, 1000, 1000), Constant(2000, 30000, 30000), Constant(8000, 1000, 1000)});
    const std::vector<double> now = GainCheck::Of(input, Compress(knobs, input), 0);
    struct Case {
        double postLoadMs;
        size_t delay;
    };
    for (const Case& c :
         {Case{10, 441}, Case{1, 44}, Case{100, 4410}, Case{250, 4410}, Case{0.01, 0}}) {
        SCOPED_TRACE(c.postLoadMs);
        knobs.postLoad = c.postLoadMs;
        std::vector<double> expected(c.delay, 1.0);
        expected.insert(expected.end(), now.begin(), now.end() - c.delay);
        EXPECT_TRUE(GainCheck::Same(GainCheck::Of(input, Compress(knobs, input), 0), expected));
    }
}

// A knob move that shortens the post load while the line's index stands beyond the new
// length: the line wraps at once and the new delay holds from then on.
TEST(CompressorTest, ShorterPostLoadWhileRunningTakesHoldAtOnce) {
    Knobs knobs;
    knobs.postLoad = 1;  // 44 frames
    const std::vector<Frame> input =
        Join({Constant(800, 1000, 1000), Constant(3000, 30000, 30000)});
    const std::vector<Frame> expected = Compress(knobs, input);

    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open("Kfx/Compressor.kfx"));
    Knobs longer = knobs;
    longer.postLoad = 10;  // 441 frames
    kfx.Start(longer.Values());
    std::vector<Frame> output = kfx.Run({input.begin(), input.begin() + 300});
    kfx.SetParams(knobs.Values());
    output = Join({output, kfx.Run({input.begin() + 300, input.end()})});
    EXPECT_TRUE(
        GainCheck::Same(GainCheck::Of(input, output, 0), GainCheck::Of(input, expected, 0)));
}

// A knob move, and Init too, return the gain to 1.0, but the detector carries its level on:
// a loud signal restarts the attack from 1.0 in the very next frame, where a fresh load
// waits for its level to build up.
TEST(CompressorTest, ParameterChangeRestartsFromUnityButKeepsTheDetector) {
    Knobs knobs;
    knobs.attack = 10;
    const int attack = Frames(10);
    const double reduced = ReducedGain(knobs.threshold, knobs.ratio);
    for (bool withInit : {false, true}) {
        SCOPED_TRACE(withInit ? "SetParam and Init" : "SetParam");
        KfxLibrary kfx;
        ASSERT_TRUE(kfx.Open("Kfx/Compressor.kfx"));
        kfx.Start(knobs.Values());
        const std::vector<Frame> loud = Constant(2000, 30000, 30000);
        ASSERT_EQ(GainCheck::Of(loud, kfx.Run(loud), 0).back(), reduced);
        kfx.SetParams(knobs.Values());
        if (withInit) kfx.init();
        const std::vector<double> gains = GainCheck::Of(loud, kfx.Run(loud), 0);
        EXPECT_DOUBLE_EQ(gains[0], ((attack - 1) + reduced) / attack);
        EXPECT_DOUBLE_EQ(gains[attack - 1], reduced);
    }
}

// Something like music: a tone whose loudness swells and falls in bursts of a few hundred
// milliseconds, with quiet gaps, so that the machines pass through every state again and
// again (attacks cut short, releases interrupted, holds) on both channels, not together.
std::vector<float> Bursts(int frames) {
    std::vector<float> samples;
    uint32_t noise = 12345;
    for (int n = 0; n < frames; ++n) {
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<int>(noise >> 16) - 32768) / 32768.0 * 300;
        const double left =
            0.5 + 0.5 * std::sin(n * 2 * M_PI / 17000.0) * std::sin(n * 2 * M_PI / 5100.0);
        const double right = std::fabs(std::sin(n * 2 * M_PI / 9300.0 + 1));
        samples.push_back(static_cast<float>(31000 * left * left * std::sin(n * 0.031) + hiss));
        samples.push_back(static_cast<float>(24000 * right * right * right * std::sin(n * 0.07)));
    }
    return samples;
}

// The block entry point gives, bit for bit, what the host's frame-by-frame calls give (each
// frame taken as doubles and stored back as floats), whatever the blocks' sizes, across knob
// moves between blocks and with the state carried from one block to the next.
TEST(CompressorTest, BlocksGiveExactlyWhatFramesOneByOneGive) {
    const std::vector<float> input = Bursts(200000);
    const int frames = static_cast<int>(input.size() / 2);
    struct Case {
        const char* what;
        Knobs knobs;
    };
    const Case cases[] = {
        {"defaults", Knobs{}},
        {"the comparison's settings", Knobs{-20, 4, 10, 100, 0, 0, 0}},
        {"attack 0, linked, post load", Knobs{-12, 8, 0, 50, 50, 10, 3}},
        {"long ramps, part linked, longest post load", Knobs{-30, 20, 100, 1000, 20, 100, -6}},
        {"release 0, lowest threshold", Knobs{-36, 50, 2, 0, 0, 1, 0}},
        {"ratio 1", Knobs{-20, 1, 5, 10, 0, 0, 0}},
    };
    // Irregular sizes, so that block ends fall anywhere in a ramp or a delay line.
    const int sizes[] = {1, 2, 441, 4410, 65536, 7, 30011};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Knobs moved = c.knobs;
        moved.attack = c.knobs.attack + 3, moved.postLoad = c.knobs.postLoad / 2;
        const int moveAt = frames / 2;

        KfxLibrary single;
        ASSERT_TRUE(single.Open("Kfx/Compressor.kfx"));
        single.Start(c.knobs.Values());
        std::vector<float> expected = input;
        for (int n = 0; n < frames; ++n) {
            if (n == moveAt) single.SetParams(moved.Values());
            double frame[2] = {expected[2 * n], expected[2 * n + 1]};
            single.proceed(frame);
            expected[2 * n] = static_cast<float>(frame[0]);
            expected[2 * n + 1] = static_cast<float>(frame[1]);
        }
        single.Close();

        KfxLibrary blocks;
        ASSERT_TRUE(blocks.Open("Kfx/Compressor.kfx"));
        ASSERT_NE(blocks.proceedFrames, nullptr);
        blocks.Start(c.knobs.Values());
        std::vector<float> output = input;
        for (int n = 0, i = 0; n < frames; ++i) {
            if (n == moveAt) blocks.SetParams(moved.Values());
            const int end = n < moveAt ? moveAt : frames;
            const int count = std::min(sizes[i % std::size(sizes)], end - n);
            blocks.proceedFrames(&output[2 * size_t(n)], count);
            n += count;
        }
        blocks.proceedFrames(output.data(), 0);  // an empty block changes nothing

        size_t differ = 0;
        for (size_t i = 0; i < output.size(); ++i)
            if (std::memcmp(&output[i], &expected[i], sizeof(float)) != 0) ++differ;
        EXPECT_EQ(differ, 0u) << "samples differ of " << output.size();
        // The signal did get compressed, and not only at the start.
        int reduced = 0;
        for (int n = moveAt; n < frames; ++n)
            if (std::fabs(expected[2 * n]) < 0.9 * std::fabs(input[2 * n])) ++reduced;
        if (c.knobs.ratio > 1) {
            EXPECT_GT(reduced, frames / 20);
        }
    }
}

}  // namespace
}  // namespace orvando
