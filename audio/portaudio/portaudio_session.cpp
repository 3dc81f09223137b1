/*
 * Holds the process's one PortAudio initialisation and lists the ALSA devices that take 44.1 kHz
 * 16-bit stereo. Join gives its holders the same object; under its lock they query devices and
 * count their streams, and that count decides whether Renew may restart the library. Library
 * messages arrive through ALSA's error handler or through the stderr that Quietly catches, and
 * both ways end in Log.
 */
#include "audio/portaudio/portaudio_session.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace orvando {

namespace {

std::mutex& LogMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& LogFunction() {
    static std::function<void(const std::string&)> log;
    return log;
}

// ALSA reports every device it cannot open while PortAudio probes them.
void AlsaMessage(const char* file, int line, const char* function, int err, const char* format,
                 ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string message = std::string("ALSA ") + (file ? file : "") + ":" + std::to_string(line) +
                          " (" + (function ? function : "") + ") " + text;
    if (err != 0) message += std::string(": ") + snd_strerror(err);
    PortAudioSession::Log(message);
}

}  // namespace

std::shared_ptr<PortAudioSession> PortAudioSession::Join() {
    static std::mutex mutex;
    // Weak, so that this static does not keep PortAudio running after the last holder has gone;
    // the next Join then makes a new session.
    static std::weak_ptr<PortAudioSession> current;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<PortAudioSession> session = current.lock();
    if (!session) {
        // Made with the mutex held, so a second caller waits for this initialisation instead of
        // starting its own.
        session.reset(new PortAudioSession());
        current = session;
    }
    return session;
}

PortAudioSession::PortAudioSession() {
    // Installed first, because ALSA reports its errors during the probing in Initialize.
    snd_lib_error_set_handler(&AlsaMessage);
    Initialize();
}

PortAudioSession::~PortAudioSession() {
    Terminate();
    snd_lib_error_set_handler(nullptr);
}

void PortAudioSession::Initialize() {
    PaError result = paNoError;
    Quietly([&] { result = Pa_Initialize(); });
    // A failure still leaves a usable object: its device lists are empty, and Renew can try again.
    initialized_ = result == paNoError;
    initError_ = initialized_ ? "" : Pa_GetErrorText(result);
    if (!initialized_) Log("PortAudio: " + initError_);
}

void PortAudioSession::Terminate() {
    if (initialized_) Quietly([] { Pa_Terminate(); });
    initialized_ = false;
}

bool PortAudioSession::Renew() {
    // Ending PortAudio would also close the streams that are open and leave their owners with dead
    // pointers. A true result means it was tried again, not that it succeeded.
    if (openStreams_ > 0) return false;
    Terminate();
    Initialize();
    return true;
}

int PortAudioSession::DefaultDevice() const {
    if (!initialized_) return -1;
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    if (alsa < 0) return -1;
    const PaHostApiInfo* info = Pa_GetHostApiInfo(alsa);
    return info && info->defaultOutputDevice >= 0 ? info->defaultOutputDevice : -1;
}

std::vector<PortAudioSession::Device> PortAudioSession::UsableDevices() {
    return Usable(false);
}

std::vector<PortAudioSession::Device> PortAudioSession::UsableInputDevices() {
    return Usable(true);
}

std::vector<PortAudioSession::Device> PortAudioSession::Usable(bool input) {
    std::vector<Device> devices;
    if (!initialized_) return devices;
    const PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
    Quietly([&] {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            // Without the ALSA host API the index is negative and matches no device, so the list
            // stays empty.
            if (!info || info->hostApi != alsa ||
                (input ? info->maxInputChannels : info->maxOutputChannels) < 2)
                continue;
            PaStreamParameters stream{};
            stream.device = i;
            stream.channelCount = 2;
            stream.sampleFormat = paInt16;
            stream.suggestedLatency =
                input ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
            const PaError supported = input ? Pa_IsFormatSupported(&stream, nullptr, 44100.0)
                                            : Pa_IsFormatSupported(nullptr, &stream, 44100.0);
            if (supported == paFormatIsSupported) devices.push_back({info->name, i});
        }
    });
    return devices;
}

std::string PortAudioSession::NoDeviceReason() const {
    return initialized_ ? Pa_GetErrorText(paDeviceUnavailable) : initError_;
}

// Redirects file descriptor 2 itself, because C libraries write to it directly; what other threads
// print meanwhile is caught too. A memory file needs no reader, so the call cannot block on a full
// pipe. If the redirection cannot be set up, the call still runs, with its output left alone.
void PortAudioSession::Quietly(const std::function<void()>& call) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int sink = ::memfd_create("orvando-sound-log", MFD_CLOEXEC);
    if (saved < 0 || sink < 0 || ::dup2(sink, STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        if (sink >= 0) ::close(sink);
        call();
        return;
    }
    call();
    // Buffered text has to reach the memory file before descriptor 2 is put back.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string caught;
    char chunk[4096];
    ssize_t n = 0;
    // Reads from offset 0 by explicit position, as the writes left the file's own position at its
    // end.
    while ((n = ::pread(sink, chunk, sizeof chunk, static_cast<off_t>(caught.size()))) > 0)
        caught.append(chunk, static_cast<size_t>(n));
    ::close(sink);
    size_t begin = 0;
    while (begin < caught.size()) {
        size_t end = caught.find('\n', begin);
        if (end == std::string::npos) end = caught.size();
        // Empty lines are skipped and a last line needs no newline: "a\n\nb" logs "a" and "b".
        if (end > begin) Log(caught.substr(begin, end - begin));
        begin = end + 1;
    }
}

void PortAudioSession::SetLog(std::function<void(const std::string&)> log) {
    std::lock_guard<std::mutex> lock(LogMutex());
    LogFunction() = std::move(log);
}

void PortAudioSession::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(LogMutex());
    // Runs on the logging thread with the mutex held, so the function must not call Log or SetLog
    // itself: that would deadlock.
    if (LogFunction()) LogFunction()(line);
}

}  // namespace orvando
