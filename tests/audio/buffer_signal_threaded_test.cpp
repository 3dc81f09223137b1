// The signal a device gives the capture thread when it hands a buffer back: a notify is never
// lost, whether it comes before the wait or while the waiter sleeps, and the waiter sleeps
// until then or until its timeout.
#include "audio/buffer_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvando;
using namespace std::chrono_literals;

namespace {

// Far longer than any test runs: a wait that ends by it has missed a notify.
constexpr auto kNever = 30s;

}  // namespace

TEST(BufferSignal, ANotifyBetweenTheLookAndTheWaitEndsTheWaitAtOnce) {
    BufferSignal signal;
    const uint32_t seen = signal.Count();
    signal.Notify();
    EXPECT_NE(signal.Count(), seen);
    EXPECT_TRUE(signal.WaitFor(seen, kNever));
    // Waiting with what is current sleeps to the timeout and says so.
    EXPECT_FALSE(signal.WaitFor(signal.Count(), 2ms));
    EXPECT_FALSE(signal.WaitFor(signal.Count(), 0ms));
}

// A thread that sets a buffer's done flag and notifies, over and over, against a waiter that
// looks at the flag and sleeps: however the two interleave, no round waits for the timeout.
TEST(BufferSignal, EveryNotifyWakesTheSleepingWaiter) {
    BufferSignal signal;
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> rounds{0};
    std::atomic<bool> gaveUp{false};
    constexpr int32_t kRounds = 2000;
    std::thread device([&] {
        for (int32_t round = 1; round <= kRounds; ++round) {
            // Wait for the waiter to hand the buffer back to us (done cleared).
            while (done.load() != 0 && !gaveUp.load())
                std::this_thread::yield();
            if (round % 2 == 0) std::this_thread::sleep_for(50us);  // now and then it sleeps
            done.store(1);
            signal.Notify();
        }
    });
    int32_t signalled = 0;
    while (rounds.load() < kRounds) {
        const uint32_t seen = signal.Count();
        if (done.load() != 0) {
            done.store(0);
            rounds.fetch_add(1);
            continue;
        }
        if (!signal.WaitFor(seen, kNever)) {
            gaveUp.store(true);
            break;
        }
        // The flag may be 0 here: the last round's notify can come after the look that
        // took its buffer. The loop looks again.
        ++signalled;
    }
    device.join();
    EXPECT_EQ(rounds.load(), kRounds);
    EXPECT_LE(signalled, kRounds);
    EXPECT_GT(signalled, 0) << "some rounds found the waiter asleep";
}
