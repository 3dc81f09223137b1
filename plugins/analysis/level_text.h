#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace orvando {

// A result text from its format, whose one conversion is "%2.2f". A level of silence is minus
// infinity, shown as "-inf" whatever the C library would print for it.
inline std::string LevelText(const char* format, double value) {
    if (std::isfinite(value)) {
        char text[128];
        std::snprintf(text, sizeof text, format, value);
        return text;
    }
    std::string text = format;
    const std::string::size_type at = text.find("%2.2f");
    if (at != std::string::npos)
        text.replace(at, 5, std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
    return text;
}

}  // namespace orvando
