/*
 * Records 16-bit stereo from a named input on a PortAudio callback stream into buffers lent by the
 * caller. Open finds the device and makes the stream, Add queues buffers, and once Start has run,
 * PortAudio's thread calls Take, which fills the front buffer and marks it done. Reset and Close
 * stop the stream and hand back what is still queued. The queue, fill offset, running flag and
 * failure text are shared with that thread under mutex_. Open and Close also take the session's
 * lock, which the other calls do without.
 */
#include "audio/portaudio/portaudio_input_device.h"

#include <pa_linux_alsa.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/buffer_signal.h"
#include "audio/portaudio/portaudio_text.h"

namespace orvando {

namespace {

constexpr char kLost[] =
    "The sound input has stopped working: the sound server or the sound card went away.";
constexpr char kStalled[] =
    "The sound input has stopped working: it gave no sound for a second (the sound server or "
    "the sound card went away).";
constexpr char kNotOpen[] = "The sound input is not open.";

using namespace portaudio_text;

}  // namespace

PortAudioInputDevice::PortAudioInputDevice(std::shared_ptr<PortAudioSession> session,
                                           std::string name)
    : session_(std::move(session)), name_(std::move(name)) {}

PortAudioInputDevice::~PortAudioInputDevice() {
    // PortAudio holds this object's address for its callbacks, so the stream has to go first.
    Close(nullptr);
}

bool PortAudioInputDevice::Open(uint32_t rate, std::string* error) {
    // Comes before the session lock below: Close takes the same mutex, which is not recursive.
    Close(nullptr);
    auto session = session_->Lock();
    int index = -1;
    // Looked up by name at each Open, since a Renew in between may have changed the indices.
    for (const PortAudioSession::Device& device : session_->UsableInputDevices())
        if (device.name == name_) index = device.index;
    if (index < 0) {
        Set(error, "The sound input \"" + name_ + "\" was not found.");
        return false;
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    PaStreamParameters input{};
    input.device = index;
    input.channelCount = 2;
    input.sampleFormat = paInt16;
    // 4 callbacks of 1152 frames are 4608 frames, about 104 ms at 44100 Hz; a device whose own
    // default is longer gets that.
    input.suggestedLatency = std::max(double(kCallbacksBuffered * kCallbackFrames) / rate,
                                      info ? info->defaultLowInputLatency : 0.0);
    PaError result = paNoError;
    PaStream* stream = nullptr;
    PortAudioSession::Quietly([&] {
        result = Pa_OpenStream(&stream, &input, nullptr, rate, kCallbackFrames,
                               paClipOff | paDitherOff, &Callback, this);
    });
    if (result != paNoError) {
        Set(error, "The sound input \"" + name_ + "\" could not be opened for 16-bit stereo at " +
                       std::to_string(rate) + " Hz: " + ErrorText(result));
        return false;
    }
    // From here until StreamClosed the session refuses to renew the library under this stream.
    session_->StreamOpened();
    Pa_SetStreamFinishedCallback(stream, &Finished);
    // Best effort (it takes root or an rtprio limit): a callback that a busy machine delays
    // past what ALSA holds loses input.
    PaAlsa_EnableRealtimeScheduling(stream, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = stream;
    running_ = false;
    offset_ = 0;
    failure_.clear();
    dropped_.store(0);
    return true;
}

// Queues the pointer, not a copy: the buffer and its samples must stay valid until done is set. It
// may be called before Start or while the stream runs.
bool PortAudioInputDevice::Add(InputBuffer* buffer, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_) {
        Set(error, kNotOpen);
        return false;
    }
    if (!failure_.empty()) {
        Set(error, failure_);
        return false;
    }
    buffer->recorded.store(0);
    buffer->done.store(0);
    queue_.push_back(buffer);
    return true;
}

bool PortAudioInputDevice::Start(std::string* error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stream_) {
            Set(error, kNotOpen);
            return false;
        }
        if (running_) return true;
        running_ = true;
        // Failure measures the stall from here until the first callback comes.
        lastCallback_ = Now();
    }
    // Cleared before the stream can run, so that an end right after the start counts as a loss.
    stopping_.store(0);
    const PaError result = Pa_StartStream(stream_);
    if (result == paNoError) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    Set(error, "The sound input could not be started: " + ErrorText(result));
    return false;
}

// stopping_ is raised before the abort, because PortAudio calls Finished for an abort too and
// would otherwise have it recorded as a loss. mutex_ is not held across the abort, which waits for
// a callback that may itself be waiting for mutex_ in Take.
bool PortAudioInputDevice::Halt(std::string* error) {
    if (!stream_) return true;
    stopping_.store(1);
    PaError result = paNoError;
    if (Pa_IsStreamStopped(stream_) == 0) result = Pa_AbortStream(stream_);
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    if (result == paNoError) return true;
    Set(error, "The sound input could not be stopped: " + ErrorText(result));
    return false;
}

bool PortAudioInputDevice::Stop(std::string* error) {
    return Halt(error);
}

bool PortAudioInputDevice::Reset(std::string* error) {
    const bool halted = Halt(error);
    std::lock_guard<std::mutex> lock(mutex_);
    // Done even when the halt reported an error, so the caller gets its buffers back either way.
    HandBack();
    return halted;
}

void PortAudioInputDevice::HandBack() {
    BufferSignal* signal = signal_.load();
    for (InputBuffer* buffer : queue_) {
        // Only the front buffer can be partly filled: with two queued and offset_ at 500, the
        // first goes back with 500 frames and the second with 0.
        buffer->recorded.store(buffer == queue_.front() ? offset_ : 0);
        buffer->done.store(1);
        if (signal) signal->Notify();
    }
    queue_.clear();
    offset_ = 0;
}

bool PortAudioInputDevice::Close(std::string* error) {
    if (!stream_) return true;
    Reset(nullptr);
    auto session = session_->Lock();
    const PaError result = Pa_CloseStream(stream_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With no stream, Add and Start refuse and another Close does nothing, even if PortAudio
        // reported an error here.
        stream_ = nullptr;
    }
    session_->StreamClosed();
    if (result == paNoError) return true;
    Set(error, "The sound input could not be closed: " + ErrorText(result));
    return false;
}

std::string PortAudioInputDevice::Failure() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Noticed only when somebody asks, then stored, so it stays even if callbacks resume. With the
    // last callback at 10.0 s, asking at 10.9 finds nothing and asking at 11.1 finds a stall.
    if (failure_.empty() && running_ && Now() - lastCallback_ > kStallSeconds) failure_ = kStalled;
    return failure_;
}

int PortAudioInputDevice::Callback(const void* input, void*, unsigned long frames,
                                   const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags,
                                   void* self) {
    static_cast<PortAudioInputDevice*>(self)->Take(static_cast<const int16_t*>(input),
                                                   static_cast<uint32_t>(frames));
    return paContinue;
}

void PortAudioInputDevice::Finished(void* self) {
    auto* device = static_cast<PortAudioInputDevice*>(self);
    EndedByItself(device->stopping_, device->mutex_, device->running_, device->failure_,
                  device->signal_, kLost);
}

// One callback may span buffers: with 1000 of 1152 frames filled, 1152 new ones give 152 to the
// front buffer and 1000 to the next, or to dropped_ if none is queued.
void PortAudioInputDevice::Take(const int16_t* in, uint32_t frames) {
    bool handedBack = false;
    std::unique_lock<std::mutex> lock(mutex_);
    lastCallback_ = Now();
    uint32_t taken = 0;
    while (taken < frames && !queue_.empty()) {
        InputBuffer* buffer = queue_.front();
        const uint32_t n = std::min(buffer->frames - offset_, frames - taken);
        int16_t* to = buffer->samples + 2 * size_t{offset_};
        // Without input data silence is stored, so the recording keeps its length.
        if (in)
            std::memcpy(to, in + 2 * size_t{taken}, size_t{n} * 2 * sizeof(int16_t));
        else
            std::memset(to, 0, size_t{n} * 2 * sizeof(int16_t));
        taken += n;
        offset_ += n;
        if (offset_ == buffer->frames) {
            queue_.pop_front();
            offset_ = 0;
            // Set before done: whoever sees done may read the count at once.
            buffer->recorded.store(buffer->frames);
            buffer->done.store(1);
            handedBack = true;
        }
    }
    if (taken < frames) dropped_.fetch_add(frames - taken);
    // Outside the lock: the thread it wakes queues the buffer again at once, which takes it.
    lock.unlock();
    if (BufferSignal* signal = signal_.load(); handedBack && signal) signal->Notify();
}

}  // namespace orvando
