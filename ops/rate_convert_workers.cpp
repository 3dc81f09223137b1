/*
 * Shares one job at a time among helper threads and the calling thread through counters guarded by
 * a single mutex. Run publishes the job and wakes the helpers, each thread draws part numbers in
 * TakeParts, and Run returns once the finished count reaches the number of parts.
 */
#include "ops/rate_convert_workers.h"

#include <sched.h>

#include <algorithm>

namespace orvando {

RateConvertWorkers::RateConvertWorkers(unsigned threads) {
    const unsigned helpers = threads > 1 ? threads - 1 : 0;
    helpers_.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t)
        helpers_.emplace_back([this] { Loop(); });
}

RateConvertWorkers::~RateConvertWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : helpers_)
        thread.join();
}

unsigned RateConvertWorkers::UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    // hardware_concurrency may return 0 when it cannot tell.
    return std::max(1u, std::thread::hardware_concurrency());
}

void RateConvertWorkers::TakeParts(std::unique_lock<std::mutex>& lock) {
    // Parts are taken one at a time, so a thread that the system holds back leaves the
    // rest to the others.
    while (nextPart_ < parts_) {
        const uint32_t part = nextPart_++;
        // The reference stays valid during the unlocked call: Run waits for this part to be
        // counted before it clears the pointer.
        const std::function<void(uint32_t)>& work = *work_;
        lock.unlock();
        work(part);
        lock.lock();
        if (++finished_ == parts_) done_.notify_all();
    }
}

void RateConvertWorkers::Run(uint32_t parts, const std::function<void(uint32_t)>& work) {
    if (parts == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &work;
    parts_ = parts;
    nextPart_ = 0;
    finished_ = 0;
    if (parts > 1 && !helpers_.empty()) wake_.notify_all();
    TakeParts(lock);
    done_.wait(lock, [this] { return finished_ == parts_; });
    work_ = nullptr;
}

void RateConvertWorkers::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A helper that wakes after the last part was taken finds nextPart_ equal to parts_ and
        // sleeps again without touching work_.
        wake_.wait(lock, [this] { return quit_ || nextPart_ < parts_; });
        if (quit_) return;
        TakeParts(lock);
    }
}

}  // namespace orvando
