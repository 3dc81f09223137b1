#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/input_device.h"

namespace orvando {

// A sound card input on a clock of its own that delivers a known signal: the tests advance
// the clock and find every frame of the signal (or the gap where one was lost) in what was
// recorded. It has one card behind every device index and fails on demand.
class NullInputSystem : public InputSystem {
  public:
    // Faults on demand; empty texts and 0 fail nothing.
    struct Faults {
        uint32_t maxRate = 0;    // Open refuses rates above this
        std::string openError;   // Open refuses every rate with this text
        std::string addError;    // every Add fails with this text
        std::string startError;  // Start fails with this text
        std::string stopError;   // Stop does its work, then reports this
        std::string resetError;  // Reset does its work, then reports this
        std::string closeError;  // Close does its work, then reports this
    };
    static constexpr const char* kRateRefused = "The device does not support this sample rate.";
    static constexpr const char* kNoDevice = "There is no sound input device.";

    // Frame `n` of the signal (counted from the device's start after Open): left 1 + n mod
    // 30,000, right −(1 + n ÷ 30,000). Never silent, and every frame says which it is.
    static int16_t Left(uint64_t n) { return static_cast<int16_t>(1 + n % 30000); }
    static int16_t Right(uint64_t n) { return static_cast<int16_t>(-int64_t(1 + n / 30000)); }
    // The frame number a recorded frame carries.
    static uint64_t FrameOf(int16_t left, int16_t right) {
        return uint64_t(-int64_t(right) - 1) * 30000 + uint64_t(left - 1);
    }

    // `devices` are the usable ones; with none, MakeDevice gives nothing.
    explicit NullInputSystem(std::vector<std::string> devices = {"Null Input"});
    ~NullInputSystem() override;
    NullInputSystem(const NullInputSystem&) = delete;
    NullInputSystem& operator=(const NullInputSystem&) = delete;

    std::vector<std::string> UsableDevices() override;
    std::unique_ptr<InputDevice> MakeDevice(int32_t dev) override;

    void SetFaults(const Faults& faults);
    // The device stops working while open: Failure() gives `text`, nothing comes back done.
    void GoAway(const std::string& text);

    // The card delivers the next `frames` frames of the signal while started: into the
    // queued buffers in order (setting `done` on each one it fills), the rest counted as
    // dropped when the queue runs dry. Nothing while closed, stopped or gone.
    void Advance(uint32_t frames);
    // Waits until `buffers` buffers are queued; false after `timeout`.
    bool WaitForQueue(size_t buffers, std::chrono::milliseconds timeout);

    // The done signal of the open device, null without one.
    BufferSignal* DoneSignal() const;
    size_t Queued() const;
    bool IsOpen() const;
    bool IsStarted() const;
    uint32_t OpenRate() const;   // the rate of the last open that succeeded
    uint64_t Delivered() const;  // frames of the signal delivered since the last Open
    int Opens() const;           // opens that succeeded
    int Closes() const;
    int32_t LastDeviceMade() const;  // the card index the last MakeDevice gave

  private:
    class Device;
    friend class Device;

    void HandBackLocked();

    mutable std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::vector<std::string> devices_;
    Faults faults_;
    std::string failure_;

    bool open_ = false;
    bool started_ = false;
    uint32_t rate_ = 0;
    std::deque<InputBuffer*> queue_;
    BufferSignal* signal_ = nullptr;  // the open device's
    uint32_t offset_ = 0;             // frames of the front buffer already filled
    uint64_t delivered_ = 0;          // frames of the signal since open
    uint64_t dropped_ = 0;            // of them, lost for want of a buffer
    int opens_ = 0;
    int closes_ = 0;
    int32_t lastMade_ = -1;
};

}  // namespace orvando
