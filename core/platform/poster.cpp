/*
 * Queues posted commands under one mutex, so posts from several threads get a single order, and
 * hands them over in one batch; PostProgress turns a run's counts into a percentage for whichever
 * Poster it is given.
 */
#include "core/platform/poster.h"

#include <algorithm>

namespace orvando {

void QueuePoster::Post(Target target, uint32_t id, int64_t param) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({target, id, param});
}

std::vector<PostedCommand> QueuePoster::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PostedCommand> taken(queue_.begin(), queue_.end());
    queue_.clear();
    return taken;
}

bool QueuePoster::Contains(Target target, uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(queue_.begin(), queue_.end(),
                       [&](const PostedCommand& c) { return c.target == target && c.id == id; });
}

// Totals under 100 give 0, as total / 100 would be a zero divisor; 250 of 1000 gives 250 / 10 =
// 25.
void PostProgress(Poster& poster, uint64_t done, uint64_t total) {
    // Dividing total first keeps done * 100 from overflowing on long runs.
    const uint64_t percent = total >= 100 ? done / (total / 100) : 0;
    poster.Post(Target::MainWindow, cmd::kProgress, static_cast<int64_t>(percent));
}

}  // namespace orvando
