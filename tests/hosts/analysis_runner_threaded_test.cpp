// The analysis runner as the document uses it: the plug-in loaded on the user-interface
// thread (the test thread), the pass run on a worker, Cancel pressed meanwhile.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "hosts/analysis_runner.h"
#include "tests/hosts/hosts_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Holds the worker at a progress post until the test thread opens it, so the cancel lands at
// a known block whatever the scheduling.
class Gate {
  public:
    void Hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, open_ = false;
};

TEST_F(HostsTest, CancelDuringAPassOnTheWorkerStopsItAndShowsNothing) {
    Gate gate;
    MakeStore(1, [&] { gate.Hold(); });
    Install("Max.kan");
    OpenStereo(200000, [](uint32_t i) {
        return std::pair{i == 10 ? 700 : i == 190000 ? 9000 : 0, 0};
    });
    AnalysisRunner runner(*store);
    ASSERT_TRUE(runner.Load("Max.kan"));

    AnalysisRunner::Outcome outcome;
    std::thread worker([&] {
        store->AbortFlag().store(0);
        outcome = runner.Run(true);
    });
    gate.WaitUntilHeld();
    store->AbortFlag().store(1);  // Cancel, as command 161 does
    gate.Open();
    worker.join();

    EXPECT_EQ(outcome.status, AnalysisRunner::Status::Cancelled);
    EXPECT_EQ(outcome.result, 700.0);
    EXPECT_TRUE(Messages().empty()) << AllMessages();
}

}  // namespace
