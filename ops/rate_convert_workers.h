#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvando {

// A few threads that share out the parts of one job at a time: Start hands them a job of
// `parts` calls of `work(part)` and returns at once; Wait returns when every part has run.
// The threads live as long as the object, so a run of thousands of blocks starts them once.
class RateConvertWorkers {
  public:
    // `threads` of at least 1.
    explicit RateConvertWorkers(unsigned threads);
    ~RateConvertWorkers();
    RateConvertWorkers(const RateConvertWorkers&) = delete;
    RateConvertWorkers& operator=(const RateConvertWorkers&) = delete;

    // The processors this process may run on (its affinity mask, so that a run pinned to
    // two cores uses two), at least 1.
    static unsigned UsableProcessors();

    unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }
    // The job before must have been waited for.
    void Start(uint32_t parts, std::function<void(uint32_t)> work);
    // Whether a started job has not been waited for yet.
    bool Busy() const { return busy_; }
    void Wait();

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void(uint32_t)> work_;
    uint32_t parts_ = 0;
    uint32_t nextPart_ = 0;
    uint32_t finished_ = 0;
    uint64_t generation_ = 0;
    bool quit_ = false;
    bool busy_ = false;  // the caller's view: touched only by Start and Wait
    std::vector<std::thread> threads_;
};

}  // namespace orvando
