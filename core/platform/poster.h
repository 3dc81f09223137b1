#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace orvando {

// The windows that receive posted commands.
enum class Target { MainWindow, View, ProgressDialog, EffectDialog, VisualWindow, RecordingWindow };

// Command ids posted between threads and windows.
namespace cmd {
inline constexpr uint32_t kPlayTick = 108;
inline constexpr uint32_t kDragTick = 134;
inline constexpr uint32_t kMonitorTick = 114;
inline constexpr uint32_t kFormatStatus = 138;
inline constexpr uint32_t kJobFinished = 140;
inline constexpr uint32_t kClipReport = 145;
inline constexpr uint32_t kLoopPlaySelection = 156;
inline constexpr uint32_t kStopPlay = 157;
inline constexpr uint32_t kProgress = 158;
inline constexpr uint32_t kCancelJob = 161;
inline constexpr uint32_t kDrawSettingsChanged = 163;
inline constexpr uint32_t kWaveChanged = 164;
// A new document or a freshly loaded file: the view starts over at the left edge.
inline constexpr uint32_t kInitialUpdate = 165;
inline constexpr uint32_t kCloseProgress = 1009;
inline constexpr uint32_t kZoomNormal = 32913;
}  // namespace cmd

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
// total, with integer divisions when total is at least 100, else 0, posted as command 158.
void PostProgress(Poster& poster, uint64_t done, uint64_t total);

}  // namespace orvando
