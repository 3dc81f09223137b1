#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "core/platform/services.h"

namespace orvando {

class JobProgress;

// Runs the document's jobs, one at a time, each on a worker thread of its own, and owns the
// busy flag that keeps the commands disabled meanwhile. A job with the progress dialog shows
// it modally until its worker has done the work, seen the dialog up and closed it; a
// background job (the copy that saving starts, the peak scan) runs without it. Every worker
// clears the abort flag before its work and shows an error its work raised rather than lose
// it. Called on the user-interface thread.
class JobRunner {
  public:
    JobRunner(const Services& services, JobProgress& progress, std::atomic<int32_t>& abort);
    // Waits for the background job.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // `work` on a worker with the progress dialog up; returns after the worker. A background
    // job still running is waited for first.
    void Run(const std::function<void()>& work);
    // `work` on a worker without the dialog; returns at once. A background job still running
    // is waited for first.
    void StartBackground(std::function<void()> work);
    // Waits until the background job has ended.
    void JoinBackground();

    bool IsBusy() const { return busy_.load() != 0; }
    std::atomic<int32_t>& BusyFlag() { return busy_; }
    // The views refresh at the end of a job with the flag already clear.
    void ClearBusy() { busy_.store(0); }

    // Keeps the flag set while it lives (an effect's dialog and the job after it).
    class Hold {
      public:
        explicit Hold(JobRunner& runner) : runner_(runner) { runner_.busy_.store(1); }
        ~Hold() { runner_.busy_.store(0); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        JobRunner& runner_;
    };

  private:
    void WorkerBody(const std::function<void()>& work);

    Services services_;
    JobProgress& progress_;
    std::atomic<int32_t>& abort_;
    std::atomic<int32_t> busy_{0};
    std::thread background_;
};

}  // namespace orvando
