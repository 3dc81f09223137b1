/*
 * Keeps a job's clock and an up flag that one thread sets and another can wait for, and turns the
 * elapsed time into text.
 */
#include "core/platform/job_progress.h"

#include <chrono>
#include <cstdio>

#include "core/platform/poster.h"

namespace orvando {

JobProgress::JobProgress(Poster* poster, Clock clock)
    : poster_(poster), now_(std::move(clock)) {
    if (!now_) {
        now_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    start_ = now_();
}

void JobProgress::Opened() {
    // Set before the flag, so that a thread released by WaitUntilUp counts from the new start.
    start_ = now_();
    up_.store(1);
    up_.notify_all();
}

// Blocks its caller, so it must not run on the thread that is to call Opened.
void JobProgress::WaitUntilUp() const {
    while (up_.load() == 0)
        up_.wait(0);
}

void JobProgress::Closed() {
    up_.store(0);
    cancelAllowed_ = true;
}

void JobProgress::Cancel() {
    if (poster_) poster_->Post(Target::MainWindow, cmd::kCancelJob, 0);
}

std::optional<std::string> JobProgress::ShowProgress(double percent) const {
    if (!IsUp() || !(percent > 0.0)) return std::nullopt;
    // 6 seconds at 40 percent give 6 / 40 * 60 = 9 seconds left; the test above keeps out 0 and
    // NaN.
    const double remaining = ElapsedSeconds() / percent * (100.0 - percent);
    char text[64];
    std::snprintf(text, sizeof text, "残り : %.2f 秒", remaining);
    return std::string(text);
}

std::string JobProgress::ElapsedText() const {
    char text[64];
    std::snprintf(text, sizeof text, "  %.2f sec", ElapsedSeconds());
    return text;
}

}  // namespace orvando
