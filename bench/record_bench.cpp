// The recorder's costs. Prints "RESULT name value" lines for bench/record_compare and a
// readable line for each; it measures, it does not judge (the exit status is 0 even when a
// goal is missed).
//
//   bench_record cpu [SECONDS]   on a private sound server: the CPU of this process while it
//                                records the null sink's monitor with monitoring and monitor
//                                thru on (a known wave plays into the sink meanwhile), and
//                                the CPU of parec recording the same source as long
//   bench_record long MINUTES    a take of MINUTES minutes on the null card's simulated clock,
//                                written to a file in $TMPDIR: the peak memory of the process
//
// Timed with getrusage, so both sides count every thread of their process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/null_input.h"
#include "audio/null_output.h"
#include "audio/portaudio/portaudio_input_system.h"
#include "audio/portaudio/portaudio_system.h"
#include "audio/recorder.h"
#include "core/platform/command_ids.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_writer.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"

extern char** environ;

using namespace orvando;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kRate = 44100;

void Result(const char* name, double value) {
    std::printf("RESULT %s %.2f\n", name, value);
}

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// What the recording window does with the capture thread's posts: the time display.
void Pump(QueuePoster& poster, Recorder& recorder) {
    for (const PostedCommand& post : poster.Take())
        if (post.target == Target::RecordingWindow && post.id == cmd::kRecordTime)
            recorder.OnTimeDisplay();
}

size_t Index(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return names.size();
}

// The CPU seconds of `parec` recording `source` into /dev/null for `seconds`.
double ParecCpu(const std::string& source, double seconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {
        "parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2", "-d", source};
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "parec", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return -1;
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

int Cpu(double seconds) {
    test::PulseServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "bench_record: %s\n", server.StartError().c_str());
        return 1;
    }
    // Monitor thru plays on the second sink, so that the recorder does not hear itself.
    ::setenv("PULSE_SINK", "thru_sink", 1);
    test::TestEnv env;
    PortAudioInputSystem input;
    PortAudioSystem output;
    const std::vector<std::string> inputs = input.UsableDevices();
    const std::vector<std::string> outputs = output.UsableDevices();
    const size_t in = Index(inputs, "pulse");
    const size_t out = Index(outputs, "pulse");
    if (in == inputs.size() || out == outputs.size()) {
        std::fprintf(stderr, "bench_record: the sound server's ALSA device is missing\n");
        return 1;
    }
    env.profile->WriteInt("Play", "Dev", int(out));
    WaveFileWriter writer(nullptr);
    if (!writer.Open(env.dir / "RecFile.wav", nullptr)) return 1;

    // Something to record: a loud tone for longer than both runs.
    const uint32_t frames = uint32_t((2 * seconds + 4) * kRate);
    std::vector<int16_t> tone(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i)
        tone[2 * i] = tone[2 * i + 1] = int16_t((i % 100) * 300 - 15000);
    test::SinkPlayback playback(tone);

    double ours = 0;
    {
        Recorder recorder(input, output, writer, env.services());
        recorder.SetDevice(int32_t(in));
        recorder.SetMonitorThru(true);
        recorder.StartMonitoring();
        recorder.StartRecording();
        // Past the start-up, whose probing of the devices is no part of recording.
        const auto warm = Clock::now() + std::chrono::milliseconds(500);
        while (Clock::now() < warm) {
            Pump(env.poster, recorder);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const double before = CpuSeconds();
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            // The window's event loop wakes for each post; 10 ms is about as often.
            Pump(env.poster, recorder);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ours = CpuSeconds() - before;
        recorder.StopRecording();
        recorder.StopMonitoring();
    }
    const double theirs = ParecCpu("test_sink.monitor", seconds);
    ::unsetenv("PULSE_SINK");
    std::printf("recording with monitoring and monitor thru: %.2f %% of a core; parec %.2f %%\n",
                100 * ours / seconds, 100 * theirs / seconds);
    Result("cpu_recorder_percent", 100 * ours / seconds);
    Result("cpu_parec_percent", 100 * theirs / seconds);
    return 0;
}

// The peak resident memory of this process so far, in MB.
double PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

int Long(int minutes) {
    test::TestEnv env;
    NullInputSystem input;
    NullOutputSystem output;
    WaveFileWriter writer(nullptr);
    const std::string path = env.dir / "RecFile.wav";
    if (!writer.Open(path, nullptr)) return 1;
    const auto start = Clock::now();
    {
        Recorder recorder(input, output, writer, env.services());
        recorder.StartMonitoring();
        recorder.StartRecording();
        const uint64_t buffers = uint64_t(minutes) * 60 * kRate / Recorder::kBufferFrames;
        // Half a ring at a time, each once the capture thread has queued the whole ring again.
        for (uint64_t done = 0; done < buffers && recorder.IsRecording();) {
            if (!input.WaitForQueue(Recorder::kBuffers, std::chrono::seconds(10))) break;
            const uint64_t n = std::min<uint64_t>(Recorder::kBuffers / 2, buffers - done);
            input.Advance(uint32_t(n) * Recorder::kBufferFrames);
            done += n;
            Pump(env.poster, recorder);
        }
        input.WaitForQueue(Recorder::kBuffers, std::chrono::seconds(10));
        Pump(env.poster, recorder);
        recorder.StopRecording();
        recorder.StopMonitoring();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    uint32_t rate = 0, bits = 0, channels = 0, total = 0;
    writer.GetFormat(&rate, &bits, &channels, &total);
    std::printf("a %d-minute take (%u frames written in %.1f s): peak memory %.1f MB\n", minutes,
                writer.Written(), seconds, PeakMegabytes());
    writer.Close();
    Result("take_minutes", minutes);
    Result("take_frames", writer.Written());
    Result("peak_memory_mb", PeakMegabytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "cpu") return Cpu(argc >= 3 ? std::atof(argv[2]) : 10.0);
    if (mode == "long" && argc >= 3) return Long(std::atoi(argv[2]));
    std::fprintf(stderr,
                 "usage: bench_record cpu [SECONDS]\n"
                 "       bench_record long MINUTES\n");
    return 2;
}
