/*
 * Lists the usable inputs by name and makes a device from a position in that list. The constructor
 * starts joining the shared session on another thread, and the first call that needs the session
 * waits for it.
 */
#include "audio/portaudio/portaudio_input_system.h"

#include "audio/portaudio/portaudio_input_device.h"
#include "audio/portaudio/portaudio_session.h"

namespace orvando {

PortAudioInputSystem::PortAudioInputSystem()
    : joining_(std::async(std::launch::async, [] { return PortAudioSession::Join(); })) {}

PortAudioInputSystem::~PortAudioInputSystem() = default;

PortAudioSession& PortAudioInputSystem::Session() {
    // A future gives its result only once, so the session is kept for later calls.
    if (!session_) session_ = joining_.get();
    return *session_;
}

std::vector<std::string> PortAudioInputSystem::UsableDevices() {
    PortAudioSession& session = Session();
    auto lock = session.Lock();
    std::vector<PortAudioSession::Device> devices = session.UsableInputDevices();
    if (devices.empty() && session.Renew()) devices = session.UsableInputDevices();
    std::vector<std::string> names;
    for (const PortAudioSession::Device& device : devices)
        names.push_back(device.name);
    return names;
}

std::unique_ptr<InputDevice> PortAudioInputSystem::MakeDevice(int32_t dev) {
    const std::vector<std::string> names = UsableDevices();
    if (dev < 0 || static_cast<size_t>(dev) >= names.size()) return nullptr;
    // session_ is set by the UsableDevices call above.
    return std::make_unique<PortAudioInputDevice>(session_, names[static_cast<size_t>(dev)]);
}

}  // namespace orvando
