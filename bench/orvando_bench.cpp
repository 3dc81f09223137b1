// Times one engine operation on a wave, in a home folder of its own, the way the editor
// would run it (minus the user interface): `orvando_bench COMMAND WAVE`.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "core/pipeline/runs.h"
#include "core/platform/error.h"
#include "core/platform/folders.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/services.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"
#include "ops/delete_stage.h"

namespace {

using namespace orvando;
using Clock = std::chrono::steady_clock;

// Counts posts instead of keeping them: a run posts progress for every block, and a queue
// would grow with the file and spoil the memory figure.
class CountingPoster : public Poster {
public:
    void Post(Target, uint32_t, int64_t) override { posts_.fetch_add(1, std::memory_order_relaxed); }
    uint64_t Count() const { return posts_.load(); }

private:
    std::atomic<uint64_t> posts_{0};
};

// Says on stderr what the editor would show in a box; a benchmark has nobody to ask.
class QuietUi : public UiPort {
public:
    void ShowMessage(const std::string& text, Icon) override {
        std::fprintf(stderr, "orvando_bench: message: %s\n", text.c_str());
        ++messages;
    }
    Answer AskYesNoCancel(const std::string& text) override {
        std::fprintf(stderr, "orvando_bench: question (answered No): %s\n", text.c_str());
        return Answer::No;
    }
    bool OpenFolder(const std::string&) override { return false; }

    int messages = 0;
};

// Thrown rather than exiting, so that the store cleans up and the home folder goes.
struct BenchFailure {
    std::string text;
};

[[noreturn]] void Fail(const std::string& text) { throw BenchFailure{text}; }

double Seconds(const std::function<void()>& work) {
    const auto begin = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// One second in the middle, as the comparison's SoX trim cuts it.
void SelectMiddleSecond(WaveStore& store) {
    const uint32_t rate = store.Format().GetRate();
    const uint32_t length = store.Format().GetLength();
    if (length < 2 * uint64_t(rate)) Fail("the wave is shorter than two seconds");
    SelectionRange& selection = store.Selection();
    selection.start = length / 2 - rate / 2;
    selection.end = selection.start + rate;
    selection.channel = SelectionRange::kBoth;
}

// A run that aborted or made no version measured nothing.
void CheckAdvanced(WaveStore& store, int32_t before, const char* what) {
    if (store.AbortFlag().load() != 0)
        Fail(std::string(what) + ": the run aborted (abort flag set)");
    if (store.Current() != before + 1)
        Fail(std::string(what) + ": the current version did not advance (" +
             std::to_string(before) + " -> " + std::to_string(store.Current()) + ")");
}

void RunDelete(WaveStore& store) {
    SelectMiddleSecond(store);
    DeleteStage stage;
    const int32_t before = store.Current();
    store.AbortFlag().store(0);  // the job clears it before every run
    if (!RunStage(store, stage, 0)) Fail("delete: the stage refused to begin");
    CheckAdvanced(store, before, "delete");
}

int Run(const std::string& command, const std::string& wave, Services services) {
    WaveStore store(services);
    try {
        store.Load(wave, true);
    } catch (const OrvandoError& e) {
        Fail(wave + ": " + e.what());
    }
    if (store.Format().GetLength() == 0) Fail(wave + ": the wave is empty");

    if (command == "delete") {
        const double s = Seconds([&] { RunDelete(store); });
        std::printf("seconds=%.3f\n", s);
    } else if (command == "reverse") {
        SelectionRange& selection = store.Selection();
        selection.start = 0;
        selection.end = store.Format().GetLength();
        selection.channel = SelectionRange::kBoth;
        const int32_t before = store.Current();
        store.AbortFlag().store(0);
        const double s = Seconds([&] { Reverse(store); });
        CheckAdvanced(store, before, "reverse");
        std::printf("seconds=%.3f\n", s);
    } else if (command == "scan") {
        const double s = Seconds([&] { store.ScanPeaks(); });
        // The last entry stays empty when the length ends inside a span (half a pair).
        if (store.Peaks().Entries() == 0 || store.Peaks().Filled() + 1 < store.Peaks().Entries())
            Fail("scan: the peak summary is not complete (" +
                 std::to_string(store.Peaks().Filled()) + " of " +
                 std::to_string(store.Peaks().Entries()) + " entries)");
        std::printf("seconds=%.3f\n", s);
    } else if (command == "undo") {
        // As in the editor: the opened wave is scanned, then edited, so both versions have
        // a peak cache and undo and redo only re-open files.
        store.ScanPeaks();
        RunDelete(store);
        if (store.Current() != 1) Fail("undo: expected version 1 after the delete");
        const double undo = Seconds([&] { store.Undo(); });
        if (store.Current() != 0) Fail("undo: the current version did not go back");
        const bool undoCached = store.PeaksFromCache();
        const double redo = Seconds([&] { store.Redo(); });
        if (store.Current() != 1) Fail("redo: the current version did not go forward");
        const bool redoCached = store.PeaksFromCache();
        if (!undoCached || !redoCached)
            std::fprintf(stderr, "orvando_bench: peaks not taken from the cache (undo %s, redo %s)\n",
                         undoCached ? "yes" : "no", redoCached ? "yes" : "no");
        std::printf("undo=%.2f redo=%.2f\n", undo * 1000.0, redo * 1000.0);
    } else {
        Fail("unknown command " + command + " (delete, reverse, scan or undo)");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvando_bench delete|reverse|scan|undo WAVE\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::string wave = std::filesystem::absolute(argv[2]).string();

    // The home folder sits beside the wave, so the versions land on the same disk as the
    // anchors' output files.
    std::string pattern = std::filesystem::path(wave).parent_path().string() + "/orvando_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "orvando_bench: cannot make a temporary folder beside %s\n", wave.c_str());
        return 1;
    }
    const std::string home = WithTrailingSlash(pattern);

    int status = 1;
    try {
        Profile profile(home + "Orvando.ini");
        CountingPoster poster;
        QuietUi ui;
        status = Run(command, wave, Services{Folders{home, home}, &profile, &poster, &ui});
    } catch (const BenchFailure& e) {
        std::fprintf(stderr, "orvando_bench: %s\n", e.text.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvando_bench: %s\n", e.what());
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
