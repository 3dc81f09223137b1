#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/output_device.h"

namespace orvando {

// A sound card that plays into memory on a clock of its own: the tests advance it frame by
// frame and compare what it "played" (in order, with the volume applied); a program without
// sound lets it follow the steady clock. It has one card behind every device index, keeps
// the volume per index, and fails on demand.
class NullOutputSystem : public OutputSystem {
  public:
    // Faults on demand; empty texts and 0 fail nothing.
    struct Faults {
        uint32_t maxRate = 0;    // Open refuses rates above this
        std::string openError;   // Open refuses every rate with this text
        std::string writeError;  // every Write fails with this text
        std::string resetError;  // Reset does its work, then reports this
        std::string closeError;  // Close does its work, then reports this
    };
    // The text Open gives for a refused rate.
    static constexpr const char* kRateRefused = "The device does not support this sample rate.";
    // The text Open gives when the system has no device at all.
    static constexpr const char* kNoDevice = "There is no sound output device.";

    // `devices` are the usable ones; with none, every open fails.
    explicit NullOutputSystem(std::vector<std::string> devices = {"Null Output"});
    ~NullOutputSystem() override;
    NullOutputSystem(const NullOutputSystem&) = delete;
    NullOutputSystem& operator=(const NullOutputSystem&) = delete;

    std::vector<std::string> UsableDevices() override;
    std::unique_ptr<OutputDevice> MakeDevice(int32_t dev) override;

    void SetFaults(const Faults& faults);
    // Frames still in the output, not yet heard: PlayedFrames lags what was consumed by this.
    void SetLatency(uint32_t frames);
    // The device stops working while open: Failure() gives `text`, nothing comes back done.
    void GoAway(const std::string& text);
    // The clock follows the steady clock while a device is open; nothing is kept of what is
    // played then.
    void SetRealTime(bool on);

    // Plays `frames` frames of the queue (fewer when it runs dry), setting `done` on each
    // buffer it finishes. Nothing while closed or gone.
    void Advance(uint32_t frames);
    // Waits until `buffers` buffers are queued; false after `timeout`.
    bool WaitForQueue(size_t buffers, std::chrono::milliseconds timeout);

    // What was played since construction or the last ClearPlayed: interleaved stereo.
    std::vector<int16_t> Played() const;
    void ClearPlayed();
    size_t Queued() const;
    bool IsOpen() const;
    uint32_t OpenRate() const;  // the rate of the last open that succeeded
    int Opens() const;          // opens that succeeded
    int Closes() const;
    int Resets() const;
    int32_t LastDeviceAsked() const;          // the index of the last MakeDevice
    int32_t LastDeviceMade() const;           // the card index it gave, -1 for the default
    uint32_t VolumeOf(int32_t device) const;  // -1: the default device

  private:
    class Device;
    friend class Device;

    void ConsumeLocked(uint32_t frames);
    void DropQueueLocked();
    void Ticker();

    mutable std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::vector<std::string> devices_;
    Faults faults_;
    uint32_t latency_ = 0;
    std::string failure_;
    bool realTime_ = false;

    bool open_ = false;
    uint32_t rate_ = 0;
    int32_t openDevice_ = -1;
    BufferSignal* signal_ = nullptr;  // the open device's
    std::deque<OutputBuffer*> queue_;
    uint32_t offset_ = 0;    // frames of the front buffer already played
    uint64_t consumed_ = 0;  // frames played since open or reset
    std::vector<int16_t> played_;
    std::map<int32_t, uint32_t> volumes_;
    int opens_ = 0;
    int closes_ = 0;
    int resets_ = 0;
    int32_t lastAsked_ = 0;
    int32_t lastMade_ = -1;

    bool stopTicker_ = false;
    std::condition_variable tickerWake_;
    std::thread ticker_;
};

}  // namespace orvando
