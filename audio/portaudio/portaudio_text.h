#pragma once

#include <portaudio.h>

#include <chrono>
#include <string>

// Small helpers the PortAudio devices share: the time their watchdogs compare, their error
// out-parameters and the library's error texts.
namespace orvando::portaudio_text {

// Seconds of the steady clock.
inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void Set(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// The library's text for `result`, with the host API's own where it gave one.
inline std::string ErrorText(PaError result) {
    std::string text = Pa_GetErrorText(result);
    if (result == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host && host->errorText && *host->errorText)
            text += std::string(": ") + host->errorText;
    }
    return text;
}

}  // namespace orvando::portaudio_text
