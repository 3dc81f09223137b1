// The effect dialog of the real editor on the offscreen platform, with the real plug-ins:
// how long an effect command takes from the menu to the dialog's first paint (the plug-in
// is loaded twice on the way: once to ask its version, once to use it), and how long a knob
// turn takes until the effect has its new value and the knob has repainted. Prints one table
// with the goals. It measures; it does not judge: the exit status is 0 even when a goal is
// missed.
//
//   bench_effect_dialog [--runs N] [--program DIR] [--snapshot PNG]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/orvando_doc.h"
#include "bench/bench_support.h"
#include "bench/first_paint.h"
#include "core/platform/folders.h"
#include "core/platform/profile.h"
#include "effects/effect_table.h"
#include "ui/effect_dialog.h"
#include "ui/knob.h"
#include "ui/main_frame.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"

using namespace orvando;
using namespace orvando::bench;

namespace {

void WriteSilence(const std::string& path, uint32_t frames) {
    const uint32_t bytes = frames * 4;
    std::vector<uint8_t> file(44 + bytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        file[at] = uint8_t(v);
        file[at + 1] = uint8_t(v >> 8);
    };
    std::copy_n("RIFF", 4, file.begin());
    put32(4, 36 + bytes);
    std::copy_n("WAVEfmt ", 8, file.begin() + 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 2);
    put32(24, 44100);
    put32(28, 44100 * 4);
    put16(32, 4);
    put16(34, 16);
    std::copy_n("data", 4, file.begin() + 36);
    put32(40, bytes);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    int runs = 15;
    std::string program = DefaultProgramFolder();
    QString snapshot;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--snapshot")
            snapshot = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--program")
            program = WithTrailingSlash(std::filesystem::absolute(argv[i + 1]).string());
    }
    QTemporaryDir home;
    if (program.empty() || !home.isValid()) {
        std::fprintf(stderr, "bench_effect_dialog: no program folder or no temporary folder\n");
        return 1;
    }
    const std::string homePath = WithTrailingSlash(home.path().toStdString());
    const std::string runtime = homePath + "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::string wave = homePath + "take.wav";
    WriteSilence(wave, 44100 * 10);

    QtPoster poster;
    QtUiPort ui(poster);
    Application app(Folders{program, homePath});
    if (!app.ClaimInstance("", runtime)) return 1;
    app.Start(&poster, &ui, "");
    CMainFrame frame(app, poster, ui);
    frame.show();
    frame.OpenDocument(wave);
    while (app.Document()->IsBusy())
        QCoreApplication::processEvents();
    app.Document()->WaitForJobs();

    struct Plugin {
        const char* name;
        uint32_t command;
    } const plugins[] = {{"Bandlimit.kfx", cmdid::kBandlimit},
                         {"Compressor.kfx", cmdid::kCompressor},
                         {"Overpress.kfx", cmdid::kOverpress}};

    std::printf("effect dialog, real plug-ins, offscreen, median of %d\n", runs);
    std::printf("%-44s %10s %8s\n", "case", "ms", "goal");
    FirstPaint<EffectDialog> watch;
    qt.installEventFilter(&watch);
    std::vector<double> turns;
    for (const Plugin& plugin : plugins) {
        std::vector<double> opens;
        for (int run = 0; run < runs; ++run) {
            watch.painted = false;
            watch.window = nullptr;
            QElapsedTimer timer;
            double opened = 0;
            // Once painted: note the time, turn the first knob a few times, then Cancel.
            QTimer poll;
            poll.setInterval(0);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!watch.painted || !watch.window) return;
                poll.stop();
                opened = double(timer.nsecsElapsed()) / 1e6;
                if (auto* knob = watch.window->findChild<Knob*>("knob0")) {
                    for (int i = 0; i < 5; ++i) {
                        QElapsedTimer turn;
                        turn.start();
                        knob->Turn(i % 2 ? 0.05 : -0.05);  // reaches ApplyParams on the way
                        knob->repaint();
                        turns.push_back(double(turn.nsecsElapsed()) / 1e6);
                    }
                }
                if (!snapshot.isEmpty() && run == 0 && plugin.command == plugins[1].command)
                    watch.window->grab().save(snapshot);
                watch.window->reject();
            });
            poll.start();
            timer.start();
            frame.RunCommand(plugin.command);
            poll.stop();
            opens.push_back(opened);
        }
        const std::string what = std::string("open ") + plugin.name + " to its first paint";
        const double ms = Median(opens);
        std::printf("%-44s %10.2f %8d  %s\n", what.c_str(), ms, 100, ms < 100 ? "ok" : "MISSED");
    }
    const double turn = Median(turns);
    std::printf("%-44s %10.3f %8s  %s\n", "knob turn: value applied and knob repainted", turn,
                "1 paint", turn < 16.7 ? "ok" : "MISSED");
    qt.removeEventFilter(&watch);
    frame.close();
    return 0;
}
