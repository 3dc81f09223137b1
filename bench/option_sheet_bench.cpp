// The "Setting" sheet of the real editor on the offscreen platform: how long the Setting
// command takes from the menu to the sheet's first paint (playback stopped, the device list
// asked of the sound cards, the three pages built), with the null sound card's three
// devices. Prints one row with the goal. It measures; it does not judge: the exit status is
// 0 even when the goal is missed.
//
//   bench_option_sheet [--runs N] [--program DIR]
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
#include "app/command_ids.h"
#include "audio/null_output.h"
#include "bench/bench_support.h"
#include "bench/first_paint.h"
#include "core/platform/folders.h"
#include "ui/main_frame.h"
#include "ui/option_sheet.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"

using namespace orvando;
using namespace orvando::bench;

namespace {}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    int runs = 25;
    std::string program = DefaultProgramFolder();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--program")
            program = WithTrailingSlash(std::filesystem::absolute(argv[i + 1]).string());
    }
    QTemporaryDir home;
    if (program.empty() || !home.isValid()) {
        std::fprintf(stderr, "bench_option_sheet: no program folder or no temporary folder\n");
        return 1;
    }
    const std::string homePath = WithTrailingSlash(home.path().toStdString());
    const std::string runtime = homePath + "run";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);

    NullOutputSystem output({"Card A", "Card B", "Card C"});
    QtPoster poster;
    QtUiPort ui(poster);
    Application app(Folders{program, homePath});
    if (!app.ClaimInstance("", runtime)) return 1;
    app.Start(&poster, &ui, "", &output);
    CMainFrame frame(app, poster, ui);
    frame.show();
    QCoreApplication::processEvents();

    FirstPaint<OptionSheet> watch;
    qt.installEventFilter(&watch);
    std::vector<double> opens;
    for (int run = 0; run < runs; ++run) {
        watch.painted = false;
        watch.window = nullptr;
        QElapsedTimer timer;
        double opened = 0;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!watch.painted || !watch.window) return;
            poll.stop();
            opened = double(timer.nsecsElapsed()) / 1e6;
            watch.window->reject();
        });
        poll.start();
        timer.start();
        frame.RunCommand(cmdid::kSetting);
        poll.stop();
        opens.push_back(opened);
    }
    qt.removeEventFilter(&watch);
    std::printf("option sheet, offscreen, median of %d\n", runs);
    std::printf("%-44s %10s %8s\n", "case", "ms", "goal");
    const double ms = Median(opens);
    std::printf("%-44s %10.2f %8d  %s\n", "Setting to the sheet's first paint", ms, 100,
                ms < 100 ? "ok" : "MISSED");
    frame.close();
    return 0;
}
