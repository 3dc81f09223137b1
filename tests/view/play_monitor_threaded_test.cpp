/*
 * Covers the two behaviours that involve a second thread: a started ticker must post the monitor
 * tick to the visual window, and a finished Tick must leave the reader free for another thread to
 * lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/platform/command_ids.h"
#include "core/wave/wave_file_reader.h"
#include "tests/support/scripted_player.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "view/play_monitor.h"

namespace orvando::test {
namespace {

// What the player starts: ticks for the visual window, command 114.
TEST(PlayMonitorThreads, TheTickerPostsTheMonitorTickToTheVisualWindow) {
    TestEnv env;
    WaveFileReader reader;
    PlayMonitor monitor(reader, *env.profile, env.poster);
    monitor.Ticker().Start(1);
    // Polls for up to 2,000 sleeps of 1 ms, at least two seconds in all, and leaves as soon as the
    // command appears, so a slow machine does not fail the test.
    for (int i = 0; i < 2000 && !env.poster.Contains(Target::VisualWindow, cmd::kMonitorTick); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    monitor.Ticker().Stop();
    const std::vector<PostedCommand> posts = env.poster.Take();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front(), (PostedCommand{Target::VisualWindow, cmd::kMonitorTick, 0}));
}

// The feeder thread must not wait for the reader after a tick.
TEST(PlayMonitorThreads, ATickLeavesThePlayReaderUnlocked) {
    TestEnv env;
    const std::string path = env.dir / "stairs.wav";
    WriteStaircase(path, 20000);
    WaveFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(path, &error)) << error;
    ScriptedPlayer player;
    player.position = 3000;
    PlayMonitor monitor(reader, *env.profile, env.poster);
    monitor.SetPlayer(&player);
    // Tick has returned before the feeder starts, so the two never compete; only a lock left
    // behind could hold the feeder up.
    monitor.Tick();
    std::atomic<bool> quick{false};
    std::thread feeder([&] {
        uint32_t count = 16;
        const auto start = std::chrono::steady_clock::now();
        reader.LockedRead(100, &count);
        // The time is taken before Release, so it covers LockedRead alone.
        quick = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(150);
        reader.Release();
    });
    feeder.join();
    EXPECT_TRUE(quick.load());
}

}  // namespace
}  // namespace orvando::test
