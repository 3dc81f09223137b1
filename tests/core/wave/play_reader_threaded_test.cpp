#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/wave/wave_file_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

// The play reader's window is shared by the playback thread, the play monitor and the
// preview: concurrent readers must each get their own frames.
TEST(PlayReaderThreads, ConcurrentReadsAreSerialized) {
    TestEnv env;
    WriteStaircase(env.dir / "s.wav", 300000);
    WaveFileReader reader;
    ASSERT_TRUE(reader.Open(env.dir / "s.wav", nullptr));
    std::atomic<int> wrong{0};
    auto play = [&](uint32_t from, uint32_t step) {
        std::vector<int16_t> pcm(2 * 512);
        for (uint32_t p = from; p < 300000 - 512; p += step) {
            reader.ReadForPlay(p, 512, pcm.data());
            if (pcm[0] != StairLeft(p) || pcm[1023] != StairRight(p + 511)) ++wrong;
        }
    };
    std::thread a(play, 0, 512), b(play, 150000, 1999);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A reader that cannot have the lock within its wait goes on without it and must not release
// a lock it does not hold.
TEST(PlayReaderThreads, AWaiterGivesUpAndLeavesTheHoldersLock) {
    TestEnv env;
    WriteStaircase(env.dir / "s.wav", 1000);
    WaveFileReader reader;
    ASSERT_TRUE(reader.Open(env.dir / "s.wav", nullptr));
    std::atomic<int> stage{0};
    std::thread holder([&] {
        uint32_t count = 10;
        reader.LockedRead(0, &count);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        reader.Release();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    // Not ReadForPlay here: it would read the window the holder owns, which is a race.
    std::thread waiter([&] {
        uint32_t count = 10;
        reader.LockedRead(0, &count);
        reader.Release();
        uint32_t again = 10;
        reader.LockedRead(0, &again);  // still held by the holder: waits and gives up again
        reader.Release();
    });
    waiter.join();
    stage = 2;
    holder.join();
    uint32_t count = 10;
    const StereoFrame* f = reader.LockedRead(5, &count);
    EXPECT_EQ(f[0].left, StairLeft(5));
    reader.Release();
}
