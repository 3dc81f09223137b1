// The "Effecting Now !" window with real widgets: it opens the dialog, closes only on the
// worker's 1009, and its Cancel asks the main window to stop the job.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "core/platform/job_progress.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/dialog_driver.h"
#include "ui/progress_window.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"

namespace orvando::test {
namespace {

struct ProgressWindowTest : ::testing::Test {
    QtPoster poster;
    PostRecorder mainWindow;
    QtUiPort port{poster};
    int64_t now = 1000;
    JobProgress dialog{&poster, [this] { return now; }};

    void SetUp() override { poster.Register(Target::MainWindow, &mainWindow); }
    void TearDown() override { poster.Register(Target::MainWindow, nullptr); }

    // Delivers what has been posted so far to the windows of this thread: posts arrive in
    // order, so once a marker behind them has come, so have they.
    void DeliverPosts() {
        const size_t before = mainWindow.ids.size();
        poster.Post(Target::MainWindow, kMarker, 0);
        ASSERT_TRUE(PumpUntil(
            [&] { return mainWindow.ids.size() > before && mainWindow.ids.back() == kMarker; }));
    }
    static constexpr uint32_t kMarker = 0;
};

TEST_F(ProgressWindowTest, ClosesOnTheWorkersCloseAndNotBefore) {
    std::atomic<int> step{0};
    std::thread worker([&] {
        while (!dialog.IsUp())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Other posts to the window change nothing; the marker after them says they are in.
        poster.Post(Target::JobProgress, cmd::kProgress, 50);
        poster.Post(Target::JobProgress, cmd::kWaveChanged, 0);
        poster.Post(Target::MainWindow, cmd::kJobFinished, 0);
        while (step.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    });
    WhenModal<ProgressWindow> watch([&](ProgressWindow* window) {
        EXPECT_TRUE(dialog.IsUp());
        EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_NE(ButtonNamed<QPushButton>(window, "Cancel"), nullptr);
        bool titled = false;
        for (QLabel* label : window->findChildren<QLabel*>())
            titled = titled || label->text() == "Effecting Now !";
        EXPECT_TRUE(titled);
        ASSERT_TRUE(PumpUntil([&] { return mainWindow.Count(cmd::kJobFinished) == 1; }));
        EXPECT_TRUE(window->isVisible());
        step.store(1);
    });
    port.RunProgress(dialog);
    worker.join();
    EXPECT_TRUE(watch.Fired());
    EXPECT_FALSE(dialog.IsUp());
    EXPECT_EQ(mainWindow.Count(cmd::kCancelJob), 0u);

    // The window has gone from the poster with its object: a late post finds nobody.
    poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    DeliverPosts();
}

TEST_F(ProgressWindowTest, CancelAsksTheMainWindowAndTheWindowStays) {
    WhenModal<ProgressWindow> watch([&](ProgressWindow* window) {
        QPushButton* cancel = window->CancelButton();
        EXPECT_TRUE(cancel->isEnabled());
        Press(cancel);
        Press(cancel);
        QTest::keyClick(window, Qt::Key_Escape);
        // Return is no Cancel: it must not close the window either.
        QTest::keyClick(window, Qt::Key_Return);
        window->close();
        DeliverPosts();
        EXPECT_EQ(mainWindow.Count(cmd::kCancelJob), 4u);  // two clicks, Escape, the close
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(dialog.IsUp());
        poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    });
    port.RunProgress(dialog);
    EXPECT_TRUE(watch.Fired());
    EXPECT_FALSE(dialog.IsUp());
}

TEST_F(ProgressWindowTest, CancelDisabledForOneOpeningOnly) {
    dialog.DisallowCancelOnce();
    std::vector<bool> enabled;
    for (int opening = 0; opening < 2; ++opening) {
        WhenModal<ProgressWindow> watch([&](ProgressWindow* window) {
            enabled.push_back(window->CancelButton()->isEnabled());
            Press(window->CancelButton());
            QTest::keyClick(window, Qt::Key_Escape);
            DeliverPosts();
            poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
        });
        port.RunProgress(dialog);
    }
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    // Only the second opening could cancel: its click and its Escape.
    EXPECT_EQ(mainWindow.Count(cmd::kCancelJob), 2u);
}

TEST_F(ProgressWindowTest, ProgressReportsShowTheRemainingTime) {
    port.ShowProgress(50.0);  // no window: nothing to show, nothing breaks
    WhenModal<ProgressWindow> watch([&](ProgressWindow* window) {
        QLabel* remaining = window->RemainingText();
        now += 3000;
        port.ShowProgress(0.0);
        EXPECT_EQ(remaining->text(), "");
        port.ShowProgress(50.0);
        EXPECT_EQ(remaining->text().toStdString(), "残り : 3.00 秒");
        now += 1000;
        port.ShowProgress(80.0);
        EXPECT_EQ(remaining->text().toStdString(), "残り : 1.00 秒");
        poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    });
    port.RunProgress(dialog);
    EXPECT_TRUE(watch.Fired());
}

// A real job of the document: Delete and then Reverse on a staircase, each through the
// window the worker closes.
TEST(ProgressWindowJobTest, TheDocumentsJobsRunThroughTheWindow) {
    TestEnv env;
    QtPoster poster;
    QtUiPort port(poster);
    ShowCounter<ProgressWindow> shown;
    COrvandoDoc doc(Services{env.folders, env.profile.get(), &poster, &port});
    const std::string path = env.dir / "take.wav";
    WriteStaircase(path, 300000);
    ASSERT_TRUE(doc.Files().OpenPath(path));
    doc.WaitForJobs();

    SelectionRange& selection = doc.Store().Selection();
    selection.start = 1000;
    selection.end = 200000;
    ASSERT_TRUE(doc.OnCommand(cmdid::kDelete));
    EXPECT_EQ(doc.Store().Format().GetLength(), 300000u - 199000u);
    EXPECT_EQ(shown.count, 1);

    selection.start = 0;
    selection.end = 10;
    ASSERT_TRUE(doc.OnCommand(cmdid::kReverse));
    doc.WaitForJobs();
    EXPECT_EQ(shown.count, 2);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_FALSE(doc.Progress().IsUp());
    EXPECT_TRUE(doc.IsModified());

    const std::vector<int16_t> samples =
        ReadWave16(doc.Store().GetVersionPath(WaveStore::Version::Current));
    ASSERT_EQ(samples.size(), 2u * (300000 - 199000));
    // Reversed: the first ten frames of what was left, last first.
    EXPECT_EQ(samples[0], StairLeft(9));
    EXPECT_EQ(samples[2 * 9], StairLeft(0));
    // After the cut, frame 1000 is the old 200000.
    EXPECT_EQ(samples[2 * 1000], StairLeft(200000));
}

}  // namespace
}  // namespace orvando::test
