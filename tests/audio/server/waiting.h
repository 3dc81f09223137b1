/*
 * Polls a condition on the calling thread, timed by a steady clock that wall-clock changes cannot
 * disturb.
 */
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orvando::test {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Polls `done` every 2 ms; false when `seconds` pass first.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto start = Clock::now();
    // `done` runs before the time check, so a condition already true succeeds even with `seconds`
    // at 0.
    while (!done()) {
        if (Seconds(start) > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace orvando::test
