// AnalysisRunner with the real plug-ins: what is measured, what the user sees, and the
// plug-ins that cannot start.

#include "hosts/analysis_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "tests/hosts/hosts_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

using Status = AnalysisRunner::Status;

// Frames 1000 … 2999 at half scale in both channels, silence around them; frame 8000 holds a
// louder spike on the left.
std::pair<int, int> HalfScaleBurst(uint32_t i) {
    // The spike is negative, so a peak of 30000 can only come from the sample's magnitude; the
    // largest positive sample is 16384.
    if (i == 8000) return {-30000, 0};
    // 16384 / 32768 is 0.5 of full scale. The channels have opposite signs, so summing them
    // without taking magnitudes would give zero instead of a level.
    return i >= 1000 && i < 3000 ? std::pair{16384, -16384} : std::pair{0, 0};
}

class RunnerTest : public HostsTest {
  protected:
    // Each call starts a job and uses a runner of its own, so no loaded plug-in is carried over
    // from one analysis to the next.
    AnalysisRunner::Outcome Analyse(const std::string& file, bool showResult) {
        StartJob();
        AnalysisRunner runner(*store);
        return runner.LoadAndRun(file, showResult);
    }
};

TEST_F(RunnerTest, AverageOfTheSelectionOrOfTheWholeWave) {
    Install("MeanLevel.kan");
    // The spike is silenced here because it would lift the whole-wave average above the round -20
    // dB.
    OpenStereo(10000, [](uint32_t i) { return i == 8000 ? std::pair{0, 0} : HalfScaleBurst(i); });
    SetLanguage(0);

    // The selection's end is exclusive, so this is exactly the burst. One silent frame more would
    // move the level off 20·log10(0.5) = -6.0206 by far more than 1e-9.
    Select(1000, 3000);
    AnalysisRunner::Outcome outcome = Analyse("MeanLevel.kan", true);
    EXPECT_EQ(outcome.status, Status::Completed);
    EXPECT_NEAR(outcome.result, 20 * std::log10(0.5), 1e-9);
    // Nothing selected: 2000 frames of half scale in 10000, a tenth of full scale.
    Select(5000, 5000);
    // The level is the mean of the magnitudes, not an RMS: 0.5 · 2000 / 10000 = 0.1 gives -20 dB,
    // where an RMS would give about -13 dB.
    outcome = Analyse("MeanLevel.kan", true);
    EXPECT_NEAR(outcome.result, -20.0, 1e-9);

    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Average : -6.02 dB");
    EXPECT_EQ(messages[0].icon, UiPort::Icon::Information);
    EXPECT_EQ(messages[1].text, "Average : -20.00 dB");
    EXPECT_EQ(store->Current(), 0);
}

TEST_F(RunnerTest, OnlyAverageKeepsToTheSelection) {
    Install("MeanLevel.kan");
    Install("FitMean.kan");
    Install("Max.kan");
    OpenStereo(10000, HalfScaleBurst);
    for (const char* file : {"MeanLevel.kan", "FitMean.kan", "Max.kan"}) {
        Select(1000, 3000);
        // If Max.kan kept to the selection it would give 16384 here and 30000 for the whole wave,
        // so the spike tells the two behaviours apart.
        const double selected = Analyse(file, false).result;
        Select(0, 0);
        const double whole = Analyse(file, false).result;
        if (std::string(file) == "MeanLevel.kan")
            EXPECT_NE(selected, whole);
        else
            EXPECT_EQ(selected, whole) << file;
    }
    // The peak is the spike outside the selection.
    Select(1000, 3000);
    // The result is in the plug-in's own unit: a sample magnitude for Max.kan, decibels for
    // MeanLevel.kan. The message box shows dB for both.
    EXPECT_EQ(Analyse("Max.kan", false).result, 30000.0);
    EXPECT_TRUE(Messages().empty());
}

struct LanguageCase {
    std::optional<int> setting;
    const char* text;
};

TEST_F(RunnerTest, ResultBoxLanguageFollowsTheSetting) {
    Install("Max.kan");
    OpenStereo(100, [](uint32_t i) { return std::pair{i == 50 ? -16384 : 0, 0}; });
    // The unset case must come first, since the setting stays once SetLanguage has written it.
    // Unset gives the same Japanese text as 1.
    for (const LanguageCase c :
         {LanguageCase{std::nullopt, "最大 : -6.02 dB"}, LanguageCase{0, "Max : -6.02 dB"},
          LanguageCase{1, "最大 : -6.02 dB"}}) {
        if (c.setting) SetLanguage(*c.setting);
        ASSERT_EQ(Analyse("Max.kan", true).status, Status::Completed);
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back().text, c.text);
    }
}

struct BrokenCase {
    const char* name;
    void (*make)(HostsTest&, const std::string& path);
};
// GoogleTest finds this function by its name; without it a failure would print the parameter as
// raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenPlugins : public RunnerTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPlugins, StartNoRunAndTellTheUser) {
    OpenStaircase(10000);
    const std::string path = env.folders.program + "Kan/MeanLevel.kan";
    std::filesystem::create_directories(env.folders.program + "Kan");
    GetParam().make(*this, path);
    // Drops whatever opening the wave posted, so that the empty queue expected below speaks for
    // the runs alone.
    trigger->queue.Take();

    AnalysisRunner runner(*store);
    EXPECT_FALSE(runner.Load("MeanLevel.kan"));
    // Run after a failed Load is allowed and reports NotStarted. Load and Run raise one message
    // between them, LoadAndRun the second.
    EXPECT_EQ(runner.Run(true).status, Status::NotStarted);
    EXPECT_EQ(Analyse("MeanLevel.kan", true).status, Status::NotStarted);

    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.text, "Cannot start plugin.");
        EXPECT_EQ(m.icon, UiPort::Icon::Stop);
    }
    // Nothing ran: no progress, no end of a job.
    EXPECT_TRUE(trigger->queue.Take().empty());
    EXPECT_EQ(store->Current(), 0);
}

INSTANTIATE_TEST_SUITE_P(Plugin, BrokenPlugins,
                         ::testing::Values(BrokenCase{"Missing",
                                                      [](HostsTest&, const std::string&) {}},
                                           BrokenCase{"NotALibrary",
                                                      [](HostsTest&, const std::string& path) {
                                                          WriteAll(path, "MZ not an ELF");
                                                      }},
                                           BrokenCase{"WithoutGetAnaly",
                                                      [](HostsTest&, const std::string& path) {
                                                          std::filesystem::create_symlink(
                                                              ORVANDO_NO_ANALY_PLUGIN, path);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, PluginsComeFromTheProgramFolderNeverTheCurrentDirectory) {
    CwdGuard guard;
    OpenStaircase(1000);
    // A Kan/ with the plug-in in the current directory only.
    const std::string elsewhere = env.dir / "elsewhere/";
    std::filesystem::create_directories(elsewhere + "Kan");
    std::filesystem::create_symlink(BuiltFile("Kan/MeanLevel.kan"),
                                    elsewhere + "Kan/MeanLevel.kan");
    std::filesystem::current_path(elsewhere);
    // The program folder has no plug-in yet, so a look-up relative to the current directory would
    // be the only way to start. Install must stay below this line.
    EXPECT_EQ(Analyse("MeanLevel.kan", false).status, Status::NotStarted);

    // In the program folder it is found from any current directory.
    Install("MeanLevel.kan");
    std::filesystem::current_path("/");
    EXPECT_EQ(Analyse("MeanLevel.kan", false).status, Status::Completed);
}

TEST_F(RunnerTest, CancelledRunGivesWhatWasReadAndShowsNothing) {
    // The louder sample is in the third block; cancel comes with the first.
    MakeStoreCancellingAt(1);
    Install("Max.kan");
    OpenStereo(200000, [](uint32_t i) {
        return std::pair{i == 100 ? 1000 : i == 150000 ? 20000 : 0, 0};
    });

    const AnalysisRunner::Outcome outcome = Analyse("Max.kan", true);

    EXPECT_EQ(outcome.status, Status::Cancelled);
    // The peak so far is kept: 1000 from frame 100 in the first block. 20000 would mean the pass
    // went on after the cancel.
    EXPECT_EQ(outcome.result, 1000.0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RunnerTest, PluginStaysLoadedUntilTheRunnerGoes) {
    const std::string path = Install("MeanLevel.kan");
    std::optional<bool> loadedDuringRun;
    // The probe runs at a progress post, in the middle of the pass. The optional stays empty if no
    // post comes, which the comparison below tells apart from "not loaded".
    MakeStore(1, [&] { loadedDuringRun = Loaded(path); });
    OpenStaircase(10000);
    {
        AnalysisRunner runner(*store);
        ASSERT_TRUE(runner.Load("MeanLevel.kan"));
        EXPECT_EQ(runner.Run(false).status, Status::Completed);
        EXPECT_TRUE(Loaded(path));
    }
    EXPECT_EQ(loadedDuringRun, std::optional<bool>(true));
    EXPECT_FALSE(Loaded(path));
}

}  // namespace
