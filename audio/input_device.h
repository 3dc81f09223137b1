#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvando {

class BufferSignal;

// One buffer of 16-bit interleaved stereo frames as the recorder queues it for capture. The
// recorder owns the samples and the record; the device fills them between Add and the
// moment it sets `done`.
struct InputBuffer {
    int16_t* samples = nullptr;  // left, right, left, right, ...
    uint32_t frames = 0;         // room in `samples`
    // Set by the device with `done`: frames it holds (all of them unless Reset or Close
    // handed the buffer back early).
    std::atomic<uint32_t> recorded{0};
    // Cleared by Add; set by the device once the buffer is full, or handed back unfilled by
    // Reset or Close. Read by the recorder's capture thread when the device's done signal
    // wakes it.
    std::atomic<int32_t> done{1};
};

// An open sound card input for 16-bit stereo, as the recorder's ring of buffers sits on it:
// the buffers added are filled in the order they were added, one after the other without a
// gap while the device is started. One thread drives it at a time (the capture thread while
// capturing, the user-interface thread otherwise); DroppedFrames and Failure may be called
// from any thread.
class InputDevice {
  public:
    virtual ~InputDevice() = default;
    // Opens for 16-bit stereo at `rate` frames per second, stopped. False with *error holding
    // the text for the user (a rate the device refuses is an error too).
    virtual bool Open(uint32_t rate, std::string* error) = 0;
    // `signal` (null: none) is notified after every `done` the device sets, from the thread
    // that sets it (the sound card's own, for a full buffer). Set it before Start; it must
    // outlive the device's use of it, that is until Close.
    virtual void SetDoneSignal(BufferSignal* signal) = 0;
    // Queues `buffer` to be filled after those already queued.
    virtual bool Add(InputBuffer* buffer, std::string* error) = 0;
    // Starts capturing into the queue.
    virtual bool Start(std::string* error) = 0;
    // Stops capturing; what is queued stays queued.
    virtual bool Stop(std::string* error) = 0;
    // Stops and hands back every queued buffer (each gets `done`, with what it holds).
    virtual bool Reset(std::string* error) = 0;
    // Hands back the queue as Reset does and closes; the device can be opened again.
    virtual bool Close(std::string* error) = 0;
    // Frames the card delivered since Open while no buffer was queued to take them: the
    // recorder was late, and they are lost.
    virtual uint64_t DroppedFrames() const = 0;
    // The text for the user once the device has stopped working while open (the sound server
    // went away, the card was unplugged); empty while it works. Queued buffers then never
    // come back done.
    virtual std::string Failure() const = 0;
};

// The sound card inputs of the machine. User-interface thread.
class InputSystem {
  public:
    virtual ~InputSystem() = default;
    // The names of the usable input devices: those that accept 44.1 kHz 16-bit stereo. The
    // recording window's device list and the setting `In` of section `Rec` index this list.
    virtual std::vector<std::string> UsableDevices() = 0;
    // A closed device for index `dev` of that list; null when there is no such device.
    virtual std::unique_ptr<InputDevice> MakeDevice(int32_t dev) = 0;
};

}  // namespace orvando
