#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "core/platform/poster.h"

namespace orvando {

// Posts one command to a window at a fixed interval while running: the play monitor's 26 ms
// tick, the view's drag tick. It only posts; the receiver does the work on its own thread.
// Start, Stop and Setup are called on the user-interface thread.
class TickThread {
  public:
    TickThread() = default;
    // Stops and waits for the thread to end.
    ~TickThread();
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

    void Setup(Poster* poster, Target target, uint32_t command, uint32_t intervalMs);
    // Nothing without a poster or an interval, or while running. A thread still alive from the
    // last Stop simply keeps going. `priority` is the setting `Priority` of section `Play`:
    // 0 below normal, 1 normal, 2 highest, anything else time-critical.
    void Start(int32_t priority);
    // The thread ends after its current sleep.
    void Stop();
    bool Running() const { return running_.load() != 0; }
    // While set, ticks are skipped: a receiver that takes long sets it for its duration, so
    // ticks do not pile up in the queue.
    std::atomic<int32_t>& Busy() { return busy_; }

  private:
    void Body();

    std::atomic<int32_t> running_{0};
    std::atomic<int32_t> busy_{0};
    std::atomic<int32_t> alive_{0};
    uint32_t intervalMs_ = 0;
    Poster* poster_ = nullptr;
    Target target_ = Target::MainWindow;
    uint32_t command_ = 0;
    std::thread thread_;
};

}  // namespace orvando
