/*
 * Steps the null output card's clock by hand and checks how far the done signal's count has moved
 * after playing, a reset and a reopen.
 */
#include "audio/null_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/buffer_signal.h"

using namespace orvando;

// Monitor thru sleeps until the output is done with a buffer: the card notifies once for
// every buffer it has played or dropped.
TEST(NullOutput, NotifiesItsDoneSignalForEveryBufferItIsDoneWith) {
    NullOutputSystem output;
    BufferSignal signal;
    auto device = output.MakeDevice(0);
    device->SetDoneSignal(&signal);
    ASSERT_TRUE(device->Open(44100, nullptr));
    // Four stereo frames that the three buffers can share, since the test checks signals, not
    // sound.
    std::vector<int16_t> samples(2 * 4, 1);
    OutputBuffer buffers[3];
    for (OutputBuffer& buffer : buffers) {
        buffer.samples = samples.data();
        buffer.frames = 4;
        ASSERT_TRUE(device->Write(&buffer, nullptr));
    }
    const uint32_t start = signal.Count();
    output.Advance(3);
    EXPECT_EQ(signal.Count() - start, 0u);
    // 3 + 2 = 5 frames: one more than the first buffer holds.
    output.Advance(2);
    EXPECT_EQ(signal.Count() - start, 1u) << "the first played, the second begun";
    ASSERT_TRUE(device->Reset(nullptr));
    EXPECT_EQ(signal.Count() - start, 3u) << "the other two dropped";
    // Reset has emptied the queue, so Close adds no notify and the count stays at 3.
    ASSERT_TRUE(device->Close(nullptr));
    ASSERT_TRUE(device->Open(44100, nullptr));
    ASSERT_TRUE(device->Write(&buffers[0], nullptr));
    output.Advance(4);
    EXPECT_EQ(buffers[0].done.load(), 1);
    EXPECT_EQ(signal.Count() - start, 4u) << "the signal stays with the device across opens";
}
