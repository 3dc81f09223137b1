#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/output_device.h"
#include "audio/sound_player.h"
#include "core/platform/services.h"

namespace orvando {

class TickThread;
class WaveFileReader;

// Plays the document's wave through an output device: eight buffers of 16-bit stereo stay
// queued, refilled by a feeder thread that polls the oldest one every 2 ms. Speed is the
// device rate (tape style). Everything but GetPosition runs on the user-interface thread;
// the feeder only posts (the end of playback, a device that failed) and never shows anything.
class WavePlayer : public SoundPlayer {
  public:
    static constexpr const char* kSpeedRefused = "サウンドカードが、この再生速度に対応してません。";
    static constexpr int kBuffers = 8;
    // The play-state indicator's values (cmd::kPlayState to the main window).
    enum State : int64_t { kPlaying = 0, kStopped = 1, kLoopPlaying = 3, kNoFile = 255 };

    // `reader` is the store's play reader. Nothing is owned; the buffer size is read at once.
    WavePlayer(OutputSystem& output, WaveFileReader& reader, const Services& services);
    // Detaches (which stops playback).
    ~WavePlayer() override;
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    void Stop() override;
    void Play() override { StartPlay(false); }
    // min(length, start + frames the device has played since the pass began).
    uint32_t GetPosition() override;
    bool IsPlaying() const override { return playing_.load() != 0; }
    bool Loops() const override { return loop_.load() != 0; }
    // Ignored when a or b lies past the end or they are less than 1000 frames apart. While
    // playing only the loop start changes, and the end too when looping: at the next wrap.
    void SetRange(uint32_t a, uint32_t b) override;

    // Opens the device at the wave's rate × speed and starts the feeder. Start at or past the
    // end, or a device that refuses, posts Stop to the main window instead.
    void StartPlay(bool loop);
    // The end becomes the wave's length, the start p percent of it (0 … 100).
    void SetStartPercent(int p);
    // A running playback restarts where it is at the new rate, looping if it looped.
    void SetSpeed(double speed);
    double Speed() const { return speed_; }
    // Left gain in the low word, right in the high word (0 … 65535). When stopped the device
    // is opened for the call; one that cannot be opened changes nothing (GetVolume gives 0).
    void SetVolume(uint32_t volume);
    uint32_t GetVolume();
    // Binds the player to the wave the reader holds now (stopping and detaching first).
    void Attach();
    void Detach();
    bool IsAttached() const { return attached_.load() != 0; }
    // Play All: the end test takes the wave's end in place of the range's; Stop clears it.
    void SetToEndOfFile() { toEnd_.store(1); }
    // Buffer frames := setting Play/BufSize (milliseconds, default 50) × 44100 / 1000.
    void LoadBufferSize();
    // The play monitor's tick, started with each playback and stopped with it; not owned.
    void SetMonitor(TickThread* monitor) { monitor_ = monitor; }

    uint32_t Start() const { return start_.load(); }
    uint32_t End() const { return end_.load(); }
    uint32_t LoopStart() const { return loopStart_.load(); }
    uint32_t BufferFrames() const { return bufferFrames_; }
    // The wave's length in frames, as the reader holds it now.
    uint32_t Length() const;
    // The wave's sample rate, as the reader holds it now.
    uint32_t Rate() const;

  private:
    std::unique_ptr<OutputDevice> ChooseDevice();
    void Feed();
    // False when playback has to end: the device failed or reported an error.
    bool Queue(int index);
    bool EndTest();
    // The feeder's way to end playback with a device's text: kept for the user-interface
    // thread, which shows it when it stops.
    void Fail(const std::string& text);
    void PostStop(uint32_t id);
    void PostState(State state);
    void Show(const std::string& text);

    OutputSystem& output_;
    WaveFileReader& reader_;
    Services services_;
    TickThread* monitor_ = nullptr;

    double speed_ = 1.0;
    std::atomic<uint32_t> deviceFrames_{0};  // last read from the device
    std::atomic<int32_t> playing_{0};
    std::atomic<int32_t> attached_{0};
    std::atomic<int32_t> alive_{0};
    std::atomic<int32_t> loop_{0};
    std::atomic<int32_t> toEnd_{0};
    std::atomic<int32_t> endPosted_{0};
    uint32_t fed_ = 0;  // feeder only
    std::atomic<uint32_t> start_{0};
    std::atomic<uint32_t> end_{0};
    std::atomic<uint32_t> loopStart_{0};
    uint32_t bufferFrames_ = 0;
    int current_ = 0;  // feeder only
    std::array<std::vector<int16_t>, kBuffers> samples_;
    std::array<OutputBuffer, kBuffers> buffers_;
    std::unique_ptr<OutputDevice> device_;
    std::thread feeder_;

    std::mutex failureLock_;
    std::string failure_;  // what the feeder recorded for the user
};

}  // namespace orvando
