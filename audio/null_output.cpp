/*
 * Simulates one sound card in memory: buffers written through a device handle wait in a queue
 * until a clock takes their frames, applies the gain and marks finished buffers done. The clock is
 * either the caller, through Advance, or a background thread that turns elapsed time into frames;
 * both end in ConsumeLocked. Handles from MakeDevice share the queue, counters and failure text of
 * the system under its one mutex, and they refer to that system, so it has to outlive them.
 * Methods ending in Locked expect the mutex to be held already, because it is not recursive.
 */
#include "audio/null_output.h"

#include <algorithm>

#include "audio/buffer_signal.h"

namespace orvando {
namespace {

// Both 16-bit halves are 65535, so an index without a stored volume plays unchanged.
constexpr uint32_t kFullVolume = 0xFFFFFFFFu;

// `gain` is one channel's half of the volume, 0 to 65535. The largest product, -32768 * 65535 =
// -2147450880, still fits in 32 bits. Division truncates toward zero: 1000 at gain 32768 gives
// 500.
int16_t Scaled(int16_t sample, uint32_t gain) {
    return static_cast<int16_t>(int32_t(sample) * int32_t(gain) / 65535);
}

}  // namespace

// A handle on the one card of the system, for one device index.
class NullOutputSystem::Device : public OutputDevice {
  public:
    Device(NullOutputSystem& system, int32_t index) : system_(system), index_(index) {}
    ~Device() override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // A handle that never opened the card must not drop the queue of another handle that did.
        if (opened_ && system_.open_) {
            system_.DropQueueLocked();
            system_.open_ = false;
            system_.signal_ = nullptr;
        }
    }

    bool Open(uint32_t rate, std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        const Faults& faults = system_.faults_;
        // Every refusal comes before the first assignment, so a failed open leaves the card and
        // its counters as they were.
        if (system_.devices_.empty()) return Fail(kNoDevice, error);
        if (!faults.openError.empty()) return Fail(faults.openError, error);
        if (faults.maxRate != 0 && rate > faults.maxRate) return Fail(kRateRefused, error);
        if (system_.open_) return Fail("The device is already in use.", error);
        system_.open_ = true;
        system_.rate_ = rate;
        system_.openDevice_ = index_;
        system_.consumed_ = 0;
        system_.offset_ = 0;
        system_.failure_.clear();
        system_.signal_ = signal_;
        ++system_.opens_;
        opened_ = true;
        return true;
    }

    void SetDoneSignal(BufferSignal* signal) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        signal_ = signal;
        // Before Open the pointer is only kept in the handle, and Open passes it on; on an opened
        // handle the change takes effect at once.
        if (opened_) system_.signal_ = signal;
    }

    bool Write(OutputBuffer* buffer, std::string* error) override {
        std::lock_guard<std::mutex> lock(system_.mutex_);
        if (!system_.faults_.writeError.empty()) return Fail(system_.faults_.writeError, error);
        // Cleared under the same lock as the push. Clearing it once the clock could see the buffer
        // might erase a completion already reported.
        buffer->done.store(0);
        system_.queue_.push_back(buffer);
        system_.queueChanged_.notify_all();
        return true;
    }

    uint32_t PlayedFrames() override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // Clamped because the subtraction is unsigned: with a latency of 512, 300 consumed frames
        // give 0 heard and 800 give 288.
        const uint64_t heard =
            system_.consumed_ > system_.latency_ ? system_.consumed_ - system_.latency_ : 0;
        return static_cast<uint32_t>(heard);
    }

    bool Reset(std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        ++system_.resets_;
        // After GoAway the queue and the count stay untouched, so a Reset does not hand back
        // buffers of a failed device as done; Close still does.
        if (system_.failure_.empty()) {
            system_.DropQueueLocked();
            system_.consumed_ = 0;
        }
        if (!system_.faults_.resetError.empty()) return Fail(system_.faults_.resetError, error);
        return true;
    }

    bool Close(std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // Has to run while signal_ is still set, or a thread waiting for the dropped buffers would
        // not be woken.
        system_.DropQueueLocked();
        system_.open_ = false;
        system_.signal_ = nullptr;
        opened_ = false;
        ++system_.closes_;
        if (!system_.faults_.closeError.empty()) return Fail(system_.faults_.closeError, error);
        return true;
    }

    void SetVolume(uint32_t volume) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        system_.volumes_[index_] = volume;
    }
    uint32_t GetVolume() const override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        const auto it = system_.volumes_.find(index_);
        return it == system_.volumes_.end() ? kFullVolume : it->second;
    }

    std::string Failure() const override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // failure_ belongs to the shared card and outlasts Close, so a handle that is not open
        // reports nothing.
        return opened_ ? system_.failure_ : std::string();
    }

  private:
    static bool Fail(const std::string& text, std::string* error) {
        if (error) *error = text;
        return false;
    }

    NullOutputSystem& system_;
    const int32_t index_;
    bool opened_ = false;
    BufferSignal* signal_ = nullptr;
};

NullOutputSystem::NullOutputSystem(std::vector<std::string> devices)
    : devices_(std::move(devices)) {}

NullOutputSystem::~NullOutputSystem() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the ticker cannot miss it between testing the flag and
        // starting to wait. The join comes after the lock is released, since the ticker needs the
        // mutex to wake and leave.
        stopTicker_ = true;
    }
    tickerWake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
}

std::vector<std::string> NullOutputSystem::UsableDevices() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

std::unique_ptr<OutputDevice> NullOutputSystem::MakeDevice(int32_t dev) {
    const std::lock_guard<std::mutex> lock(mutex_);
    lastAsked_ = dev;
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // one device, 0 stays 0, while 1 and -3 both become -1.
    lastMade_ = dev >= 0 && size_t(dev) < devices_.size() ? dev : -1;
    return std::make_unique<Device>(*this, lastMade_);
}

void NullOutputSystem::SetFaults(const Faults& faults) {
    const std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

void NullOutputSystem::SetLatency(uint32_t frames) {
    const std::lock_guard<std::mutex> lock(mutex_);
    latency_ = frames;
}

void NullOutputSystem::GoAway(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    failure_ = text;
    // No buffer gets done here, so the notification is what prompts a waiting thread to look at
    // Failure.
    if (signal_) signal_->Notify();
}

void NullOutputSystem::SetRealTime(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    realTime_ = on;
    // The thread is started once and kept until destruction; switching real time off merely makes
    // it idle. Its first step blocks on the mutex held here.
    if (on && !ticker_.joinable()) ticker_ = std::thread([this] { Ticker(); });
}

void NullOutputSystem::Ticker() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lock(mutex_);
    Clock::time_point last = Clock::now();
    double owed = 0.0;
    while (!stopTicker_) {
        // An early or late wake does no harm, because the frames come from the measured time and
        // not from the nominal 5 ms.
        tickerWake_.wait_for(lock, std::chrono::milliseconds(5));
        const Clock::time_point now = Clock::now();
        if (realTime_ && open_) {
            // The fraction is carried to the next round so the clock does not drift: at 44100 Hz,
            // 5 ms is 220.5 frames, so one round plays 220 and the next 221.
            owed += std::chrono::duration<double>(now - last).count() * rate_;
            const auto frames = static_cast<uint32_t>(owed);
            owed -= frames;
            ConsumeLocked(frames);
        } else {
            owed = 0.0;
        }
        // Updated in idle rounds too, otherwise the time spent closed would be played in one burst
        // after the next open.
        last = now;
    }
}

void NullOutputSystem::Advance(uint32_t frames) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ConsumeLocked(frames);
}

void NullOutputSystem::ConsumeLocked(uint32_t frames) {
    if (!open_ || !failure_.empty()) return;
    // Looked up once per call under the index that opened the card, so a volume change is heard
    // from the next call on.
    const auto gain = [this] {
        const auto it = volumes_.find(openDevice_);
        return it == volumes_.end() ? kFullVolume : it->second;
    }();
    while (frames > 0 && !queue_.empty()) {
        OutputBuffer* front = queue_.front();
        // Takes what the request and the front buffer both allow. With 300 frames wanted and 100
        // of 256 already played, n is 156 and the other 144 come from the next buffer.
        const uint32_t n = std::min(frames, front->frames - offset_);
        // Recording in real time would let played_ grow for as long as sound plays.
        if (!realTime_) {
            for (uint32_t i = 0; i < n; ++i) {
                const int16_t* frame = front->samples + 2 * size_t(offset_ + i);
                played_.push_back(Scaled(frame[0], gain & 0xFFFF));
                played_.push_back(Scaled(frame[1], gain >> 16));
            }
        }
        offset_ += n;
        consumed_ += n;
        frames -= n;
        if (offset_ == front->frames) {
            // Popped before done is set, and `front` is not touched afterwards: from then on its
            // owner may reuse the record. Notify runs with the mutex held, so it must not call
            // back into this system.
            queue_.pop_front();
            offset_ = 0;
            front->done.store(1);
            if (signal_) signal_->Notify();
        }
    }
    queueChanged_.notify_all();
}

void NullOutputSystem::DropQueueLocked() {
    // signal_ has to be the open device's still; callers clear it only after this returns.
    for (OutputBuffer* buffer : queue_) {
        buffer->done.store(1);
        if (signal_) signal_->Notify();
    }
    queue_.clear();
    offset_ = 0;
    queueChanged_.notify_all();
}

bool NullOutputSystem::WaitForQueue(size_t buffers, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before waiting, so a queue already long enough returns at once.
    // Consuming and dropping notify as well, but only a longer queue can satisfy it.
    return queueChanged_.wait_for(lock, timeout, [&] { return queue_.size() >= buffers; });
}

std::vector<int16_t> NullOutputSystem::Played() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return played_;
}

void NullOutputSystem::ClearPlayed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    played_.clear();
}

size_t NullOutputSystem::Queued() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

bool NullOutputSystem::IsOpen() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

uint32_t NullOutputSystem::OpenRate() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return rate_;
}

int NullOutputSystem::Opens() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

int NullOutputSystem::Closes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return closes_;
}

int NullOutputSystem::Resets() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return resets_;
}

int32_t NullOutputSystem::LastDeviceAsked() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastAsked_;
}

int32_t NullOutputSystem::LastDeviceMade() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastMade_;
}

uint32_t NullOutputSystem::VolumeOf(int32_t device) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Uses find rather than indexing, which would insert a zero volume and silence that index.
    const auto it = volumes_.find(device);
    return it == volumes_.end() ? kFullVolume : it->second;
}

}  // namespace orvando
