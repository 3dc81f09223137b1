// The waveform view painting the real widget on the offscreen platform, 1600 × 600 pixels of
// wave area, over a long wave with a valid peak summary: a full repaint at every zoom level,
// a scroll by a tenth of the width, a play tick (the cursor moves, nothing scrolls), and Zoom
// Normal right after an open while the peak scan still runs. Prints one table with the goals.
// It measures; it does not judge: the exit status is 0 even when a goal is missed.
//
//   bench_view [--minutes N] [--runs N] [--wave PATH] [--snapshot PNG]
//
// Without --wave it writes a wave with bench_make_wave (beside this program) into BENCH_DIR
// (default /tmp) and removes it afterwards.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "audio/sound_player.h"
#include "bench/bench_support.h"
#include "core/platform/folders.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/store/wave_store.h"
#include "ui/orvando_view.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"

using namespace orvando;
using namespace orvando::bench;

namespace {

constexpr int kWidth = 1600;
constexpr int kWaveHeight = 600;

// Plays: the bench moves its position on before every tick.
class TickingPlayer : public SoundPlayer {
  public:
    uint32_t position = 0;
    void Stop() override { playing_ = false; }
    void Play() override { playing_ = true; }
    uint32_t GetPosition() override { return position; }
    bool IsPlaying() const override { return playing_; }
    bool Loops() const override { return false; }
    void SetRange(uint32_t, uint32_t) override {}

  private:
    bool playing_ = true;
};

double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Row {
    std::string what;
    double ms;
    double goal;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_view [--minutes N] [--runs N] [--wave PATH] [--snapshot PNG]\n");
    return 2;
}

bool Positive(const char* text, int* value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 100000) return false;
    *value = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60;
    int runs = 15;
    std::string wave;
    std::string snapshot;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--minutes") {
            if (!Positive(value, &minutes)) return Usage();
        } else if (option == "--runs") {
            if (!Positive(value, &runs)) return Usage();
        } else if (option == "--wave") {
            wave = value;
        } else if (option == "--snapshot") {
            snapshot = value;
        } else {
            return Usage();
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    const char* benchDir = std::getenv("BENCH_DIR");
    QTemporaryDir scratch(QString::fromUtf8(benchDir && *benchDir ? benchDir : "/tmp") +
                          "/orvando-view.XXXXXX");
    if (!scratch.isValid()) {
        std::fprintf(stderr, "bench_view: cannot make a scratch folder\n");
        return 1;
    }
    const std::string folder = scratch.path().toStdString() + "/";
    if (wave.empty()) {
        wave = folder + "long.wav";
        const QString maker =
            QString::fromStdString(WithTrailingSlash(Folders::ExecutableFolder())) +
            "bench_make_wave";
        const int status = QProcess::execute(
            maker,
            {QString::fromStdString(wave), QString::number(minutes * 60), "16", "2", "44100"});
        if (status != 0) {
            std::fprintf(stderr, "bench_view: %s failed\n", maker.toUtf8().constData());
            return 1;
        }
    }

    // A home of its own; no peak caches, so that every open scans.
    const std::string home = folder + "home/";
    std::filesystem::create_directories(home);
    Folders folders{WithTrailingSlash(Folders::ExecutableFolder()), home};
    Profile profile(folders.IniPath());
    profile.WriteInt("File", "UseCache", 0);
    QtPoster poster;
    QtUiPort ui(poster);
    COrvandoDoc doc(Services{folders, &profile, &poster, &ui});
    if (!doc.Files().OpenPath(wave)) {
        std::fprintf(stderr, "bench_view: cannot open %s\n", wave.c_str());
        return 1;
    }
    doc.WaitForJobs();
    QCoreApplication::sendPostedEvents();

    COrvandoView view(doc, profile, folders, poster);
    view.resize(kWidth, kWaveHeight + WaveViewModel::kScrollBarHeight);
    view.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    WaveViewModel& model = view.Model();
    auto post = [&](uint32_t id) {
        poster.Post(Target::View, id, 0);
        QCoreApplication::sendPostedEvents(&view);
    };
    post(cmd::kInitialUpdate);
    const uint32_t length = model.Length();
    std::vector<Row> rows;

    // Full repaints from Zoom Max out to Zoom Min, in the middle of the wave.
    view.OnCommand(cmdid::kZoomMax);
    for (;;) {
        model.CenterOn(length / 2);
        std::vector<double> times;
        for (int r = 0; r < runs; ++r)
            times.push_back(Milliseconds([&] {
                model.RequestFullRedraw();
                view.repaint();
            }));
        rows.push_back({"full repaint" + view.ZoomPaneText().toStdString(), Median(times), 8});
        if (!view.IsEnabled(cmdid::kZoomOut)) break;
        view.OnCommand(cmdid::kZoomOut);
    }

    // A new document's level (N 16, D 1), which no single command reaches.
    auto startLevel = [&] {
        doc.Store().Zoom().numerator = 16;
        doc.Store().Zoom().denominator = 1;
        post(cmd::kWaveChanged);
    };

    // Scrolling by a tenth of the width, at the start level and at Zoom Max.
    for (bool deepest : {false, true}) {
        if (deepest)
            view.OnCommand(cmdid::kZoomMax);
        else
            startLevel();
        const uint32_t tenth = uint32_t(kWidth / 10) * uint32_t(model.FramesPerPixel());
        uint32_t centre = length / 4;
        model.CenterOn(centre);
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            centre += tenth;
            times.push_back(Milliseconds([&] {
                model.CenterOn(centre, false);
                view.repaint();
            }));
        }
        rows.push_back(
            {"scroll by 160 px at" + view.ZoomPaneText().toStdString(), Median(times), 3});
    }

    // A play tick during playback of a selection: the cursor moves by three columns (at
    // this level a tick moves it less, so this is the busier case), nothing scrolls.
    {
        startLevel();
        TickingPlayer player;
        view.SetPlayer(&player);
        const uint32_t centre = length / 3;
        model.CenterOn(centre);
        const uint32_t half = uint32_t(kWidth / 4) * uint32_t(model.FramesPerPixel());
        doc.Store().Selection().start = centre - half;
        doc.Store().Selection().end = centre + half;
        player.position = centre - half;
        model.RequestFullRedraw();
        view.repaint();
        std::vector<double> times;
        for (int r = 0; r < std::max(runs, 50); ++r) {
            player.position += 3 * uint32_t(model.FramesPerPixel());
            times.push_back(Milliseconds([&] { post(cmd::kPlayTick); }));
        }
        rows.push_back(
            {"play tick (cursor only)" + view.ZoomPaneText().toStdString(), Median(times), 1});
        if (!snapshot.empty()) view.grab().save(QString::fromStdString(snapshot));
        view.SetPlayer(nullptr);
        doc.Store().Selection().Clear();
    }

    // Zoom Normal right after an open, while the scan fills the summary.
    {
        std::vector<double> times;
        for (int r = 0; r < std::min(runs, 5); ++r) {
            if (!doc.Files().OpenPath(wave)) break;
            post(cmd::kInitialUpdate);
            const uint32_t filled = doc.Store().Peaks().Filled();
            times.push_back(Milliseconds([&] { view.OnCommand(cmdid::kZoomNormal); }));
            if (filled >= doc.Store().Peaks().Entries())
                std::fprintf(stderr, "bench_view: the scan had ended before Zoom Normal\n");
            doc.WaitForJobs();
            QCoreApplication::sendPostedEvents();
        }
        rows.push_back({"Zoom Normal during the scan", Median(times), 20});
    }

    std::printf(
        "waveform view, %d x %d wave area, %u frames (%.1f min) of 44.1 kHz stereo, "
        "median of %d\n",
        kWidth, kWaveHeight, length, double(length) / 44100 / 60, runs);
    std::printf("%-36s %10s %8s\n", "case", "ms", "goal");
    for (const Row& row : rows)
        std::printf("%-36s %10.3f %8.0f  %s\n", row.what.c_str(), row.ms, row.goal,
                    row.ms < row.goal ? "ok" : "MISSED");
    return 0;
}
