#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvando {

// A few threads that share out the parts of one job at a time with the thread that asks:
// Run calls `work(part)` for every part in [0, parts), on the helpers and on the calling
// thread alike, and returns when all have run. The helpers live as long as the object, so a
// run of thousands of blocks starts them once.
//
// The caller works too rather than going on meanwhile: on a busy machine the helpers it
// wakes would take its processor, and a caller that reads and writes files between jobs
// would then wait for them as long as it saved.
class RateConvertWorkers {
  public:
    // `threads` in all, the caller included: threads - 1 helpers (none for 0 or 1).
    explicit RateConvertWorkers(unsigned threads);
    ~RateConvertWorkers();
    RateConvertWorkers(const RateConvertWorkers&) = delete;
    RateConvertWorkers& operator=(const RateConvertWorkers&) = delete;

    // The processors this process may run on (its affinity mask, so that a run pinned to
    // two cores uses two), at least 1.
    static unsigned UsableProcessors();

    // Threads that work on a job, the caller included.
    unsigned Threads() const { return static_cast<unsigned>(helpers_.size()) + 1; }
    void Run(uint32_t parts, const std::function<void(uint32_t)>& work);

  private:
    void Loop();
    // Runs parts until none is left; called with the lock held, returns with it held.
    void TakeParts(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(uint32_t)>* work_ = nullptr;
    uint32_t parts_ = 0;
    uint32_t nextPart_ = 0;
    uint32_t finished_ = 0;
    bool quit_ = false;
    std::vector<std::thread> helpers_;
};

}  // namespace orvando
