#include "tests/support/pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace orvando::test {

namespace {

using Clock = std::chrono::steady_clock;

// Starts `argv` with stdin from `in` (or /dev/null), stdout to `out` (or /dev/null) and
// stderr to /dev/null; -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, int out = -1, int in = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Ends `pid` (TERM, then KILL after two seconds) and reaps it.
void End(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// pacat playing raw 16-bit stereo at 44.1 kHz into `sink` with 20 ms of latency, from `path`
// or, without one, from its standard input.
std::vector<std::string> PlaybackArgs(const std::string& sink, const std::string& path = "") {
    std::vector<std::string> argv = {"pacat",
                                     "--playback",
                                     "--raw",
                                     "--format=s16le",
                                     "--rate=44100",
                                     "--channels=2",
                                     "--latency-msec=20",
                                     "-d",
                                     sink};
    if (!path.empty()) argv.push_back(path);
    return argv;
}

bool Answers() {
    const pid_t pid = Spawn({"pactl", "info"});
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

bool Near(int16_t a, int16_t b, int tolerance) {
    return std::abs(int{a} - int{b}) <= tolerance;
}

}  // namespace

PulseServer::PulseServer(bool start) {
    // The socket's path must fit a socket address (108 bytes): a long TMPDIR is not used.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp && std::strlen(tmp) < 60 ? tmp : "/tmp";
    std::string pattern = base + "/orvando-pulse-XXXXXX";
    if (::mkdtemp(pattern.data())) dir_ = pattern + "/";
    std::filesystem::create_directories(dir_ + "run");
    std::filesystem::create_directories(dir_ + "state");
    std::filesystem::permissions(dir_ + "run", std::filesystem::perms::owner_all);
    WriteFile(
        dir_ + "test.pa",
        "load-module module-native-protocol-unix auth-anonymous=1 auth-cookie-enabled=0 socket=" +
            dir_ +
            "native\n"
            // Without norewinds the monitor loses a part of what was played.
            "load-module module-null-sink sink_name=test_sink rate=44100 channels=2 "
            "norewinds=1\n"
            // A second sink, for a program that plays and records at once (monitor thru)
            // without hearing itself.
            "load-module module-null-sink sink_name=thru_sink rate=44100 channels=2 "
            "norewinds=1\n"
            "set-default-sink test_sink\n"
            "set-default-source test_sink.monitor\n");
    WriteFile(dir_ + "client.conf", "autospawn = no\n");
    // Our own (empty) daemon.conf: a home the user cannot read stops the server otherwise.
    WriteFile(dir_ + "daemon.conf", "");
    ::setenv("PULSE_SERVER", ("unix:" + dir_ + "native").c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (dir_ + "run").c_str(), 1);
    ::setenv("PULSE_STATE_PATH", (dir_ + "state").c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (dir_ + "client.conf").c_str(), 1);
    ::setenv("PULSE_CONFIG", (dir_ + "daemon.conf").c_str(), 1);
    if (start && !Start(&startError_) && startError_.empty()) startError_ = "not started";
}

PulseServer::~PulseServer() {
    Stop();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool PulseServer::Start(std::string* error) {
    Stop();
    // -n: only our script; no idle exit, or it quits after some 20 s without clients; real-time
    // scheduling where it may (root), so that a busy machine does not starve the null sink.
    pid_ =
        Spawn({"pulseaudio", "-n", "-F", dir_ + "test.pa", "--daemonize=no", "--exit-idle-time=-1",
               "--high-priority=yes", "--realtime=yes", "--log-target=file:" + dir_ + "pulse.log"});
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (pid_ > 0) {
        if (Answers()) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        if (Clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    if (error)
        *error =
            "the test sound server did not start; its log says:\n" + ReadFile(dir_ + "pulse.log");
    return false;
}

void PulseServer::Stop() {
    End(pid_);
    pid_ = -1;
}

MonitorRecording::MonitorRecording(const std::string& source) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    pid_ = Spawn({"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                  "--latency-msec=5", "-d", source},
                 pipe[1]);
    ::close(pipe[1]);
    fd_ = pipe[0];
    reader_ = std::thread([this] { Read(); });
    // The monitor gives silence while nothing plays: its first samples say parec is connected.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!started_ && Clock::now() < deadline) {
        started_ = Frames() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

MonitorRecording::~MonitorRecording() {
    Stop();
}

void MonitorRecording::Read() {
    char chunk[16384];
    ssize_t n = 0;
    while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.append(chunk, static_cast<size_t>(n));
    }
}

size_t MonitorRecording::Frames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_.size() / 4;
}

std::vector<int16_t> MonitorRecording::Stop() {
    End(pid_);
    pid_ = -1;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int16_t> samples(bytes_.size() / 4 * 2);
    std::memcpy(samples.data(), bytes_.data(), samples.size() * sizeof(int16_t));
    return samples;
}

SinkPlayback::SinkPlayback(const std::vector<int16_t>& samples, const std::string& sink) {
    // A pacat that ends early must not end the test with SIGPIPE: the write fails instead.
    ::signal(SIGPIPE, SIG_IGN);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    pid_ = Spawn(PlaybackArgs(sink), -1, pipe[0]);
    ::close(pipe[0]);
    const int fd = pipe[1];
    writer_ = std::thread([this, fd, samples] {
        const char* bytes = reinterpret_cast<const char*>(samples.data());
        size_t left = samples.size() * sizeof(int16_t);
        while (left > 0) {
            const ssize_t n = ::write(fd, bytes, left);
            if (n <= 0) break;
            bytes += n;
            left -= static_cast<size_t>(n);
        }
        ::close(fd);
        written_.store(true);
    });
}

FilePlayback::FilePlayback(const std::string& path, const std::string& sink)
    : pid_(Spawn(PlaybackArgs(sink, path))) {}

FilePlayback::~FilePlayback() {
    End(pid_);
}

SinkPlayback::~SinkPlayback() {
    // pacat first: a writer blocked on its full pipe then gives up.
    End(pid_);
    if (writer_.joinable()) writer_.join();
}

bool SinkPlayback::Wait(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!written_.load()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (writer_.joinable()) writer_.join();
    while (pid_ > 0) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

long FindSignal(const std::vector<int16_t>& recording, const std::vector<int16_t>& signal,
                int tolerance, size_t from) {
    const size_t head = std::min<size_t>(signal.size(), 128);
    for (size_t at = 2 * from; at + head <= recording.size(); at += 2) {
        size_t i = 0;
        while (i < head && Near(recording[at + i], signal[i], tolerance))
            ++i;
        if (i == head) return static_cast<long>(at / 2);
    }
    return -1;
}

size_t Mismatches(const std::vector<int16_t>& recording, size_t offset,
                  const std::vector<int16_t>& signal, int tolerance) {
    size_t wrong = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        const size_t at = 2 * offset + i;
        if (at >= recording.size() || !Near(recording[at], signal[i], tolerance)) ++wrong;
    }
    return wrong;
}

}  // namespace orvando::test
