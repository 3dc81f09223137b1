// The recorder's costs. Prints "RESULT name value" lines for bench/record_compare and a
// readable line for each; it measures, it does not judge (the exit status is 0 even when a
// goal is missed).
//
//   bench_record cpu [SECONDS]   on a private sound server: the CPU of this process while it
//                                records the null sink's monitor with monitoring, with and
//                                then without monitor thru (a known wave plays into the sink
//                                meanwhile), and the CPU of parec recording the same source
//   bench_record load [--seconds S] [--busy N]
//                                on a private sound server: an indexed wave played into the
//                                null sink and recorded from its monitor while N processes
//                                (default: one per core) spin; the take's lost, repeated and
//                                out-of-order frames and the input the recorder says it lost
//   bench_record long MINUTES    a take of MINUTES minutes on the null card's simulated clock,
//                                written to a file in $TMPDIR: the peak memory of the process
//
// The CPU is timed with getrusage, so both sides count every thread of their process.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/null_input.h"
#include "audio/null_output.h"
#include "audio/portaudio/portaudio_input_system.h"
#include "audio/portaudio/portaudio_system.h"
#include "audio/recorder.h"
#include "bench/index_tally.h"
#include "core/platform/command_ids.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/thread_priority.h"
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

// What the recording window does with the capture thread's posts: the time display, and the
// meters' copy of the last buffer.
void Pump(QueuePoster& poster, Recorder& recorder) {
    for (const PostedCommand& post : poster.Take()) {
        if (post.target != Target::RecordingWindow) continue;
        if (post.id == cmd::kRecordTime) recorder.OnTimeDisplay();
        if (post.id == cmd::kRecordMeters) recorder.MeterSamples();
    }
}

// The recording window's event loop for the CPU rows: it sleeps until something is posted,
// as a window's loop does, then handles what came.
class WindowPoster : public Poster {
  public:
    void Post(Target target, uint32_t id, int64_t param) override {
        queue_.Post(target, id, param);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            posted_ = true;
        }
        wake_.notify_one();
    }
    // Handles the posts until `until`.
    void Run(Recorder& recorder, Clock::time_point until) {
        while (Clock::now() < until) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait_until(lock, until, [&] { return posted_; });
                posted_ = false;
            }
            Pump(queue_, recorder);
        }
    }

  private:
    QueuePoster queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool posted_ = false;
};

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

// What a recorder cost while it recorded device `in` with monitoring on, and monitor thru
// when `thru`: the CPU seconds of this process over `seconds`, and the capture thread's wakes.
struct Cost {
    double cpu = 0;
    Recorder::Wakes wakes;
};

Cost RecorderCpu(InputSystem& input, OutputSystem& output, WaveFileWriter& writer,
                 test::TestEnv& env, int32_t in, bool thru, double seconds) {
    WindowPoster window;
    Services services = env.services();
    services.poster = &window;
    Recorder recorder(input, output, writer, services);
    recorder.SetDevice(in);
    recorder.SetMonitorThru(thru);
    recorder.StartMonitoring();
    recorder.StartRecording();
    // Past the start-up, whose probing of the devices is no part of recording.
    window.Run(recorder, Clock::now() + std::chrono::milliseconds(500));
    const double before = CpuSeconds();
    const Recorder::Wakes wakes = recorder.CaptureWakes();
    window.Run(recorder, Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds)));
    Cost cost;
    cost.cpu = CpuSeconds() - before;
    cost.wakes.signalled = recorder.CaptureWakes().signalled - wakes.signalled;
    cost.wakes.timedOut = recorder.CaptureWakes().timedOut - wakes.timedOut;
    recorder.StopRecording();
    recorder.StopMonitoring();
    return cost;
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
    const uint32_t frames = uint32_t((3 * seconds + 5) * kRate);
    std::vector<int16_t> tone(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i)
        tone[2 * i] = tone[2 * i + 1] = int16_t((i % 100) * 300 - 15000);
    const std::string tonePath = env.dir / "tone.raw";
    {
        std::ofstream file(tonePath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
    }
    test::FilePlayback playback(tonePath, "test_sink");

    const Cost thru = RecorderCpu(input, output, writer, env, int32_t(in), true, seconds);
    const Cost bare = RecorderCpu(input, output, writer, env, int32_t(in), false, seconds);
    const double theirs = ParecCpu("test_sink.monitor", seconds);
    ::unsetenv("PULSE_SINK");
    const auto perSecond = [&](uint64_t count) { return double(count) / seconds; };
    std::printf(
        "recording with monitoring and monitor thru: %.2f %% of a core; without monitor thru "
        "%.2f %%; parec %.2f %%\n"
        "capture thread wakes per second: %.1f by a device, %.1f timed out with monitor thru; "
        "%.1f and %.1f without\n",
        100 * thru.cpu / seconds, 100 * bare.cpu / seconds, 100 * theirs / seconds,
        perSecond(thru.wakes.signalled), perSecond(thru.wakes.timedOut),
        perSecond(bare.wakes.signalled), perSecond(bare.wakes.timedOut));
    Result("cpu_recorder_percent", 100 * thru.cpu / seconds);
    Result("cpu_recorder_no_thru_percent", 100 * bare.cpu / seconds);
    Result("cpu_parec_percent", 100 * theirs / seconds);
    Result("cpu_recorder_to_parec", theirs > 0 ? thru.cpu / theirs : 0);
    Result("cpu_recorder_no_thru_to_parec", theirs > 0 ? bare.cpu / theirs : 0);
    Result("cpu_capture_wakes_per_s", perSecond(thru.wakes.signalled + thru.wakes.timedOut));
    Result("cpu_capture_wakes_no_thru_per_s",
           perSecond(bare.wakes.signalled + bare.wakes.timedOut));
    return 0;
}

// The played wave says its own frame index, as the playback benchmarks' waves do:
// left = 0x2000 | (i & 0x1fff), right = i >> 13; loud, and never silence.
std::vector<int16_t> Indexed(uint32_t frames) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = int16_t(0x2000 | (i & 0x1fff));
        samples[2 * i + 1] = int16_t(i >> 13);
    }
    return samples;
}

// The frame index a recorded frame says, -1 for silence or anything else.
long IndexOf(int16_t left, int16_t right) {
    if ((left & 0xe000) != 0x2000 || right < 0) return -1;
    return long(left & 0x1fff) | long(right) << 13;
}

// The milliseconds of lost input the recorder told the user of at Stop, 0 when it told none.
double ToldLostMs(const ScriptedUi& ui) {
    for (const ScriptedUi::Message& message : ui.Messages()) {
        const size_t at = message.text.find(" ms of input were lost");
        if (at != std::string::npos) return std::atof(message.text.substr(0, at).c_str());
    }
    return 0;
}

// SECONDS of an indexed wave played into the null sink while the recorder records its
// monitor through PortAudio (monitoring on, as the window has it) with `cores` processes
// spinning; then every frame of the take is checked.
int Load(double seconds, long cores) {
    test::PulseServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "bench_record: %s\n", server.StartError().c_str());
        return 1;
    }
    test::TestEnv env;
    PortAudioInputSystem input;
    PortAudioSystem output;
    const std::vector<std::string> inputs = input.UsableDevices();
    const size_t in = Index(inputs, "pulse");
    if (in == inputs.size()) {
        std::fprintf(stderr, "bench_record: the sound server's ALSA device is missing\n");
        return 1;
    }
    const std::string path = env.dir / "RecFile.wav";
    WaveFileWriter writer(nullptr);
    if (!writer.Open(path, nullptr)) return 1;
    double before = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &before) != 1) before = -1;
        std::fclose(file);
    }
    const uint32_t frames = uint32_t(seconds * kRate);
    const std::vector<int16_t> wave = Indexed(frames);
    std::vector<pid_t> busy;
    bool played = false;
    // Started before the priority is raised, so that they run at the user's own.
    for (long c = 0; c < cores; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            volatile uint64_t spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0) busy.push_back(pid);
    }
    {
        // As the record command has it by default (Rec/Priority 1).
        RaisedPriority priority;
        Recorder recorder(input, output, writer, env.services());
        recorder.SetDevice(int32_t(in));
        recorder.StartMonitoring();
        recorder.StartRecording();
        {
            test::SinkPlayback playback(wave);
            const auto until = Clock::now() + std::chrono::duration<double>(seconds + 10);
            while (!(played = playback.Wait(0)) && Clock::now() < until) {
                Pump(env.poster, recorder);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The last frames through the sink and into a whole staging block.
            const auto tail = Clock::now() + std::chrono::milliseconds(1000);
            while (Clock::now() < tail) {
                Pump(env.poster, recorder);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        recorder.StopRecording();
        recorder.StopMonitoring();
    }
    for (pid_t pid : busy)
        ::kill(pid, SIGKILL);
    for (pid_t pid : busy)
        ::waitpid(pid, nullptr, 0);
    writer.Close();

    // The take: a 44-byte header, then 16-bit stereo frames.
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    const size_t header = 44;
    const size_t taken = bytes.size() > header ? (bytes.size() - header) / 4 : 0;
    std::vector<int16_t> take(2 * taken);
    if (taken) std::memcpy(take.data(), bytes.data() + header, 4 * taken);
    const bench::IndexTally t = bench::TallyIndexes(
        taken, frames, [&](size_t f) { return IndexOf(take[2 * f], take[2 * f + 1]); });
    const double toldMs = ToldLostMs(env.ui);
    std::printf(
        "%.0f s recorded with %ld busy processes (load average %.1f before them)%s: take of %zu "
        "frames, the wave from frame %zu on; lost %llu, repeated %llu, out of order %llu frames; "
        "%llu silent frames inside; the recorder told of %.0f ms of dropped input\n",
        seconds, cores, before, played ? "" : " (the playback did not end in time)", taken,
        t.offset, (unsigned long long)t.lost, (unsigned long long)t.repeated,
        (unsigned long long)t.disorder, (unsigned long long)t.silent, toldMs);
    Result("load_lost", double(t.lost));
    Result("load_repeated", double(t.repeated));
    Result("load_disorder", double(t.disorder));
    Result("load_silent", double(t.silent));
    Result("load_dropped_ms", toldMs);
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
    double seconds = 0;
    long busy = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--busy") == 0) busy = std::max(0, std::atoi(argv[i + 1]));
    }
    if (mode == "cpu") return Cpu(argc >= 3 ? std::atof(argv[2]) : 10.0);
    if (mode == "long" && argc >= 3) return Long(std::atoi(argv[2]));
    if (mode == "load") return Load(seconds ? seconds : 60, busy);
    std::fprintf(stderr,
                 "usage: bench_record cpu [SECONDS]\n"
                 "       bench_record long MINUTES\n"
                 "       bench_record load [--seconds S] [--busy N]\n");
    return 2;
}
