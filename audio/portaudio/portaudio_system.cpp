#include "audio/portaudio/portaudio_system.h"

#include "audio/portaudio/portaudio_device.h"
#include "audio/portaudio/portaudio_session.h"

namespace orvando {

// Initialising PortAudio probes every ALSA device (tens of milliseconds): it runs beside the
// program's start-up, and the first use waits for it.
PortAudioSystem::PortAudioSystem()
    : joining_(std::async(std::launch::async, [] { return PortAudioSession::Join(); })) {}

PortAudioSession& PortAudioSystem::Session() {
    if (!session_) session_ = joining_.get();
    return *session_;
}

// An unused initialisation is waited for by the future's own destructor.
PortAudioSystem::~PortAudioSystem() = default;

std::vector<std::string> PortAudioSystem::UsableDevices() {
    PortAudioSession& session = Session();
    auto lock = session.Lock();
    std::vector<PortAudioSession::Device> devices = session.UsableDevices();
    if (devices.empty() && session.Renew()) devices = session.UsableDevices();
    std::vector<std::string> names;
    for (const PortAudioSession::Device& device : devices)
        names.push_back(device.name);
    return names;
}

std::unique_ptr<OutputDevice> PortAudioSystem::MakeDevice(int32_t dev) {
    const std::vector<std::string> names = UsableDevices();
    const bool listed = dev >= 0 && static_cast<size_t>(dev) < names.size();
    std::shared_ptr<std::atomic<uint32_t>>& volume = volumes_[listed ? dev : -1];
    if (!volume) volume = std::make_shared<std::atomic<uint32_t>>(0xFFFFFFFFu);
    return std::make_unique<PortAudioDevice>(session_,
                                             listed ? names[static_cast<size_t>(dev)] : "", volume);
}

void PortAudioSystem::SetLog(std::function<void(const std::string&)> log) {
    PortAudioSession::SetLog(std::move(log));
}

}  // namespace orvando
