#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvando {

// PortAudio is one library per process: it is initialised once for all its users here, and
// initialised again only while no stream is open. That renewal is how a sound server started
// after the first initialisation is found: ALSA decides when it loads its configuration
// whether its "default" and "pulse" devices exist. Every PortAudio call other than starting
// and stopping one's own open stream is made with Lock() held.
class PortAudioSession {
  public:
    struct Device {
        std::string name;
        int index = -1;  // PortAudio's device index, valid until the next Renew
    };

    // The session of the process; PortAudio ends with its last holder.
    static std::shared_ptr<PortAudioSession> Join();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    // The rest with Lock() held.
    // ALSA's outputs that accept 44.1 kHz 16-bit stereo, in PortAudio's order.
    std::vector<Device> UsableDevices();
    // ALSA's default output, -1 when there is none.
    int DefaultDevice() const;
    // ALSA's inputs that accept 44.1 kHz 16-bit stereo, in PortAudio's order.
    std::vector<Device> UsableInputDevices();
    // Ends and initialises PortAudio again; false (and nothing done) while a stream is open.
    bool Renew();
    void StreamOpened() { ++openStreams_; }
    void StreamClosed() { --openStreams_; }
    // Why there is no device at all: the initialisation's error, or PortAudio's text for an
    // unavailable device.
    std::string NoDeviceReason() const;

    // Runs `call` with what the libraries print on stderr meanwhile (ALSA's and JACK's probing
    // noise) sent to the log instead of the terminal.
    static void Quietly(const std::function<void()>& call);
    static void SetLog(std::function<void(const std::string&)> log);
    static void Log(const std::string& line);

  private:
    // The ALSA devices that take 44.1 kHz 16-bit stereo for capture or for playback.
    std::vector<Device> Usable(bool input);
    PortAudioSession();
    void Initialize();
    void Terminate();

    std::mutex mutex_;
    bool initialized_ = false;
    std::string initError_;
    int openStreams_ = 0;
};

}  // namespace orvando
