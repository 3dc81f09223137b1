/*
 * Drives JobProgress with a clock that the test moves by hand and a poster that collects its
 * commands. Opened starts the stopwatch, ShowProgress and ElapsedText read it, and Closed ends the
 * showing.
 */
#include "core/platform/job_progress.h"

#include <gtest/gtest.h>

#include "core/platform/poster.h"

using namespace orvando;

namespace {

struct ProgressTest : ::testing::Test {
    int64_t now = 10000;
    QueuePoster poster;
    // The lambda reads `now` at each call, so adding 3000 to it lets three seconds pass.
    JobProgress dialog{&poster, [this] { return now; }};
};

}  // namespace

TEST_F(ProgressTest, EstimatesTheRemainingTimeFromTheElapsedTime) {
    dialog.Opened();
    now += 3000;
    // The time left is elapsed * (100 - percent) / percent: 3 s at 50 % leaves 3 s, and at 25 % it
    // leaves 3 * 75 / 25 = 9 s.
    EXPECT_EQ(dialog.ShowProgress(50.0), "残り : 3.00 秒");
    EXPECT_EQ(dialog.ShowProgress(25.0), "残り : 9.00 秒");
    EXPECT_EQ(dialog.ShowProgress(100.0), "残り : 0.00 秒");
    EXPECT_EQ(dialog.ShowProgress(0.0), std::nullopt) << "nothing to estimate from yet";
    EXPECT_EQ(dialog.ElapsedText(), "  3.00 sec");
}

TEST_F(ProgressTest, ReportsBeforeTheDialogIsUpChangeNothing) {
    EXPECT_FALSE(dialog.IsUp());
    now += 5000;
    EXPECT_EQ(dialog.ShowProgress(50.0), std::nullopt);
    dialog.Opened();
    EXPECT_TRUE(dialog.IsUp());
    EXPECT_EQ(dialog.ElapsedText(), "  0.00 sec") << "opening restarts the stopwatch";
    dialog.Closed();
    EXPECT_FALSE(dialog.IsUp());
    EXPECT_EQ(dialog.ShowProgress(50.0), std::nullopt);
}

TEST_F(ProgressTest, CancelAsksTheMainWindowEachTimeAndLeavesTheDialogUp) {
    dialog.Opened();
    dialog.Cancel();
    dialog.Cancel();
    const PostedCommand cancel{Target::MainWindow, cmd::kCancelJob, 0};
    EXPECT_EQ(poster.Take(), (std::vector<PostedCommand>{cancel, cancel}));
    EXPECT_TRUE(dialog.IsUp()) << "only the worker closes it";
}

TEST_F(ProgressTest, ADisabledCancelLastsOneOpening) {
    // The next Opened uses up the request, so the second opening allows Cancel again.
    dialog.DisallowCancelOnce();
    dialog.Opened();
    EXPECT_FALSE(dialog.CancelAllowed());
    dialog.Closed();
    dialog.Opened();
    EXPECT_TRUE(dialog.CancelAllowed());
}
