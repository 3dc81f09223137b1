// The job runner on its own: the worker, the windowless progress loop and the flags it owns.
#include "app/job_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/platform/job_progress.h"
#include "tests/support/test_env.h"

namespace orvando::test {
namespace {

class JobRunnerTest : public ::testing::Test {
  protected:
    // No delivery function is passed: these tests have no main window to receive posts.
    JobRunnerTest() { env.ui.Attach(&env.poster); }

    TestEnv env;
    JobProgress progress{&env.poster};
    // Starts at 1, so that a job reading 0 proves that the runner cleared it. The runner works on
    // this flag and on progress, so it is declared after both and destroyed before them.
    std::atomic<int32_t> abort{1};
    JobRunner runner{env.services(), progress, abort};
};

TEST_F(JobRunnerTest, AJobRunsOnAWorkerBusyWithTheAbortFlagClearAndEndsIdleAndClosed) {
    std::thread::id worker;
    bool busy = false;
    int32_t abortSeen = -1;
    // These are plain variables written on the worker and read here, which is sound only because
    // Run returns after the work has ended.
    runner.Run([&] {
        worker = std::this_thread::get_id();
        busy = runner.IsBusy();
        abortSeen = abort.load();
    });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(busy);
    EXPECT_EQ(abortSeen, 0);
    EXPECT_FALSE(runner.IsBusy());
    EXPECT_FALSE(progress.IsUp());
    EXPECT_EQ(env.ui.ProgressRuns(), 1);
}

TEST_F(JobRunnerTest, AnErrorOfTheWorkIsShownAndTheJobStillEnds) {
    // An exception leaving a thread's function would end the process, so the runner has to catch
    // it there and still close the dialog and clear the busy flag.
    runner.Run([] { throw std::runtime_error("Cannot read the wave."); });
    ASSERT_EQ(env.ui.Messages().size(), 1u);
    EXPECT_EQ(env.ui.Messages()[0].text, "Cannot read the wave.");
    EXPECT_EQ(env.ui.Messages()[0].icon, UiPort::Icon::Stop);
    EXPECT_FALSE(runner.IsBusy());
    EXPECT_FALSE(progress.IsUp());
}

TEST_F(JobRunnerTest, ABackgroundJobIsBusyUntilItEndsAndAJobWaitsForIt) {
    std::atomic<bool> release{false};
    std::atomic<int> order{0};
    int backgroundEnded = 0, jobStarted = 0;
    runner.StartBackground([&] {
        // Holding the job here makes the busy check below certain and not a matter of timing.
        while (!release.load())
            std::this_thread::yield();
        backgroundEnded = ++order;
    });
    EXPECT_TRUE(runner.IsBusy());
    EXPECT_EQ(env.ui.ProgressRuns(), 0) << "no dialog for a background job";
    // Must come before Run, which waits for the background job and would otherwise never return.
    // The shared counter then shows the order: 1 for its end, 2 for the new job's start.
    release.store(true);
    runner.Run([&] { jobStarted = ++order; });
    EXPECT_EQ(backgroundEnded, 1);
    EXPECT_EQ(jobStarted, 2);
    EXPECT_FALSE(runner.IsBusy());
}

// An effect's dialog holds the flag; the run after it ends idle, as every job does.
TEST_F(JobRunnerTest, AHoldSetsTheFlagUntilItGoesOrAJobEnds) {
    {
        const JobRunner::Hold hold(runner);
        EXPECT_TRUE(runner.IsBusy());
    }
    EXPECT_FALSE(runner.IsBusy());
    const JobRunner::Hold hold(runner);
    bool busy = false;
    runner.Run([&] { busy = runner.IsBusy(); });
    EXPECT_TRUE(busy);
    // The hold is still in scope, so it was the end of the job that cleared the flag.
    EXPECT_FALSE(runner.IsBusy());
}

TEST(JobProgressWait, ReturnsOnceTheWindowIsUp) {
    JobProgress progress(nullptr);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        progress.WaitUntilUp();
        returned.store(true);
    });
    // Gives a wait that fails to block time to show itself. A slow worker cannot break the check,
    // since the flag is false until it gets through.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());
    progress.Opened();
    worker.join();
    EXPECT_TRUE(returned.load());
    progress.WaitUntilUp();  // up already: at once
}

}  // namespace
}  // namespace orvando::test
