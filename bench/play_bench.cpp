// Playback through the real sound stack, each mode on a private sound server whose null
// sink's monitor gives back what was played: how long Play takes to be heard, how far the
// play cursor is from what is heard, the gap at a loop wrap, lost or repeated frames while
// every core is busy, and the cost of one play-monitor tick in the real editor window
// (offscreen). Prints "RESULT name value" lines for bench/play_compare and a readable line
// for each. It measures; it does not judge: the exit status is 0 even when a goal is missed.
//
//   bench_play latency|cursor|loop|load|tick [--runs N] [--seconds S] [--busy N]
//   bench_play cpu EDITOR WAVE [WARMUP_S [SECONDS]]
//
// The played waves say their own frame index: left = 0x2000 | (i & 0x1fff), right = i >> 13,
// so every frame is loud (-12 dBFS or more, clear of the clip) and none is silence.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/orvando_doc.h"
#include "audio/portaudio/portaudio_system.h"
#include "audio/wave_player.h"
#include "bench/index_tally.h"
#include "core/platform/command_ids.h"
#include "core/wave/wave_file_reader.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "ui/main_frame.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/visual_window.h"

extern char** environ;

using namespace orvando;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kRate = 44100;
constexpr double kFrameMs = 1000.0 / kRate;
// The recorder's fragment: the finer, the closer a read's time is to the arrival.
constexpr int kRecorderLatencyMs = 2;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void SleepMs(double ms) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - (p > 0));
    return values[at];
}

void Result(const char* name, double value) {
    std::printf("RESULT %s %.3f\n", name, value);
}

void WriteIndexed(const std::string& path, uint32_t frames) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = int16_t(0x2000 | (i & 0x1fff));
        samples[2 * i + 1] = int16_t(i >> 13);
    }
    test::WriteWave16(path, 2, kRate, samples);
}

// The frame index a monitor frame says, -1 for silence or anything else.
long Index(int16_t left, int16_t right) {
    if ((left & 0xe000) != 0x2000 || right < 0) return -1;
    return long(left & 0x1fff) | long(right) << 13;
}

// `parec` on the sink's monitor with the time of every read: frames[k] had arrived by
// times[k]. A read returns at most one fragment late (kRecorderLatencyMs plus the wake-up).
class TimedMonitor {
  public:
    TimedMonitor() {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        const std::string latency = "--latency-msec=" + std::to_string(kRecorderLatencyMs);
        const char* argv[] = {
            "parec",         "--raw", "--format=s16le",    "--rate=44100", "--channels=2",
            latency.c_str(), "-d",    "test_sink.monitor", nullptr};
        if (posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ))
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        fd_ = pipe[0];
        reader_ = std::thread([this] { Read(); });
        for (int i = 0; i < 1000 && Frames() == 0; ++i)
            SleepMs(5);
    }
    ~TimedMonitor() { Stop(); }

    bool Started() { return Frames() > 0; }
    size_t Frames() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_.size() / 4;
    }
    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // After Stop.
    long IndexAt(size_t frame) const {
        const auto* s = reinterpret_cast<const int16_t*>(bytes_.data());
        return Index(s[2 * frame], s[2 * frame + 1]);
    }
    bool Silent(size_t frame) const {
        const auto* s = reinterpret_cast<const int16_t*>(bytes_.data());
        return s[2 * frame] == 0 && s[2 * frame + 1] == 0;
    }
    size_t Size() const { return bytes_.size() / 4; }
    // When `frame` had arrived: the end of the read that brought it.
    Clock::time_point ArrivalOf(size_t frame) const {
        const auto it = std::upper_bound(ends_.begin(), ends_.end(), frame);
        return times_[size_t(it - ends_.begin())];
    }
    // The frame being heard at `t`: the last one of the latest read, and the real rate on
    // from there (never past what the next read brought).
    double FrameAt(Clock::time_point t) const {
        const auto it = std::upper_bound(times_.begin(), times_.end(), t);
        if (it == times_.begin()) return -1;
        const size_t r = size_t(it - times_.begin()) - 1;
        double frame = double(ends_[r]) - 1 + Ms(t - times_[r]) / kFrameMs;
        if (r + 1 < ends_.size()) frame = std::min(frame, double(ends_[r + 1]) - 1);
        return frame;
    }
    // The recorder's own resolution: the median time between reads and frames in a read.
    void PrintResolution() const {
        std::vector<double> gaps, sizes;
        for (size_t r = 1; r < times_.size(); ++r) {
            gaps.push_back(Ms(times_[r] - times_[r - 1]));
            sizes.push_back(double(ends_[r] - ends_[r - 1]));
        }
        std::printf(
            "  recorder: parec --latency-msec=%d, a read every %.2f ms (median), %.0f "
            "frames (%.2f ms) each\n",
            kRecorderLatencyMs, Percentile(gaps, 0.5), Percentile(sizes, 0.5),
            Percentile(sizes, 0.5) * kFrameMs);
    }

  private:
    void Read() {
        char chunk[65536];
        ssize_t n = 0;
        while ((n = ::read(fd_, chunk, sizeof chunk)) > 0) {
            const auto now = Clock::now();
            std::lock_guard<std::mutex> lock(mutex_);
            bytes_.append(chunk, size_t(n));
            times_.push_back(now);
            ends_.push_back(bytes_.size() / 4);
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::string bytes_;
    std::vector<Clock::time_point> times_;
    std::vector<size_t> ends_;  // frames received by the end of each read
};

// A private server, then PortAudio (which finds it), the indexed wave and a player on it.
struct Rig {
    test::PulseServer server;
    test::TestEnv env;
    std::unique_ptr<PortAudioSystem> output;
    WaveFileReader reader;
    std::unique_ptr<WavePlayer> player;
    uint32_t frames = 0;

    bool Load(uint32_t length, int bufferMs = 50) {
        if (!server.Running()) {
            std::fprintf(stderr, "bench_play: %s\n", server.StartError().c_str());
            return false;
        }
        output = std::make_unique<PortAudioSystem>();
        frames = length;
        const std::string path = env.dir / "indexed.wav";
        WriteIndexed(path, frames);
        std::string error;
        if (!reader.Open(path, &error)) {
            std::fprintf(stderr, "bench_play: %s\n", error.c_str());
            return false;
        }
        env.profile->WriteInt("Play", "BufSize", bufferMs);
        player = std::make_unique<WavePlayer>(*output, reader, env.services());
        player->Attach();
        player->SetRange(0, frames);
        return true;
    }
};

int Latency(int runs) {
    Rig rig;
    if (!rig.Load(kRate * 2)) return 1;
    TimedMonitor monitor;
    if (!monitor.Started()) return 1;
    std::vector<Clock::time_point> starts;
    std::vector<size_t> marks;
    for (int run = 0; run < runs; ++run) {
        marks.push_back(monitor.Frames());
        rig.player->SetRange(0, rig.frames);
        starts.push_back(Clock::now());
        rig.player->Play();
        SleepMs(300);
        rig.player->Stop();
        SleepMs(200);
    }
    SleepMs(100);
    monitor.Stop();
    std::vector<double> ms;
    for (size_t run = 0; run < starts.size(); ++run) {
        size_t f = marks[run];
        while (f < monitor.Size() && monitor.Silent(f))
            ++f;
        if (f < monitor.Size()) ms.push_back(Ms(monitor.ArrivalOf(f) - starts[run]));
    }
    std::printf(
        "Play to the first sound at the monitor, BufSize 50, %zu runs: median %.1f ms, "
        "worst %.1f ms\n",
        ms.size(), Percentile(ms, 0.5), Percentile(ms, 1.0));
    monitor.PrintResolution();
    Result("latency_median_ms", Percentile(ms, 0.5));
    Result("latency_worst_ms", Percentile(ms, 1.0));
    return 0;
}

int Cursor(double seconds) {
    Rig rig;
    if (!rig.Load(uint32_t((seconds + 2) * kRate))) return 1;
    TimedMonitor monitor;
    if (!monitor.Started()) return 1;
    std::vector<std::pair<Clock::time_point, uint32_t>> samples;
    rig.player->Play();
    const auto begin = Clock::now();
    while (Ms(Clock::now() - begin) < seconds * 1000) {
        SleepMs(7);
        const uint32_t position = rig.player->GetPosition();
        samples.emplace_back(Clock::now(), position);
    }
    rig.player->Stop();
    monitor.Stop();
    std::vector<double> diffs, signedDiffs;
    for (const auto& [t, position] : samples) {
        const double frame = monitor.FrameAt(t);
        if (frame < 0) continue;
        const long heard = monitor.IndexAt(size_t(frame));
        if (heard < 0 || position == 0) continue;  // not started yet
        const double d =
            (double(position) - double(heard) - (frame - std::floor(frame))) * kFrameMs;
        signedDiffs.push_back(d);
        diffs.push_back(std::fabs(d));
    }
    std::printf(
        "play cursor − frame heard, %zu moments over %.0f s: median |d| %.1f ms, worst "
        "%.1f ms (signed median %+.1f ms: + is ahead of the sound)\n",
        diffs.size(), seconds, Percentile(diffs, 0.5), Percentile(diffs, 1.0),
        Percentile(signedDiffs, 0.5));
    monitor.PrintResolution();
    Result("cursor_median_ms", Percentile(diffs, 0.5));
    Result("cursor_worst_ms", Percentile(diffs, 1.0));
    return 0;
}

int Loop(int wraps) {
    Rig rig;
    if (!rig.Load(kRate * 3)) return 1;
    const uint32_t a = kRate, b = kRate + kRate / 2;  // half a second
    TimedMonitor monitor;
    if (!monitor.Started()) return 1;
    rig.player->SetRange(a, b);
    rig.player->StartPlay(true);
    SleepMs((wraps + 0.7) * 500);
    rig.player->Stop();
    SleepMs(100);
    monitor.Stop();
    // Walk the heard indices: each jump back to the loop start is a wrap.
    long last = -1;
    size_t silent = 0;
    int found = 0, faults = 0;
    double worstGap = 0, worstOverrun = 0;
    for (size_t f = 0; f < monitor.Size(); ++f) {
        const long i = monitor.IndexAt(f);
        if (i < 0) {
            if (last >= 0) ++silent;
            continue;
        }
        if (last >= 0 && i != last + 1) {
            if (i < last) {
                ++found;
                const long missingEnd = std::max(0L, long(b) - 1 - last);
                const long overrun = std::max(0L, last - (long(b) - 1));
                const long missingStart = std::max(0L, i - long(a));
                worstGap = std::max(worstGap,
                                    double(silent + size_t(missingEnd + missingStart)) * kFrameMs);
                worstOverrun = std::max(worstOverrun, double(overrun) * kFrameMs);
                if (i < long(a)) ++faults;
            } else {
                ++faults;
            }
        }
        silent = 0;
        last = i;
    }
    std::printf(
        "loop wrap, range of %u frames, %d wraps heard: worst gap (silence + range frames "
        "missing) %.2f ms, worst overrun past the end %.2f ms, %d other jumps\n",
        b - a, found, worstGap, worstOverrun, faults);
    Result("loop_wraps", found);
    Result("loop_gap_ms", worstGap);
    Result("loop_overrun_ms", worstOverrun);
    Result("loop_other_jumps", faults);
    return 0;
}

int Load(double seconds, long cores) {
    Rig rig;
    if (!rig.Load(uint32_t(seconds * kRate))) return 1;
    TimedMonitor monitor;
    if (!monitor.Started()) return 1;
    // Other work on the machine adds to ours: say how much there was.
    double before = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &before) != 1) before = -1;
        std::fclose(file);
    }
    std::vector<pid_t> busy;
    for (long c = 0; c < cores; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            volatile uint64_t spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0) busy.push_back(pid);
    }
    rig.player->Play();
    const auto begin = Clock::now();
    while (rig.player->GetPosition() < rig.frames &&
           Ms(Clock::now() - begin) < seconds * 1000 + 3000)
        SleepMs(50);
    SleepMs(200);
    rig.player->Stop();
    for (pid_t pid : busy)
        ::kill(pid, SIGKILL);
    for (pid_t pid : busy)
        ::waitpid(pid, nullptr, 0);
    monitor.Stop();
    const bench::IndexTally t = bench::TallyIndexes(monitor.Size(), rig.frames,
                                                    [&](size_t f) { return monitor.IndexAt(f); });
    std::printf(
        "%.0f s with %ld busy processes (load average %.1f before them): lost %llu, repeated "
        "%llu, out of order %llu frames; %llu silent frames inside\n",
        seconds, cores, before, (unsigned long long)t.lost, (unsigned long long)t.repeated,
        (unsigned long long)t.disorder, (unsigned long long)t.silent);
    Result("load_lost", double(t.lost));
    Result("load_repeated", double(t.repeated));
    Result("load_disorder", double(t.disorder));
    Result("load_silent", double(t.silent));
    return 0;
}

// The editor's window on the offscreen platform, playing a long wave through the server with
// the visual window (the real spectrum analyser), both meters and auto trace: its own ticker
// is stopped and its post made here, then the events it caused handled (the meters', the
// visual window's and the view's repaints, the play bar).
int Tick(int runs) {
    test::PulseServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "bench_play: %s\n", server.StartError().c_str());
        return 1;
    }
    PortAudioSystem output;
    test::TestEnv env;
    env.InstallPlugin("Kvs/Spectrum Analyzer.kvs");
    env.profile->WriteInt("VisualDlg", "Use", 1);
    env.profile->WriteInt("Play", "AutoTrace", 1);
    env.profile->WriteInt("Play", "OpenSoonPlay", 1);
    const std::string wave = env.dir / "indexed.wav";
    WriteIndexed(wave, kRate * 120);
    const std::string runtime = env.dir / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QtPoster poster;
    QtUiPort ui(poster);
    Application app(env.folders);
    if (!app.ClaimInstance("", runtime)) return 1;
    app.Start(&poster, &ui, "", &output);
    int result = 0;
    {
        CMainFrame frame(app, poster, ui);
        frame.resize(1280, 720);
        frame.show();
        frame.OpenDocument(wave);
        const auto pump = [] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        for (int i = 0;
             i < 200 && !(app.Document()->Player() && app.Document()->Player()->IsPlaying()); ++i) {
            pump();
            SleepMs(10);
        }
        VisualWindow* visual = frame.GetVisualWindow();
        if (!app.Document()->Player() || !app.Document()->Player()->IsPlaying() || !visual ||
            !visual->CurrentVisual()) {
            std::fprintf(stderr, "bench_play: the editor did not play with its visual\n");
            result = 1;
        } else {
            PlayMonitor& monitor = visual->Monitor();
            monitor.Ticker().Stop();
            pump();
            // The tick as the ticker's post arrives (the window's repaint follows it), then
            // the events it caused; and Tick alone.
            std::vector<double> ticks, whole;
            for (int run = 0; run < 2 * runs; ++run) {
                SleepMs(3);
                QElapsedTimer timer;
                timer.start();
                if (run % 2) {
                    monitor.Tick();
                    ticks.push_back(double(timer.nsecsElapsed()) / 1e6);
                } else {
                    poster.Post(Target::VisualWindow, cmd::kMonitorTick, 0);
                    pump();
                    whole.push_back(double(timer.nsecsElapsed()) / 1e6);
                }
                pump();
            }
            std::printf(
                "play-monitor tick, %d ticks, window %dx%d, visual \"%s\" %dx%d: Tick() "
                "median %.3f ms, p99 %.3f ms; with the repaints it causes median %.3f "
                "ms, p99 %.3f ms\n",
                runs, frame.width(), frame.height(), visual->CurrentName().c_str(), visual->width(),
                visual->height(), Percentile(ticks, 0.5), Percentile(ticks, 0.99),
                Percentile(whole, 0.5), Percentile(whole, 0.99));
            Result("tick_median_ms", Percentile(whole, 0.5));
            Result("tick_p99_ms", Percentile(whole, 0.99));
            Result("tick_alone_median_ms", Percentile(ticks, 0.5));
            Result("tick_alone_p99_ms", Percentile(ticks, 0.99));
            app.Document()->Player()->Stop();
        }
        frame.close();
    }
    return result;
}

// Starts `argv` with `env` added to ours, its output to /dev/null; -1 when it cannot start.
pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, vars;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (char** e = environ; *e; ++e)
        vars.push_back(*e);
    for (const std::string& var : env)
        vars.push_back(const_cast<char*>(var.c_str()));
    vars.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data())) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// utime + stime (seconds) and the name of a process (all its threads) or of one of its
// threads, from its stat file; < 0 when it is gone.
double CpuSeconds(const std::string& stat, std::string* name = nullptr) {
    FILE* file = std::fopen(stat.c_str(), "r");
    if (!file) return -1;
    char line[4096] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[n] = 0;
    // The fields after the command name, which may hold spaces, from its closing parenthesis.
    const char* open = std::strchr(line, '(');
    const char* p = std::strrchr(line, ')');
    unsigned long long utime = 0, stime = 0;
    if (!open || !p ||
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return -1;
    if (name) *name = std::string(open + 1, p);
    return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

// Each thread's CPU seconds by thread id, with its name.
std::map<std::string, std::pair<std::string, double>> ThreadCpu(pid_t pid) {
    std::map<std::string, std::pair<std::string, double>> threads;
    std::error_code ec;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::string name;
        const double seconds = CpuSeconds(task.path().string() + "/stat", &name);
        if (seconds >= 0) threads[task.path().filename().string()] = {name, seconds};
    }
    return threads;
}

// The share of one core `pid` takes over `seconds` after `warmup`, while the monitor hears
// sound, and the threads that took the most; -1 when the process ended or nothing was heard.
double CpuWhilePlaying(pid_t pid, double warmup, double seconds) {
    SleepMs(warmup * 1000);
    test::MonitorRecording heard;
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    const auto threadsBefore = ThreadCpu(pid);
    const double before = CpuSeconds(stat);
    const auto begin = Clock::now();
    SleepMs(seconds * 1000);
    const double after = CpuSeconds(stat);
    const auto threadsAfter = ThreadCpu(pid);
    const double wall = Ms(Clock::now() - begin) / 1000;
    const std::vector<int16_t> samples = heard.Stop();
    const bool sound =
        std::any_of(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
    if (before < 0 || after < 0 || !sound) return -1;
    std::vector<std::pair<double, std::string>> busiest;
    for (const auto& [tid, thread] : threadsAfter) {
        const auto was = threadsBefore.find(tid);
        const double used = thread.second - (was == threadsBefore.end() ? 0 : was->second.second);
        busiest.emplace_back(100 * used / wall, thread.first + " " + tid);
    }
    std::sort(busiest.rbegin(), busiest.rend());
    std::printf("  pid %d, its busiest threads:", int(pid));
    for (size_t i = 0; i < busiest.size() && i < 5 && busiest[i].first > 0; ++i)
        std::printf(" %s %.2f %%;", busiest[i].second.c_str(), busiest[i].first);
    std::printf("\n");
    return 100 * (after - before) / wall;
}

void End(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
        SleepMs(10);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The editor's share of a core while it plays `wave` with auto trace and both meters, and
// the spectrum window when `visual`: a fresh home and runtime folder, under Xvfb when `xvfb`.
double EditorCpu(const std::string& program, const std::string& wave, double warmup, double seconds,
                 bool visual, bool xvfb) {
    test::TestEnv env;  // its home is the editor's
    env.profile->WriteInt("VisualDlg", "Use", visual ? 1 : 0);
    env.profile->WriteInt("Play", "AutoTrace", 1);
    env.profile->WriteInt("Play", "OpenSoonPlay", 1);
    const std::string runtime = env.dir / "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::vector<std::string> vars = {"ORVANDO_HOME=" + env.folders.home,
                                     "XDG_RUNTIME_DIR=" + runtime};
    std::vector<std::string> argv = {program, wave};
    const std::string pidFile = env.dir / "editor.pid";
    if (xvfb)  // the editor's own pid, not the wrapper's
        argv = {"xvfb-run",
                "-a",
                "-s",
                "-screen 0 1600x1000x24",
                "sh",
                "-c",
                "echo $$ > '" + pidFile + "'; exec \"$0\" \"$@\"",
                program,
                wave};
    else
        vars.push_back("QT_QPA_PLATFORM=offscreen");
    const pid_t launched = Launch(argv, vars);
    pid_t editor = xvfb ? -1 : launched;
    for (int i = 0; i < 500 && editor <= 0; ++i) {
        SleepMs(10);
        if (FILE* file = std::fopen(pidFile.c_str(), "r")) {
            if (std::fscanf(file, "%d", &editor) != 1) editor = -1;
            std::fclose(file);
        }
    }
    const double cpu = editor > 0 ? CpuWhilePlaying(editor, warmup, seconds) : -1;
    End(editor);
    if (xvfb) End(launched);
    return cpu;
}

// The editor as the goal has it, the same without the spectrum window (to show its part),
// and paplay on the same file, all on one server and measured the same way.
int Cpu(const std::string& program, const std::string& wave, double warmup, double seconds) {
    test::PulseServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "bench_play: %s\n", server.StartError().c_str());
        return 1;
    }
    const bool xvfb = ::access("/usr/bin/xvfb-run", X_OK) == 0;
    const double ours = EditorCpu(program, wave, warmup, seconds, true, xvfb);
    const double bare = EditorCpu(program, wave, warmup, seconds, false, xvfb);
    const pid_t paplay = Launch({"paplay", wave}, {});
    const double theirs = paplay > 0 ? CpuWhilePlaying(paplay, warmup, seconds) : -1;
    End(paplay);
    std::printf(
        "CPU of one core over %.0f s after %.0f s of warm-up (editor under %s): editor "
        "%.2f %% (without the spectrum window %.2f %%), paplay %.2f %% (-1: it did not "
        "play)\n",
        seconds, warmup, xvfb ? "Xvfb" : "the offscreen platform", ours, bare, theirs);
    std::printf("RESULT cpu_display %s\n", xvfb ? "xvfb" : "offscreen");
    Result("cpu_editor_percent", ours);
    Result("cpu_editor_no_visual_percent", bare);
    Result("cpu_paplay_percent", theirs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    int runs = 0;
    double seconds = 0;
    long busy = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1.0, std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--busy") == 0) busy = std::max(0, std::atoi(argv[i + 1]));
    }
    if (mode == "latency") return Latency(runs ? runs : 20);
    if (mode == "cursor") return Cursor(seconds ? seconds : 10);
    if (mode == "loop") return Loop(runs ? runs : 8);
    if (mode == "load") return Load(seconds ? seconds : 60, busy);
    if (mode == "tick") return Tick(runs ? runs : 1000);
    if (mode == "cpu" && argc >= 4)
        return Cpu(argv[2], argv[3], argc > 4 ? std::atof(argv[4]) : 5,
                   argc > 5 ? std::atof(argv[5]) : 30);
    std::fprintf(
        stderr,
        "usage: bench_play latency|cursor|loop|load|tick [--runs N] [--seconds S] [--busy N]\n"
        "       bench_play cpu EDITOR WAVE [WARMUP_S [SECONDS]]\n");
    return 2;
}
