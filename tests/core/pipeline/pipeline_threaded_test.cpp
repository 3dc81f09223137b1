// Runs on a worker thread, as the editor's jobs start them, with the test thread acting as
// the user-interface thread. Built for the ThreadSanitizer run too.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/pipeline/runs.h"
#include "sdk/block_processing.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr uint32_t kFrames = 200000;

// Holds a stage at its second block until the test thread opens the gate, so the cancel
// lands at a known block whatever the scheduling.
class Gate {
  public:
    void HoldFrom(uint32_t position) {
        if (position == 0) return;
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_ = true;
        opened_.notify_all();
        opened_.wait(lock, [this] { return open_; });
    }
    // Until the worker stands at the second block, past the abort test of the first.
    void WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return waiting_; });
    }
    void OpenGate() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool waiting_ = false;
};

class GatedStage : public PassStage, public Gate {
  public:
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override {
        HoldFrom(position);
        return PassStage::Process(frames, count, position);
    }
};

class GatedKeepStage : public KeepStage, public Gate {
  public:
    bool Pass(const StageBlock& block, uint32_t count, uint32_t position) override {
        HoldFrom(position);
        return KeepStage::Pass(block, count, position);
    }
};

class WorkerRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteStaircase(userPath, kFrames);
        userBytes = ReadAll(userPath);
        store = std::make_unique<WaveStore>(env.services());
        store->Load(userPath, true);
    }
    std::string Version(int n) const { return store->VersionBase() + std::to_string(n) + ".wav"; }

    TestEnv env;
    std::unique_ptr<WaveStore> store;
    std::string userPath = env.dir / "take.wav";
    std::string userBytes;
};

TEST_F(WorkerRunTest, CancelFromTheUiThreadStopsTheRun) {
    GatedStage stage;
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        store->AbortFlag().store(0);
        result = RunStage(*store, stage, 0);
        done.store(true);
    });
    // The user presses cancel while the second block is being processed.
    stage.WaitUntilHeld();
    EXPECT_TRUE(env.poster.Contains(Target::MainWindow, cmd::kProgress));
    store->AbortFlag().store(1);
    stage.OpenGate();
    worker.join();

    EXPECT_TRUE(result);
    EXPECT_EQ(stage.calls.size(), 2u);
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(ReadAll(userPath), userBytes);
    EXPECT_TRUE(env.poster.Contains(Target::MainWindow, cmd::kJobFinished));
}

TEST_F(WorkerRunTest, UncancelledRunCompletesOnTheWorker) {
    PassStage stage;
    std::thread worker([&] {
        store->AbortFlag().store(0);
        RunStage(*store, stage, 0);
    });
    worker.join();

    EXPECT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), kFrames, Stair));
    EXPECT_TRUE(env.poster.Contains(Target::MainWindow, cmd::kJobFinished));
}

// The kept bytes are written on the writer's own thread while the worker reads on; a cancel
// from the user-interface thread meanwhile makes no version.
TEST_F(WorkerRunTest, KeptBytesAreWrittenBesideTheWorker) {
    KeepStage stage;
    std::thread worker([&] {
        store->AbortFlag().store(0);
        RunStage(*store, stage, 0);
    });
    worker.join();
    EXPECT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), kFrames, Stair));

    // The first block is with the writer's thread when the user cancels.
    GatedKeepStage cancelled;
    std::thread second([&] {
        store->AbortFlag().store(0);
        RunStage(*store, cancelled, 0);
    });
    cancelled.WaitUntilHeld();
    store->AbortFlag().store(1);
    cancelled.OpenGate();
    second.join();
    EXPECT_EQ(cancelled.calls.size(), 2u);
    EXPECT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Top(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), kFrames, Stair));
}

// Span k of the staircase (frames 64k … 64k + 63): left from 0 up to its largest value,
// right from 0 down to its negation. Entries go maximum, minimum per span.
std::pair<int16_t, int16_t> ExpectedEntry(uint32_t e) {
    const uint32_t span = e / 2;
    int16_t top = 0;
    for (uint32_t i = 64 * span; i < 64 * span + 64; ++i)
        top = std::max(top, StairLeft(i));
    return e % 2 == 0 ? std::pair<int16_t, int16_t>{top, 0}
                      : std::pair<int16_t, int16_t>{0, static_cast<int16_t>(-top)};
}

TEST_F(WorkerRunTest, ViewReadsPeaksWhileTheScanFillsThem) {
    const uint32_t entries = kFrames / 32;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        store->ScanPeaks();
        done.store(true);
    });
    std::vector<int16_t> left(entries), right(entries);
    uint32_t wrong = 0;
    auto check = [&] {
        const uint32_t n = store->Peaks().CopyEntries(0, entries, left.data(), right.data());
        for (uint32_t e = 0; e < n; ++e)
            if (std::pair{left[e], right[e]} != ExpectedEntry(e)) ++wrong;
        return n;
    };
    while (!done.load())
        check();
    worker.join();

    EXPECT_EQ(check(), entries);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(store->Peaks().Filled(), entries);
}

// The whole wave through a block effect that adds one to the left side; it holds its second
// block until the gate opens, like GatedStage.
class GatedBlockEffect : public BlockEffect, public Gate {
  public:
    explicit GatedBlockEffect(bool gated) : gated_(gated) {}
    void Start() override {}
    void ProcessBlock(StereoFrame* frames, uint32_t count) override {
        if (gated_) HoldFrom(blocks_++);
        for (uint32_t i = 0; i < count; ++i)
            frames[i].left += 1;
    }

  private:
    const bool gated_;
    uint32_t blocks_ = 0;
};

// The effect run and reverse read, compute and write on threads of their own; the view reads
// the peak summary meanwhile, and what they leave is what a scan of the result gives.
TEST_F(WorkerRunTest, ViewReadsPeaksWhileAnEffectRunOrReverseFillsThem) {
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "effect");
        store->Load(userPath, true);
        store->Selection().start = 0;
        store->Selection().end = kFrames;
        const int32_t before = store->Current();
        const uint32_t entries = kFrames / 32;
        std::atomic<bool> done{false};
        std::thread worker([&] {
            store->AbortFlag().store(0);
            if (reverse) {
                Reverse(*store);
            } else {
                GatedBlockEffect effect(false);
                RunEffect(*store, effect, EffectScope::WholeWave());
            }
            done.store(true);
        });
        std::vector<int16_t> left(entries), right(entries);
        while (!done.load())
            store->Peaks().CopyEntries(0, entries, left.data(), right.data());
        worker.join();

        ASSERT_EQ(store->Current(), before + 1);
        EXPECT_TRUE(StereoFramesAre(Version(before + 1), kFrames, [&](uint32_t i) {
            if (reverse) return Stair(kFrames - 1 - i);
            return std::pair{StairLeft(i) + 1, int(StairRight(i))};
        }));
        ASSERT_EQ(store->Peaks().CopyEntries(0, entries, left.data(), right.data()), entries);
        std::vector<int16_t> scanLeft(entries), scanRight(entries);
        store->ScanPeaks();
        store->Peaks().CopyEntries(0, entries, scanLeft.data(), scanRight.data());
        EXPECT_EQ(left, scanLeft);
        EXPECT_EQ(right, scanRight);
    }
}

// A cancel while the effect works on its second block: the blocks read ahead and those
// still being written are let go, and the version stays.
TEST_F(WorkerRunTest, CancelStopsAnEffectRunWithBlocksInHand) {
    GatedBlockEffect effect(true);
    std::thread worker([&] {
        store->AbortFlag().store(0);
        RunEffect(*store, effect, EffectScope::WholeWave());
    });
    effect.WaitUntilHeld();
    store->AbortFlag().store(1);
    effect.OpenGate();
    worker.join();

    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(ReadAll(userPath), userBytes);
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_TRUE(env.poster.Contains(Target::MainWindow, cmd::kJobFinished));
}

}  // namespace
