#pragma once

#include "app/command_router.h"
#include "programs/orvando-cli/batch_ui.h"
#include "programs/orvando-cli/statements.h"

namespace orvando {
class COrvandoDoc;
class QueuePoster;
struct PostedCommand;
}  // namespace orvando

namespace orvando::cli {

// Runs statements on the document: a command with its dialog answers queued in the user, or
// a direct change of the selection, the marks or the lock, as the view's commands make it.
// Everything on the main thread, which plays the main window for the posts.
class BatchRunner {
  public:
    BatchRunner(COrvandoDoc& doc, BatchUi& ui, QueuePoster& posts);

    // Runs `statement` and returns once the jobs it started have ended and their posts are
    // delivered. False when it failed: a stop icon was shown, or its command was not
    // available.
    bool Run(const Statement& statement);

    // A post as the main window takes it: progress on the terminal, the rest to the document.
    void Deliver(const PostedCommand& post);

  private:
    bool RunCommand(const Statement& statement);
    bool Select(const Statement& statement);
    bool SelectAll(bool all);
    bool AddMark(const Statement& statement);
    void Info();
    // Waits for background jobs, drawing their progress, then hands over what they posted.
    void Settle();
    // A typed position in frames, limited to the wave.
    uint32_t FramesOf(const std::string& text) const;

    COrvandoDoc& doc_;
    BatchUi& ui_;
    QueuePoster& posts_;
    // The document's and the effect table's commands; the batch program has no view.
    CommandRouter router_;
};

}  // namespace orvando::cli
