/*
 * Runs a progress dialog without a window by polling the post queue on the calling thread until
 * the close command arrives.
 */
#include "core/platform/ui_port.h"

#include <chrono>
#include <thread>

#include "core/platform/poster.h"
#include "core/platform/job_progress.h"

namespace orvando {

void RunProgressFromQueue(JobProgress& dialog, QueuePoster& posts,
                          const std::function<void(const PostedCommand&)>& deliver,
                          bool cancelOnceOpened) {
    dialog.Opened();
    if (cancelOnceOpened && dialog.CancelAllowed()) dialog.Cancel();
    std::vector<PostedCommand> kept;
    while (dialog.IsUp()) {
        bool any = false;
        for (const PostedCommand& post : posts.Take()) {
            any = true;
            // IsUp is asked again for each post, so a second close command in the same batch is
            // handled like any other post.
            if (post.target == Target::JobProgress && post.id == cmd::kCloseProgress &&
                dialog.IsUp())
                dialog.Closed();
            else if (deliver)
                deliver(post);
            else
                kept.push_back(post);
        }
        if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // What came after the close goes back too, behind what was kept.
    for (const PostedCommand& post : posts.Take())
        kept.push_back(post);
    // Posted back only after the loop; inside it, the next Take would return the same posts again.
    for (const PostedCommand& post : kept)
        posts.Post(post.target, post.id, post.param);
}

}  // namespace orvando
