#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/output_device.h"

namespace orvando {

class PortAudioSession;

// The machine's outputs through PortAudio's ALSA host API; the sound server (PulseAudio,
// PipeWire) is ALSA's "default" device. What the libraries print while they probe the
// devices goes to the log, not to the terminal. User-interface thread.
class PortAudioSystem final : public OutputSystem {
  public:
    PortAudioSystem();
    ~PortAudioSystem() override;
    PortAudioSystem(const PortAudioSystem&) = delete;
    PortAudioSystem& operator=(const PortAudioSystem&) = delete;

    // Looks again on a fresh initialisation while the list is empty and no stream is open,
    // so that a sound server started since is found.
    std::vector<std::string> UsableDevices() override;
    std::unique_ptr<OutputDevice> MakeDevice(int32_t dev) override;

    // The output latency asked of every stream: room for its callback to be late on a busy
    // machine. A Reset drops what the stream holds, a little more than this.
    static constexpr double kLatency = 0.1;

    // Where the libraries' messages go (one line each, from any thread); by default nowhere.
    static void SetLog(std::function<void(const std::string&)> log);

  private:
    PortAudioSession& Session();

    std::future<std::shared_ptr<PortAudioSession>> joining_;
    std::shared_ptr<PortAudioSession> session_;
    // The gain of each device index (-1: the default device), kept across its devices.
    std::map<int32_t, std::shared_ptr<std::atomic<uint32_t>>> volumes_;
};

}  // namespace orvando
