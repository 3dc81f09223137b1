#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "view/time_format.h"

using namespace orvando;

namespace {

std::string Shown(uint32_t frames, uint32_t rate, TimeValue::Mode mode) {
    TimeValue time;
    time.Set(frames, rate);
    return time.Format(mode);
}

uint32_t Typed(const std::string& text, uint32_t rate = 44100) {
    return TimeValue().Parse(text, rate);
}

}  // namespace

TEST(TimeValue, CommonFormRoundsDownToTheMillisecond) {
    struct Case {
        uint32_t frames;
        uint32_t rate;
        const char* text;
    } cases[] = {
        {0, 44100, "00:00:00.000"},
        {66150, 44100, "00:00:01.500"},
        {158760000, 44100, "01:00:00.000"},
        {47999, 48000, "00:00:00.999"},  // 999.98 ms
        {44099, 44100, "00:00:00.999"},
        // The longest position: 27 h 3 min 11 s and 24,195 frames = 548.6 ms.
        {4294967295u, 44100, "27:03:11.548"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.frames, c.rate, TimeValue::kCommon), c.text) << c.frames;
}

TEST(TimeValue, SetFillsTheFields) {
    TimeValue time;
    time.Set(164204145, 44100);  // 1 h 2 min 3.45 s
    EXPECT_EQ(time.hours, 1u);
    EXPECT_EQ(time.minutes, 2u);
    EXPECT_EQ(time.seconds, 3u);
    EXPECT_EQ(time.milliseconds, 450u);
    time.Set(12345, 0);  // no rate yet: nothing to divide by
    EXPECT_EQ(time.Format(TimeValue::kCommon), "00:00:00.000");
}

TEST(TimeValue, CompactFormDropsLeadingZeroFields) {
    struct Case {
        uint32_t frames;
        const char* text;
    } cases[] = {
        {2756, "0.06s"},       {88200, "2.00s"},        {3969000, "1m30.00s"},
        {5426505, "2m03.05s"}, {31904145, "12m03.45s"}, {164204145, "1h02m03.45s"},
        {0, "0.00s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.frames, 44100, TimeValue::kCompact), c.text) << c.frames;
}

TEST(TimeValue, ParseReadsTypedTimes) {
    struct Case {
        const char* text;
        uint32_t rate;
        uint32_t frames;
    } cases[] = {
        {"00:01:05.250", 44100, 2877525},    // 65,250 ms × 44.1
        {"1:30", 44100, 158760000},          // one hour: no second ":" for the minutes
        {"00:75:00.000", 44100, 156114000},  // 59 minutes
        {"00:00:01", 44100, 0},              // seconds need the "."
        {"30", 44100, 0},                    // no ":" at all
        {"", 44100, 0},
        {"0:0:1.5", 1000, 1005},  // the digits after "." are milliseconds as typed
        {"0:0:0.9999", 1000, 999},
        {"0:0:0.-1", 1000, 999},             // negative numbers compare as huge ones
        {"-1:00:00.000", 8000, 1699200000},  // 59 hours
        {" 2: 3:x.", 1000, 7380000},         // blanks before digits; no digits is 0
        {"01:00:00.000", 48000, 172800000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Typed(c.text, c.rate), c.frames) << c.text;
}

TEST(TimeValue, ParseKeepsTheFieldsItRead) {
    TimeValue time;
    time.Parse("01:02:03.456", 44100);
    EXPECT_EQ(time.hours, 1u);
    EXPECT_EQ(time.minutes, 2u);
    EXPECT_EQ(time.seconds, 3u);
    EXPECT_EQ(time.milliseconds, 456u);
}

TEST(TimeValue, ParseOfTheLongestTimeAtAHighRateStopsAtTheLastFrame) {
    EXPECT_EQ(Typed("59:59:59.999", 192000), 4294967295u);
}

// Switching the dialog's format to time and back moves a position back by less than a
// millisecond (and the frame the truncation may lose).
TEST(PositionFormat, TimeTextsKeepPositionsToTheMillisecond) {
    for (uint32_t rate : {44100u, 48000u}) {
        for (uint32_t frames : {0u, 1u, 44u, 45u, 66150u, 2877525u, 123456789u, 158760000u}) {
            const std::string text = WritePosition(frames, PositionFormat::kTime, rate);
            const uint32_t back = ReadPosition(text, PositionFormat::kTime, rate);
            EXPECT_LE(back, frames) << text;
            EXPECT_LE(frames - back, rate / 1000 + 1) << text << " at " << rate;
        }
    }
}

TEST(PositionFormat, FrameTextsAreDecimalNumbers) {
    EXPECT_EQ(WritePosition(2877525, PositionFormat::kFrames, 44100), "2877525");
    EXPECT_EQ(ReadPosition("2877525", PositionFormat::kFrames, 44100), 2877525u);
    EXPECT_EQ(ReadPosition("12abc", PositionFormat::kFrames, 44100), 12u);
    EXPECT_EQ(ReadPosition("abc", PositionFormat::kFrames, 44100), 0u);
    // A negative number is beyond every wave, so the dialog limits it to the length.
    EXPECT_EQ(ReadPosition("-1", PositionFormat::kFrames, 44100), 4294967295u);
    // A frame number typed while the format says time is no time at all.
    EXPECT_EQ(ReadPosition("2877525", PositionFormat::kTime, 44100), 0u);
}
