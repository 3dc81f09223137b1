// orvando, the editor: one window over the document, one running copy per user.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "audio/portaudio/portaudio_input_system.h"
#include "audio/portaudio/portaudio_system.h"
#include "ui/main_frame.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/splash_window.h"
#include "ui/toolbar_icons.h"

namespace {

constexpr const char* kUsage =
    "usage: orvando [--home DIR] [--screenshot PNG] [--startup-report] [FILE]\n"
    "  --home DIR        settings and working files in DIR\n"
    "  --screenshot PNG  once the window is painted and FILE is open, save the window as\n"
    "                    PNG and end\n"
    "  --startup-report  print the wall-clock time of the first paint (microseconds since\n"
    "                    the epoch) and end\n"
    "  -h, --help        print this text and end\n";

// A run that ends by itself gives up when the window never gets there (a question nobody
// answers on a headless machine, say).
constexpr int kAutomaticRunLimitMs = 60000;

struct Options {
    std::vector<std::string> rest;  // for Application::ParseCommandLine
    std::string screenshot;
    bool startupReport = false;
    std::string error;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot") {
            if (i + 1 >= argc) {
                options.error = "--screenshot needs a file";
                break;
            }
            options.screenshot = argv[++i];
        } else if (arg.rfind("--screenshot=", 0) == 0) {
            options.screenshot = arg.substr(13);
        } else if (arg == "--startup-report") {
            options.startupReport = true;
        } else if (arg == "--help" || arg == "-h") {
            options.error = "help";
        } else {
            options.rest.push_back(arg);
        }
    }
    return options;
}

long long RealtimeMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    // The usage is answered before Qt starts: without a display it would end the program
    // before reading a single option.
    if (ParseOptions(argc, argv).error == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QApplication qt(argc, argv);  // takes Qt's own options out of argv
    // Qt takes the user's locale for the C library too; the settings and preset files write
    // and read numbers with a decimal point whatever the language.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Orvando"));
    QApplication::setApplicationVersion(QStringLiteral(ORVANDO_VERSION));
    // The window belongs to the installed desktop entry (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvando.Orvando"));
    QApplication::setWindowIcon(orvando::ProgramIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    Options options = ParseOptions(argc, argv);
    orvando::Application::CommandLine line = orvando::Application::ParseCommandLine(options.rest);
    if (!options.error.empty() || !line.error.empty()) {
        std::fprintf(stderr, "orvando: %s\n%s",
                     (options.error.empty() ? line.error : options.error).c_str(), kUsage);
        return 2;
    }
    // The running copy has its own current folder: hand it a path that means the same there.
    std::string file = line.file;
    if (!file.empty()) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(file, ec);
        if (!ec) file = absolute.lexically_normal().string();
    }

    // The poster, the port and the sound output outlive the document, which may still post
    // as it goes. What the sound libraries say while they probe the cards is for someone
    // looking into a sound problem: ORVANDO_SOUND_LOG=1 prints it. A run that ends by itself
    // plays nothing: an open that plays would only wait for a sound card.
    const bool automatic = !options.screenshot.empty() || options.startupReport;
    orvando::QtPoster poster;
    orvando::QtUiPort ui(poster);
    if (const char* log = std::getenv("ORVANDO_SOUND_LOG"); log && *log && *log != '0')
        orvando::PortAudioSystem::SetLog(
            [](const std::string& line) { std::fprintf(stderr, "sound: %s\n", line.c_str()); });
    std::optional<orvando::PortAudioSystem> output;
    std::optional<orvando::PortAudioInputSystem> input;
    if (!automatic) {
        output.emplace();
        input.emplace();
    }
    orvando::Application application(orvando::Folders::Resolve(line.home));
    if (!application.ClaimInstance(file, std::string(), &ui)) return 0;

    application.Start(&poster, &ui, std::string(), output ? &*output : nullptr,
                      input ? &*input : nullptr);
    orvando::COrvandoDoc& doc = *application.Document();
    orvando::CMainFrame frame(application, poster, ui);
    QObject::connect(&frame, &orvando::CMainFrame::Closed, &qt, &QCoreApplication::quit);
    // What --startup-report tells: the first paint once the command line's file is open.
    bool opened = false;
    long long paintedAt = 0;
    QObject::connect(&frame, &orvando::CMainFrame::ViewPainted, [&] {
        if (opened && paintedAt == 0) paintedAt = RealtimeMicroseconds();
    });
    if (application.StartMaximized())
        frame.showMaximized();
    else
        frame.show();
    if (!file.empty()) {
        // An interrupted recording opened at the start may still be scanned.
        doc.WaitForJobs();
        frame.OpenDocument(file);
    }
    opened = true;
    frame.ViewArea()->update();
    if (application.ShowSplash())
        (new orvando::SplashWindow(application.GetFolders().program, application.Settings()))
            ->show();

    int status = 0;
    QTimer finish;
    if (automatic) {
        QTimer::singleShot(kAutomaticRunLimitMs, [] {
            std::fputs("orvando: the window did not settle within a minute\n", stderr);
            _exit(1);
        });
        // Once painted with the file open, no job running (the peak scan of a file without
        // a cache runs in the background) and no question waiting.
        finish.setInterval(5);
        QObject::connect(&finish, &QTimer::timeout, [&] {
            if (paintedAt == 0 || doc.IsBusy() || QApplication::activeModalWidget()) return;
            finish.stop();
            QCoreApplication::sendPostedEvents();  // the format the scan posted at its end
            if (options.startupReport) std::printf("first-paint-us %lld\n", paintedAt);
            if (!options.screenshot.empty() &&
                !frame.grab().save(QString::fromStdString(options.screenshot), "PNG")) {
                std::fprintf(stderr, "orvando: cannot write %s\n", options.screenshot.c_str());
                status = 1;
            }
            std::fflush(stdout);
            if (!frame.close()) QCoreApplication::quit();
        });
        finish.start();
    }
    const int result = QApplication::exec();
    return status != 0 ? status : result;
}
