// A level meter's rules without its widget: what blocks of known samples make of its level,
// hold, clip and value text, the rows it shows, and the scale it is drawn on.
#include "view/level_meter_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace orvando {
namespace {

using Rows = LevelMeterModel::Rows;
using Colour = LevelMeterModel::Colour;
using Label = LevelMeterModel::Label;

// What one update lowers a level by when nothing louder comes.
const double kDecayDb = 20 * std::log10(0.8);

// A block whose left channel is `left` and right channel `right` (silence when shorter).
std::vector<StereoFrame> Block(const std::vector<float>& left,
                               const std::vector<float>& right = {}) {
    std::vector<StereoFrame> frames(std::max(left.size(), right.size()), StereoFrame{0, 0});
    for (size_t i = 0; i < left.size(); ++i)
        frames[i].left = left[i];
    for (size_t i = 0; i < right.size(); ++i)
        frames[i].right = right[i];
    return frames;
}

void Feed(LevelMeterModel& meter, const std::vector<StereoFrame>& frames) {
    meter.Feed(frames.data(), static_cast<uint32_t>(frames.size()));
}

// `count` frames of a constant level on both channels.
std::vector<StereoFrame> Level(float value, size_t count = 1024) {
    return std::vector<StereoFrame>(count, StereoFrame{value, value});
}

TEST(LevelMeterModelTest, SilenceOnAFreshMeterShowsNothing) {
    LevelMeterModel meter(0, nullptr);
    meter.Resize(20, 300);
    Feed(meter, Level(0));
    EXPECT_EQ(meter.Level(), 0);
    EXPECT_EQ(meter.Current(), LevelMeterModel::kSilence);
    // All dim, and the hold line (-70 dB) lies below the meter.
    EXPECT_EQ(meter.BarRows(), (Rows{300, 300, -1}));
    EXPECT_EQ(meter.ValueText(), "-Inf");
    EXPECT_FALSE(meter.Clipped());
}

TEST(LevelMeterModelTest, AFullScaleSineReadsMinusZero) {
    // Four samples a period: the peak 32767 comes once a period, never twice in a row.
    std::vector<float> sine;
    for (int i = 0; i < 1024; ++i)
        sine.push_back(i % 4 == 1 ? 32767.0f : i % 4 == 3 ? -32767.0f : 0.0f);
    LevelMeterModel meter(0, nullptr);
    meter.Resize(20, 300);
    Feed(meter, Block(sine));
    EXPECT_NEAR(meter.Current(), -0.000265, 1e-6);
    EXPECT_EQ(meter.ValueText(), "-0.0");
    EXPECT_FALSE(meter.Clipped());
    EXPECT_EQ(meter.BarRows(), (Rows{0, 0, 0}));  // all bright, the hold at the top
}

// Which blocks count as clipped: two consecutive full-scale samples of the meter's own
// channel within one block.
TEST(LevelMeterModelTest, TwoFullScaleSamplesInARowClip) {
    const struct {
        const char* what;
        std::vector<StereoFrame> block;
        int channel;
        bool clip;
    } cases[] = {
        {"one 32767", Block({0, 32767, 0, 32767}), 0, false},
        {"two 32767", Block({0, 32767, 32767, 0}), 0, true},
        {"a square at 32767", Block({32767, 32767, -32767, -32767, 32767, 32767}), 0, true},
        {"two -32768", Block({-32768, -32768}), 0, true},
        {"two -32767", Block({-32767, -32767}), 0, false},
        {"32767 then -32768", Block({32767, -32768, 32767}), 0, false},
        {"beyond full scale", Block({40000, 50000}), 0, true},
        {"in the other channel", Block({}, {32767, 32767}), 0, false},
        {"in its own channel", Block({}, {32767, 32767}), 1, true},
    };
    for (const auto& c : cases) {
        LevelMeterModel meter(c.channel, nullptr);
        Feed(meter, c.block);
        EXPECT_EQ(meter.Clipped(), c.clip) << c.what;
        EXPECT_EQ(meter.ValueText() == "Clip", c.clip) << c.what;
    }

    // The first frame of a block has no previous sample, even when the last block ended on
    // full scale.
    LevelMeterModel meter(0, nullptr);
    Feed(meter, Block({0, 32767}));
    Feed(meter, Block({32767, 0}));
    EXPECT_FALSE(meter.Clipped());
}

TEST(LevelMeterModelTest, TheValueTextKeepsTheMaximumAndClipUntilReset) {
    LevelMeterModel meter(0, nullptr);
    Feed(meter, Level(16384));  // -6.02 dB
    EXPECT_EQ(meter.ValueText(), "-6.0");
    Feed(meter, Level(3277));  // quieter: still the maximum
    EXPECT_EQ(meter.ValueText(), "-6.0");
    Feed(meter, Level(32000));
    const double loudest = 20 * std::log10(32000.0 / 32768);
    EXPECT_EQ(meter.ValueText(), "-0.2");
    EXPECT_EQ(meter.ShownMaximum(), loudest);

    // A clip says so and keeps saying so; its level is not taken as the maximum.
    Feed(meter, Block({40000, 40000}));
    EXPECT_EQ(meter.ValueText(), "Clip");
    Feed(meter, Level(2000));
    EXPECT_EQ(meter.ValueText(), "Clip");
    EXPECT_EQ(meter.ShownMaximum(), loudest);

    meter.Reset();
    EXPECT_EQ(meter.ValueText(), "-Inf");
    EXPECT_FALSE(meter.Clipped());
    EXPECT_EQ(meter.Current(), -100);
    EXPECT_EQ(meter.Hold(), -100);
    EXPECT_EQ(meter.ShownMaximum(), -100);
    // The level goes on falling from where it was; the next block shows it again.
    Feed(meter, Level(0));
    EXPECT_NEAR(meter.Current(), 20 * std::log10(40000 * 0.8 * 0.8 / 32768), 1e-9);
    EXPECT_EQ(meter.ValueText(), "-2.1");
}

TEST(LevelMeterModelTest, TheLevelRisesAtOnceAndFallsByAFifthPerUpdate) {
    LevelMeterModel meter(1, nullptr);
    meter.Resize(20, 300);
    Feed(meter, Level(16384));
    const double loud = 20 * std::log10(0.5);
    EXPECT_NEAR(meter.Current(), loud, 1e-9);
    EXPECT_EQ(meter.BarRows(), (Rows{59, 60, 60}));  // 6.02 dB of 30 over 300 rows
    for (int update = 1; update <= 10; ++update) {
        Feed(meter, Level(0));
        EXPECT_NEAR(meter.Current(), loud + update * kDecayDb, 1e-9) << update;
    }
    EXPECT_NEAR(kDecayDb, -1.938, 0.001);
    // -25.4 dB: the bar is down at row 254, the hold line still at row 60.
    EXPECT_EQ(meter.BarRows(), (Rows{253, 254, 60}));
    // A block louder than what is left lifts the level at once.
    Feed(meter, Level(8192));
    EXPECT_NEAR(meter.Current(), 2 * loud, 1e-9);
}

TEST(LevelMeterModelTest, TheHoldFallsToTheBottomOnThe51stUpdate) {
    for (int range : {0, 1}) {
        LevelMeterModel meter(0, nullptr);
        if (range == 1) meter.ToggleRange();
        Feed(meter, Level(16384));
        const double hold = meter.Hold();
        EXPECT_NEAR(hold, 20 * std::log10(0.5), 1e-9);
        EXPECT_EQ(meter.HoldAge(), 1u);
        for (int update = 1; update <= 50; ++update)
            Feed(meter, Level(0));
        EXPECT_EQ(meter.Hold(), hold) << range;
        EXPECT_EQ(meter.HoldAge(), 51u);
        Feed(meter, Level(0));
        EXPECT_EQ(meter.Hold(), range == 1 ? -60 : -30) << range;
        EXPECT_EQ(meter.HoldAge(), 1u);
    }

    // A louder block raises the hold and starts its count again; a level that stays the
    // same does not.
    LevelMeterModel meter(0, nullptr);
    Feed(meter, Level(1000));
    for (int update = 0; update < 30; ++update)
        Feed(meter, Level(1000));
    EXPECT_EQ(meter.HoldAge(), 31u);
    Feed(meter, Level(2000));
    EXPECT_EQ(meter.HoldAge(), 1u);
}

TEST(LevelMeterModelTest, TheRangeMovesTheLabelsAndHalvesTheScale) {
    test::TestEnv env;
    LevelMeterModel meter(0, env.profile.get());
    meter.Resize(20, 200);
    EXPECT_EQ(meter.Range(), 0);
    EXPECT_EQ(meter.ScaleLabels(), (std::vector<Label>{{"-3dB", 3, 15},
                                                       {"-6dB", 3, 35},
                                                       {"-12dB", 0, 75},
                                                       {"-18dB", 0, 115},
                                                       {"-24dB", 0, 155}}));
    Feed(meter, Level(5827));  // -15 dB: half way down
    EXPECT_EQ(meter.BarRows().litBegin, 100);

    meter.ToggleRange();
    EXPECT_EQ(meter.Range(), 1);
    EXPECT_EQ(env.profile->GetInt("LevelMeter", "Range", 0), 1);
    EXPECT_EQ(meter.ScaleLabels(), (std::vector<Label>{{"-3dB", 3, 5},
                                                       {"-6dB", 3, 15},
                                                       {"-12dB", 0, 35},
                                                       {"-24dB", 0, 75},
                                                       {"-36dB", 0, 115},
                                                       {"-48dB", 0, 155}}));
    EXPECT_EQ(meter.BarRows().litBegin, 50);  // a quarter of the way down
    EXPECT_EQ(meter.ChannelLetter(), (Label{"L", 6, 173}));
    EXPECT_EQ(LevelMeterModel(1, nullptr).ChannelLetter().text, "R");

    // A new meter starts with the stored range; back again stores 0.
    EXPECT_EQ(LevelMeterModel(1, env.profile.get()).Range(), 1);
    meter.ToggleRange();
    EXPECT_EQ(env.profile->GetInt("LevelMeter", "Range", 1), 0);
    EXPECT_EQ(LevelMeterModel(1, env.profile.get()).Range(), 0);
}

TEST(LevelMeterModelTest, RowColoursRunFromRedThroughYellowToDarkGreen) {
    const struct {
        int range, row;
        Colour lit, dark;
    } cases[] = {
        // 100 rows, range 0: a top band of 11 rows, then 89 with the green falling after 44.
        {0, 0, {255, 0, 0}, {155, 0, 0}},
        {0, 10, {255, 231, 0}, {155, 140, 0}},
        {0, 11, {255, 255, 0}, {155, 155, 0}},
        {0, 55, {2, 255, 0}, {1, 155, 0}},
        {0, 56, {0, 253, 0}, {0, 154, 0}},
        {0, 99, {0, 129, 0}, {0, 79, 0}},
        // Range 1: the top band is 5 rows.
        {1, 4, {255, 204, 0}, {155, 124, 0}},
        {1, 5, {255, 255, 0}, {155, 155, 0}},
        {1, 99, {0, 129, 0}, {0, 79, 0}},
    };
    for (const auto& c : cases) {
        LevelMeterModel meter(0, nullptr);
        if (c.range == 1) meter.ToggleRange();
        meter.Resize(20, 100);
        EXPECT_EQ(meter.RowColour(c.row, true), c.lit) << c.range << " " << c.row;
        EXPECT_EQ(meter.RowColour(c.row, false), c.dark) << c.range << " " << c.row;
    }
}

TEST(LevelMeterModelTest, TheBarPlacesBothMetersUnderTheirTexts) {
    using Box = LevelMeterPlaces::Box;
    const LevelMeterPlaces places = LevelMeterPlaces::For(65, 300);
    EXPECT_EQ(places.meters[0], (Box{7, 27, 25, 263}));
    EXPECT_EQ(places.meters[1], (Box{37, 27, 25, 263}));
    EXPECT_EQ(places.texts[0], (Box{7, 10, 25, 15}));
    EXPECT_EQ(places.texts[1], (Box{37, 10, 25, 15}));
}

}  // namespace
}  // namespace orvando
