#include "audio/null_input.h"

#include <gtest/gtest.h>

#include "audio/buffer_signal.h"

#include <vector>

using namespace orvando;

namespace {

// A buffer of `frames` frames over samples of its own.
struct Buffer {
    explicit Buffer(uint32_t frames) : samples(2 * size_t(frames), 0) {
        record.samples = samples.data();
        record.frames = frames;
    }
    std::vector<int16_t> samples;
    InputBuffer record;
};

}  // namespace

// The card fills the queue in order, one buffer after the other, with the numbered signal;
// what comes while nothing is queued is lost and counted.
TEST(NullInput, FillsTheQueueInOrderAndCountsWhatFindsNoBuffer) {
    NullInputSystem input;
    auto device = input.MakeDevice(0);
    ASSERT_TRUE(device->Open(44100, nullptr));
    Buffer a(4), b(4);
    ASSERT_TRUE(device->Add(&a.record, nullptr));
    ASSERT_TRUE(device->Add(&b.record, nullptr));
    input.Advance(3);
    EXPECT_EQ(input.Delivered(), 0u) << "nothing before Start";
    ASSERT_TRUE(device->Start(nullptr));
    input.Advance(3);
    EXPECT_EQ(a.record.done.load(), 0);
    input.Advance(3);
    EXPECT_EQ(a.record.done.load(), 1);
    EXPECT_EQ(a.record.recorded.load(), 4u);
    EXPECT_EQ(b.record.done.load(), 0);
    input.Advance(5);
    EXPECT_EQ(b.record.done.load(), 1);
    EXPECT_EQ(device->DroppedFrames(), 3u);
    EXPECT_EQ(input.Delivered(), 11u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(NullInputSystem::FrameOf(a.samples[2 * i], a.samples[2 * i + 1]), i);
        EXPECT_EQ(NullInputSystem::FrameOf(b.samples[2 * i], b.samples[2 * i + 1]), 4 + i);
    }
    EXPECT_EQ(
        NullInputSystem::FrameOf(NullInputSystem::Left(1234567), NullInputSystem::Right(1234567)),
        1234567u);
}

// Reset hands every queued buffer back done, the one being filled with what it holds.
TEST(NullInput, ResetHandsTheQueueBack) {
    NullInputSystem input;
    auto device = input.MakeDevice(0);
    ASSERT_TRUE(device->Open(22050, nullptr));
    Buffer a(10), b(10);
    device->Add(&a.record, nullptr);
    device->Add(&b.record, nullptr);
    device->Start(nullptr);
    input.Advance(6);
    ASSERT_TRUE(device->Reset(nullptr));
    EXPECT_EQ(a.record.done.load(), 1);
    EXPECT_EQ(a.record.recorded.load(), 6u);
    EXPECT_EQ(b.record.done.load(), 1);
    EXPECT_EQ(b.record.recorded.load(), 0u);
    EXPECT_EQ(input.Queued(), 0u);
    EXPECT_FALSE(input.IsStarted());
    EXPECT_EQ(input.OpenRate(), 22050u);
}

// A card that went away gives nothing back and says why, until it is opened again.
TEST(NullInput, ACardThatGoesAwayKeepsItsBuffers) {
    NullInputSystem input;
    auto device = input.MakeDevice(0);
    ASSERT_TRUE(device->Open(44100, nullptr));
    Buffer a(4);
    device->Add(&a.record, nullptr);
    device->Start(nullptr);
    input.GoAway("unplugged");
    input.Advance(8);
    EXPECT_EQ(a.record.done.load(), 0);
    EXPECT_EQ(device->Failure(), "unplugged");
    EXPECT_TRUE(device->Close(nullptr));
    ASSERT_TRUE(device->Open(44100, nullptr));
    EXPECT_EQ(device->Failure(), "");
}

TEST(NullInput, DevicesOutsideTheListAreNotMade) {
    NullInputSystem input({"A", "B"});
    EXPECT_NE(input.MakeDevice(1), nullptr);
    EXPECT_EQ(input.MakeDevice(2), nullptr);
    EXPECT_EQ(input.MakeDevice(-1), nullptr);
    NullInputSystem none(std::vector<std::string>{});
    EXPECT_EQ(none.MakeDevice(0), nullptr);
}

// The recorder's capture thread sleeps until the card says a buffer is back: the card
// notifies once for every buffer it fills or hands back, and once when it goes away, since
// nothing will come back after that.
TEST(NullInput, NotifiesItsDoneSignalForEveryBufferItHandsBack) {
    NullInputSystem input;
    BufferSignal signal;
    auto device = input.MakeDevice(0);
    device->SetDoneSignal(&signal);
    ASSERT_TRUE(device->Open(44100, nullptr));
    Buffer a(4), b(4), c(4);
    for (Buffer* buffer : {&a, &b, &c})
        ASSERT_TRUE(device->Add(&buffer->record, nullptr));
    ASSERT_TRUE(device->Start(nullptr));
    const uint32_t start = signal.Count();
    input.Advance(3);
    EXPECT_EQ(signal.Count() - start, 0u) << "nothing is full yet";
    input.Advance(3);
    EXPECT_EQ(signal.Count() - start, 1u) << "a is full, b half";
    ASSERT_TRUE(device->Reset(nullptr));
    EXPECT_EQ(signal.Count() - start, 3u) << "b and c handed back";
    ASSERT_TRUE(device->Add(&a.record, nullptr));
    ASSERT_TRUE(device->Start(nullptr));
    input.GoAway("unplugged");
    EXPECT_EQ(signal.Count() - start, 4u);
    ASSERT_TRUE(device->Close(nullptr));
    EXPECT_EQ(signal.Count() - start, 5u) << "Close hands a back";

    // A device without a signal, on the same card, leaves it alone.
    auto other = input.MakeDevice(0);
    ASSERT_TRUE(other->Open(44100, nullptr));
    ASSERT_TRUE(other->Add(&a.record, nullptr));
    ASSERT_TRUE(other->Start(nullptr));
    input.Advance(4);
    EXPECT_EQ(a.record.done.load(), 1);
    EXPECT_EQ(signal.Count() - start, 5u);
}
