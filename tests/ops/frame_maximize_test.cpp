// FrameMaximizeEffect and AutoMaximizeEffect: stretches between falling zero crossings raised
// to full scale within maxGain, 17640 frames late, and, through RunEffect, in place.
//
// Most signals are made of 4-frame cycles -p/2, -p, p, p/2: each cycle is one stretch (it
// starts where the signal falls below zero) whose peak is p, so what every sample becomes is
// known by hand: p·g with g = min(32768 / p, maxGain).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/pipeline/runs.h"
#include "ops/auto_maximize_effect.h"
#include "ops/frame_maximize_effect.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr uint32_t kRing = FrameMaximizeEffect::kRingFrames;

// Cycles of the peaks given, the left and the right channel each its own list (repeated).
std::vector<StereoFrame> Cycles(const std::vector<float>& left, const std::vector<float>& right,
                                uint32_t cycles) {
    std::vector<StereoFrame> frames;
    const float shape[4] = {-0.5f, -1.0f, 1.0f, 0.5f};
    for (uint32_t c = 0; c < cycles; ++c)
        for (float s : shape)
            frames.push_back({s * left[c % left.size()], s * right[c % right.size()]});
    return frames;
}

// Every output of `input` followed by `silence` frames of silence, as a run feeds them.
std::vector<StereoFrame> Feed(FrameMaximizeEffect& effect, const std::vector<StereoFrame>& input,
                              uint32_t silence = kRing) {
    std::vector<StereoFrame> out;
    for (StereoFrame f : input) {
        effect.ProcessFrame(&f);
        out.push_back(f);
    }
    for (uint32_t i = 0; i < silence; ++i) {
        StereoFrame f{0, 0};
        effect.ProcessFrame(&f);
        out.push_back(f);
    }
    return out;
}

// The outputs that belong to the input frames: the first kRing are the ring's start-up.
std::vector<StereoFrame> Aligned(const std::vector<StereoFrame>& out) {
    return std::vector<StereoFrame>(out.begin() + kRing, out.end());
}

void Prepare(FrameMaximizeEffect& effect, double level) {
    effect.paramValues[0] = level;
    effect.Start();
}

TEST(FrameMaximize, OutputIsTheInputOf17640FramesBefore) {
    FrameMaximizeEffect effect;
    EXPECT_EQ(effect.latencyFrames, kRing);
    EXPECT_EQ(effect.tailFrames, kRing);
    Prepare(effect, 0.0);  // maxGain 1: no stretch below full scale changes
    std::vector<StereoFrame> input;
    for (uint32_t i = 0; i < 50000; ++i)
        input.push_back({float(int(i % 300) - 150) * 100, float(int(i % 77) - 38) * -300});

    const std::vector<StereoFrame> out = Feed(effect, input);

    ASSERT_EQ(out.size(), input.size() + kRing);
    for (uint32_t k = 0; k < out.size(); ++k) {
        const StereoFrame want = k < kRing ? StereoFrame{0, 0} : input[k - kRing];
        ASSERT_EQ(out[k].left, want.left) << k;
        ASSERT_EQ(out[k].right, want.right) << k;
    }
}

struct StretchCase {
    float peak;
    float outPeak;  // min(32768, 10 · peak), by hand
};

TEST(FrameMaximize, EachStretchPeakReachesFullScaleButNoMoreThanMaxGain) {
    // Volume 20 dB: maxGain 10. Left and right are independent stretches.
    const std::vector<StretchCase> left = {{16384, 32768}, {1000, 10000}, {40000, 32768},
                                           {32768, 32768}, {4000, 32768}, {0, 0}};
    const std::vector<StretchCase> right = {{1000, 10000}, {16384, 32768}, {2000, 20000},
                                            {0, 0},        {8192, 32768},  {3276.8f, 32768}};
    std::vector<float> leftPeaks, rightPeaks;
    for (const StretchCase& c : left)
        leftPeaks.push_back(c.peak);
    for (const StretchCase& c : right)
        rightPeaks.push_back(c.peak);
    FrameMaximizeEffect effect;
    Prepare(effect, 20.0);
    ASSERT_EQ(effect.maxGain, 10.0);
    const std::vector<StereoFrame> input = Cycles(leftPeaks, rightPeaks, 60);

    const std::vector<StereoFrame> out = Aligned(Feed(effect, input));

    ASSERT_EQ(out.size(), input.size());
    const float shape[4] = {-0.5f, -1.0f, 1.0f, 0.5f};
    for (uint32_t i = 0; i < out.size(); ++i) {
        const uint32_t c = i / 4;
        ASSERT_FLOAT_EQ(out[i].left, shape[i % 4] * left[c % left.size()].outPeak) << i;
        ASSERT_FLOAT_EQ(out[i].right, shape[i % 4] * right[c % right.size()].outPeak) << i;
    }
}

struct GainCase {
    const char* name;
    bool automatic;
    double level, measured;
    double maxGain;  // trunc(10^(dB / 20) · 32768) / 32768, by hand
};
void PrintTo(const GainCase& c, std::ostream* os) {
    *os << c.name;
}

class MaxGainCases : public ::testing::TestWithParam<GainCase> {};

TEST_P(MaxGainCases, LevelBecomesTruncatedGain) {
    const GainCase c = GetParam();
    FrameMaximizeEffect frame;
    AutoMaximizeEffect automatic;
    automatic.measuredAverage = c.measured;
    FrameMaximizeEffect& effect = c.automatic ? automatic : frame;
    Prepare(effect, c.level);
    EXPECT_EQ(effect.maxGain, c.maxGain);

    // A knob move recomputes it; a quiet stretch gets all of it.
    effect.paramValues[0] = 0.0;
    effect.ApplyParams();
    effect.paramValues[0] = c.level;
    effect.ApplyParams();
    const std::vector<StereoFrame> out = Aligned(Feed(effect, Cycles({100}, {10}, 3)));
    EXPECT_FLOAT_EQ(out[1].left, float(-100 * c.maxGain));
    EXPECT_FLOAT_EQ(out[6].right, float(10 * c.maxGain));
}

INSTANTIATE_TEST_SUITE_P(
    Level, MaxGainCases,
    ::testing::Values(GainCase{"FrameZeroDb", false, 0, 0, 1.0},
                      GainCase{"FrameSixDb", false, 6, 0, 65380.0 / 32768},
                      GainCase{"FrameTwentyDb", false, 20, 0, 10.0},
                      GainCase{"FrameFortyDb", false, 40, 0, 100.0},
                      GainCase{"AutoSixDbAboveAverage", true, -4, -10, 65380.0 / 32768},
                      GainCase{"AutoAtTheAverage", true, -12.5, -12.5, 1.0},
                      GainCase{"AutoBelowTheAverage", true, -6, 0, 16422.0 / 32768},
                      GainCase{"AutoTwentyDbAboveAverage", true, -15, -35, 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoMaximize, TargetAtTheMeasuredAverageRaisesNothingButBringsOverloadsDown) {
    AutoMaximizeEffect effect;
    effect.measuredAverage = -12.5;
    Prepare(effect, -12.5);

    const std::vector<StereoFrame> out = Aligned(Feed(effect, Cycles({1000, 40000}, {30000}, 4)));

    EXPECT_EQ(out[1].left, -1000.0f);
    EXPECT_FLOAT_EQ(out[5].left, -32768.0f);  // peak 40000 brought to full scale
    EXPECT_EQ(out[2].right, 30000.0f);
}

TEST(FrameMaximize, LongPositiveOffsetIsScaledOnlyWhereTheRingStillHoldsIt) {
    // Frame 0 is 0, frames 1 … 29999 are +1000, and the stretch they make closes only at the
    // silence after them (frame 30000, ring slot 30000 - 17640 = 12360). By then frames 1 …
    // 12359 have left the ring as they were, and the ring's slots 0 … 12359 hold frames 17640
    // … 29999: only those are scaled (maxGain 10). Frames 12360 … 17639 wait in slots the
    // closing stretch does not reach from its start slot 0, so they stay too.
    FrameMaximizeEffect effect;
    Prepare(effect, 20.0);
    std::vector<StereoFrame> input(30000, StereoFrame{1000, 1000});
    input[0] = {0, 0};

    const std::vector<StereoFrame> out = Aligned(Feed(effect, input));

    ASSERT_EQ(out.size(), input.size());
    EXPECT_EQ(out[0].left, 0.0f);
    for (uint32_t i = 1; i < out.size(); ++i) {
        const float want = i < 17640 ? 1000.0f : 10000.0f;
        ASSERT_EQ(out[i].left, want) << i;
        ASSERT_EQ(out[i].right, want) << i;
    }
}

TEST(AutoMaximize, SilenceStaysSilentEvenWhenTheAverageIsMinusInfinity) {
    // Silence measures minus infinity, which allows any gain.
    AutoMaximizeEffect effect;
    effect.measuredAverage = -std::numeric_limits<double>::infinity();
    Prepare(effect, -3.0);
    ASSERT_EQ(effect.maxGain, std::numeric_limits<double>::infinity());

    std::vector<StereoFrame> input(20000, StereoFrame{0, 0});
    const std::vector<StereoFrame> cycle = Cycles({10}, {0}, 1);
    input.insert(input.begin() + 9000, cycle.begin(), cycle.end());
    const std::vector<StereoFrame> out = Aligned(Feed(effect, input));

    for (uint32_t i = 0; i < out.size(); ++i) {
        const bool inCycle = i >= 9000 && i < 9004;
        if (!inCycle) {
            ASSERT_EQ(out[i].left, 0.0f) << i;
        }
        ASSERT_EQ(out[i].right, 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(out[9001].left, -32768.0f);
    EXPECT_FLOAT_EQ(out[9002].left, 32768.0f);
}

TEST(FrameMaximize, SilenceStaysSilent) {
    FrameMaximizeEffect effect;
    Prepare(effect, 40.0);
    for (const StereoFrame& f : Feed(effect, std::vector<StereoFrame>(40000, StereoFrame{0, 0}))) {
        ASSERT_EQ(f.left, 0.0f);
        ASSERT_EQ(f.right, 0.0f);
    }
}

TEST(FrameMaximize, StartEmptiesTheRing) {
    FrameMaximizeEffect effect;
    Prepare(effect, 20.0);
    Feed(effect, Cycles({20000}, {-20000}, 5000), 0);
    effect.Start();
    for (const StereoFrame& f : Feed(effect, {}, kRing + 10)) {
        ASSERT_EQ(f.left, 0.0f);
        ASSERT_EQ(f.right, 0.0f);
    }
}

TEST(FrameMaximize, KnobMoveKeepsTheFramesInTheRing) {
    // 25 cycles of peak 1000 at 0 dB; then 20 dB: the frames already in the ring still come
    // out, and only the stretch still open (the last cycle) gets the new gain.
    FrameMaximizeEffect effect;
    Prepare(effect, 0.0);
    std::vector<StereoFrame> out = Feed(effect, Cycles({1000}, {1000}, 25), 0);
    effect.paramValues[0] = 20.0;
    effect.ApplyParams();
    const std::vector<StereoFrame> rest = Feed(effect, {}, kRing);
    out.insert(out.end(), rest.begin(), rest.end());

    const std::vector<StereoFrame> aligned = Aligned(out);
    ASSERT_EQ(aligned.size(), 100u);
    EXPECT_EQ(aligned[93].left, -1000.0f);
    EXPECT_EQ(aligned[97].left, -10000.0f);
    EXPECT_EQ(aligned[98].right, 10000.0f);
}

struct DescribeCase {
    bool automatic;
    int16_t language;
    const char *name, *japaneseName, *param;
    uint32_t type;
};

TEST(FrameMaximize, DescribesOneKnobInTheChosenLanguage) {
    for (const DescribeCase c : {
             DescribeCase{false, 0, "Frame Maximize", "", "Volume (dB)", 0x80000028u},
             DescribeCase{false, 1, "Frame Maximize", "フレームマキシマイズ", "ﾎﾞﾘｭｰﾑ (dB)",
                          0x80000028u},
             DescribeCase{true, 0, "Auto Maximize", "", "Level (dB)", 3},
             DescribeCase{true, 2, "Auto Maximize", "オートマキシマイズ", "ﾚﾍﾞﾙ (dB)", 3},
         }) {
        FrameMaximizeEffect frame;
        AutoMaximizeEffect automatic;
        FrameMaximizeEffect& effect = c.automatic ? automatic : frame;
        effect.option.language = c.language;
        effect.DescribeParams();
        effect.DescribeParams();  // the dialog may ask again
        EXPECT_EQ(effect.name, c.name);
        EXPECT_EQ(effect.japaneseName, c.japaneseName);
        ASSERT_EQ(effect.paramCount, 1);
        EXPECT_EQ(effect.params[0].name, c.param);
        EXPECT_EQ(effect.params[0].type, c.type);
    }
}

// Through RunEffect: the 16-bit stereo wave of cycles whose left peaks are kLeft and right
// peaks a quarter of them, and what maxGain 10 makes of it.
class FrameMaximizeRun : public StoreTest {
  protected:
    static constexpr int kLeft[6] = {16384, 1000, 8192, 2000, 32000, 800};

    static std::pair<int, int> Input(uint32_t i) {
        static constexpr int shape[4] = {-1, -2, 2, 1};
        const int p = kLeft[(i / 4) % 6];
        return {shape[i % 4] * p / 2, shape[i % 4] * p / 8};
    }
    // Peaks min(32768, 10 · p), halves exact, and the writer clips +32768 to 32767.
    static std::pair<int, int> Output(uint32_t i) {
        static constexpr int shape[4] = {-1, -2, 2, 1};
        const int p = kLeft[(i / 4) % 6];
        const auto out = [&](int peak) {
            const int full = std::min(32768, 10 * peak);
            return std::min(32767, shape[i % 4] * full / 2);
        };
        return {out(p), out(p / 4)};
    }

    void OpenCycles(uint32_t frames) {
        std::vector<int16_t> samples;
        for (uint32_t i = 0; i < frames; ++i) {
            samples.push_back(static_cast<int16_t>(Input(i).first));
            samples.push_back(static_cast<int16_t>(Input(i).second));
        }
        WriteWave16(userPath, 2, 44100, samples);
        Open(userPath);
    }

    void RunMaximize(const EffectScope& scope = EffectScope::WholeWave()) {
        FrameMaximizeEffect effect;
        effect.paramValues[0] = 20.0;
        StartJob();
        RunEffect(*store, effect, scope);
    }
};

TEST_F(FrameMaximizeRun, WholeWaveComesOutInPlaceAtItsOwnLength) {
    OpenCycles(50000);
    Select(1000, 2000);  // not selection-only: the whole wave

    RunMaximize();

    ASSERT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Format().GetLength(), 50000u);
    EXPECT_TRUE(StereoFramesAre(Version(1), 50000, Output));
}

TEST_F(FrameMaximizeRun, WaveShorterThanTheRingComesOutProcessedAtItsOwnLength) {
    OpenCycles(1000);

    RunMaximize();

    ASSERT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), 1000, Output));
}

class FrameMaximizeSelection : public FrameMaximizeRun,
                               public ::testing::WithParamInterface<int32_t> {};

TEST_P(FrameMaximizeSelection, OnlyTheSelectionChangesAndStaysInPlace) {
    const int32_t channel = GetParam();
    OpenCycles(60000);
    Select(10000, 40000, channel);

    RunMaximize(EffectScope::Of(store->Selection()));

    ASSERT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), 60000, [&](uint32_t i) {
        if (i < 10000 || i >= 40000) return Input(i);
        const auto [l, r] = Output(i);
        return std::pair{channel == SelectionRange::kRight ? Input(i).first : l,
                         channel == SelectionRange::kLeft ? Input(i).second : r};
    }));
}

INSTANTIATE_TEST_SUITE_P(Channel, FrameMaximizeSelection,
                         ::testing::Values(SelectionRange::kBoth, SelectionRange::kLeft,
                                           SelectionRange::kRight));

}  // namespace
