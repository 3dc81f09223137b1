#pragma once

#include <portaudio.h>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "audio/output_device.h"
#include "audio/portaudio/portaudio_session.h"
#include "audio/portaudio/portaudio_system.h"

namespace orvando {

// An output device on a PortAudio callback stream. The callback takes frames from the queue
// of buffers (silence while it is empty) and notes, for every block it hands over, when its
// first frame will be heard (the block's DAC time) and how many of its frames were ours;
// PlayedFrames reads the frame being heard from those notes.
//
// The stream starts once a stream buffer's worth (twice its latency) is queued, and its first
// blocks are taken from the queue: so the sound after an Open or a Reset (a loop wrap)
// follows without the silence a started stream would play first. A shorter queue starts at
// a PlayedFrames or Failure call once no Write has come for kIdleStartSeconds; if the whole
// queue is shorter than the stream's buffer (the player's shortest buffers are), a gap
// follows it. Reset stops the stream, dropping what it holds.
//
// The stream has ended by itself (its finished callback without a stop of ours) or its
// callback has not run for a second while started: either makes the device failed, which
// stays so until the next Open; a failed device takes no buffers.
class PortAudioDevice final : public OutputDevice {
  public:
    // `name` is the device among the usable ones, empty for ALSA's default; `volume` is the
    // gain kept for this device index by the system.
    PortAudioDevice(std::shared_ptr<PortAudioSession> session, std::string name,
                    std::shared_ptr<std::atomic<uint32_t>> volume);
    ~PortAudioDevice() override;

    bool Open(uint32_t rate, std::string* error) override;
    void SetDoneSignal(BufferSignal* signal) override { signal_.store(signal); }
    bool Write(OutputBuffer* buffer, std::string* error) override;
    uint32_t PlayedFrames() override;
    bool Reset(std::string* error) override;
    bool Close(std::string* error) override;
    void SetVolume(uint32_t volume) override { volume_->store(volume); }
    uint32_t GetVolume() const override { return volume_->load(); }
    std::string Failure() const override;

    // A started stream whose callback has not run for this long has stopped working.
    static constexpr double kStallSeconds = 1.0;
    static constexpr double kIdleStartSeconds = 0.02;

  private:
    // One block handed to the stream: its first frame is heard at `at` (steady clock
    // seconds); `frames` of it came from buffers, counted from `first`; the rest was silence.
    struct Heard {
        double at = 0;
        uint32_t first = 0;
        uint32_t frames = 0;
    };

    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                        void* self);
    static void Finished(void* self);
    void Fill(int16_t* out, uint32_t frames, const PaStreamCallbackTimeInfo* time);
    int FindDevice();
    bool OpenStream(int index, uint32_t rate, std::string* error);
    // Starts the stream when it is stopped and something is queued.
    bool StartIfDue(std::string* error);
    // Stops the stream at once (what it still holds is not played) and drops the queue.
    void Abort();
    // With mutex_ held: every queued buffer done, the counts at zero.
    void ClearQueue();
    // With mutex_ held: notes a stalled callback as the failure.
    void CheckStall() const;

    std::shared_ptr<PortAudioSession> session_;
    const std::string name_;
    std::shared_ptr<std::atomic<uint32_t>> volume_;
    std::atomic<int32_t> stopping_{0};  // set around our own stops, read by Finished
    std::atomic<BufferSignal*> signal_{nullptr};
    // Held while the stream starts, stops or closes: PlayedFrames may start it from another
    // thread than the driving one.
    std::mutex driveLock_;

    mutable std::mutex mutex_;  // everything below: shared with the callback
    PaStream* stream_ = nullptr;
    uint32_t rate_ = 0;
    double latency_ = 0;
    uint32_t startFrames_ = 1;  // queued frames that start the stream
    std::deque<OutputBuffer*> queue_;
    uint32_t queued_ = 0;  // frames of the queue not taken yet
    double lastWrite_ = 0;
    uint32_t offset_ = 0;  // frames of the front buffer already taken
    uint32_t taken_ = 0;   // frames taken from buffers since Open or Reset
    std::array<Heard, 1024> heard_{};
    size_t heardNext_ = 0;
    size_t heardCount_ = 0;
    uint32_t played_ = 0;  // the last PlayedFrames, so that it never goes back
    bool running_ = false;
    double lastCallback_ = 0;
    mutable std::string failure_;
};

}  // namespace orvando
