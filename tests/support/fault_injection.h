#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "core/platform/poster.h"

namespace orvando::test {

// Makes every write beyond `bytes` in any file of this process fail (EFBIG) for the life of
// the object: the kernel's own file-size limit, so the writer meets a real failing write.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(uint64_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// A small tmpfs mounted on a fresh folder for the life of the object; only root can mount,
// so Mounted() says whether the test can use it.
class SmallDisk {
  public:
    SmallDisk(const std::string& folder, uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return folder_; }
    // Fills all the space that is left with a file named "filler".
    void Fill() const;

  private:
    std::string folder_;
    bool mounted_ = false;
};

// A poster that runs `action` when the n-th progress post (command 158) arrives, so tests
// can cancel or break a run at a known block without timing. Forwards everything to a queue.
class TriggerPoster : public Poster {
  public:
    TriggerPoster(int onProgressNumber, std::function<void()> action)
        : at_(onProgressNumber), action_(std::move(action)) {}
    void Post(Target target, uint32_t id, int64_t param) override {
        queue.Post(target, id, param);
        if (id == cmd::kProgress && ++seen_ == at_ && action_) action_();
    }
    QueuePoster queue;

  private:
    int at_;
    int seen_ = 0;
    std::function<void()> action_;
};

}  // namespace orvando::test
