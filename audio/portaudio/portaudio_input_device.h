#pragma once

#include <portaudio.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "audio/input_device.h"
#include "audio/portaudio/portaudio_session.h"

namespace orvando {

// An input device on a PortAudio callback stream. The callback copies what the card gives
// into the queued buffers in order, handing each back done once it is full; frames that come
// while no buffer is queued are counted as dropped (the recorder was late).
//
// The stream has ended by itself (its finished callback without a stop of ours) or its
// callback has not run for a second while started: either makes the device failed, which
// stays so until the next Open.
class PortAudioInputDevice final : public InputDevice {
  public:
    // `name` is the device among the usable inputs.
    PortAudioInputDevice(std::shared_ptr<PortAudioSession> session, std::string name);
    ~PortAudioInputDevice() override;

    bool Open(uint32_t rate, std::string* error) override;
    void SetDoneSignal(BufferSignal* signal) override { signal_.store(signal); }
    bool Add(InputBuffer* buffer, std::string* error) override;
    bool Start(std::string* error) override;
    bool Stop(std::string* error) override;
    bool Reset(std::string* error) override;
    bool Close(std::string* error) override;
    uint64_t DroppedFrames() const override { return dropped_.load(); }
    std::string Failure() const override;

    // A started stream whose callback has not run for this long has stopped working.
    static constexpr double kStallSeconds = 1.0;
    // Frames per callback: the recorder's buffer, so that each callback hands one back and
    // wakes the capture thread once. A smaller host period wakes the sound server's client
    // thread, the callback thread and the capture thread all the more often for nothing.
    static constexpr uint32_t kCallbackFrames = 1152;
    // The host buffer asked of the stream, in callbacks: room for the callback thread to be
    // late without losing input. It adds no delay: a callback runs as soon as its frames are in.
    static constexpr uint32_t kCallbacksBuffered = 4;

  private:
    static int Callback(const void* input, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                        void* self);
    static void Finished(void* self);
    void Take(const int16_t* in, uint32_t frames);
    // Stops the stream at once.
    bool Halt(std::string* error);
    // With mutex_ held: every queued buffer back, done, with what it holds.
    void HandBack();

    std::shared_ptr<PortAudioSession> session_;
    const std::string name_;
    std::atomic<int32_t> stopping_{0};  // set around our own stops, read by Finished
    std::atomic<uint64_t> dropped_{0};
    std::atomic<BufferSignal*> signal_{nullptr};

    mutable std::mutex mutex_;  // everything below: shared with the callback
    PaStream* stream_ = nullptr;
    bool running_ = false;
    double lastCallback_ = 0;
    std::deque<InputBuffer*> queue_;
    uint32_t offset_ = 0;  // frames of the front buffer already filled
    mutable std::string failure_;
};

}  // namespace orvando
