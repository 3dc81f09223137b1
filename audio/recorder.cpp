#include "audio/recorder.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/platform/command_ids.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/thread_priority.h"
#include "core/platform/ui_port.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {
namespace {

constexpr const char* kSection = "Rec";
constexpr auto kStopRecordingPoll = std::chrono::milliseconds(20);
constexpr auto kStopCapturePoll = std::chrono::milliseconds(10);
// The display runs one staging block behind what was captured.
constexpr uint64_t kDisplayLag = Recorder::kStagingFrames;

// A step's fixed message, with the device's reason under it when it gave one.
std::string StepText(const char* step, const std::string& reason) {
    return reason.empty() ? std::string(step) : std::string(step) + "\n" + reason;
}

// The timer's texts are decimal numbers; anything else counts as 0, as the profile reads them.
uint64_t Decimal(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), 0xFFFFFFFFu);
    }
    return value;
}

}  // namespace

Recorder::Recorder(InputSystem& input, OutputSystem& output, WaveFileWriter& writer,
                   const Services& services)
    : input_(input),
      output_(output),
      writer_(writer),
      services_(services),
      meterSamples_(kBufferFrames, StereoFrame{0, 0}),
      staging_(2 * size_t(kStagingFrames), 0) {
    for (int i = 0; i < kBuffers; ++i)
        ring_[i].assign(2 * size_t(kBufferFrames), 0);
}

Recorder::~Recorder() {
    if (IsRecording()) StopRecording();
    if (IsMonitoring() || IsRunning()) {
        monitoring_.store(0);
        recording_.store(0);
        running_.store(0);
        CloseThruAfterThread();
    }
}

// ---- the window's opening and closing, and its choices ----

bool Recorder::Open() {
    const size_t devices = InputDevices().size();
    if (devices == 0) {
        Show(kNoInputDevice);
        return false;
    }
    Profile* profile = services_.profile;
    if (profile) {
        device_ = profile->GetInt(kSection, "In", 0);
        // A device that has gone since: the first one, as the combo box would show.
        if (device_ < 0 || size_t(device_) >= devices) device_ = 0;
        SetRateIndex(profile->GetInt(kSection, "Freq", kDefaultRateIndex));
        monitorThru_.store(profile->GetInt(kSection, "MonitorThru", 0) != 0 ? 1 : 0);
        useVisual_.store(profile->GetInt(kSection, "UseVisual", 0) != 0 ? 1 : 0);
        if (UseVisual() && profile->GetInt("VisualDlg", "Use", 0) == 0 && services_.poster)
            services_.poster->Post(Target::MainWindow, cmdid::kUseVisual, 0);
        if (profile->GetInt(kSection, "SoonMonitor", 0) != 0) StartMonitoring();
    }
    return true;
}

void Recorder::Close() {
    const bool monitoring = IsMonitoring();
    if (IsRecording()) StopRecording();
    if (IsMonitoring()) StopMonitoring();
    if (Profile* profile = services_.profile)
        profile->WriteStrings({{kSection, "In", std::to_string(device_)},
                               {kSection, "Freq", std::to_string(rateIndex_)},
                               {kSection, "MonitorThru", MonitorThru() ? "1" : "0"},
                               {kSection, "UseVisual", UseVisual() ? "1" : "0"},
                               {kSection, "SoonMonitor", monitoring ? "1" : "0"}});
}

std::vector<std::string> Recorder::InputDevices() {
    return input_.UsableDevices();
}

void Recorder::SetRateIndex(int32_t index) {
    rateIndex_ = index >= 0 && size_t(index) < kRates.size() ? index : kDefaultRateIndex;
}

uint32_t Recorder::Rate() const {
    return kRates[size_t(rateIndex_)];
}

void Recorder::SetMonitorThru(bool on) {
    if (!IsRunning()) monitorThru_.store(on ? 1 : 0);
}

std::string Recorder::Status() const {
    if (IsRecording()) return "Recording";
    if (IsMonitoring()) return "Monitoring";
    return "Stop";
}

// ---- recording and monitoring ----

void Recorder::StartRecording() {
    if (IsRecording()) return;
    if (IsMonitoring() && IsRunning()) {
        EndThread(kStopCapturePoll);
        StopCapture();
        CloseThru();
    }
    SetUpBuffers();
    const WaveFileWriter::Begin begun = writer_.BeginFile(Rate(), 16, 2, 0);
    if (begun != WaveFileWriter::Begin::Started) {
        const std::string refusal = RefusalText(begun);
        if (!refusal.empty())
            Show(refusal);
        else if (begun == WaveFileWriter::Begin::NotOpen)
            Show("The recording's file is not open.");
        else
            Show(writer_.FailureText());
        if (IsMonitoring()) {
            running_.store(0);
            StartMonitoring();
        }
        return;
    }
    OpenThru();
    stopEnabled_ = true;
    combosEnabled_ = false;
    stopLimit_ = TimerLimit();
    running_.store(1);
    recording_.store(1);
    captured_.store(0);
    lost_.store(0);
    StartCapture();
}

void Recorder::StopRecording() {
    StopRecordingSaying(std::string());
}

void Recorder::StopRecordingSaying(const std::string& why) {
    if (!IsRecording()) return;
    stopEnabled_ = false;
    recorded_.store(1);
    // The capture thread writes what is staged before it ends.
    EndThread(kStopRecordingPoll);
    recording_.store(0);
    CloseThru();
    StopCapture();
    writer_.FixSizes(0);
    if (!why.empty()) Show(why);
    if (const uint64_t lost = lost_.exchange(0); lost > 0) {
        // Rounded up: a single frame lost is not "0 ms".
        const uint64_t ms = (lost * 1000 + Rate() - 1) / Rate();
        Show(std::to_string(ms) +
             " ms of input were lost: the recorder did not take the sound from the input "
             "device in time (the computer was too busy).");
    }
    if (IsMonitoring()) {
        running_.store(0);
        StartMonitoring();
    } else {
        combosEnabled_ = true;
    }
}

void Recorder::StartMonitoring() {
    monitoring_.store(1);
    if (IsRunning()) return;
    combosEnabled_ = false;
    running_.store(1);
    SetUpBuffers();
    OpenThru();
    StartCapture();
}

void Recorder::StopMonitoring() {
    monitoring_.store(0);
    if (IsRecording()) return;
    combosEnabled_ = true;
    EndThread(kStopCapturePoll);
    CloseThru();
    StopCapture();
}

// ---- the device ----

void Recorder::SetUpBuffers() {
    // The ring is cleared here, before the device may write into it, not in the thread.
    for (int i = 0; i < kBuffers; ++i) {
        std::fill(ring_[i].begin(), ring_[i].end(), int16_t{0});
        captures_[i].samples = ring_[i].data();
        captures_[i].frames = kBufferFrames;
        captures_[i].recorded.store(0);
        captures_[i].done.store(0);
        plays_[i].samples = ring_[i].data();
        plays_[i].frames = kBufferFrames;
        plays_[i].done.store(1);
    }
}

bool Recorder::StartCapture() {
    takeEnd_.store(int32_t(TakeEnd::None));
    std::unique_ptr<InputDevice> device = input_.MakeDevice(device_);
    std::string error;
    if (device) device->SetDoneSignal(&doneSignal_);
    if (!device || !device->Open(Rate(), &error)) {
        Show(StepText(kOpenError, error));
        return false;
    }
    const char* failed = nullptr;
    if (!device->Reset(&error)) failed = kResetError;
    for (int i = 0; !failed && i < kBuffers; ++i)
        if (!device->Add(&captures_[i], &error)) failed = kAddError;
    if (!failed && !device->Start(&error)) failed = kStartError;
    if (failed) {
        Show(StepText(failed, error));
        std::string ignored;
        device->Close(&ignored);
        return false;
    }
    inputDevice_ = std::move(device);
    // Alive before the thread runs, so that a stop at once still waits for it.
    alive_.store(1);
    thread_ = std::thread([this] { Capture(); });
    return true;
}

void Recorder::EndThread(std::chrono::milliseconds poll) {
    running_.store(0);
    // Out of its wait now rather than at the end of it.
    doneSignal_.Notify();
    // The device is touched only once the capture thread has left it.
    while (alive_.load())
        std::this_thread::sleep_for(poll);
    if (thread_.joinable()) thread_.join();
}

void Recorder::StopCapture() {
    EndThread(kStopCapturePoll);
    if (!inputDevice_) return;
    // A device that went away has been told of; what it says now adds nothing.
    const bool gone = !inputDevice_->Failure().empty();
    std::string error;
    const char* failed = nullptr;
    if (!inputDevice_->Stop(&error)) failed = kStopError;
    if (!inputDevice_->Reset(failed ? nullptr : &error) && !failed) failed = kResetError;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!inputDevice_->Close(failed ? nullptr : &error) && !failed) failed = kCloseError;
    inputDevice_.reset();
    if (failed && !gone) Show(StepText(failed, error));
}

void Recorder::OpenThru() {
    if (!MonitorThru() || thru_) return;
    const int dev = services_.profile ? services_.profile->GetInt("Play", "Dev", 0) : 0;
    std::unique_ptr<OutputDevice> device = output_.MakeDevice(dev);
    if (device) device->SetDoneSignal(&doneSignal_);
    std::string error;
    if (!device || !device->Open(Rate(), &error)) {
        // Capture goes on without it.
        Show(error);
        return;
    }
    thru_ = std::move(device);
}

void Recorder::CloseThru() {
    if (!thru_) return;
    std::string error;
    thru_->Close(&error);
    thru_.reset();
}

void Recorder::CloseThruAfterThread() {
    EndThread(kStopCapturePoll);
    CloseThru();
    StopCapture();
}

// ---- the capture thread ----

void Recorder::Capture() {
    SetThreadPriority(ThreadPriority::TimeCritical);
    // So that top -H and perf tell it from the sound library's threads (the monitor-thru
    // stream's callback thread, which it starts, inherits the name).
    pthread_setname_np(pthread_self(), "orvando-capture");
    staged_ = 0;
    std::fill(staging_.begin(), staging_.end(), int16_t{0});
    int current = 0;
    int thruIndex = kThruDelay;
    for (OutputBuffer& play : plays_)
        play.done.store(1);
    while (running_.load()) {
        // Read before the flags are looked at: a buffer done after the look changes it, and
        // the wait below returns at once.
        const uint32_t seen = doneSignal_.Count();
        bool idle = true;
        InputBuffer& capture = captures_[current];
        if (capture.done.load()) {
            idle = false;
            if (IsMonitoring() && !thru_) ToMeters(current);
            if (IsRecording() && takeEnd_.load() == int32_t(TakeEnd::None)) {
                std::memcpy(staging_.data() + 2 * size_t(staged_) * kBufferFrames,
                            ring_[current].data(), kBufferBytes);
                captured_.fetch_add(kBufferBytes);
                if (++staged_ == kBuffers) WriteStaged(kBuffers);
            }
            Post(cmd::kRecordTime);
            std::string error;
            if (!inputDevice_->Add(&capture, &error)) {
                EndTake(TakeEnd::DeviceGone, StepText(kAddError, error));
                break;
            }
            current = (current + 1) % kBuffers;
        }
        if (thru_ && IsMonitoring() && plays_[thruIndex].done.load()) {
            idle = false;
            ToMeters(thruIndex);
            // What the output says of a buffer it refused changes nothing here: the input
            // goes on being recorded.
            std::string error;
            thru_->Write(&plays_[thruIndex], &error);
            thruIndex = (thruIndex + 1) % kBuffers;
        }
        if (!idle) continue;
        // A device that went away never hands a buffer back.
        if (std::string failure = inputDevice_->Failure(); !failure.empty()) {
            EndTake(TakeEnd::DeviceGone, failure);
            break;
        }
        if (doneSignal_.WaitFor(seen, kLongestWait))
            signalled_.fetch_add(1, std::memory_order_relaxed);
        else
            timedOut_.fetch_add(1, std::memory_order_relaxed);
    }
    if (IsRecording()) {
        // A take ended by the file stages nothing more; one whose device went away keeps
        // what it staged.
        if (staged_ > 0) WriteStaged(staged_);
        lost_.store(inputDevice_->DroppedFrames());
    }
    alive_.store(0);
}

void Recorder::ToMeters(int index) {
    {
        const std::lock_guard<std::mutex> lock(meterLock_);
        const int16_t* samples = ring_[index].data();
        for (uint32_t i = 0; i < kBufferFrames; ++i)
            meterSamples_[i] = StereoFrame{float(samples[2 * i]), float(samples[2 * i + 1])};
    }
    Post(cmd::kRecordMeters);
}

void Recorder::WriteStaged(int buffers) {
    const uint32_t frames = uint32_t(buffers) * kBufferFrames;
    staged_ = 0;
    // Only whole blocks: the last one that fits ends the take.
    if (writer_.RoomFrames() < frames) {
        EndTake(TakeEnd::TooLarge, kTooLarge);
        return;
    }
    writer_.WriteRaw(reinterpret_cast<const uint8_t*>(staging_.data()), frames);
    // The sizes follow every write, so the file is a whole wave at any moment.
    writer_.FixSizes(0);
    if (writer_.Failed())
        EndTake(TakeEnd::WriteFailed,
                writer_.FailureText() +
                    " The recording has stopped; what was recorded before is kept.");
}

void Recorder::EndTake(TakeEnd why, const std::string& text) {
    {
        const std::lock_guard<std::mutex> lock(endLock_);
        if (takeEnd_.load() != int32_t(TakeEnd::None)) return;
        endText_ = text;
        takeEnd_.store(int32_t(why));
    }
    // The window's time display stops the recording.
    Post(cmd::kRecordTime);
}

// ---- the window's posts ----

uint32_t Recorder::OnTimeDisplay() {
    if (takeEnd_.load() != int32_t(TakeEnd::None)) {
        FinishEndedTake();
        return Elapsed();
    }
    const uint32_t elapsed = Elapsed();
    if (IsRecording() && elapsed > stopLimit_) StopRecording();
    return elapsed;
}

void Recorder::FinishEndedTake() {
    std::string text;
    TakeEnd why;
    {
        const std::lock_guard<std::mutex> lock(endLock_);
        why = TakeEnd(takeEnd_.load());
        text.swap(endText_);
    }
    if (why == TakeEnd::DeviceGone) {
        // Nothing comes from that device any more: monitoring ends with the recording.
        const bool recording = IsRecording();
        if (recording) {
            monitoring_.store(0);
            StopRecordingSaying("The recording has stopped: " + text +
                                "\nWhat was recorded before is kept.");
        } else if (IsMonitoring()) {
            StopMonitoring();
            Show(text);
        }
    } else if (IsRecording()) {
        StopRecordingSaying(text);
    }
    takeEnd_.store(int32_t(TakeEnd::None));
}

uint32_t Recorder::Elapsed() const {
    const uint64_t frames = captured_.load() / 4;
    return static_cast<uint32_t>(frames > kDisplayLag ? frames - kDisplayLag : 0);
}

std::vector<StereoFrame> Recorder::MeterSamples() const {
    const std::lock_guard<std::mutex> lock(meterLock_);
    return meterSamples_;
}

uint32_t Recorder::TimerLimit() const {
    Profile* profile = services_.profile;
    if (!profile || profile->GetInt(kSection, "UseTimer", 0) != 1) return kNoLimit;
    const uint64_t hours = Decimal(profile->GetString(kSection, "TimerHour", "0"));
    const uint64_t minutes = Decimal(profile->GetString(kSection, "TimerMinit", "0"));
    const uint64_t seconds = Decimal(profile->GetString(kSection, "TimerSec", "0"));
    const uint64_t limit = ((hours * 60 + minutes) * 60 + seconds) * Rate();
    return static_cast<uint32_t>(std::min<uint64_t>(limit, kNoLimit));
}

void Recorder::Show(const std::string& text) {
    if (services_.ui) services_.ui->ShowMessage(text, UiPort::Icon::Stop);
}

void Recorder::Post(uint32_t id) {
    if (services_.poster) services_.poster->Post(Target::RecordingWindow, id, 0);
}

}  // namespace orvando
