// Times one engine operation on a wave, in a home folder of its own, the way the editor
// would run it (minus the user interface): `orvando_bench COMMAND WAVE [OPTIONS]`.
// The plug-ins come from the build's bin/ folder beside this program's bench/ folder unless
// --program names another program folder.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "core/pipeline/runs.h"
#include "core/platform/error.h"
#include "core/platform/folders.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/services.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"
#include "effects/effect_loader.h"
#include "hosts/analysis_commands.h"
#include "hosts/analysis_runner.h"
#include "hosts/normalize.h"
#include "ops/dc_adjust.h"
#include "ops/delete_stage.h"
#include "ops/fade_effect.h"
#include "ops/rate_convert_stage.h"
#include "tests/support/scripted_ui.h"

namespace {

using namespace orvando;
using namespace orvando::bench;
using Clock = std::chrono::steady_clock;

// Counts posts instead of keeping them: a run posts progress for every block, and a queue
// would grow with the file and spoil the memory figure.
class CountingPoster : public Poster {
  public:
    void Post(Target, uint32_t, int64_t) override {
        posts_.fetch_add(1, std::memory_order_relaxed);
    }
    uint64_t Count() const { return posts_.load(); }

  private:
    std::atomic<uint64_t> posts_{0};
};

// Says on stderr what the editor would show in a box; a benchmark has nobody to ask, and
// its other dialogs are cancelled.
class QuietUi : public ScriptedUi {
  public:
    void ShowMessage(const std::string& text, Icon) override {
        std::fprintf(stderr, "orvando_bench: message: %s\n", text.c_str());
        ++messages;
    }
    Answer AskYesNoCancel(const std::string& text) override {
        std::fprintf(stderr, "orvando_bench: question (answered No): %s\n", text.c_str());
        return Answer::No;
    }
    int messages = 0;
};

// Thrown rather than exiting, so that the store cleans up and the home folder goes.
struct BenchFailure {
    std::string text;
};

[[noreturn]] void Fail(const std::string& text) {
    throw BenchFailure{text};
}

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

void SelectAll(WaveStore& store) {
    SelectionRange& selection = store.Selection();
    selection.start = 0;
    selection.end = store.Format().GetLength();
    selection.channel = SelectionRange::kBoth;
}

void RunDelete(WaveStore& store) {
    SelectMiddleSecond(store);
    DeleteStage stage;
    const int32_t before = store.Current();
    store.AbortFlag().store(0);  // the job clears it before every run
    if (!RunStage(store, stage, 0)) Fail("delete: the stage refused to begin");
    CheckAdvanced(store, before, "delete");
}

// What the command line chose besides the command and the wave.
struct Options {
    uint32_t targetRate = 48000;  // rate
    std::string keep;             // where the resulting version is copied to
};

// The parameters of the comparison's compand: -20 dB threshold, 4:1, 10 ms attack, 100 ms
// release, channels independent, no post load, 0 dB volume. Set directly, as the dialog does.
void SetCompressorParams(FrameEffect& effect) {
    // Checked by type, as the names follow the language setting.
    const uint32_t types[7] = {21, 1, 0, 8, 6, 0, 2};
    bool expected = effect.paramCount == 7;
    for (int i = 0; expected && i < 7; ++i)
        expected = effect.params[i].type == types[i];
    if (!expected) Fail("compress: Compressor.kfx does not describe the parameters expected of it");
    const double values[7] = {-20.0, 4.0, 10.0, 100.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 7; ++i)
        effect.paramValues[i] = values[i];
}

double RunCommand(const std::string& command, WaveStore& store, const Options& options) {
    const int32_t before = store.Current();
    store.AbortFlag().store(0);  // the job clears it before every run
    if (command == "fade") {
        SelectAll(store);
        FadeEffect effect = FadeEffect::FadeIn(0, store.Format().GetLength());
        const double s =
            Seconds([&] { RunEffect(store, effect, EffectScope::Of(store.Selection())); });
        CheckAdvanced(store, before, "fade");
        return s;
    }
    if (command == "dc") {
        bool made = false;
        const double s = Seconds([&] { made = DcAdjust(store); });
        if (!made) Fail("dc: DC Adjust made no new version");
        CheckAdvanced(store, before, "dc");
        return s;
    }
    if (command == "compress") {
        // The editor loads the plug-in when the command starts, before the dialog: not timed.
        std::unique_ptr<EffectHolder> holder =
            LoadEffectPlugin(store.GetServices(), "Compressor.kfx");
        if (!holder)
            Fail("compress: Kfx/Compressor.kfx does not load from " +
                 store.GetServices().folders.program);
        SetCompressorParams(holder->Effect());
        const double s =
            Seconds([&] { RunEffect(store, holder->Effect(), EffectScope::WholeWave()); });
        CheckAdvanced(store, before, "compress");
        return s;
    }
    if (command == "normalize") {
        NormalizeOutcome outcome = NormalizeOutcome::NotStarted;
        const double s = Seconds([&] { outcome = Normalize(store); });
        // Unchanged would time the peak pass alone: the wave must lie below full scale.
        if (outcome != NormalizeOutcome::Applied)
            Fail(std::string("normalize: the gain pass did not run (") +
                 (outcome == NormalizeOutcome::NotStarted ? "Max.kan did not start"
                  : outcome == NormalizeOutcome::Cancelled
                      ? "cancelled"
                      : "unchanged: the peak is at full scale or the wave is silent") +
                 ")");
        CheckAdvanced(store, before, "normalize");
        return s;
    }
    if (command == "average") {
        SelectAll(store);
        AnalysisRunner runner(store);
        AnalysisRunner::Outcome outcome;
        const double s = Seconds([&] { outcome = runner.LoadAndRun(kMeanLevelPlugin, false); });
        if (outcome.status != AnalysisRunner::Status::Completed)
            Fail(std::string("average: the MeanLevel pass ") +
                 (outcome.status == AnalysisRunner::Status::NotStarted ? "did not start"
                                                                       : "was cancelled"));
        // In dB of full scale: silence or a broken pass would not give a finite level below 0.
        if (!std::isfinite(outcome.result) || !(outcome.result < 0.0))
            Fail("average: MeanLevel gave no level (" + std::to_string(outcome.result) + ")");
        std::printf("level_db=%.2f ", outcome.result);
        return s;
    }
    if (command == "rate") {
        const uint32_t source = store.Format().GetRate();
        RateConvertStage stage(store.GetServices().folders, source, options.targetRate);
        const uint64_t expected =
            uint64_t(store.Format().GetLength()) * options.targetRate / source;
        bool begun = false;
        const double s = Seconds([&] { begun = RunStage(store, stage, options.targetRate); });
        if (!begun)
            Fail("rate: the stage refused to begin (equal rates, or Kfx/fx17.kfx missing in " +
                 store.GetServices().folders.program + ")");
        CheckAdvanced(store, before, "rate");
        if (store.Format().GetRate() != options.targetRate ||
            store.Format().GetLength() != expected)
            Fail("rate: the new version has " + std::to_string(store.Format().GetLength()) +
                 " frames at " + std::to_string(store.Format().GetRate()) + " Hz, not " +
                 std::to_string(expected) + " at " + std::to_string(options.targetRate));
        return s;
    }
    Fail("unknown command " + command +
         " (delete, reverse, scan, undo, fade, dc, compress, normalize, average or rate)");
}

int Run(const std::string& command, const std::string& wave, Services services,
        const Options& options) {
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
            std::fprintf(stderr,
                         "orvando_bench: peaks not taken from the cache (undo %s, redo %s)\n",
                         undoCached ? "yes" : "no", redoCached ? "yes" : "no");
        std::printf("undo=%.2f redo=%.2f\n", undo * 1000.0, redo * 1000.0);
    } else {
        std::printf("seconds=%.3f\n", RunCommand(command, store, options));
    }
    if (!options.keep.empty()) {
        if (store.Current() == 0) Fail(command + " made no version to keep");
        std::error_code error;
        std::filesystem::copy_file(store.GetVersionPath(WaveStore::Version::Current), options.keep,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) Fail("cannot copy the result to " + options.keep + ": " + error.message());
    }
    return 0;
}

// The build's bin/ folder, which holds Kfx/ and Kan/: bench/../bin/ from this program.
bool ParseRate(const char* text, uint32_t* rate) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end || value == 0 || value > 768000) return false;
    *rate = static_cast<uint32_t>(value);
    return true;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: orvando_bench COMMAND WAVE [--program DIR] [--rate HZ] [--keep OUT]\n"
                 "  COMMAND: delete, reverse, scan, undo, fade, dc, compress, normalize, average, "
                 "rate\n"
                 "  --program DIR  program folder with Kfx/ and Kan/ (default: ../bin/ from "
                 "this program)\n"
                 "  --rate HZ      rate: the target rate (default 48000)\n"
                 "  --keep OUT     copy the resulting version to OUT\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        Usage();
        return 2;
    }
    const std::string command = argv[1];
    const std::string wave = std::filesystem::absolute(argv[2]).string();
    Options options;
    std::string program = DefaultProgramFolder();
    for (int i = 3; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        if (name == "--program") {
            program = WithTrailingSlash(std::filesystem::absolute(argv[i + 1]).string());
        } else if (name == "--rate") {
            if (!ParseRate(argv[i + 1], &options.targetRate)) {
                Usage();
                return 2;
            }
        } else if (name == "--keep") {
            options.keep = std::filesystem::absolute(argv[i + 1]).string();
        } else {
            Usage();
            return 2;
        }
    }
    if (program.empty()) {
        std::fprintf(stderr, "orvando_bench: cannot find the program folder; use --program\n");
        return 1;
    }

    // The home folder sits beside the wave, so the versions land on the same disk as the
    // anchors' output files.
    std::string pattern =
        std::filesystem::path(wave).parent_path().string() + "/orvando_bench.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "orvando_bench: cannot make a temporary folder beside %s\n",
                     wave.c_str());
        return 1;
    }
    const std::string home = WithTrailingSlash(pattern);

    int status = 1;
    try {
        Profile profile(home + "Orvando.ini");
        CountingPoster poster;
        QuietUi ui;
        status =
            Run(command, wave, Services{Folders{program, home}, &profile, &poster, &ui}, options);
    } catch (const BenchFailure& e) {
        std::fprintf(stderr, "orvando_bench: %s\n", e.text.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvando_bench: %s\n", e.what());
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
