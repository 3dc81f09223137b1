#include "ops/rate_convert_workers.h"

#include <sched.h>

#include <algorithm>

namespace orvando {

RateConvertWorkers::RateConvertWorkers(unsigned threads) {
    threads = std::max(1u, threads);
    threads_.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        threads_.emplace_back([this] { Loop(); });
}

RateConvertWorkers::~RateConvertWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

unsigned RateConvertWorkers::UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void RateConvertWorkers::Start(uint32_t parts, std::function<void(uint32_t)> work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = std::move(work);
        parts_ = parts;
        nextPart_ = 0;
        finished_ = 0;
        ++generation_;
    }
    busy_ = true;
    wake_.notify_all();
}

void RateConvertWorkers::Wait() {
    if (!busy_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_ == parts_; });
    work_ = nullptr;
    busy_ = false;
}

void RateConvertWorkers::Loop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || (generation_ != seen && nextPart_ < parts_); });
        if (quit_) return;
        // Parts are taken one at a time, so a thread that the system holds back leaves
        // the rest to the others.
        while (nextPart_ < parts_) {
            const uint32_t part = nextPart_++;
            lock.unlock();
            work_(part);
            lock.lock();
            if (++finished_ == parts_) done_.notify_all();
        }
        seen = generation_;
    }
}

}  // namespace orvando
