// The PortAudio output against a real sound server: what is played is compared, sample for
// sample, with what the server's null sink gives back at its monitor.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "audio/portaudio/portaudio_system.h"
#include "tests/audio/server/waiting.h"
#include "tests/support/pulse_server.h"

namespace orvando {
namespace {

using test::Clock;
using test::FindSignal;
using test::Mismatches;
using test::MonitorRecording;
using test::PulseServer;
using test::Seconds;
using test::WaitUntil;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBufferFrames = 2205;  // the player's 50 ms buffers

// Every frame different within 20,000 frames, none silent; the right channel mirrors the left.
std::vector<int16_t> Staircase(uint32_t frames, int first = 100) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t n = 0; n < frames; ++n) {
        samples[2 * n] = static_cast<int16_t>(first + static_cast<int>(n % 20000));
        samples[2 * n + 1] = static_cast<int16_t>(-samples[2 * n]);
    }
    return samples;
}

// Whether every sample from frame `from` on is silent.
bool SilentFrom(const std::vector<int16_t>& recording, size_t from) {
    for (size_t i = 2 * from; i < recording.size(); ++i)
        if (recording[i] != 0) return false;
    return true;
}

// Plays a signal from a queue of eight buffers refilled as they come back done, as the
// player's feeder does.
class Feeder {
  public:
    Feeder(OutputDevice& device, const std::vector<int16_t>& signal,
           uint32_t bufferFrames = kBufferFrames)
        : device_(device),
          signal_(signal),
          frames_(uint32_t(signal.size() / 2)),
          bufferFrames_(bufferFrames) {}
    // The buffers are ours: the device lets go of any it still holds.
    ~Feeder() {
        if (back_ < written_) device_.Reset(nullptr);
    }

    // Until all of the signal has been taken or `enough` says so; false when the device
    // fails or stalls.
    bool Run(const std::function<bool()>& enough = {}) {
        for (OutputBuffer& buffer : buffers_)
            if (written_ < frames_) Write(buffer);
        const auto deadline =
            Clock::now() + std::chrono::duration<double>(frames_ / double{kRate} + 3);
        while (back_ < written_ && !(enough && enough())) {
            if (!device_.Failure().empty() || Clock::now() > deadline) return false;
            OutputBuffer& buffer = buffers_[current_];
            if (buffer.done.load() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            back_ += buffer.frames;
            if (written_ < frames_) Write(buffer);
            current_ = (current_ + 1) % buffers_.size();
        }
        return true;
    }

    // The frames of the buffers the device has finished with, as of now.
    uint32_t Taken() const {
        uint32_t taken = back_;
        for (size_t k = 0; k < buffers_.size() && taken < written_; ++k) {
            const OutputBuffer& buffer = buffers_[(current_ + k) % buffers_.size()];
            if (buffer.done.load() == 0) break;
            taken += buffer.frames;
        }
        return taken;
    }

  private:
    void Write(OutputBuffer& buffer) {
        buffer.samples = signal_.data() + 2 * size_t{written_};
        buffer.frames = std::min(bufferFrames_, frames_ - written_);
        written_ += buffer.frames;
        std::string error;
        EXPECT_TRUE(device_.Write(&buffer, &error)) << error;
    }

    OutputDevice& device_;
    const std::vector<int16_t>& signal_;
    const uint32_t frames_;
    const uint32_t bufferFrames_;
    std::array<OutputBuffer, 8> buffers_;
    uint32_t written_ = 0;
    uint32_t back_ = 0;  // frames of the buffers seen back
    size_t current_ = 0;
};

// Writes the first frames of `signal` into each of `buffers`, `frames` each, one after the
// other, running `between` after each write.
void WriteEach(OutputDevice& device, std::array<OutputBuffer, 8>& buffers,
               const std::vector<int16_t>& signal, uint32_t frames,
               const std::function<void()>& between = {}) {
    for (size_t i = 0; i < buffers.size(); ++i) {
        buffers[i].samples = signal.data() + 2 * i * frames;
        buffers[i].frames = frames;
        std::string error;
        EXPECT_TRUE(device.Write(&buffers[i], &error)) << error;
        if (between) between();
    }
}

class PortAudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.StartError();
        system_ = std::make_unique<PortAudioSystem>();
    }

    // The device of the server itself: ALSA's "pulse" (its "default" may be another server's
    // on a desktop).
    std::unique_ptr<OutputDevice> OpenDevice(uint32_t rate = kRate) {
        const std::vector<std::string> names = system_->UsableDevices();
        const auto pulse = std::find(names.begin(), names.end(), "pulse");
        auto device =
            system_->MakeDevice(pulse == names.end() ? -1 : int32_t(pulse - names.begin()));
        std::string error;
        EXPECT_TRUE(device->Open(rate, &error)) << error;
        return device;
    }

    // Plays `signal` and waits until all of it has been heard.
    void PlayAll(OutputDevice& device, const std::vector<int16_t>& signal) {
        ASSERT_TRUE(Feeder(device, signal).Run()) << device.Failure();
        const uint32_t frames = static_cast<uint32_t>(signal.size() / 2);
        ASSERT_TRUE(WaitUntil([&] { return device.PlayedFrames() >= frames; }, 2));
    }

    // The recording once what has been heard has also reached the monitor.
    static std::vector<int16_t> Finish(MonitorRecording& recording) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return recording.Stop();
    }

    PulseServer server_;  // before PortAudio initialises, so that ALSA finds it
    std::unique_ptr<PortAudioSystem> system_;
};

TEST_F(PortAudioOutputTest, UsableDevicesListTheServer) {
    const std::vector<std::string> names = system_->UsableDevices();
    EXPECT_NE(std::find(names.begin(), names.end(), "pulse"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "default"), names.end());
}

TEST_F(PortAudioOutputTest, QueuedBuffersArriveSampleForSampleWithoutGapsOrRepeats) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    auto device = OpenDevice();
    const std::vector<int16_t> signal = Staircase(kRate);  // twenty buffers through a queue of 8
    PlayAll(*device, signal);
    const std::vector<int16_t> heard = Finish(recording);
    const long at = FindSignal(heard, signal);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Mismatches(heard, size_t(at), signal), 0u);
    EXPECT_TRUE(SilentFrom(heard, size_t(at) + kRate));
}

TEST_F(PortAudioOutputTest, PlayedFramesIsTheHeardFrameAtTheRealRate) {
    auto device = OpenDevice();
    const uint32_t frames = kRate * 3 / 2;
    const std::vector<int16_t> signal = Staircase(frames);
    Feeder feeder(*device, signal, kRate / 100);  // 10 ms buffers, to see the lag closely
    uint32_t last = 0;
    bool backwards = false;
    uint32_t startPlayed = 0;
    Clock::time_point start;
    double rate = 0;
    std::vector<long> lags;
    const auto began = Clock::now();
    ASSERT_TRUE(feeder.Run([&] {
        const uint32_t played = device->PlayedFrames();
        const uint32_t taken = feeder.Taken();
        backwards |= played < last;
        last = played;
        // Past the start-up, before the queue runs dry, and only where nothing came between
        // the two reads (a busy machine may stop us there).
        const uint32_t latency = uint32_t(PortAudioSystem::kLatency * kRate);
        if (played > 2 * latency && taken < frames && device->PlayedFrames() - played < kRate / 100)
            lags.push_back(long(taken) - long(played));
        if (startPlayed == 0 && Seconds(began) > 0.25) {
            startPlayed = played;
            start = Clock::now();
        } else if (startPlayed > 0 && rate == 0 && Seconds(start) > 0.8) {
            rate = (played - startPlayed) / Seconds(start);
        }
        return false;
    }));
    EXPECT_FALSE(backwards);
    EXPECT_NEAR(rate, kRate, kRate * 0.05);
    ASSERT_FALSE(lags.empty());
    // The lag is what the stream holds: the latency asked and a block or two of its callback
    // (what was taken is known only to within a buffer, and the server's own reports of its
    // delay waver a little).
    const long latency = long(PortAudioSystem::kLatency * kRate);
    for (long lag : lags) {
        EXPECT_GT(lag, 0);
        EXPECT_LT(lag, latency * 5 / 2);
    }
    std::nth_element(lags.begin(), lags.begin() + long(lags.size() / 2), lags.end());
    EXPECT_GT(lags[lags.size() / 2], latency / 2);
    EXPECT_LT(lags[lags.size() / 2], latency * 2);
    // Once the queue is empty, the count reaches the last frame and stays there.
    ASSERT_TRUE(WaitUntil([&] { return device->PlayedFrames() >= frames; }, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(device->PlayedFrames(), frames);
}

TEST_F(PortAudioOutputTest, ResetDropsTheQueueAndWhatFollowsPlaysCleanly) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    auto device = OpenDevice();
    const std::vector<int16_t> first = Staircase(3 * kRate);
    std::array<OutputBuffer, 8> buffers;
    WriteEach(*device, buffers, first, kBufferFrames);
    ASSERT_TRUE(WaitUntil([&] { return device->PlayedFrames() >= kRate / 5; }, 2));
    const auto before = Clock::now();
    std::string error;
    ASSERT_TRUE(device->Reset(&error)) << error;
    EXPECT_LT(Seconds(before), 0.05);  // a loop wrap waits for it
    for (const OutputBuffer& buffer : buffers)
        EXPECT_EQ(buffer.done.load(), 1);
    EXPECT_EQ(device->PlayedFrames(), 0u);

    const std::vector<int16_t> second = Staircase(kRate / 2, 5000);
    PlayAll(*device, second);
    const std::vector<int16_t> heard = Finish(recording);
    const long a = FindSignal(heard, first);
    ASSERT_GE(a, 0);
    // The first signal is heard from its start up to some frame before the queue's end, then
    // silence, then all of the second and silence again: nothing of the dropped queue.
    size_t heardOfFirst = 0;
    while (heardOfFirst < 8 * kBufferFrames &&
           heard[2 * (a + heardOfFirst)] == first[2 * heardOfFirst])
        ++heardOfFirst;
    EXPECT_GE(heardOfFirst, kRate / 5);
    EXPECT_LT(heardOfFirst, 8 * kBufferFrames);
    const long b = FindSignal(heard, second, 0, a + heardOfFirst);
    ASSERT_GE(b, 0);
    for (size_t i = 2 * (a + heardOfFirst); i < 2 * size_t(b); ++i)
        ASSERT_EQ(heard[i], 0) << i;
    // The sound written after the Reset starts the stream: no silence of its own before it,
    // only what the server's mixing adds (5 ms periods for the monitor's recorder, more on a
    // busy machine; the player's loop test looks closer).
    EXPECT_LT(b - (a + long(heardOfFirst)), long(kRate / 20));
    EXPECT_EQ(Mismatches(heard, size_t(b), second), 0u);
    EXPECT_TRUE(SilentFrom(heard, size_t(b) + kRate / 2));
}

// The player refills buffer by buffer after a wrap and asks the position between: the stream
// must not start on the first buffers alone, or its priming runs dry inside the sound. Its
// shortest buffers, 10 ms, are less than the stream primes with.
TEST_F(PortAudioOutputTest, AQueueRefilledWithThePositionAskedBetweenHasNoGap) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    auto device = OpenDevice();
    constexpr uint32_t kShortest = kRate / 100;
    const std::vector<int16_t> signal = Staircase(8 * kShortest);
    std::array<OutputBuffer, 8> buffers;
    WriteEach(*device, buffers, signal, kShortest, [&] {
        device->PlayedFrames();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // reading the next one
    });
    ASSERT_TRUE(WaitUntil([&] { return device->PlayedFrames() >= 8 * kShortest; }, 2));
    const std::vector<int16_t> heard = Finish(recording);
    const long at = FindSignal(heard, signal);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Mismatches(heard, size_t(at), signal), 0u);
}

TEST_F(PortAudioOutputTest, VolumeScalesEachChannelAndStaysWithTheDeviceIndex) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    auto device = OpenDevice();
    const uint32_t volume = 0x4000u << 16 | 0x8000u;  // left a half, right a quarter
    device->SetVolume(volume);
    EXPECT_EQ(device->GetVolume(), volume);
    const std::vector<int16_t> signal = Staircase(kRate / 2);
    PlayAll(*device, signal);
    const std::vector<int16_t> heard = Finish(recording);
    std::vector<int16_t> expected(signal.size());
    for (size_t i = 0; i < signal.size(); i += 2) {
        expected[i] = static_cast<int16_t>(signal[i] / 2);
        expected[i + 1] = static_cast<int16_t>(signal[i + 1] / 4);
    }
    const long at = FindSignal(heard, expected, 1);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Mismatches(heard, size_t(at), expected, 1), 0u);

    // The gain belongs to the device index: a device made again for it has it, another has
    // none, and every index out of range is the default device.
    const std::vector<std::string> names = system_->UsableDevices();
    const int32_t pulse = int32_t(std::find(names.begin(), names.end(), "pulse") - names.begin());
    const int32_t other = pulse == 0 ? 1 : 0;
    EXPECT_EQ(system_->MakeDevice(pulse)->GetVolume(), volume);
    EXPECT_EQ(system_->MakeDevice(other)->GetVolume(), 0xFFFFFFFFu);
    system_->MakeDevice(-1)->SetVolume(0x1234);
    EXPECT_EQ(system_->MakeDevice(int32_t(names.size()))->GetVolume(), 0x1234u);
}

TEST_F(PortAudioOutputTest, HalfTheRatePlaysForTwiceTheTime) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    constexpr uint32_t kHalf = kRate / 2;
    auto device = OpenDevice(kHalf);
    // Half a second of a 441 Hz tone at 22,050 Hz.
    std::vector<int16_t> tone(2 * size_t{kHalf / 2});
    for (size_t n = 0; n < tone.size() / 2; ++n)
        tone[2 * n] = tone[2 * n + 1] =
            static_cast<int16_t>(10000 * std::sin(2 * M_PI * 441.0 * double(n) / kHalf));
    const auto start = Clock::now();
    PlayAll(*device, tone);
    EXPECT_NEAR(Seconds(start), 0.5 + PortAudioSystem::kLatency, 0.15);
    // The monitor, at 44.1 kHz, holds the resampled tone: twice the frames.
    const std::vector<int16_t> heard = Finish(recording);
    long first = -1;
    long last = -1;
    for (size_t i = 0; i < heard.size(); ++i) {
        if (std::abs(heard[i]) < 1000) continue;
        if (first < 0) first = long(i / 2);
        last = long(i / 2);
    }
    ASSERT_GE(first, 0);
    EXPECT_NEAR(last - first, double(kRate) / 2, kRate * 0.01);
}

TEST_F(PortAudioOutputTest, ALostServerIsAFailureAndTheNextOpenWorksOnceItIsBack) {
    auto device = OpenDevice();
    const std::vector<int16_t> signal = Staircase(5 * kRate);
    const auto start = Clock::now();
    Clock::time_point stopped;
    Feeder feeder(*device, signal);
    EXPECT_FALSE(feeder.Run([&] {
        if (server_.Running() && Seconds(start) > 0.3) {
            server_.Stop();
            stopped = Clock::now();
        }
        return false;
    }));
    ASSERT_FALSE(server_.Running());
    EXPECT_LT(Seconds(stopped), 2.0);
    EXPECT_FALSE(device->Failure().empty());
    OutputBuffer more;
    more.samples = signal.data();
    more.frames = kBufferFrames;
    std::string error;
    EXPECT_FALSE(device->Write(&more, &error));
    EXPECT_EQ(error, device->Failure());
    device->Close(nullptr);

    std::string why;
    ASSERT_TRUE(server_.Start(&why)) << why;
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    ASSERT_TRUE(device->Open(kRate, &error)) << error;
    EXPECT_EQ(device->Failure(), "");
    const std::vector<int16_t> again = Staircase(kRate / 2, 3000);
    PlayAll(*device, again);
    const std::vector<int16_t> heard = Finish(recording);
    const long at = FindSignal(heard, again);
    ASSERT_GE(at, 0);
    EXPECT_EQ(Mismatches(heard, size_t(at), again), 0u);
}

// What the test process writes on its stderr while `call` runs.
std::string Stderr(const std::function<void()>& call) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int sink = ::memfd_create("stderr", 0);
    ::dup2(sink, STDERR_FILENO);
    call();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text(size_t(::lseek(sink, 0, SEEK_END)), '\0');
    if (!text.empty()) {
        EXPECT_EQ(::pread(sink, text.data(), text.size(), 0), ssize_t(text.size()));
    }
    ::close(sink);
    return text;
}

TEST(PortAudioQuietTest, TheLibrariesProbingNoiseGoesToTheLogNotTheTerminal) {
    PulseServer server;
    ASSERT_TRUE(server.Running()) << server.StartError();
    std::vector<std::string> log;
    PortAudioSystem::SetLog([&](const std::string& line) { log.push_back(line); });
    const std::string printed = Stderr([] {
        PortAudioSystem system;
        std::string error;
        auto device = system.MakeDevice(-1);
        EXPECT_TRUE(device->Open(kRate, &error)) << error;
        EXPECT_TRUE(device->Close(&error)) << error;
    });
    PortAudioSystem::SetLog({});
    EXPECT_EQ(printed, "");
}

TEST(PortAudioNoServerTest, OpenSaysThereIsNoDeviceAndFindsAServerStartedLater) {
    PulseServer server(false);
    PortAudioSystem system;
    EXPECT_TRUE(system.UsableDevices().empty());
    auto device = system.MakeDevice(0);
    std::string error;
    const auto start = Clock::now();
    EXPECT_FALSE(device->Open(kRate, &error));
    EXPECT_LT(Seconds(start), 5.0);
    EXPECT_EQ(error.rfind("No sound output device was found.", 0), 0u) << error;
    OutputBuffer buffer;
    EXPECT_FALSE(device->Write(&buffer, &error));

    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    EXPECT_TRUE(device->Open(kRate, &error)) << error;
    EXPECT_FALSE(system.UsableDevices().empty());
}

}  // namespace
}  // namespace orvando
