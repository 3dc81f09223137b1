/*
 * Checks the scripted user interface that other tests use in place of real dialogs. A test queues
 * answers first, the dialog calls use them up in order, and the calls are recorded so that the
 * test can look at them afterwards. A question or dialog with nothing queued behaves as if the
 * user had cancelled. The progress tests also attach a post queue before RunProgress, whose loop
 * reads that queue until a close addressed to the job's dialog arrives.
 */
#include "core/platform/ui_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/platform/poster.h"
#include "core/platform/job_progress.h"
#include "tests/support/scripted_ui.h"

namespace orvando {
namespace {

using Answer = UiPort::Answer;

TEST(ScriptedUiTest, AnswersFromTheScriptThenCancel) {
    ScriptedUi ui;
    ui.QueueAnswer(Answer::No);
    ui.QueueAnswer(Answer::Yes);
    EXPECT_EQ(ui.AskYesNoCancel("Save take.wav?"), Answer::No);
    EXPECT_EQ(ui.AskYesNoCancel("Overwrite?"), Answer::Yes);
    EXPECT_EQ(ui.AskYesNoCancel("Really?"), Answer::Cancel);
    EXPECT_EQ(ui.Questions(),
              (std::vector<std::string>{"Save take.wav?", "Overwrite?", "Really?"}));
}

TEST(ScriptedUiTest, RecordsMessagesWithTheirIcons) {
    ScriptedUi ui;
    ui.ShowMessage("Disk full", UiPort::Icon::Stop);
    ui.ShowMessage("Done", UiPort::Icon::Information);
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Disk full");
    EXPECT_EQ(messages[0].icon, UiPort::Icon::Stop);
    EXPECT_EQ(messages[1].text, "Done");
    EXPECT_EQ(messages[1].icon, UiPort::Icon::Information);
    EXPECT_TRUE(ui.Questions().empty());
}

TEST(ScriptedUiTest, OpenFolderRecordsAndGivesTheConfiguredResult) {
    ScriptedUi ui;
    // With no result configured the call succeeds. The folder is recorded either way, so the
    // refused "/b/" is in the list too.
    EXPECT_TRUE(ui.OpenFolder("/a/"));
    ui.SetOpenFolderResult(false);
    EXPECT_FALSE(ui.OpenFolder("/b/"));
    EXPECT_EQ(ui.OpenedFolders(), (std::vector<std::string>{"/a/", "/b/"}));
}

TEST(ScriptedUiTest, UnscriptedDialogsCancelAndScriptedOnesAnswerInOrder) {
    ScriptedUi ui;
    FileDialogRequest request;
    request.bits = 24;
    request.channels = 2;
    // Nothing is queued yet, so each kind of dialog reports a cancel through its own empty or
    // false result.
    EXPECT_FALSE(ui.AskFile(request));
    EXPECT_FALSE(ui.AskOkCancel("May I close this file?"));
    EXPECT_FALSE(ui.AskFormat({16, 2}));
    EXPECT_FALSE(ui.AskChoice({}));

    ui.QueueFile("/a/take");
    ui.QueueOkCancel(true);
    ui.QueueChoice(3);
    const auto file = ui.AskFile(request);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, "/a/take");
    EXPECT_EQ(file->typeIndex, 0);
    EXPECT_EQ(file->bits, 24u);  // a bare path keeps the request's format
    EXPECT_EQ(file->channels, 2u);
    EXPECT_TRUE(ui.AskOkCancel("again"));
    EXPECT_EQ(ui.AskChoice({}), 3);
    // The cancelled request counts as well as the answered one. Of the dialogs used here, only
    // AskOkCancel adds to the questions.
    EXPECT_EQ(ui.FileRequests().size(), 2u);
    EXPECT_EQ(ui.Questions(), (std::vector<std::string>{"May I close this file?", "again"}));
}

TEST(ScriptedUiTest, EffectDialogTakesGivenValuesAndKeepsTheRest) {
    ScriptedUi ui;
    EffectDialogRequest request;
    request.values = {1, 2, 3};
    EXPECT_FALSE(ui.RunEffectDialog(request));  // Cancel changes nothing
    EXPECT_EQ(request.values, (std::vector<double>{1, 2, 3}));
    // Two values for three parameters: 7 and 8 replace the first two and the 3 stays. The flag
    // comes back in selectionOnly.
    ui.QueueEffect(std::vector<double>{7, 8}, true);
    EXPECT_TRUE(ui.RunEffectDialog(request));
    EXPECT_EQ(request.values, (std::vector<double>{7, 8, 3}));
    EXPECT_TRUE(request.selectionOnly);
}

TEST(ScriptedUiTest, ProgressLoopEndsOnTheCloseAndKeepsOtherPostsInOrder) {
    QueuePoster posts;
    ScriptedUi ui;
    ui.Attach(&posts);
    JobProgress dialog(&posts);
    std::thread worker([&] {
        while (!dialog.IsUp()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        posts.Post(Target::MainWindow, cmd::kProgress, 50);
        posts.Post(Target::View, cmd::kWaveChanged, 0);
        posts.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    });
    ui.RunProgress(dialog);
    worker.join();
    EXPECT_FALSE(dialog.IsUp());
    EXPECT_EQ(ui.ProgressRuns(), 1);
    // Attach was given no handler, so the posts meant for other targets are still in the queue
    // after the loop. The close is missing because the loop used it up.
    EXPECT_EQ(posts.Take(), (std::vector<PostedCommand>{{Target::MainWindow, cmd::kProgress, 50},
                                                        {Target::View, cmd::kWaveChanged, 0}}));
}

TEST(ScriptedUiTest, ProgressLoopCanPressCancelAndDeliverPostsAsTheyCome) {
    QueuePoster posts;
    ScriptedUi ui;
    std::vector<PostedCommand> delivered;
    // With a handler, posts for other targets go to it during the loop instead of staying in the
    // queue.
    ui.Attach(&posts, [&](const PostedCommand& post) {
        delivered.push_back(post);
        // The main window's answer to Cancel: the job ends and closes the dialog.
        if (post.id == cmd::kCancelJob) posts.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    });
    // No worker runs in this test. The pressed Cancel posts kCancelJob, the handler answers with
    // the close, and that ends the loop, so this has to be set before RunProgress.
    ui.SetCancelProgress(true);
    JobProgress dialog(&posts);
    ui.RunProgress(dialog);
    EXPECT_EQ(delivered, (std::vector<PostedCommand>{{Target::MainWindow, cmd::kCancelJob, 0}}));
    EXPECT_TRUE(posts.Take().empty());
}

}  // namespace
}  // namespace orvando
