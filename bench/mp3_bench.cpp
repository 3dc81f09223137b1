// Times saving a wave as MP3 and opening an MP3 through the file-format plug-ins, the way the
// document converts (minus the user interface):
//   bench_mp3 save WAVE OUT.mp3   the settings dialog left on its defaults: joint stereo,
//                                 128 kbit/s, psycho-acoustic analysis off
//   bench_mp3 open MP3 OUT.wav
// It prints seconds= (the conversion alone, without the process start), progress= (the
// progress reports that reached the main window) and bytes= (of the output). The plug-ins and
// their libraries come from the build's bin/ beside bench/ unless --program DIR names another
// program folder.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "core/platform/error.h"
#include "core/platform/folders.h"
#include "core/platform/job_progress.h"
#include "core/platform/poster.h"
#include "core/platform/services.h"
#include "core/platform/ui_port.h"
#include "hosts/format_converter.h"
#include "tests/support/scripted_ui.h"

namespace {

using namespace orvando;
using namespace orvando::bench;

// Counts the progress reports and tells the dialog's loop when the worker closes it.
class BenchPoster : public Poster {
  public:
    void Post(Target target, uint32_t id, int64_t) override {
        if (target == Target::JobProgress && id == cmd::kCloseProgress) close_ = true;
        if (id == cmd::kProgress) progress_.fetch_add(1, std::memory_order_relaxed);
    }
    bool TakeClose() { return close_.exchange(false); }
    uint64_t Progress() const { return progress_.load(); }

  private:
    std::atomic<bool> close_{false};
    std::atomic<uint64_t> progress_{0};
};

// OK on the plug-in's dialog as it stands; the progress dialog as a loop that waits for the
// close; messages on stderr.
class BenchUi : public ScriptedUi {
  public:
    explicit BenchUi(BenchPoster& poster) : poster_(poster) {}
    void ShowMessage(const std::string& text, Icon) override {
        std::fprintf(stderr, "bench_mp3: message: %s\n", text.c_str());
        ++messages;
    }
    bool RunPluginDialog(PluginDialog&) override { return true; }
    void RunProgress(JobProgress& dialog) override {
        dialog.Opened();
        while (!poster_.TakeClose())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dialog.Closed();
    }
    int messages = 0;

  private:
    BenchPoster& poster_;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_mp3 save WAVE OUT.mp3 [--program DIR]\n"
                 "       bench_mp3 open MP3 OUT.wav [--program DIR]\n"
                 "  --program DIR  program folder with Kfm/ and the MP3 libraries (default: "
                 "../bin/ from this program)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) return Usage();
    const std::string command = argv[1];
    if (command != "save" && command != "open") return Usage();
    const std::string input = std::filesystem::absolute(argv[2]).string();
    const std::string output = std::filesystem::absolute(argv[3]).string();
    std::string program = DefaultProgramFolder();
    if (argc == 6) {
        if (std::string(argv[4]) != "--program") return Usage();
        program = WithTrailingSlash(std::filesystem::absolute(argv[5]).string());
    }
    if (program.empty()) {
        std::fprintf(stderr, "bench_mp3: cannot find the program folder; use --program\n");
        return 1;
    }

    BenchPoster poster;
    BenchUi ui(poster);
    JobProgress dialog(&poster);
    // Nothing is written to the home folder: the converter needs none.
    const Services services{Folders{program, program}, nullptr, &poster, &ui};
    const auto direction =
        command == "save" ? FormatConverter::Direction::Encode : FormatConverter::Direction::Decode;
    ConvertOutcome ran = ConvertOutcome::Refused;
    const auto begin = std::chrono::steady_clock::now();
    try {
        FormatConverter converter(services, dialog);
        ran = converter.Convert(input, output, direction);
    } catch (const OrvandoError& error) {
        std::fprintf(stderr, "bench_mp3: %s\n", error.what());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::error_code missing;
    const auto bytes = std::filesystem::file_size(output, missing);
    if (ran != ConvertOutcome::Ran || ui.messages || missing) {
        std::fprintf(stderr, "bench_mp3: the conversion did not write %s\n", output.c_str());
        return 1;
    }
    std::printf("%s seconds=%.3f progress=%llu bytes=%llu\n", command.c_str(), seconds,
                static_cast<unsigned long long>(poster.Progress()),
                static_cast<unsigned long long>(bytes));
    return 0;
}
