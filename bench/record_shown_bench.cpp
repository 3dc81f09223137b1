// From Stop to a long take shown in the editor: the editor's main window (Application +
// CMainFrame, 1280 × 720, offscreen) records MINUTES (default 60) from the null card on its
// simulated clock through the record command and the Qt port's real recording window, then
// Escape stops the take and closes the window. Prints the time until the take is the
// document, until the view has painted it, and until it has painted it after the peak scan,
// as "RESULT name value" lines for bench/record_compare and a readable line. A program of its
// own, so that bench_record's peak memory carries no user interface.
//
//   bench_record_shown [--minutes N]
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/application.h"
#include "app/orvando_doc.h"
#include "audio/null_input.h"
#include "audio/null_output.h"
#include "audio/recorder.h"
#include "core/platform/command_ids.h"
#include "core/store/peak_summary.h"
#include "tests/support/test_env.h"
#include "ui/main_frame.h"
#include "ui/orvando_view.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/recording_window.h"
#include "view/rec_skin.h"

using namespace orvando;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kRate = 44100;

void Result(const char* name, double value) {
    std::printf("RESULT %s %.2f\n", name, value);
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int Shown(int minutes, int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    test::TestEnv env;
    const std::string skins = env.folders.program + RecSkin::kSkinFolder;
    std::filesystem::create_directories(skins);
    std::filesystem::copy(test::BuiltFile(std::string(RecSkin::kSkinFolder) + "default"),
                          skins + "default", std::filesystem::copy_options::recursive);
    env.profile->WriteInt("Play", "OpenSoonPlay", 0);
    const std::string runtime = env.dir / "run/";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    NullInputSystem input;
    NullOutputSystem output;
    QtPoster poster;
    QtUiPort ui(poster);
    Application app(env.folders);
    if (!app.ClaimInstance("", runtime)) return 1;
    app.Start(&poster, &ui, "", &output, &input);
    const uint64_t buffers = uint64_t(minutes) * 60 * kRate / Recorder::kBufferFrames;
    const uint32_t length = uint32_t(buffers * Recorder::kBufferFrames);
    int result = 0;
    {
        CMainFrame frame(app, poster, ui);
        frame.resize(1280, 720);
        frame.show();
        COrvandoDoc& doc = *app.Document();
        QCoreApplication::processEvents();

        Clock::time_point stop{}, closed{}, painted{}, scanned{};
        bool delivered = false, scanRan = false;
        uint32_t filledAtPaint = 0;
        QObject::connect(&frame, &CMainFrame::ViewPainted, [&] {
            if (stop == Clock::time_point{} || doc.Store().Format().GetLength() != length) return;
            const auto now = Clock::now();
            const PeakSummary& peaks = doc.Store().Peaks();
            if (painted == Clock::time_point{}) {
                painted = now;
                filledAtPaint = peaks.Filled();
                scanRan = doc.IsBusy();
            }
            // The scan's job has ended and its end was handled (the flag is clear by then).
            if (scanned == Clock::time_point{} && !doc.IsBusy()) scanned = now;
        });
        double deliverSeconds = 0;
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* window = qobject_cast<RecordingWindow*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible()) return;
            watch.stop();
            QTest::keyClick(window, Qt::Key_Space);  // Rec
            const auto begin = Clock::now();
            // Half a ring at a time, each once the capture thread has queued the whole ring
            // again; the window's posts (time, meters) handled on the way as its loop would.
            uint64_t done = 0;
            for (uint64_t round = 0; done < buffers; ++round) {
                if (!input.WaitForQueue(Recorder::kBuffers, std::chrono::seconds(10))) break;
                const uint64_t n = std::min<uint64_t>(Recorder::kBuffers / 2, buffers - done);
                input.Advance(uint32_t(n) * Recorder::kBufferFrames);
                done += n;
                QCoreApplication::sendPostedEvents();
                if (round % 64 == 0) QCoreApplication::processEvents();
            }
            delivered =
                done == buffers && input.WaitForQueue(Recorder::kBuffers, std::chrono::seconds(10));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            deliverSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
            stop = Clock::now();
            QTest::keyClick(window, Qt::Key_Escape);  // stops, then closes
        });
        watch.start();
        frame.RunCommand(cmdid::kRecord);
        closed = Clock::now();
        // The window's loop has ended and the take is the document: its paint, then the
        // scan's end and the paint after it.
        const auto limit = Clock::now() + std::chrono::seconds(60);
        while ((painted == Clock::time_point{} || scanned == Clock::time_point{}) &&
               Clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (painted != Clock::time_point{} && !doc.IsBusy() && scanned == Clock::time_point{})
                frame.View()->update();  // a paint once the scan has posted its end
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!delivered || painted == Clock::time_point{} || scanned == Clock::time_point{}) {
            std::fprintf(stderr,
                         "bench_record: the take (%u frames of %u) was not shown (delivered %d, "
                         "painted %d, after the scan %d, summary %u of %u, busy %d)\n",
                         doc.Store().Format().GetLength(), length, int(delivered),
                         int(painted != Clock::time_point{}), int(scanned != Clock::time_point{}),
                         doc.Store().Peaks().Filled(), doc.Store().Peaks().Entries(),
                         int(doc.IsBusy()));
            result = 1;
        } else {
            const double toClosed = Ms(closed - stop), toPaint = Ms(painted - stop),
                         toScanned = Ms(scanned - stop);
            std::printf(
                "a %d-minute take (%u frames, delivered in %.1f s) in the editor, Escape to: the "
                "take opened as the document %.1f ms, its first paint %.1f ms (peak summary %u of "
                "%u entries filled%s), painted after the peak scan %.1f ms\n",
                minutes, length, deliverSeconds, toClosed, toPaint, filledAtPaint,
                doc.Store().Peaks().Entries(), scanRan ? ", the scan still running" : "",
                toScanned);
            Result("shown_minutes", minutes);
            Result("shown_open_ms", toClosed);
            Result("shown_paint_ms", toPaint);
            Result("shown_scanned_ms", toScanned);
            std::fflush(stdout);
        }
        while (doc.IsBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        doc.WaitForJobs();
        // No close: it would ask whether to save the take.
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int minutes = 60;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::max(1, std::atoi(argv[i + 1]));
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: bench_record_shown [--minutes N]\n");
        return 2;
    }
    return Shown(minutes, argc, argv);
}
