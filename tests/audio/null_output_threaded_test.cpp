#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio/null_output.h"

using namespace orvando;

// Without a test to turn its clock, the card plays in real time: a 10 ms buffer comes back
// done within a moment, and the heard count reaches its length.
TEST(NullOutputRealTime, TheClockFollowsTheSteadyClock) {
    NullOutputSystem output;
    output.SetRealTime(true);
    auto device = output.MakeDevice(0);
    ASSERT_TRUE(device->Open(44100, nullptr));
    std::vector<int16_t> samples(2 * 441, 7);
    OutputBuffer buffer;
    buffer.samples = samples.data();
    buffer.frames = 441;
    ASSERT_TRUE(device->Write(&buffer, nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!buffer.done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(buffer.done.load());
    EXPECT_EQ(device->PlayedFrames(), 441u);
    EXPECT_TRUE(device->Close(nullptr));
}
