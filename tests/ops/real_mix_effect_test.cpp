// RealMixEffect: a second wave added into the selection after a delay, panned and scaled,
// run over the selection only, and restarted by each loop of the preview.

#include "ops/real_mix_effect.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Checks the effect by writing a second wave whose samples follow from their index, running it
// over a selection, and comparing the output with sums built from the same index. The fixture's
// Run opens the second wave, fills the three parameters and the selection bounds, then runs; the
// gain and preview tests drive the effect object directly. The second wave's samples are never 0,
// and its channels repeat after 97 and 89 frames, so a pair recurs only after 8633 frames and a
// wrong offset shows.
std::pair<int, int> Clip(uint32_t k) {
    return {int(k % 97) + 1, -int(k % 89) - 2};
}

class RealMixTest : public StoreTest {
  protected:
    // Late, pan and mix as the dialog delivers them; run as the command does.
    void Run(double late, double pan, double mixDb) {
        ASSERT_TRUE(mix.Open(clipPath, store->Format().GetRate()));
        mix.paramValues[0] = late;
        mix.paramValues[1] = pan;
        mix.paramValues[2] = mixDb;
        mix.selectionStart = store->Selection().start;
        mix.selectionEnd = store->Selection().end;
        RunEffect(*store, mix, EffectScope::Of(store->Selection()));
        // A failed assertion leaves only Run, not the calling test. Version 1 has to be current
        // because the tests compare its frames afterwards.
        ASSERT_EQ(store->Current(), 1) << AllMessages();
    }

    std::string clipPath = env.dir / "second.wav";
    RealMixEffect mix;
};

// delayFrames is late counted by hand at 44100 Hz: 0.01 s is 441 frames and 0.1 s is 4410.
struct MixCase {
    const char* name;
    uint32_t frames, start, end;
    int32_t channel;
    uint32_t clipFrames;
    double late;
    uint32_t delayFrames;
};
// GoogleTest finds this through argument-dependent lookup and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.name;
}

class RealMixCases : public RealMixTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(RealMixCases, SecondWaveAddedAfterTheDelayAndCutAtTheSelectionEnd) {
    const MixCase c = GetParam();
    OpenStaircase(c.frames);
    WriteStereo(clipPath, c.clipFrames, Clip);
    Select(c.start, c.end, c.channel);

    Run(c.late, 0, 0);

    // For Delayed this is 1000 + 441 = 1441, and the range ends at min(3000, 6441) = 3000. For
    // DelayLongerThanSelection it is 5410, past the end 3000, so no frame meets the condition
    // below and the wave must come out unchanged.
    const uint64_t from = uint64_t(c.start) + c.delayFrames;
    const uint64_t to = std::min<uint64_t>(c.end, from + c.clipFrames);
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames, [&](uint32_t i) {
        auto [l, r] = Stair(i);
        if (i >= from && i < to) {
            const auto [cl, cr] = Clip(static_cast<uint32_t>(i - from));
            // Each test excludes only the opposite channel, so kBoth passes the two of them.
            if (c.channel != SelectionRange::kRight) l += cl;
            if (c.channel != SelectionRange::kLeft) r += cr;
        }
        return std::pair{l, r};
    }));
}

// AcrossBlocks covers 80000 frames, so the position in the second wave has to carry over from one
// 65,536-frame block to the next.
INSTANTIATE_TEST_SUITE_P(
    RealMix, RealMixCases,
    ::testing::Values(
        MixCase{"FromTheSelectionStart", 10000, 1000, 3000, SelectionRange::kBoth, 2000, 0, 0},
        MixCase{"ShorterSecondWaveLeavesTheRest", 10000, 1000, 3000, SelectionRange::kBoth, 500, 0,
                0},
        MixCase{"LongerSecondWaveIsCutOff", 10000, 1000, 3000, SelectionRange::kBoth, 5000, 0, 0},
        MixCase{"Delayed", 10000, 1000, 3000, SelectionRange::kBoth, 5000, 0.01, 441},
        MixCase{"DelayLongerThanSelection", 10000, 1000, 3000, SelectionRange::kBoth, 5000, 0.1,
                4410},
        MixCase{"AcrossBlocks", 200000, 60000, 140000, SelectionRange::kBoth, 100000, 0, 0},
        MixCase{"LeftOnly", 10000, 1000, 3000, SelectionRange::kLeft, 2000, 0, 0},
        MixCase{"RightOnly", 10000, 1000, 3000, SelectionRange::kRight, 2000, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One second at 48000 Hz is 48000 frames, so the second wave fills 49000 to 49099. Counting at
// 44100 Hz would start it at 45100.
TEST_F(RealMixTest, LateIsCountedAtTheWavesRate) {
    WriteStaircase(userPath, 60000, 48000);
    Open(userPath);
    WriteStereo(clipPath, 100, Clip);
    Select(1000, 60000);

    Run(1, 0, 0);

    EXPECT_TRUE(StereoFramesAre(Version(1), 60000, [](uint32_t i) {
        if (i < 49000 || i >= 49100) return Stair(i);
        const auto [l, r] = Clip(i - 49000);
        return std::pair{StairLeft(i) + l, StairRight(i) + r};
    }));
}

TEST_F(RealMixTest, MonoSecondWaveGoesIntoBothChannels) {
    OpenStaircase(1000);
    WriteWave16(clipPath, 1, 44100, {300, -400, 500});
    Select(10, 20);

    Run(0, 0, 0);

    // Three samples fill frames 10 to 12; the other seven selected frames must stay as they were.
    const int added[] = {300, -400, 500};
    EXPECT_TRUE(StereoFramesAre(Version(1), 1000, [&](uint32_t i) {
        if (i < 10 || i >= 13) return Stair(i);
        return std::pair{StairLeft(i) + added[i - 10], StairRight(i) + added[i - 10]};
    }));
}

// -6 dB is 16422 / 32768, which halves to 8211 exactly; sums are not clipped.
TEST_F(RealMixTest, LevelScalesTheSecondWaveAndSumsStayUnclipped) {
    WriteStereo(userPath, 100, Constant(30000, -30000));
    Open(userPath);
    // A 16-bit sample ends at 32767 and could not hold the expected sum 30000 + 8211 = 38211, so
    // the output is set to 32 bits before the run.
    store->Format().SetOutFormat(32, 2);
    WriteStereo(clipPath, 100, Constant(16384, -16384));
    Select(10, 20);

    Run(0, 0, -6);

    const std::vector<StereoFrame> out = FloatFrames(Version(1));
    ASSERT_EQ(out.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) {
        const bool inside = i >= 10 && i < 20;
        EXPECT_EQ(out[i].left, inside ? 38211.0f : 30000.0f) << i;
        EXPECT_EQ(out[i].right, inside ? -38211.0f : -30000.0f) << i;
    }
}

struct GainCase {
    double pan, mixDb;
    float left, right;
};

TEST(RealMixEffect, PanAndLevelGains) {
    // 10^(-6/20) · 32768 is about 16422.9 and 10^(6/20) · 32768 about 65380.8. The expected gains
    // drop the fraction, and one step of 1/32768 is far more than EXPECT_FLOAT_EQ tolerates, so
    // rounding to nearest would fail.
    const float minus6 = 16422.0f / 32768.0f, plus6 = 65380.0f / 32768.0f;
    // A positive pan lowers the left gain and raises the right by the same number of dB, and the
    // mix level then multiplies both.
    for (const GainCase c : {GainCase{0, 0, 1.0f, 1.0f},
                             {0, -6, minus6, minus6},
                             {6, 0, minus6, plus6},
                             {-6, 0, plus6, minus6},
                             {6, -6, minus6 * minus6, plus6 * minus6}}) {
        RealMixEffect mix;
        mix.paramValues[1] = c.pan;
        mix.paramValues[2] = c.mixDb;
        mix.ApplyParams();
        EXPECT_FLOAT_EQ(mix.gainLeft, c.left) << c.pan << " / " << c.mixDb;
        EXPECT_FLOAT_EQ(mix.gainRight, c.right) << c.pan << " / " << c.mixDb;
    }
}

// The preview hands out blocks of the looped selection; each jump back starts the second
// wave again from where the play position now is.
TEST_F(RealMixTest, EachLoopOfThePreviewStartsTheSecondWaveAgain) {
    WriteStereo(clipPath, 100, Clip);
    ASSERT_TRUE(mix.Open(clipPath, 44100));
    // Eight frames make one loop, which the test plays as two blocks of four.
    mix.selectionStart = 1000;
    mix.selectionEnd = 1008;
    mix.Start();
    mix.ApplyParams();
    const auto block = [&](uint32_t position) {
        mix.SetPosition(position);
        std::vector<int> lefts;
        for (int i = 0; i < 4; ++i) {
            // The input is silent, so the output is the second wave alone. The parameters are left
            // at their initial values, which must mean no delay and unit gain for the comparison
            // to hold.
            StereoFrame f{0, 0};
            mix.ProcessFrame(&f);
            lefts.push_back(int(f.left));
        }
        return lefts;
    };
    const auto clipLefts = [](uint32_t k) {
        return std::vector<int>{Clip(k).first, Clip(k + 1).first, Clip(k + 2).first,
                                Clip(k + 3).first};
    };

    EXPECT_EQ(block(1000), clipLefts(0));
    mix.ApplyParams();  // a knob turned between blocks does not restart it
    // Position 1004 follows directly on the four frames from 1000, so the second wave goes on at
    // its frame 4.
    EXPECT_EQ(block(1004), clipLefts(4));
    EXPECT_EQ(block(1000), clipLefts(0));
    EXPECT_EQ(block(1004), clipLefts(4));
    // A restart from inside the selection takes up the second wave there.
    EXPECT_EQ(block(1002), clipLefts(2));
}

TEST(RealMixEffect, DescribesThreeKnobsInEitherLanguage) {
    RealMixEffect mix;
    mix.option.language = 0;
    mix.DescribeParams();
    EXPECT_EQ(mix.name, "Mix Ex");
    ASSERT_EQ(mix.paramCount, 3);
    EXPECT_EQ(mix.params[0].name, "Late (sec)");
    EXPECT_EQ(mix.params[1].name, "Pan (L<->R)");
    EXPECT_EQ(mix.params[2].name, "Mix (dB)");
    EXPECT_EQ(mix.params[0].type, 29u);
    EXPECT_EQ(mix.params[1].type, 15u);
    EXPECT_EQ(mix.params[2].type, 2u);

    mix.option.language = 1;
    // Describing the same object again must replace the three entries, not add to them.
    mix.DescribeParams();
    EXPECT_EQ(mix.name, "Mix Ex");
    EXPECT_EQ(mix.japaneseName, "リアルミックス");
    ASSERT_EQ(mix.paramCount, 3);
    EXPECT_EQ(mix.params[0].name, "遅れ (sec)");
    EXPECT_EQ(mix.params[1].name, "定位 (L<->R)");
    // This label is in half-width katakana, unlike the full-width name above. The strings are
    // compared exactly, so the two forms are not interchangeable.
    EXPECT_EQ(mix.params[2].name, "ﾐｯｸｽ (dB)");
}

TEST(RealMixEffect, MissingSecondWaveIsRefused) {
    TempDir dir;
    RealMixEffect mix;
    EXPECT_FALSE(mix.Open(dir / "nothing.wav", 44100));
}

}  // namespace
