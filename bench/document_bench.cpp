// The document's file commands on a real file, for bench/compare: opening a wave with and
// without its peak cache, and saving it to a new wave. Prints key=value seconds.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/orvando_doc.h"
#include "core/platform/folders.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"
#include "tests/support/scripted_ui.h"

using namespace orvando;

namespace {

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_document open WAVE    (prints scan= and cached=)\n"
                 "       bench_document save WAVE OUT (prints seconds=)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    const std::string wave = argv[2];
    if ((command == "save") != (argc == 4) || (command != "open" && command != "save"))
        return Usage();

    // A home of its own beside the wave, removed afterwards; the caches live in it.
    const std::string home = wave + ".home/";
    std::filesystem::create_directories(home);
    Folders folders{WithTrailingSlash(Folders::ExecutableFolder()), home};
    Profile profile(folders.IniPath());
    QueuePoster poster;
    ScriptedUi ui;
    ui.Attach(&poster);
    int status = 0;
    {
        COrvandoDoc doc(Services{folders, &profile, &poster, &ui});
        auto open = [&] {
            if (!doc.Files().OpenPath(wave)) status = 1;
            doc.WaitForJobs();
        };
        if (command == "open") {
            // Without a cache the open ends when the peak scan has; the next open of the
            // unchanged file takes the cache the first one left.
            const double scan = Seconds(open);
            doc.Files().NewDocument();
            const double cached = Seconds(open);
            if (!doc.Store().PeaksFromCache()) {
                std::fprintf(stderr, "bench_document: the second open did not use the cache\n");
                status = 1;
            }
            std::printf("scan=%.3f cached=%.4f\n", scan, cached);
        } else {
            open();
            const double s = Seconds([&] {
                doc.Files().SaveTo(argv[3], false, 0, 0);
                doc.WaitForJobs();
            });
            std::printf("seconds=%.3f\n", s);
        }
        for (const auto& message : ui.Messages()) {
            std::fprintf(stderr, "bench_document: message: %s\n", message.text.c_str());
            status = 1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
