// The Set Selection dialog's rules without its widgets: what it shows on opening, how the
// format switch rewrites the edits, and what OK makes of whatever was typed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "view/set_selection_form.h"

using namespace orvando;

namespace {

constexpr uint32_t kHour = 158760000;  // frames at 44,100 Hz

SelectionDialogValues Values(uint32_t total, uint32_t start, uint32_t end, uint32_t rate = 44100) {
    SelectionDialogValues values;
    values.rate = rate;
    values.total = total;
    values.start = start;
    values.end = end;
    return values;
}

// The positions OK gives back after typing `start` and `end` in `format`.
SelectionDialogValues Typed(uint32_t total, PositionFormat format, const std::string& start,
                            const std::string& end) {
    SetSelectionForm form(Values(total, 0, 0));
    form.SetFormat(format);
    form.SetStartText(start);
    form.SetEndText(end);
    return form.Accept();
}

}  // namespace

TEST(SetSelectionFormTest, OpensWithTimesAndBothTotals) {
    SelectionDialogValues values = Values(3000000000u, 66150, 2877525);
    values.channel = 2;
    const SetSelectionForm form(values);
    EXPECT_EQ(form.Format(), PositionFormat::kTime);
    EXPECT_EQ(form.StartText(), "00:00:01.500");
    EXPECT_EQ(form.EndText(), "00:01:05.250");
    // Longer than 2^31 frames: the count is still shown as it is.
    EXPECT_EQ(form.TotalFramesText(), "3000000000");
    EXPECT_EQ(form.TotalTimeText(), "18:53:47.210");
    EXPECT_EQ(form.Channel(), 2);

    // OK without typing gives back what came in.
    const SelectionDialogValues back = form.Accept();
    EXPECT_EQ(back.start, 66150u);
    EXPECT_EQ(back.end, 2877525u);
    EXPECT_EQ(back.channel, 2);
    EXPECT_EQ(back.rate, 44100u);
    EXPECT_EQ(back.total, 3000000000u);
}

TEST(SetSelectionFormTest, SwitchingFormatsKeepsUntouchedPositionsExactly) {
    const struct {
        uint32_t rate;
        uint32_t start;
        uint32_t end;
        const char* startTime;
        const char* endTime;
    } cases[] = {
        {44100, 66150, 2877525, "00:00:01.500", "00:01:05.250"},
        // 12,345 frames are 279.93 ms: the time shows 279, the frame stays 12,345.
        {44100, 12345, kHour, "00:00:00.279", "01:00:00.000"},
        {48000, 47999, 48001, "00:00:00.999", "00:00:01.000"},
        {8000, 7, 8009, "00:00:00.000", "00:00:01.001"},
        {96000, 0, 345600000, "00:00:00.000", "01:00:00.000"},
    };
    for (const auto& c : cases) {
        SetSelectionForm form(Values(345600000, c.start, c.end, c.rate));
        EXPECT_EQ(form.StartText(), c.startTime) << c.rate << " " << c.start;
        EXPECT_EQ(form.EndText(), c.endTime) << c.rate << " " << c.end;
        // However often the user switches, nothing drifts.
        for (int round = 0; round < 3; ++round) {
            form.SetFormat(PositionFormat::kFrames);
            EXPECT_EQ(form.Format(), PositionFormat::kFrames);
            EXPECT_EQ(form.StartText(), std::to_string(c.start)) << c.rate << " " << c.start;
            EXPECT_EQ(form.EndText(), std::to_string(c.end)) << c.rate << " " << c.end;
            form.SetFormat(PositionFormat::kTime);
            EXPECT_EQ(form.StartText(), c.startTime) << c.rate << " " << c.start;
            EXPECT_EQ(form.EndText(), c.endTime) << c.rate << " " << c.end;
        }
        // OK without typing gives back the selection it was opened with, in either format.
        EXPECT_EQ(form.Accept().start, c.start);
        EXPECT_EQ(form.Accept().end, c.end);
        form.SetFormat(PositionFormat::kFrames);
        EXPECT_EQ(form.Accept().start, c.start);
        EXPECT_EQ(form.Accept().end, c.end);
    }
}

TEST(SetSelectionFormTest, ATypedTimeMovesAtMostOneMillisecondOnItsWayBack) {
    const struct {
        const char* typed;
        const char* frames;  // the first frame at or before the time
        const char* back;
    } cases[] = {
        {"00:00:00.279", "12303", "00:00:00.278"},  // 12,303 frames are 278.98 ms
        {"00:00:00.280", "12348", "00:00:00.280"},  // 280 ms is a whole frame
        {"00:01:05.250", "2877525", "00:01:05.250"},
    };
    for (const auto& c : cases) {
        SetSelectionForm form(Values(kHour, 0, 0));
        form.SetStartText(c.typed);
        form.SetFormat(PositionFormat::kFrames);
        EXPECT_EQ(form.StartText(), c.frames) << c.typed;
        form.SetFormat(PositionFormat::kTime);
        EXPECT_EQ(form.StartText(), c.back) << c.typed;
        // From then on the position is a frame and stays one.
        form.SetFormat(PositionFormat::kFrames);
        EXPECT_EQ(form.StartText(), c.frames) << c.typed;
    }
}

TEST(SetSelectionFormTest, FrameNumbersTypedAreTakenAsTheyAre) {
    SetSelectionForm form(Values(1000000, 0, 0));
    form.SetFormat(PositionFormat::kFrames);
    EXPECT_EQ(form.StartText(), "0");
    form.SetStartText("12345");
    form.SetEndText("  654321 frames");
    const SelectionDialogValues back = form.Accept();
    EXPECT_EQ(back.start, 12345u);
    EXPECT_EQ(back.end, 654321u);
    // Switching to time shows them without losing the frames already typed.
    form.SetFormat(PositionFormat::kTime);
    EXPECT_EQ(form.StartText(), "00:00:00.279");
    EXPECT_EQ(form.EndText(), "00:00:14.837");
}

TEST(SetSelectionFormTest, TypedTextsReadAsTheDialogReadsThem) {
    const uint32_t k75Minutes = kHour + kHour / 4;
    const struct {
        uint32_t total;
        PositionFormat format;
        const char* text;
        uint32_t frames;
    } cases[] = {
        {k75Minutes, PositionFormat::kTime, "00:01:05.250", 2877525},
        // Minutes need a second ":": "1:30" is one hour, limited to a shorter wave.
        {k75Minutes, PositionFormat::kTime, "1:30", kHour},
        {441000, PositionFormat::kTime, "1:30", 441000},
        // Each field is at most 59 (milliseconds 999).
        {k75Minutes, PositionFormat::kTime, "00:75:00.000", 156114000},
        {k75Minutes, PositionFormat::kTime, "00:00:02.5000", 88200 + 44055},
        // A typed end beyond the wave becomes its length.
        {441000, PositionFormat::kTime, "00:00:10.001", 441000},
        {441000, PositionFormat::kTime, "27:00:00.000", 441000},
        {441000, PositionFormat::kFrames, "441001", 441000},
        {441000, PositionFormat::kFrames, "99999999999", 441000},
        {441000, PositionFormat::kFrames, "-5", 441000},  // read as a huge number
        // Garbage is 0.
        {441000, PositionFormat::kTime, "abc", 0},
        {441000, PositionFormat::kTime, "", 0},
        {441000, PositionFormat::kTime, "12", 0},  // no ":" at all
        {441000, PositionFormat::kTime, "a:b:c.d", 0},
        {441000, PositionFormat::kFrames, "abc", 0},
        {441000, PositionFormat::kFrames, "", 0},
    };
    for (const auto& c : cases) {
        const SelectionDialogValues back = Typed(c.total, c.format, "0", c.text);
        EXPECT_EQ(back.end, c.frames) << '"' << c.text << '"';
        EXPECT_EQ(back.start, 0u) << '"' << c.text << '"';
    }
}

TEST(SetSelectionFormTest, SwitchingFormatsLimitsToTheWave) {
    SetSelectionForm form(Values(441000, 0, 0));
    form.SetStartText("00:00:20.000");
    form.SetEndText("nonsense");
    form.SetFormat(PositionFormat::kFrames);
    EXPECT_EQ(form.StartText(), "441000");
    EXPECT_EQ(form.EndText(), "0");
    form.SetEndText("9999999");
    form.SetFormat(PositionFormat::kTime);
    EXPECT_EQ(form.EndText(), "00:00:10.000");
}

TEST(SetSelectionFormTest, AReversedRangeIsSwapped) {
    const struct {
        PositionFormat format;
        const char* start;
        const char* end;
        uint32_t first;
        uint32_t last;
    } cases[] = {
        {PositionFormat::kFrames, "300000", "100000", 100000, 300000},
        {PositionFormat::kTime, "00:00:05.000", "00:00:01.000", 44100, 220500},
        // Limiting happens before the order is looked at.
        {PositionFormat::kFrames, "900000", "200000", 200000, 441000},
        {PositionFormat::kFrames, "garbage", "200000", 0, 200000},
        {PositionFormat::kFrames, "200000", "garbage", 0, 200000},
        {PositionFormat::kFrames, "4000", "4000", 4000, 4000},
    };
    for (const auto& c : cases) {
        const SelectionDialogValues back = Typed(441000, c.format, c.start, c.end);
        EXPECT_EQ(back.start, c.first) << c.start << " … " << c.end;
        EXPECT_EQ(back.end, c.last) << c.start << " … " << c.end;
    }
}

TEST(SetSelectionFormTest, TheChosenChannelComesBack) {
    for (int32_t channel : {0, 1, 2}) {
        SetSelectionForm form(Values(1000, 0, 1000));
        form.SetChannel(channel);
        EXPECT_EQ(form.Accept().channel, channel);
    }
}
