#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "core/platform/command_ids.h"

namespace orvando {

// The windows that receive posted commands.
enum class Target { MainWindow, View, JobProgress, EffectDialog, VisualWindow, RecordingWindow };

// Posts a command id with a parameter to a window, from any thread, without waiting.
// The editor delivers posts on the user-interface thread; tests and the batch program
// queue them.
class Poster {
  public:
    virtual ~Poster() = default;
    virtual void Post(Target target, uint32_t id, int64_t param) = 0;
};

struct PostedCommand {
    Target target;
    uint32_t id;
    int64_t param;
    bool operator==(const PostedCommand&) const = default;
};

// Keeps every post in order for the caller to take. Thread safe.
class QueuePoster : public Poster {
  public:
    void Post(Target target, uint32_t id, int64_t param) override;
    // Everything posted since the last call, oldest first.
    std::vector<PostedCommand> Take();
    // Whether a command with this target and id was posted (and not yet taken).
    bool Contains(Target target, uint32_t id) const;

  private:
    mutable std::mutex mutex_;
    std::deque<PostedCommand> queue_;
};

// Progress of a run that does not write through the document's writer: percent of done in
// total, with integer divisions when total is at least 100, else 0, posted as cmd::kProgress.
void PostProgress(Poster& poster, uint64_t done, uint64_t total);

}  // namespace orvando
