#include "view/time_format.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orvando {
namespace {

// A number as the C library's decimal conversion reads it (blanks, sign, leading digits;
// 0 when there are none), as a 32-bit value. Typed times were always read this way, so
// "-1" and "99999999999" must come out as they did: as large unsigned numbers.
uint32_t CNumber(std::string_view text) {
    const std::string copy(text);
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

uint32_t AtMost(uint32_t value, uint32_t limit) {
    return value > limit ? limit : value;
}

}  // namespace

void TimeValue::Set(uint32_t frames, uint32_t rate) {
    hours = minutes = seconds = milliseconds = 0;
    if (rate == 0) return;
    // 64 bits so that rate × 3600 cannot wrap; the quotients are those of 32-bit arithmetic.
    const uint64_t hour = uint64_t(rate) * 3600;
    const uint64_t minute = uint64_t(rate) * 60;
    hours = uint32_t(frames / hour);
    uint64_t r = frames % hour;
    minutes = uint32_t(r / minute);
    r -= minutes * minute;
    seconds = uint32_t(r / rate);
    milliseconds = AtMost(uint32_t((r - uint64_t(seconds) * rate) * 1000 / rate), 999);
}

std::string TimeValue::Format(Mode mode) const {
    char text[64];
    if (mode == kCompact) {
        const unsigned hundredths = milliseconds / 10;
        if (hours != 0)
            std::snprintf(text, sizeof text, "%uh%.2um%.2u.%.2us", hours, minutes, seconds,
                          hundredths);
        else if (minutes >= 10)
            std::snprintf(text, sizeof text, "%.2um%.2u.%.2us", minutes, seconds, hundredths);
        else if (minutes >= 1)
            std::snprintf(text, sizeof text, "%um%.2u.%.2us", minutes, seconds, hundredths);
        else
            std::snprintf(text, sizeof text, "%u.%.2us", seconds, hundredths);
    } else {
        std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u.%.3u", hours, minutes, seconds,
                      milliseconds);
    }
    return text;
}

uint32_t TimeValue::Parse(std::string_view text, uint32_t rate) {
    hours = minutes = seconds = milliseconds = 0;
    size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        hours = AtMost(CNumber(text.substr(0, colon)), 59);
        text = text.substr(colon + 1);
        colon = text.find(':');
        if (colon != std::string_view::npos) {
            minutes = AtMost(CNumber(text.substr(0, colon)), 59);
            text = text.substr(colon + 1);
            const size_t dot = text.find('.');
            if (dot != std::string_view::npos) {
                seconds = AtMost(CNumber(text.substr(0, dot)), 59);
                milliseconds = AtMost(CNumber(text.substr(dot + 1)), 999);
            }
        }
    }
    const uint32_t ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
    const double frames = double(ms) * (double(rate) * 0.001);
    // At very high rates the longest time is more frames than a position can hold.
    if (frames >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(frames);
}

uint32_t ReadPosition(std::string_view text, PositionFormat format, uint32_t rate) {
    if (format == PositionFormat::kTime) return TimeValue().Parse(text, rate);
    return CNumber(text);
}

std::string WritePosition(uint32_t frames, PositionFormat format, uint32_t rate) {
    if (format == PositionFormat::kFrames) return std::to_string(frames);
    TimeValue time;
    time.Set(frames, rate);
    return time.Format(TimeValue::kCommon);
}

}  // namespace orvando
