// One update of the play control bar on a play tick, as the view asks for it every second
// tick of the play monitor: the indicator takes the play position and the position slider
// its share, and both repaint. The real bar on the offscreen platform, driven by the real
// player over the null card on the steady clock, a 10-minute wave. Prints the median and
// the 99th percentile against the goal; it measures and does not judge (exit status 0).
//
//   bench_play_bar [--updates N]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/null_output.h"
#include "audio/wave_player.h"
#include "core/platform/services.h"
#include "core/wave/wave_file_reader.h"
#include "ui/bar_slider.h"
#include "ui/play_control_bar.h"
#include "ui/time_display.h"

using namespace orvando;

namespace {

constexpr double kGoalMs = 0.5;
constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = kRate * 600;
// Between updates the clock moves on, so every update shows a new time, as in playback.
constexpr auto kTickGap = std::chrono::milliseconds(5);

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - (p > 0));
    return values[at];
}

void Put16(std::ofstream& out, uint16_t v) {
    out.put(char(v & 0xFF)).put(char(v >> 8));
}
void Put32(std::ofstream& out, uint32_t v) {
    Put16(out, uint16_t(v & 0xFFFF));
    Put16(out, uint16_t(v >> 16));
}

// A quiet 16-bit stereo wave: what it holds does not matter to the bar.
bool WriteWave(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const uint32_t bytes = kFrames * 4;
    out.write("RIFF", 4);
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 2);
    Put32(out, kRate);
    Put32(out, kRate * 4);
    Put16(out, 4);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    const std::vector<char> block(1 << 20, 0);
    for (uint32_t left = bytes; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, uint32_t(block.size()));
        out.write(block.data(), n);
        left -= n;
    }
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    int updates = 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--updates" && i + 1 < argc) {
            updates = std::atoi(argv[++i]);
            if (updates < 1) updates = 1;
        } else {
            std::fprintf(stderr, "usage: bench_play_bar [--updates N]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    const char* benchDir = std::getenv("BENCH_DIR");
    QTemporaryDir scratch(QString::fromUtf8(benchDir && *benchDir ? benchDir : "/tmp") +
                          "/orvando-playbar.XXXXXX");
    const std::string wave = scratch.path().toStdString() + "/ten-minutes.wav";
    if (!scratch.isValid() || !WriteWave(wave)) {
        std::fprintf(stderr, "bench_play_bar: cannot write %s\n", wave.c_str());
        return 1;
    }
    WaveFileReader reader;
    std::string error;
    if (!reader.Open(wave, &error)) {
        std::fprintf(stderr, "bench_play_bar: %s\n", error.c_str());
        return 1;
    }
    NullOutputSystem output;
    output.SetRealTime(true);
    WavePlayer player(output, reader, Services{Folders{}, nullptr, nullptr, nullptr});
    player.Attach();
    player.SetRange(0, kFrames);

    PlayControlBar bar;
    bar.SetPlayer(&player);
    bar.ReadVolume();
    bar.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    player.Play();

    std::vector<double> ms;
    ms.reserve(size_t(updates));
    for (int i = 0; i < updates; ++i) {
        std::this_thread::sleep_for(kTickGap);
        QElapsedTimer timer;
        timer.start();
        bar.ShowPlayPosition();
        bar.Indicator()->repaint();
        bar.PositionSlider()->repaint();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const std::string shown = bar.Indicator()->Text().toStdString();
    player.Stop();

    std::printf(
        "play control bar, one update on a play tick (indicator + position slider), "
        "offscreen, %d updates, last shown %s\n",
        updates, shown.c_str());
    std::printf("%-12s %10s %8s\n", "", "ms", "goal");
    const double median = Percentile(ms, 0.5);
    const double p99 = Percentile(ms, 0.99);
    std::printf("%-12s %10.3f %8.1f  %s\n", "median", median, kGoalMs,
                median < kGoalMs ? "ok" : "MISSED");
    std::printf("%-12s %10.3f %8.1f  %s\n", "p99", p99, kGoalMs, p99 < kGoalMs ? "ok" : "MISSED");
    return 0;
}
