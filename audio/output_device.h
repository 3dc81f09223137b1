#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvando {

class BufferSignal;

// One buffer of 16-bit interleaved stereo frames as the player queues it. The player owns the
// samples and the record; the device reads them between Write and the moment it sets `done`.
struct OutputBuffer {
    const int16_t* samples = nullptr;  // left, right, left, right, ...
    uint32_t frames = 0;
    // Cleared by Write; set by the device once it has finished with the buffer (played, or
    // dropped by Reset or Close). Polled by the player's feeder thread; the recorder's
    // monitor thru waits for the device's done signal instead.
    std::atomic<int32_t> done{1};
};

// An open sound card output for 16-bit stereo, as the player's buffer queue sits on it. One
// thread drives it at a time (the feeder while playing, the user-interface thread otherwise);
// PlayedFrames and Failure may be called from any thread.
class OutputDevice {
  public:
    virtual ~OutputDevice() = default;
    // Opens for 16-bit stereo at `rate` frames per second. False with *error holding the
    // text for the user (a rate the device refuses is an error too).
    virtual bool Open(uint32_t rate, std::string* error) = 0;
    // `signal` (null: none) is notified after every `done` the device sets, from the thread
    // that sets it (the sound card's own, for a buffer played). Set it before the first
    // Write; it must outlive the device's use of it, that is until Close.
    virtual void SetDoneSignal(BufferSignal* signal) = 0;
    // Queues `buffer` behind those already queued; they are played in order without gaps.
    virtual bool Write(OutputBuffer* buffer, std::string* error) = 0;
    // Frames heard since Open or the last Reset: what was played minus what still sits in
    // the output latency. Never goes back except at Reset.
    virtual uint32_t PlayedFrames() = 0;
    // Drops every queued buffer (each gets `done`) and starts the played count at zero.
    virtual bool Reset(std::string* error) = 0;
    // Drops the queue as Reset does and closes; the device can be opened again.
    virtual bool Close(std::string* error) = 0;
    // The output gain, left in the low word and right in the high word, each 0 … 65535
    // (65535 is unchanged). It stays with the device index across opens.
    virtual void SetVolume(uint32_t volume) = 0;
    virtual uint32_t GetVolume() const = 0;
    // The text for the user once the device has stopped working while open (the sound server
    // went away, the card was unplugged); empty while it works. Queued buffers then never come
    // back done.
    virtual std::string Failure() const = 0;
};

// The sound cards of the machine. User-interface thread.
class OutputSystem {
  public:
    virtual ~OutputSystem() = default;
    // The names of the usable output devices: those that accept 44.1 kHz 16-bit stereo. The
    // setting `Dev` indexes this list.
    virtual std::vector<std::string> UsableDevices() = 0;
    // A closed device for index `dev` of that list; the default device when `dev` is out of
    // range.
    virtual std::unique_ptr<OutputDevice> MakeDevice(int32_t dev) = 0;
};

}  // namespace orvando
