#include "view/play_bar_model.h"

#include <gtest/gtest.h>

#include <optional>

#include "audio/wave_player.h"

using namespace orvando;

namespace {

BarSliderModel Slider(int width, double value) {
    BarSliderModel slider;
    slider.SetWidth(width);
    slider.SetValue(value);
    return slider;
}

}  // namespace

// The thumb's left edge runs over 0 … width − 12 and the track goes from green to red.
TEST(BarSliderModel, ValueMapsOntoTheThumbColumnsAndTheTrackColour) {
    struct Case {
        int width;
        double value;
        int column;
        int red;
    } cases[] = {
        {112, 0.0, 0, 0},
        {112, 100.0, 100, 230},
        {112, 50.0, 50, 115},
        {112, 33.3, 33, 76},
        {62, 50.0, 25, 115},
        {62, 99.9, 49, 229},
        {112, 150.0, 100, 230},  // limited to the maximum
        {112, -5.0, 0, 0},       // and to the minimum
        // Narrower than the thumb: it stays at the left edge, with no division by zero.
        {12, 80.0, 0, 184},
        {5, 80.0, 0, 184},
    };
    for (const Case& c : cases) {
        const BarSliderModel slider = Slider(c.width, c.value);
        EXPECT_EQ(slider.ThumbColumn(), c.column) << c.width << " " << c.value;
        EXPECT_EQ(slider.TrackRed(), c.red) << c.width << " " << c.value;
    }
}

// A press on the thumb takes it where it is (the offset keeps it under the pointer); a
// press beside it centres it on the pointer.
TEST(BarSliderModel, APressOnTheThumbKeepsItsPlaceAndOneBesideItCentresIt) {
    // 112 pixels: a column a percent; the thumb at 40 covers columns 40 … 51, centre 46.
    struct Case {
        int x;
        int offset;
        double value;
    } cases[] = {
        {46, 0, 40.0},                  // its centre
        {40, 6, 40.0},                  // its left edge
        {52, -6, 40.0},                 // just past its right edge, still within half a thumb
        {51, -5, 40.0}, {53, 0, 47.0},  // beyond: centred on the pointer
        {39, 0, 33.0},  {2, 0, 0.0},    // centring near the end holds the thumb inside the track
    };
    for (const Case& c : cases) {
        BarSliderModel slider = Slider(112, 40.0);
        slider.Press(c.x);
        EXPECT_TRUE(slider.Dragging());
        EXPECT_EQ(slider.GrabOffset(), c.offset) << c.x;
        EXPECT_DOUBLE_EQ(slider.GetValue(), c.value) << c.x;
    }
}

TEST(BarSliderModel, ADragFollowsThePointerWithinTheTrackAndEndsAtTheRelease) {
    BarSliderModel slider = Slider(112, 40.0);
    EXPECT_FALSE(slider.Move(80));  // no button held: nothing moves
    EXPECT_DOUBLE_EQ(slider.GetValue(), 40.0);

    slider.Press(43);  // on the thumb, 3 left of its centre
    EXPECT_EQ(slider.GrabOffset(), 3);
    EXPECT_TRUE(slider.Move(63));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 60.0);
    // Beyond either end the thumb stops at it, whatever the offset.
    EXPECT_TRUE(slider.Move(500));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 100.0);
    EXPECT_TRUE(slider.Move(-40));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 0.0);
    EXPECT_TRUE(slider.Release(23));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 20.0);
    EXPECT_FALSE(slider.Dragging());
    EXPECT_FALSE(slider.Release(90));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 20.0);

    // Any width: the value is the fraction of the columns the thumb's edge has crossed.
    BarSliderModel wide = Slider(212, 0.0);
    wide.Press(106);  // off the thumb: centred, its edge at 100 of 200 columns
    EXPECT_DOUBLE_EQ(wide.GetValue(), 50.0);
    wide.Release(107);
    EXPECT_DOUBLE_EQ(wide.GetValue(), 50.5);
}

TEST(PlaySpeed, OnlyNumbersAboveZeroUpToTwoAreSpeeds) {
    struct Case {
        const char* text;
        std::optional<double> speed;
    } cases[] =
        {
            {"0.5", 0.5},          {"2.0", 2.0},          {"1.25", 1.25},
            {"0.66", 0.66},        {" 1.1", 1.1},         {"+0.9", 0.9},
            {"1.5x", 1.5},  // the leading number, as C reads it
            {".5", 0.5},           {"3", std::nullopt},   {"2.01", std::nullopt},
            {"0", std::nullopt},   {"-1", std::nullopt},  {"-0.5", std::nullopt},
            {"", std::nullopt},    {"abc", std::nullopt}, {"x1", std::nullopt},
            {"nan", std::nullopt}, {"inf", std::nullopt},
        };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPlaySpeed(c.text), c.speed) << '"' << c.text << '"';
    // Every item of the list is a speed.
    for (const char* item : kPlaySpeeds)
        EXPECT_TRUE(ReadPlaySpeed(item).has_value()) << item;
}

TEST(PlayVolume, TheSliderGivesBothChannelsTheSameGain) {
    struct Case {
        double value;
        uint32_t gain;
    } cases[] = {{100.0, 65535}, {1.0, 655}, {0.0, 0}, {50.0, 32767}, {99.5, 65207}};
    for (const Case& c : cases)
        EXPECT_EQ(VolumeForSlider(c.value), c.gain | (c.gain << 16)) << c.value;

    // The slider starts from the left gain in whole percent, rounded down: 655 is not 1.
    struct Back {
        uint32_t volume;
        double value;
    } backs[] = {{0xFFFFFFFFu, 100.0}, {0x0000FFFFu, 100.0},    {0xFFFF0000u, 0.0},
                 {655, 0.0},           {656 | (3u << 16), 1.0}, {32768, 50.0}};
    for (const Back& b : backs)
        EXPECT_EQ(SliderForVolume(b.volume), b.value) << b.volume;
}

// The thumb shows the exact share, not whole percents: no steps, and no overshoot where
// hundredths of a short wave round down (p ÷ (n ÷ 100) would give 199 for 199 of 199).
TEST(PlayPosition, TheSliderFollowsThePositionsShareOfTheWave) {
    EXPECT_FALSE(ReadPlayPosition(0, 0).has_value());
    struct Case {
        uint32_t position;
        uint32_t length;
        double share;
    } cases[] = {
        {500000, 1000000, 50.0},
        {333, 1000, 33.3},
        {25, 50, 50.0},
        {99, 99, 100.0},
        {0, 1, 0.0},
        {199, 199, 100.0},
        {4410, 1000000, 0.441},
        {4294967295u, 4294967295u, 100.0},
    };
    for (const Case& c : cases) {
        const auto readout = ReadPlayPosition(c.position, c.length);
        ASSERT_TRUE(readout.has_value());
        EXPECT_EQ(readout->position, c.position);
        EXPECT_DOUBLE_EQ(readout->share, c.share) << c.position << "/" << c.length;
    }
}

TEST(PlayPosition, AReleasePlaysFromTheWholePercentOfTheLength) {
    struct Case {
        double value;
        uint32_t length;
        uint32_t start;
    } cases[] = {
        {50.0, 1000000, 500000},
        {49.99, 1000000, 490000},
        {100.0, 1000050, 1000000},
        {0.0, 1000000, 0},
        {7.0, 99, 0},  // hundredths of 99 frames are 0 frames
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartForSlider(c.value, c.length), c.start) << c.value;
}

TEST(PlayBarTexts, TheSelectionDisplaysShowStartEndAndLength) {
    const SelectionTexts texts = ShowSelection(44100, 132300, 44100);
    EXPECT_EQ(texts.start, "00:00:01.000");
    EXPECT_EQ(texts.end, "00:00:03.000");
    EXPECT_EQ(texts.length, "00:00:02.000");

    const SelectionTexts hour = ShowSelection(0, 172800000, 48000);
    EXPECT_EQ(hour.start, "00:00:00.000");
    EXPECT_EQ(hour.end, "01:00:00.000");
    EXPECT_EQ(hour.length, "01:00:00.000");
}

TEST(PlayBarTexts, StatesHaveNamesAndFontsFollowTheDisplayWidth) {
    EXPECT_EQ(PlayStateName(WavePlayer::kPlaying), "Playing");
    EXPECT_EQ(PlayStateName(WavePlayer::kStopped), "Stopped");
    EXPECT_EQ(PlayStateName(WavePlayer::kLoopPlaying), "Loop playing");
    EXPECT_EQ(PlayStateName(WavePlayer::kNoFile), "");
    EXPECT_EQ(PlayStateName(2), "");

    EXPECT_EQ(DisplayFontTenths(kTimeFontNumerator, 98), 160);
    EXPECT_EQ(DisplayFontTenths(kIndicatorFontNumerator, 200), 257);
    EXPECT_EQ(DisplayFontTenths(kSecondLineFontNumerator, 200), 185);
    EXPECT_EQ(DisplayFontTenths(kTimeFontNumerator, 0), 0);
}
