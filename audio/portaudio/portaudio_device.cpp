/*
 * Plays the player's buffer queue through a PortAudio callback stream and works out which frame is
 * being heard. Write queues buffers, StartIfDue starts the stream, and Fill, on PortAudio's
 * thread, copies frames out, completes buffers and leaves timing notes that PlayedFrames reads.
 * The queue, notes and failure text are guarded by mutex_, which the callback also takes; it is
 * therefore released around the calls that start or abort the stream. Locks nest in one order:
 * session, then driveLock_, then mutex_.
 */
#include "audio/portaudio/portaudio_device.h"

#include <pa_linux_alsa.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/buffer_signal.h"
#include "audio/portaudio/portaudio_text.h"

namespace orvando {

namespace {

constexpr char kLost[] =
    "The sound output has stopped working: the sound server or the sound card went away.";
constexpr char kStalled[] =
    "The sound output has stopped working: it took no sound for a second (the sound server or "
    "the sound card went away).";
constexpr char kNotOpen[] = "The sound output is not open.";

using namespace portaudio_text;

// `gain` runs from 0 to 65535. At 65535 the division gives back the sample exactly, which lets
// Fill copy instead of scaling at full volume.
int16_t Scaled(int16_t sample, uint32_t gain) {
    return static_cast<int16_t>(static_cast<int32_t>(sample) * static_cast<int32_t>(gain) / 65535);
}

}  // namespace

PortAudioDevice::PortAudioDevice(std::shared_ptr<PortAudioSession> session, std::string name,
                                 std::shared_ptr<std::atomic<uint32_t>> volume)
    : session_(std::move(session)), name_(std::move(name)), volume_(std::move(volume)) {}

PortAudioDevice::~PortAudioDevice() {
    // The stream holds `this` as its callback argument, so it has to be closed before the members
    // go.
    Close(nullptr);
}

// Looks the device up by name each time, since PortAudio's indexes can change when it is
// initialised again. A name no longer listed falls back to the default device; Open takes a
// negative result as none.
int PortAudioDevice::FindDevice() {
    if (!name_.empty()) {
        for (const PortAudioSession::Device& device : session_->UsableDevices())
            if (device.name == name_) return device.index;
    }
    return session_->DefaultDevice();
}

bool PortAudioDevice::Open(uint32_t rate, std::string* error) {
    // Reopening starts from an empty queue and zero counts, whether or not a stream was open.
    Close(nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_.clear();
    }
    auto session = session_->Lock();
    // A device that cannot be found or opened may be one of a server started after PortAudio
    // was initialised, or of one restarted since: look again on a fresh initialisation.
    for (int attempt = 0;; ++attempt) {
        const int index = FindDevice();
        std::string text;
        if (index >= 0 && OpenStream(index, rate, &text)) break;
        // Only the first failure leads to another attempt, and only if Renew succeeds, so there
        // are at most two. The device is then looked up afresh.
        if (attempt == 0 && session_->Renew()) continue;
        Set(error, index < 0
                       ? "No sound output device was found. (" + session_->NoDeviceReason() + ")"
                       : text);
        return false;
    }
    return true;
}

bool PortAudioDevice::OpenStream(int index, uint32_t rate, std::string* error) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    PaStreamParameters output{};
    output.device = index;
    output.channelCount = 2;
    output.sampleFormat = paInt16;
    output.suggestedLatency =
        std::max(PortAudioSystem::kLatency, info ? info->defaultLowOutputLatency : 0.0);
    PaError result = paNoError;
    PaStream* stream = nullptr;
    PortAudioSession::Quietly([&] {
        result = Pa_OpenStream(&stream, nullptr, &output, rate, paFramesPerBufferUnspecified,
                               paClipOff | paDitherOff | paPrimeOutputBuffersUsingStreamCallback,
                               &Callback, this);
    });
    if (result != paNoError) {
        Set(error, "The sound output \"" + std::string(info ? info->name : "") +
                       "\" could not be opened for 16-bit stereo at " + std::to_string(rate) +
                       " Hz: " + ErrorText(result));
        return false;
    }
    session_->StreamOpened();
    // PortAudio accepts this callback only while the stream is stopped, so it is set before any
    // start.
    Pa_SetStreamFinishedCallback(stream, &Finished);
    const PaStreamInfo* stream_info = Pa_GetStreamInfo(stream);
    // stream_ changes only with both locks held, so it can be read under either.
    std::lock_guard<std::mutex> drive(driveLock_);
    std::lock_guard<std::mutex> lock(mutex_);
    stream_ = stream;
    rate_ = rate;
    // Best effort (it takes root or an rtprio limit): a callback that a busy machine delays
    // past the stream's latency is heard as a gap.
    PaAlsa_EnableRealtimeScheduling(stream_, 1);
    latency_ = stream_info ? stream_info->outputLatency : PortAudioSystem::kLatency;
    // What the stream takes to prime: its latency and a block or two, never more than twice
    // the latency.
    startFrames_ = std::max<uint32_t>(1, static_cast<uint32_t>(2 * latency_ * rate));
    return true;
}

// Returns true also when there is nothing to start; false means that the start itself failed.
// driveLock_ covers the check and the start together, so two threads cannot both start the stream.
bool PortAudioDevice::StartIfDue(std::string* error) {
    std::lock_guard<std::mutex> drive(driveLock_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stream_ || running_ || queue_.empty() || !failure_.empty()) return true;
        // Less than the stream primes with starts only once the writer has paused: the
        // player's refill after a wrap comes buffer by buffer, asking the position between.
        if (queued_ < startFrames_ && Now() - lastWrite_ < kIdleStartSeconds) return true;
        // Set before the start, because callbacks may run before Pa_StartStream returns. Resetting
        // lastCallback_ keeps CheckStall from counting the time the stream stood still.
        running_ = true;
        lastCallback_ = Now();
    }
    // Still 1 from the last Abort; left so, an unexpected end of this run would pass for a stop of
    // ours.
    stopping_.store(0);
    const PaError result = Pa_StartStream(stream_);
    if (result == paNoError) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    failure_ = "The sound output could not be started: " + ErrorText(result);
    Set(error, failure_);
    return false;
}

void PortAudioDevice::Abort() {
    std::lock_guard<std::mutex> drive(driveLock_);
    // Raised before the abort, so that the finished callback can tell this stop from a lost
    // device.
    stopping_.store(1);
    // Called without mutex_: PortAudio waits for the callback to end, and the callback may itself
    // be waiting for mutex_. On a stream already stopped it returns an error, which is ignored.
    Pa_AbortStream(stream_);
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    ClearQueue();
}

void PortAudioDevice::ClearQueue() {
    BufferSignal* signal = signal_.load();
    for (OutputBuffer* buffer : queue_) {
        buffer->done.store(1);
        if (signal) signal->Notify();
    }
    queue_.clear();
    queued_ = 0;
    offset_ = 0;
    // With the counts at zero, PlayedFrames begins again from 0. The old entries of heard_ may
    // stay, as heardCount_ puts them out of reach.
    taken_ = 0;
    heardNext_ = 0;
    heardCount_ = 0;
    played_ = 0;
}

bool PortAudioDevice::Write(OutputBuffer* buffer, std::string* error) {
    // Read without a lock because only the driving thread, which also calls Write, changes
    // stream_.
    if (!stream_) {
        Set(error, kNotOpen);
        return false;
    }
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        CheckStall();
        if (!failure_.empty()) {
            Set(error, failure_);
            return false;
        }
        // An empty buffer is done at once and stays out of the queue, so a queue that is not empty
        // has frames to play.
        buffer->done.store(buffer->frames == 0 ? 1 : 0);
        if (buffer->frames > 0) queue_.push_back(buffer);
        queued_ += buffer->frames;
        lastWrite_ = Now();
        due = !running_ && queued_ >= startFrames_;
    }
    // Called after mutex_ is released: StartIfDue takes driveLock_ first and then mutex_ itself.
    return !due || StartIfDue(error);
}

bool PortAudioDevice::Reset(std::string* error) {
    if (!stream_) {
        std::lock_guard<std::mutex> lock(mutex_);
        ClearQueue();
        return true;
    }
    // Aborting drops what the stream still holds, so nothing of the old queue is heard after;
    // the next Writes start it again.
    Abort();
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_.empty()) return true;
    Set(error, failure_);
    return false;
}

bool PortAudioDevice::Close(std::string* error) {
    if (!stream_) {
        std::lock_guard<std::mutex> lock(mutex_);
        ClearQueue();
        return true;
    }
    Abort();
    // Taken only after Abort has let go of driveLock_, to keep the lock order. A PlayedFrames call
    // in between cannot restart the stream, since the queue is empty.
    auto session = session_->Lock();
    std::lock_guard<std::mutex> drive(driveLock_);
    const PaError result = Pa_CloseStream(stream_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The handle is given up even if closing failed, and StreamClosed still follows, matching
        // the StreamOpened of OpenStream.
        stream_ = nullptr;
    }
    session_->StreamClosed();
    if (result == paNoError) return true;
    Set(error, "The sound output could not be closed: " + ErrorText(result));
    return false;
}

uint32_t PortAudioDevice::PlayedFrames() {
    StartIfDue(nullptr);
    const double now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes from the newest note back to the first whose time has come; with heardNext_ at 0, k = 1
    // reads entry 1023. Later blocks are still in the output latency.
    for (size_t k = 1; k <= heardCount_; ++k) {
        const Heard& heard = heard_[(heardNext_ + heard_.size() - k) % heard_.size()];
        if (heard.at > now) continue;
        const double since = (now - heard.at) * rate_;
        // Capped at the block's own frames so that trailing silence does not count. With first
        // 4096, frames 512 and 48000 Hz, 7.8125 ms gives 4096 + 375 = 4471, and twice that time
        // stops at 4608.
        const uint32_t within = since >= heard.frames ? heard.frames : static_cast<uint32_t>(since);
        played_ = std::max(played_, heard.first + within);
        break;
    }
    return played_;
}

std::string PortAudioDevice::Failure() const {
    // The player polls this while it waits for a buffer: a short queue starts here too.
    const_cast<PortAudioDevice*>(this)->StartIfDue(nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    CheckStall();
    return failure_;
}

void PortAudioDevice::CheckStall() const {
    // An existing failure text is kept, and a stream that is not running is never counted as
    // stalled.
    if (failure_.empty() && running_ && Now() - lastCallback_ > kStallSeconds) failure_ = kStalled;
}

int PortAudioDevice::Callback(const void*, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags,
                              void* self) {
    static_cast<PortAudioDevice*>(self)->Fill(static_cast<int16_t*>(output),
                                              static_cast<uint32_t>(frames), time);
    // The stream goes on when the queue is empty, playing silence, so a later Write is heard
    // without a new start.
    return paContinue;
}

void PortAudioDevice::Finished(void* self) {
    auto* device = static_cast<PortAudioDevice*>(self);
    EndedByItself(device->stopping_, device->mutex_, device->running_, device->failure_,
                  device->signal_, kLost);
}

void PortAudioDevice::Fill(int16_t* out, uint32_t frames, const PaStreamCallbackTimeInfo* time) {
    // Read before waiting for the mutex, so that a wait does not shift the time noted for this
    // block.
    const double now = Now();
    const uint32_t volume = volume_->load();
    const uint32_t left = volume & 0xFFFF;
    const uint32_t right = volume >> 16;
    bool played = false;
    std::unique_lock<std::mutex> lock(mutex_);
    lastCallback_ = now;
    // The DAC time says how far ahead of now this block is heard; without one, the stream's
    // latency.
    double delay = latency_;
    // The two times are on the stream's own clock, so only their difference is used: 100.00 and
    // 100.05 with now at 7.00 give 7.05. Missing, reversed or far-off values leave the latency in
    // place.
    if (time && time->currentTime > 0 && time->outputBufferDacTime >= time->currentTime &&
        time->outputBufferDacTime - time->currentTime < 10.0)
        delay = time->outputBufferDacTime - time->currentTime;
    double at = now + delay;
    // Keeps the noted times from decreasing when the delay estimate shrinks; the backward search
    // in PlayedFrames relies on that order.
    if (heardCount_ > 0)
        at = std::max(at, heard_[(heardNext_ + heard_.size() - 1) % heard_.size()].at);

    uint32_t filled = 0;
    while (filled < frames && !queue_.empty()) {
        OutputBuffer* buffer = queue_.front();
        const uint32_t take = std::min(buffer->frames - offset_, frames - filled);
        const int16_t* from = buffer->samples + 2 * size_t{offset_};
        int16_t* to = out + 2 * size_t{filled};
        if (left == 0xFFFF && right == 0xFFFF) {
            std::memcpy(to, from, size_t{take} * 2 * sizeof(int16_t));
        } else {
            for (uint32_t i = 0; i < take; ++i) {
                to[2 * i] = Scaled(from[2 * i], left);
                to[2 * i + 1] = Scaled(from[2 * i + 1], right);
            }
        }
        filled += take;
        offset_ += take;
        if (offset_ == buffer->frames) {
            // The last access to the record, which its owner may reuse from here on; the pop
            // removes just the pointer.
            buffer->done.store(1);
            queue_.pop_front();
            offset_ = 0;
            played = true;
        }
    }
    // PortAudio expects the whole block to be written, so whatever the queue could not fill
    // becomes silence.
    std::memset(out + 2 * size_t{filled}, 0, size_t{frames - filled} * 2 * sizeof(int16_t));

    // Noted before taken_ grows, so `first` is the count at the block's start. A block of pure
    // silence is noted too, with 0 frames, and holds the position at the end of the sound.
    heard_[heardNext_] = Heard{at, taken_, filled};
    heardNext_ = (heardNext_ + 1) % heard_.size();
    heardCount_ = std::min(heardCount_ + 1, heard_.size());
    taken_ += filled;
    queued_ -= filled;
    // Outside the lock: the thread it wakes writes the next buffer at once.
    lock.unlock();
    // One notification can stand for several buffers finished in this block, so the woken thread
    // has to check each buffer's done.
    if (BufferSignal* signal = signal_.load(); played && signal) signal->Notify();
}

}  // namespace orvando
