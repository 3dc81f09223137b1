#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "audio/input_device.h"

namespace orvando {

class PortAudioSession;

// The machine's inputs through PortAudio's ALSA host API; the sound server's sources
// (PulseAudio, PipeWire) are reached through ALSA's "default" and "pulse" devices.
// User-interface thread.
class PortAudioInputSystem final : public InputSystem {
  public:
    PortAudioInputSystem();
    ~PortAudioInputSystem() override;
    PortAudioInputSystem(const PortAudioInputSystem&) = delete;
    PortAudioInputSystem& operator=(const PortAudioInputSystem&) = delete;

    // Looks again on a fresh initialisation while the list is empty and no stream is open,
    // so that a sound server started since is found.
    std::vector<std::string> UsableDevices() override;
    std::unique_ptr<InputDevice> MakeDevice(int32_t dev) override;

  private:
    PortAudioSession& Session();

    std::future<std::shared_ptr<PortAudioSession>> joining_;
    std::shared_ptr<PortAudioSession> session_;
};

}  // namespace orvando
