#pragma once

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "audio/buffer_signal.h"

// Small helpers the PortAudio devices share: the time their watchdogs compare, their error
// out-parameters, the library's error texts and the end of a stream they did not stop.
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

// A stream that ended although the device did not stop it (the server or the card went
// away): not running any more, failed with `lost` unless a failure is known already, and the
// waiter woken to look at that failure now, not at its next timeout.
inline void EndedByItself(const std::atomic<int32_t>& stopping, std::mutex& mutex, bool& running,
                          std::string& failure, const std::atomic<BufferSignal*>& signal,
                          const char* lost) {
    if (stopping.load() != 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        if (failure.empty()) failure = lost;
    }
    if (BufferSignal* waiter = signal.load()) waiter->Notify();
}

}  // namespace orvando::portaudio_text
