// The PortAudio input on the test server's monitor: buffers are filled in the order they
// were queued, bit for bit, and what comes while none is queued is counted as lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "audio/buffer_signal.h"
#include "audio/portaudio/portaudio_input_system.h"
#include "tests/audio/server/waiting.h"
#include "tests/support/pulse_server.h"

namespace orvando {
namespace {

using test::FindSignal;
using test::Mismatches;
using test::WaitUntil;

constexpr uint32_t kRate = 44100;

class PortAudioInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.StartError();
        system_ = std::make_unique<PortAudioInputSystem>();
        const std::vector<std::string> names = system_->UsableDevices();
        const auto pulse = std::find(names.begin(), names.end(), "pulse");
        ASSERT_NE(pulse, names.end());
        device_ = system_->MakeDevice(int32_t(pulse - names.begin()));
        ASSERT_NE(device_, nullptr);
        std::string error;
        ASSERT_TRUE(device_->Open(kRate, &error)) << error;
    }
    void TearDown() override {
        if (device_) device_->Close(nullptr);
    }

    test::PulseServer server_;  // before PortAudio initialises, so that ALSA finds it
    std::unique_ptr<PortAudioInputSystem> system_;
    std::unique_ptr<InputDevice> device_;
};

// A staircase played into the sink comes back whole across the queued buffers, in order;
// each buffer that comes back is told on the done signal, so a thread that waits for the
// signal alone (as the capture thread does) sees every one.
TEST_F(PortAudioInputTest, TheQueueIsFilledInOrderBitForBit) {
    constexpr uint32_t kBufferFrames = 4410;
    BufferSignal signal;
    device_->SetDoneSignal(&signal);
    std::array<std::vector<int16_t>, 12> samples;
    std::array<InputBuffer, 12> buffers;
    for (size_t i = 0; i < buffers.size(); ++i) {
        samples[i].assign(2 * kBufferFrames, 0);
        buffers[i].samples = samples[i].data();
        buffers[i].frames = kBufferFrames;
        ASSERT_TRUE(device_->Add(&buffers[i], nullptr));
    }
    std::vector<int16_t> wave(2 * size_t(kRate / 2));
    for (size_t i = 0; i < wave.size() / 2; ++i) {
        wave[2 * i] = int16_t(1 + i % 20000);
        wave[2 * i + 1] = int16_t(-1 - int(i / 20000));
    }
    std::string error;
    ASSERT_TRUE(device_->Start(&error)) << error;
    test::SinkPlayback playback(wave);
    size_t back = 0;  // buffers back so far
    for (;;) {
        const uint32_t seen = signal.Count();
        while (back < buffers.size() && buffers[back].done.load() != 0)
            ++back;
        if (back == buffers.size()) break;
        // A buffer takes 0.1 s to fill: a wait that reaches 3 s has missed its signal.
        ASSERT_TRUE(signal.WaitFor(seen, std::chrono::seconds(3))) << "buffer " << back;
    }
    ASSERT_TRUE(playback.Wait(5));
    std::vector<int16_t> heard;
    for (size_t i = 0; i < buffers.size(); ++i) {
        EXPECT_EQ(buffers[i].recorded.load(), kBufferFrames);
        heard.insert(heard.end(), samples[i].begin(), samples[i].end());
    }
    const long offset = FindSignal(heard, wave);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(Mismatches(heard, size_t(offset), wave), 0u);
    EXPECT_EQ(device_->Failure(), "");
}

// With the queue empty the input goes on arriving and is lost: counted, never hidden. Reset
// hands back what was still queued.
TEST_F(PortAudioInputTest, InputWithoutAQueuedBufferIsCountedAsDropped) {
    std::vector<int16_t> samples(2 * 441);
    InputBuffer one;
    one.samples = samples.data();
    one.frames = 441;
    ASSERT_TRUE(device_->Add(&one, nullptr));
    ASSERT_TRUE(device_->Start(nullptr));
    ASSERT_TRUE(WaitUntil([&] { return device_->DroppedFrames() > kRate / 10; }, 3));
    EXPECT_EQ(one.done.load(), 1);
    InputBuffer late;
    std::vector<int16_t> more(2 * kRate * 10);
    late.samples = more.data();
    late.frames = kRate * 10;
    ASSERT_TRUE(device_->Add(&late, nullptr));
    EXPECT_EQ(late.done.load(), 0);
    ASSERT_TRUE(device_->Reset(nullptr));
    EXPECT_EQ(late.done.load(), 1) << "handed back unfilled";
    EXPECT_LT(late.recorded.load(), late.frames);
}

}  // namespace
}  // namespace orvando
