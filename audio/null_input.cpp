/*
 * Simulates one sound card whose time moves when Advance is called, with no thread of its own.
 * Device handles keep little more than whether they opened the card; the queue, counters and
 * faults live in the system, under one mutex that handles and system methods both take. A capture
 * runs Open, Add, Start, then Advance, which fills the queued buffers in order, marks them done
 * and notifies the signal. Reset and Close hand unfinished buffers back through HandBackLocked.
 */
#include "audio/null_input.h"

#include <algorithm>

#include "audio/buffer_signal.h"

namespace orvando {

// A handle on the one card of the system.
class NullInputSystem::Device : public InputDevice {
  public:
    explicit Device(NullInputSystem& system) : system_(system) {}
    ~Device() override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // `opened_` belongs to this handle and `open_` to the shared card, so destroying a handle
        // that never opened leaves another handle's capture running. This path does not add to
        // `closes_`.
        if (opened_ && system_.open_) {
            system_.HandBackLocked();
            system_.open_ = false;
            system_.started_ = false;
            system_.signal_ = nullptr;
        }
    }

    bool Open(uint32_t rate, std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        const Faults& faults = system_.faults_;
        // The refusals come before any state changes, so a failed Open keeps the rate and counters
        // of the last successful one.
        if (!faults.openError.empty()) return Fail(faults.openError, error);
        if (faults.maxRate != 0 && rate > faults.maxRate) return Fail(kRateRefused, error);
        if (system_.open_) return Fail("The device is already in use.", error);
        system_.open_ = true;
        system_.started_ = false;
        system_.rate_ = rate;
        // The signal restarts at frame 0 with each successful Open, so the first frame delivered
        // is left 1, right -1.
        system_.delivered_ = 0;
        system_.dropped_ = 0;
        system_.offset_ = 0;
        system_.failure_.clear();
        // Takes over a signal that was set while the handle was still closed; SetDoneSignal
        // updates the system directly once it is open.
        system_.signal_ = signal_;
        ++system_.opens_;
        opened_ = true;
        return true;
    }

    void SetDoneSignal(BufferSignal* signal) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        signal_ = signal;
        if (opened_) system_.signal_ = signal;
    }

    bool Add(InputBuffer* buffer, std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        if (!opened_) return Fail("The device is not open.", error);
        if (!system_.faults_.addError.empty()) return Fail(system_.faults_.addError, error);
        // Both fields are reset before the buffer joins the queue, since from then on Advance may
        // fill it and set them again.
        buffer->recorded.store(0);
        buffer->done.store(0);
        system_.queue_.push_back(buffer);
        system_.queueChanged_.notify_all();
        return true;
    }

    bool Start(std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        if (!opened_) return Fail("The device is not open.", error);
        if (!system_.faults_.startError.empty()) return Fail(system_.faults_.startError, error);
        // `offset_` is left alone, so a Stop followed by Start goes on inside a partly filled
        // buffer without a gap.
        system_.started_ = true;
        return true;
    }

    bool Stop(std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        if (opened_) system_.started_ = false;
        // The fault is reported after the work: the card is stopped even though the caller sees a
        // failure. Reset and Close follow the same order.
        if (!system_.faults_.stopError.empty()) return Fail(system_.faults_.stopError, error);
        return true;
    }

    bool Reset(std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // After GoAway, Reset hands nothing back and the buffers stay queued; Close releases them
        // regardless of the failure.
        if (opened_ && system_.failure_.empty()) {
            system_.started_ = false;
            system_.HandBackLocked();
        }
        if (!system_.faults_.resetError.empty()) return Fail(system_.faults_.resetError, error);
        return true;
    }

    bool Close(std::string* error) override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        // A repeated Close changes nothing and is not counted, though a close fault is still
        // reported.
        if (opened_) {
            system_.HandBackLocked();
            system_.open_ = false;
            system_.started_ = false;
            system_.signal_ = nullptr;
            opened_ = false;
            ++system_.closes_;
        }
        if (!system_.faults_.closeError.empty()) return Fail(system_.faults_.closeError, error);
        return true;
    }

    uint64_t DroppedFrames() const override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        return opened_ ? system_.dropped_ : 0;
    }

    std::string Failure() const override {
        const std::lock_guard<std::mutex> lock(system_.mutex_);
        return opened_ ? system_.failure_ : std::string();
    }

  private:
    static bool Fail(const std::string& text, std::string* error) {
        if (error) *error = text;
        return false;
    }

    NullInputSystem& system_;
    bool opened_ = false;
    BufferSignal* signal_ = nullptr;
};

NullInputSystem::NullInputSystem(std::vector<std::string> devices) : devices_(std::move(devices)) {}

NullInputSystem::~NullInputSystem() = default;

std::vector<std::string> NullInputSystem::UsableDevices() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return devices_;
}

std::unique_ptr<InputDevice> NullInputSystem::MakeDevice(int32_t dev) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (dev < 0 || size_t(dev) >= devices_.size()) return nullptr;
    lastMade_ = dev;
    // The index is remembered but does not select a separate card: all handles share this system's
    // state. They hold a reference to it, so the system must outlive them.
    return std::make_unique<Device>(*this);
}

void NullInputSystem::SetFaults(const Faults& faults) {
    const std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

void NullInputSystem::GoAway(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    // The non-empty text is itself the failed state: Advance stops delivering until the next
    // successful Open clears it. An empty text would leave the card working.
    failure_ = text;
    // As a real card's end of stream does: the waiter looks at Failure at once.
    if (signal_) signal_->Notify();
}

void NullInputSystem::Advance(uint32_t frames) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || !started_ || !failure_.empty()) return;
    while (frames > 0) {
        if (queue_.empty()) {
            dropped_ += frames;
            // Lost frames advance the signal too, so the loss shows as a jump in the recorded
            // frame numbers.
            delivered_ += frames;
            break;
        }
        InputBuffer* front = queue_.front();
        // With 80 of 100 frames filled, Advance(50) puts 20 here and carries 30 into the next
        // buffer, or counts those 30 as dropped if none is queued.
        const uint32_t n = std::min(frames, front->frames - offset_);
        for (uint32_t i = 0; i < n; ++i) {
            int16_t* frame = front->samples + 2 * size_t(offset_ + i);
            frame[0] = Left(delivered_ + i);
            frame[1] = Right(delivered_ + i);
        }
        offset_ += n;
        delivered_ += n;
        frames -= n;
        if (offset_ == front->frames) {
            // The buffer leaves the queue before it is marked done, because the recorder may reuse
            // it from that moment; nothing here touches it afterwards.
            queue_.pop_front();
            offset_ = 0;
            // `recorded` is stored before `done`, so a reader that sees `done` set also finds the
            // right frame count.
            front->recorded.store(front->frames);
            front->done.store(1);
            if (signal_) signal_->Notify();
        }
    }
    queueChanged_.notify_all();
}

// The caller must hold `mutex_`. Filling is strictly in order, so the front buffer alone can be
// partly filled: three queued buffers with `offset_` 40 come back with 40, 0 and 0 frames.
void NullInputSystem::HandBackLocked() {
    for (InputBuffer* buffer : queue_) {
        buffer->recorded.store(buffer == queue_.front() ? offset_ : 0);
        buffer->done.store(1);
        if (signal_) signal_->Notify();
    }
    // Cleared after the loop, which still compares against the front to tell the partly filled
    // buffer from the rest.
    queue_.clear();
    offset_ = 0;
    queueChanged_.notify_all();
}

bool NullInputSystem::WaitForQueue(size_t buffers, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases the mutex, which lets Add queue buffers from another thread. The condition
    // is tested first, so a queue already long enough returns true at once, even with a zero
    // timeout.
    return queueChanged_.wait_for(lock, timeout, [&] { return queue_.size() >= buffers; });
}

BufferSignal* NullInputSystem::DoneSignal() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return signal_;
}

size_t NullInputSystem::Queued() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

bool NullInputSystem::IsOpen() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool NullInputSystem::IsStarted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return started_;
}

uint32_t NullInputSystem::OpenRate() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return rate_;
}

uint64_t NullInputSystem::Delivered() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return delivered_;
}

int NullInputSystem::Opens() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return opens_;
}

int NullInputSystem::Closes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return closes_;
}

int32_t NullInputSystem::LastDeviceMade() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastMade_;
}

}  // namespace orvando
