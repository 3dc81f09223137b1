#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvando {

// A frame position as hours, minutes, seconds and milliseconds at a sample rate. Every time
// the program shows or reads goes through it, so the ruler, the play bar and the Set Selection
// dialog agree to the millisecond.
struct TimeValue {
    enum Mode {
        kCommon = 1,   // "00:01:05.250"
        kCompact = 2,  // "1h02m03.45s", "12m03.45s", "2m03.05s", "3.05s": the time ruler's
    };

    uint32_t hours = 0;
    uint32_t minutes = 0;
    uint32_t seconds = 0;
    uint32_t milliseconds = 0;

    // The fields of `frames` at `rate`, rounded down to the millisecond. A rate of 0 gives 0.
    void Set(uint32_t frames, uint32_t rate);
    std::string Format(Mode mode) const;
    // Reads a typed time "h:m:s.ms" into the fields and returns it in frames at `rate`. Parts
    // whose separator is missing stay 0 ("1:30" is one hour: minutes need a second ":"); hours,
    // minutes and seconds are at most 59, milliseconds at most 999, so a negative entry
    // becomes the limit too. Never fails.
    uint32_t Parse(std::string_view text, uint32_t rate);
};

// The two ways the Set Selection dialog shows and reads its edit boxes (its format combo box,
// in order).
enum class PositionFormat { kTime = 0, kFrames = 1 };

// An edit box's text as the dialog reads it: a time through TimeValue::Parse, or a decimal
// frame number (leading digits; none reads as 0, a negative number as a huge one, which the
// dialog then limits to the wave). Not limited here.
uint32_t ReadPosition(std::string_view text, PositionFormat format, uint32_t rate);
// What the dialog writes into an edit box: the common time form, or the frame number.
std::string WritePosition(uint32_t frames, PositionFormat format, uint32_t rate);

}  // namespace orvando
