#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvando {

class Poster;

// The progress of the running job, as the "Effecting Now !" window shows it (that window is the
// user interface's; this holds no window): the remaining-time estimate, Cancel, the up flag
// the worker waits for, and the stopwatch of the job. The
// window (in the user interface) calls these on the user-interface thread; the worker only
// reads IsUp or waits for it.
class JobProgress {
  public:
    // Milliseconds of a monotonic clock; the steady clock unless a test gives its own.
    using Clock = std::function<int64_t()>;

    explicit JobProgress(Poster* poster, Clock clock = Clock());

    // The window is open and initialised: up, the stopwatch restarted. Whether Cancel is
    // enabled for this opening is CancelAllowed().
    void Opened();
    // cmd::kCloseProgress from the worker: the window closes; Cancel is allowed again next time.
    void Closed();
    // The user pressed Cancel (or Escape): cmd::kCancelJob to the main window. The window stays
    // open until the worker closes it.
    void Cancel();

    // The remaining-time text for a progress of `percent`, or nothing (not up, or no progress
    // yet to estimate from).
    std::optional<std::string> ShowProgress(double percent) const;
    // "  %.2f sec": the seconds since the stopwatch started.
    std::string ElapsedText() const;
    // Restarts the stopwatch (a job without the dialog does, as it starts).
    void RestartStopwatch() { start_ = now_(); }

    bool IsUp() const { return up_.load() != 0; }
    // Returns once the window is up (at once when it is): the worker's close must find it.
    void WaitUntilUp() const;
    bool CancelAllowed() const { return cancelAllowed_; }
    // Cancel is shown disabled for the next opening only.
    void DisallowCancelOnce() { cancelAllowed_ = false; }

  private:
    double ElapsedSeconds() const { return double(now_() - start_) * 0.001; }

    Poster* poster_;
    Clock now_;
    int64_t start_ = 0;
    std::atomic<int32_t> up_{0};
    bool cancelAllowed_ = true;
};

}  // namespace orvando
