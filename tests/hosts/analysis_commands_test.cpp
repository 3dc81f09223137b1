// When the analysis commands are enabled: the table commands by the document's state alone,
// Normalize and Auto Maximize also by their plug-in file.

#include "hosts/analysis_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_env.h"

using namespace orvando;
using namespace orvando::test;

namespace {

struct StateCase {
    bool hasWave, busy, dialogOpen;
    bool enabled;
};

constexpr StateCase kStates[] = {
    {true, false, false, true}, {false, false, false, false}, {true, true, false, false},
    {true, false, true, false}, {true, true, true, false},    {false, true, true, false},
};

TEST(AnalysisCommands, TableCommandsNeedAWaveAndNoJobAndNoEffectDialog) {
    for (const StateCase& s : kStates)
        EXPECT_EQ(AnalysisCommandEnabled(s.hasWave, s.busy, s.dialogOpen), s.enabled)
            << s.hasWave << s.busy << s.dialogOpen;
}

TEST(AnalysisCommands, LevelCommandsAlsoNeedTheirPluginInTheProgramFolder) {
    TestEnv env;
    env.InstallPlugin("Kan/MeanLevel.kan");
    env.InstallPlugin("Kan/FitMean.kan");

    // Max.kan is missing: Normalize is greyed, Average and Auto Maximize are not.
    EXPECT_FALSE(LevelCommandEnabled(env.folders, kMaxPlugin, true, false, false));
    EXPECT_TRUE(LevelCommandEnabled(env.folders, kFitMeanPlugin, true, false, false));
    EXPECT_TRUE(AnalysisCommandEnabled(true, false, false));
    for (const StateCase& s : kStates)
        EXPECT_EQ(LevelCommandEnabled(env.folders, kFitMeanPlugin, s.hasWave, s.busy, s.dialogOpen),
                  s.enabled);

    // A link whose target went away is a missing file.
    std::filesystem::create_symlink(env.dir / "gone.kan", env.folders.program + "Kan/Max.kan");
    EXPECT_FALSE(LevelCommandEnabled(env.folders, kMaxPlugin, true, false, false));
}

TEST(AnalysisCommands, PluginFileIsLookedForInTheProgramFolderOnly) {
    TestEnv env;
    CwdGuard guard;
    std::filesystem::create_directories(env.dir / "elsewhere/Kan");
    std::filesystem::create_symlink(BuiltFile("Kan/Max.kan"), env.dir / "elsewhere/Kan/Max.kan");
    std::filesystem::current_path(env.dir / "elsewhere");
    EXPECT_FALSE(LevelCommandEnabled(env.folders, kMaxPlugin, true, false, false));
}

}  // namespace
