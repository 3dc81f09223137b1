#include "audio/wave_player.h"

#include <algorithm>
#include <chrono>

#include "audio/tick_thread.h"
#include "core/platform/command_ids.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/thread_priority.h"
#include "core/platform/ui_port.h"
#include "core/wave/wave_file_reader.h"

namespace orvando {
namespace {

constexpr const char* kSection = "Play";
// The buffer length is figured for 44.1 kHz whatever the wave's rate.
constexpr uint32_t kBufferRate = 44100;
constexpr int kDefaultBufSize = 50;
// What the option page allows; anything else in the settings would starve or stall the queue.
constexpr int kLeastBufSize = 10;
constexpr int kGreatestBufSize = 600;
constexpr uint32_t kLeastRange = 1000;
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kStopPoll = std::chrono::milliseconds(10);

}  // namespace

WavePlayer::WavePlayer(OutputSystem& output, WaveFileReader& reader, const Services& services)
    : output_(output), reader_(reader), services_(services) {
    LoadBufferSize();
}

WavePlayer::~WavePlayer() {
    Detach();
}

uint32_t WavePlayer::Length() const {
    return reader_.GetFrames();
}

uint32_t WavePlayer::Rate() const {
    return reader_.GetFormat().rate;
}

// ---- settings and the device ----

void WavePlayer::LoadBufferSize() {
    Stop();
    int ms = services_.profile ? services_.profile->GetInt(kSection, "BufSize", kDefaultBufSize)
                               : kDefaultBufSize;
    ms = std::clamp(ms, kLeastBufSize, kGreatestBufSize);
    bufferFrames_ = uint32_t(ms) * kBufferRate / 1000;
    for (int i = 0; i < kBuffers; ++i) {
        samples_[i].assign(2 * size_t(bufferFrames_), 0);
        buffers_[i].samples = samples_[i].data();
        buffers_[i].frames = bufferFrames_;
        buffers_[i].done.store(1);
    }
}

std::unique_ptr<OutputDevice> WavePlayer::ChooseDevice() {
    const int dev = services_.profile ? services_.profile->GetInt(kSection, "Dev", 0) : 0;
    return output_.MakeDevice(dev);
}

void WavePlayer::SetVolume(uint32_t volume) {
    if (playing_.load()) {
        device_->SetVolume(volume);
        return;
    }
    std::unique_ptr<OutputDevice> device = ChooseDevice();
    std::string error;
    if (!device || !device->Open(kBufferRate, &error)) return;
    device->SetVolume(volume);
    device->Close(&error);
}

uint32_t WavePlayer::GetVolume() {
    if (playing_.load()) return device_->GetVolume();
    std::unique_ptr<OutputDevice> device = ChooseDevice();
    std::string error;
    if (!device || !device->Open(kBufferRate, &error)) return 0;
    const uint32_t volume = device->GetVolume();
    device->Close(&error);
    return volume;
}

// ---- binding, range and speed ----

void WavePlayer::Attach() {
    if (playing_.load()) Stop();
    if (attached_.load()) Detach();
    deviceFrames_.store(0);
    attached_.store(1);
    // A wave is there again: the indicator leaves "no file" for "stopped".
    PostState(kStopped);
}

void WavePlayer::Detach() {
    if (!attached_.load()) return;
    if (playing_.load()) Stop();
    PostState(kNoFile);
    playing_.store(0);
    attached_.store(0);
}

void WavePlayer::SetRange(uint32_t a, uint32_t b) {
    const uint32_t length = Length();
    if (a > length || b > length) return;
    if (a > b) std::swap(a, b);
    if (b - a < kLeastRange) return;
    if (!playing_.load()) {
        start_.store(a);
        loopStart_.store(a);
        end_.store(b);
        return;
    }
    loopStart_.store(a);
    if (loop_.load()) end_.store(b);
}

void WavePlayer::SetStartPercent(int p) {
    const uint32_t length = Length();
    end_.store(length);
    start_.store(length / 100 * uint32_t(std::clamp(p, 0, 100)));
}

void WavePlayer::SetSpeed(double speed) {
    speed_ = speed;
    if (!playing_.load()) return;
    const bool loop = loop_.load() != 0;
    Stop();
    StartPlay(loop);
}

uint32_t WavePlayer::GetPosition() {
    if (!attached_.load()) return 0;
    if (playing_.load()) deviceFrames_.store(device_->PlayedFrames());
    return static_cast<uint32_t>(
        std::min<uint64_t>(Length(), uint64_t(start_.load()) + deviceFrames_.load()));
}

// ---- start and stop ----

void WavePlayer::StartPlay(bool loop) {
    if (!attached_.load()) return;
    if (playing_.load()) Stop();
    if (start_.load() >= end_.load()) {
        PostStop(cmdid::kStop);
        return;
    }
    reader_.RequestReload();
    const auto rate = static_cast<uint32_t>(double(reader_.GetFormat().rate) * speed_);
    device_ = ChooseDevice();
    std::string error;
    if (!device_ || !device_->Open(rate, &error)) {
        device_.reset();
        Show(speed_ > 1.0 ? std::string(kSpeedRefused) : error);
        PostStop(cmdid::kStop);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(failureLock_);
        failure_.clear();
    }
    playing_.store(1);
    loop_.store(loop ? 1 : 0);
    deviceFrames_.store(0);
    endPosted_.store(0);
    if (monitor_) {
        const int priority =
            services_.profile ? services_.profile->GetInt(kSection, "Priority", 1) : 1;
        monitor_->Start(priority);
    }
    PostState(loop ? kLoopPlaying : kPlaying);
    // Alive before the thread runs, so that a Stop at once still waits for it.
    alive_.store(1);
    feeder_ = std::thread([this] { Feed(); });
}

void WavePlayer::Stop() {
    if (!attached_.load() || !playing_.load()) return;
    playing_.store(0);
    // The device is touched only once the feeder has left it.
    while (alive_.load())
        std::this_thread::sleep_for(kStopPoll);
    if (feeder_.joinable()) feeder_.join();
    if (monitor_) monitor_->Stop();
    PostState(kStopped);
    std::string first;
    {
        const std::lock_guard<std::mutex> lock(failureLock_);
        first.swap(failure_);
    }
    // Closed whatever Reset says, so that the next start finds the device free.
    std::string error;
    if (!device_->Reset(&error) && first.empty()) first = error;
    if (!device_->Close(&error) && first.empty()) first = error;
    device_.reset();
    toEnd_.store(0);
    start_.store(static_cast<uint32_t>(
        std::min<uint64_t>(Length(), uint64_t(start_.load()) + deviceFrames_.load())));
    deviceFrames_.store(0);
    if (!first.empty()) Show(first);
}

// ---- the feeder thread ----

void WavePlayer::Feed() {
    SetThreadPriority(ThreadPriority::TimeCritical);
    fed_ = 0;
    current_ = 0;
    bool going = true;
    for (int i = 0; i < kBuffers && going; ++i)
        going = Queue(i);
    while (going && playing_.load()) {
        OutputBuffer& buffer = buffers_[current_];
        if (buffer.done.load()) {
            going = EndTest() && Queue(current_);
            current_ = (current_ + 1) % kBuffers;
            continue;
        }
        // A device that went away never hands a buffer back.
        if (std::string failure = device_->Failure(); !failure.empty()) {
            Fail(failure);
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    alive_.store(0);
}

bool WavePlayer::Queue(int index) {
    OutputBuffer& buffer = buffers_[index];
    reader_.ReadForPlay(start_.load() + fed_, bufferFrames_, samples_[index].data());
    // Always the whole buffer: past the end the reader gave silence.
    buffer.frames = bufferFrames_;
    fed_ += bufferFrames_;
    std::string error;
    if (!device_->Write(&buffer, &error)) {
        Fail(error);
        return false;
    }
    return true;
}

bool WavePlayer::EndTest() {
    if (!services_.poster) return true;
    const uint32_t position = GetPosition();
    if (toEnd_.load()) {
        if (position >= Length()) PostStop(cmd::kStopPlay);
        return true;
    }
    // An edit may have left the range reaching past a shorter wave, where the position (held
    // to the length) would never arrive.
    if (position < std::min(end_.load(), Length())) return true;
    if (!loop_.load()) {
        PostStop(cmd::kStopPlay);
        return true;
    }
    // The wrap: every queued buffer comes back done and is refilled from the loop start.
    reader_.RequestReload();
    std::string error;
    const bool reset = device_->Reset(&error);
    fed_ = 0;
    start_.store(loopStart_.load());
    deviceFrames_.store(0);
    if (!reset) Fail(error);
    return reset;
}

void WavePlayer::Fail(const std::string& text) {
    {
        const std::lock_guard<std::mutex> lock(failureLock_);
        if (failure_.empty()) failure_ = text;
    }
    // The stop takes it to the user.
    if (services_.poster) services_.poster->Post(Target::MainWindow, cmd::kStopPlay, 0);
}

void WavePlayer::PostStop(uint32_t id) {
    if (!services_.poster) return;
    // One end of playback is told once; ticks of the refill loop would repeat it.
    if (id == cmd::kStopPlay && endPosted_.exchange(1)) return;
    services_.poster->Post(Target::MainWindow, id, 0);
}

void WavePlayer::PostState(State state) {
    if (services_.poster) services_.poster->Post(Target::MainWindow, cmd::kPlayState, state);
}

void WavePlayer::Show(const std::string& text) {
    if (services_.ui) services_.ui->ShowMessage(text, UiPort::Icon::Stop);
}

}  // namespace orvando
