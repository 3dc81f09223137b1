// Loading effect plug-ins: probing the version, the version-1 wrapper with its calling order,
// version-2 libraries, and the effect command's first steps, with real libraries.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/services.h"
#include "effects/effect_library.h"
#include "effects/effect_loader.h"
#include "effects/plugin_effect.h"
#include "effects/plugin_files.h"
#include "tests/effects/plugin_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Runs real shared libraries through the version probe, the version-1 wrapper, the version-2
// loader and the effect command's first steps. A test links a built plug-in into its environment's
// Kfx folder, loads it by bare file name, and judges the host by the effect's fields, the
// processed frames, the plug-in's own call log and whether the process still holds the library.
// The log sits in the library's static memory, so it can be read only while an effect keeps that
// library loaded, and it starts empty after a real unload. Expected sample values follow from the
// arithmetic in the test plug-ins.
class PluginLoadingTest : public ::testing::Test {
  protected:
    // Returns the full path of the link, which LibraryLoaded and PluginLog need; the loaders under
    // test take only the file name.
    std::string Install(const std::string& built, const std::string& as = std::string()) {
        return InstallTestPlugin(env, built, as);
    }
    // GoogleTest builds a new fixture object, and with it a new env, for each test.
    TestEnv env;
};

// ---- ProbeVersion and PluginFileExists ----------------------------------------------------

TEST_F(PluginLoadingTest, ProbeVersionAsksTheLibraryAndLetsItGo) {
    struct Case {
        const char* built;
        int32_t version;
    };
    // The probe reports the library's answer without judging it: 3 stays 3, and a version-2
    // library with no effect to offer still gives 2. Only a missing GetKfxVer turns into 0.
    for (const Case c : {Case{"v1_full.kfx", 1}, Case{"v1_version3.kfx", 3}, Case{"v2_gain.kfx", 2},
                         Case{"v2_no_effect.kfx", 2}, Case{"v1_no_GetKfxVer.kfx", 0}}) {
        const std::string path = Install(c.built);
        EXPECT_EQ(ProbeVersion(env.folders, c.built), c.version) << c.built;
        EXPECT_FALSE(LibraryLoaded(path)) << c.built;
    }
}

TEST_F(PluginLoadingTest, ProbeVersionIsZeroForWhatIsNoPlugin) {
    Install("v1_full.kfx");
    WriteAll(env.folders.program + "Kfx/text.kfx", "not a library");
    // A working plug-in is placed outside Kfx, so a 0 for the relative and absolute paths to it
    // shows that the location was refused, not that the file failed to load.
    std::filesystem::copy_file(TestPluginPath("v1_full.kfx"), env.folders.program + "outside.kfx");
    const std::vector<std::string> files = {
        "missing.kfx", "text.kfx", "", "../outside.kfx", env.folders.program + "outside.kfx",
        ".",           ".."};
    for (const std::string& file : files)
        EXPECT_EQ(ProbeVersion(env.folders, file), 0) << "'" << file << "'";
}

TEST_F(PluginLoadingTest, PluginFileExistsOnlyForFilesInsideKfx) {
    Install("v1_full.kfx", "fx34.kfx");
    // A folder with a plug-in's extension: being there is not enough, it has to be a file.
    std::filesystem::create_directories(env.folders.program + "Kfx/folder.kfx");
    // This file does exist, so the two false answers for it below come from where it lies.
    WriteAll(env.folders.program + "outside.kfx", "");
    EXPECT_TRUE(PluginFileExists(env.folders, "fx34.kfx"));
    EXPECT_FALSE(PluginFileExists(env.folders, "fx17.kfx"));
    EXPECT_FALSE(PluginFileExists(env.folders, "folder.kfx"));
    EXPECT_FALSE(PluginFileExists(env.folders, "../outside.kfx"));
    EXPECT_FALSE(PluginFileExists(env.folders, env.folders.program + "outside.kfx"));
    // Linux names are case-sensitive; the table's names are lower case.
    EXPECT_FALSE(PluginFileExists(env.folders, "FX34.KFX"));
}

// ---- PluginEffect -------------------------------------------------------------------------

TEST_F(PluginLoadingTest, LoadConfiguresInTheDocumentedOrderWithTheLanguageSetting) {
    // The order matters to the plug-in: it stores the language it gets in SetKfxOption and picks
    // the text of its parameter names by it, so the options must arrive before the first
    // GetParamName.
    const std::string path = Install("v1_full.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_full.kfx"));

    // No setting: Japanese, and the rate a version-1 library always gets.
    EXPECT_EQ(PluginLog(path),
              "Ver Opt(2,44100,32768,1) Name JName Num Type0 PName0 Type1 PName1 Type2 PName2");
    EXPECT_EQ(effect.option.channels, 2);
    EXPECT_EQ(effect.option.sampleRate, 44100);
    EXPECT_EQ(effect.option.fullScale, 32768);
    EXPECT_EQ(effect.option.language, 1);
    EXPECT_EQ(effect.name, "Test Effect");
    EXPECT_EQ(effect.japaneseName, "テスト効果");
    // Stops here on a wrong count, as the loop below goes through three entries.
    ASSERT_EQ(effect.paramCount, 3);
    EXPECT_EQ(effect.LibraryParamCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(effect.params[i].name, "パラメータ" + std::to_string(i));
        // The plug-in answers 20 plus the index, so a type stored under the wrong parameter shows:
        // index 2 must hold 22.
        EXPECT_EQ(effect.params[i].type, uint32_t(20 + i));
    }
}

TEST_F(PluginLoadingTest, LanguageZeroGivesEnglishParameterNames) {
    const std::string path = Install("v1_full.kfx");
    // Written before Load, because the language goes to the plug-in while it loads.
    env.profile->WriteInt("Kfx", "Language", 0);
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_full.kfx"));
    // The first 28 characters end inside "Name", which covers the whole option entry and shows
    // that the name is asked for right after it.
    EXPECT_EQ(PluginLog(path).substr(0, 28), "Ver Opt(2,44100,32768,0) Nam");
    EXPECT_EQ(effect.option.language, 0);
    EXPECT_EQ(effect.params[0].name, "Param 0");
    EXPECT_EQ(effect.params[2].name, "Param 2");
}

TEST_F(PluginLoadingTest, StartSetsEveryParameterThenInitsAndFramesPassAsDoubles) {
    const std::string path = Install("v1_full.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_full.kfx"));
    // Kept as a prefix, so that the later checks pin down exactly which calls were added after
    // loading.
    const std::string loadLog = PluginLog(path);
    effect.paramValues[0] = 1.5;
    effect.paramValues[1] = -2;
    effect.paramValues[2] = 7;
    effect.paramValues[3] = 99;  // not a parameter of this library: never sent

    effect.Start();
    EXPECT_EQ(PluginLog(path), loadLog + " Set0=1.5 Set1=-2 Set2=7 Init");
    // The plug-in adds parameter 0 on the left and counts frames since Init on the right.
    for (float right = 0; right < 3; ++right) {
        // Left becomes 100.25 + 1.5 = 101.75. The -5 on the right is overwritten by the plug-in's
        // frame count: 0, 1, then 2.
        StereoFrame f{100.25f, -5.0f};
        effect.ProcessFrame(&f);
        EXPECT_EQ(f.left, 101.75f);
        EXPECT_EQ(f.right, right);
    }

    // A knob move: every parameter again, in order, and no Init.
    effect.paramValues[0] = -0.5;
    // Without an Init the plug-in's count goes on, so the fourth frame gets 3 on the right, while
    // the new value already acts on the left: 100 - 0.5 = 99.5.
    effect.ApplyParams();
    EXPECT_EQ(PluginLog(path), loadLog + " Set0=1.5 Set1=-2 Set2=7 Init Set0=-0.5 Set1=-2 Set2=7");
    StereoFrame f{100.0f, 0.0f};
    effect.ProcessFrame(&f);
    EXPECT_EQ(f.left, 99.5f);
    EXPECT_EQ(f.right, 3.0f);

    // The run after the preview starts again.
    effect.Start();
    effect.ProcessFrame(&f);
    EXPECT_EQ(f.right, 0.0f);
}

TEST_F(PluginLoadingTest, ValuesPastFullScalePassUnclipped) {
    Install("v1_full.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_full.kfx"));
    // 30000 + 50000 = 80000 lies far above the full scale of 32768 told to the plug-in. Clipping
    // on the way in or out would change the result.
    effect.paramValues[0] = 50000;
    effect.Start();
    StereoFrame f{30000.0f, 0.0f};
    effect.ProcessFrame(&f);
    EXPECT_EQ(f.left, 80000.0f);
}

// Each v1_no_ variant lacks one export. The version2 and version3 variants are turned down for
// their answer to GetKfxVer.
TEST_F(PluginLoadingTest, ALibraryLackingANeededExportOrVersionOneIsRefusedAndReleased) {
    for (const std::string built :
         {"v1_no_GetParamNum.kfx", "v1_no_GetParamType.kfx", "v1_no_SetParam.kfx", "v1_no_Init.kfx",
          "v1_no_Proceed.kfx", "v1_no_GetKfxVer.kfx", "v1_no_GetKfxName.kfx",
          "v1_no_GetParamName.kfx", "v1_version3.kfx", "v1_version2.kfx", "missing.kfx"}) {
        // The missing file is not installed, but the check for a loaded library still needs the
        // path it would have had.
        const std::string path =
            built == "missing.kfx" ? env.folders.program + "Kfx/missing.kfx" : Install(built);
        PluginEffect effect(env.folders, env.profile.get());
        EXPECT_FALSE(effect.Load(built)) << built;
        EXPECT_FALSE(effect.IsLoaded()) << built;
        EXPECT_FALSE(LibraryLoaded(path)) << built;
        // Nothing is called on a library that is not there.
        StereoFrame f{1.0f, 2.0f};
        // After a failed Load both calls must do nothing. A plug-in that did run would replace the
        // 2 on the right with its frame count, 0.
        effect.Start();
        effect.ProcessFrame(&f);
        EXPECT_EQ(f.left, 1.0f);
        EXPECT_EQ(f.right, 2.0f);
    }
}

TEST_F(PluginLoadingTest, WithoutOptionalExportsItLoadsButNeverLearnsTheOptions) {
    const std::string path = Install("v1_minimal.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_minimal.kfx"));
    // Neither Opt nor JName appears: the host skips the absent exports and goes on with the rest
    // of the order.
    EXPECT_EQ(PluginLog(path), "Ver Name Num Type0 PName0 Type1 PName1 Type2 PName2");
    EXPECT_EQ(effect.name, "Test Effect");
    EXPECT_EQ(effect.japaneseName, "");
    // The host's language is Japanese, but the plug-in was never told.
    EXPECT_EQ(effect.option.language, 1);
    // The plug-in's language variable keeps its initial 0, which selects the English text even
    // though the host's option says 1.
    EXPECT_EQ(effect.params[1].name, "Param 1");
    effect.paramValues[0] = 3;
    effect.Start();
    StereoFrame f{1.0f, 9.0f};
    // Left is 1 + 3 = 4, and the 9 on the right gives way to the count of the first frame, 0.
    effect.ProcessFrame(&f);
    EXPECT_EQ(f.left, 4.0f);
    EXPECT_EQ(f.right, 0.0f);
}

TEST_F(PluginLoadingTest, NoParametersStillProcessesEveryFrame) {
    const std::string path = Install("v1_no_params.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_no_params.kfx"));
    EXPECT_EQ(effect.paramCount, 0);
    effect.Start();
    // With a count of 0 there are no Type, PName or Set entries, yet Init is still called.
    EXPECT_EQ(PluginLog(path), "Ver Opt(2,44100,32768,1) Name JName Num Init");
    for (float i = 0; i < 4; ++i) {
        // Parameter 0 was never set and stays 0 in the plug-in, so left passes unchanged while
        // right counts 0 to 3.
        StereoFrame f{-7.0f, 100.0f};
        effect.ProcessFrame(&f);
        EXPECT_EQ(f.left, -7.0f);
        EXPECT_EQ(f.right, i);
    }
}

TEST_F(PluginLoadingTest, TwelveDeclaredParametersAreShownAndDrivenAsTen) {
    const std::string path = Install("v1_twelve_params.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_twelve_params.kfx"));
    // The host limits the count itself, and both counts show the limited number, not the one the
    // plug-in declares.
    EXPECT_EQ(effect.paramCount, 10);
    EXPECT_EQ(effect.LibraryParamCount(), 10);
    EXPECT_EQ(effect.params[9].type, 29u);
    const std::string loadLog = PluginLog(path);
    // Index 10 would be the first one past the limit, so the plug-in must never be asked about it.
    EXPECT_EQ(loadLog.find("Type10"), std::string::npos) << loadLog;
    for (int i = 0; i < 10; ++i)
        effect.paramValues[i] = i + 0.5;
    // ApplyParams works without a Start before it and adds only Set entries, one for each of the
    // ten.
    effect.ApplyParams();
    EXPECT_EQ(PluginLog(path), loadLog +
                                   " Set0=0.5 Set1=1.5 Set2=2.5 Set3=3.5 Set4=4.5 Set5=5.5"
                                   " Set6=6.5 Set7=7.5 Set8=8.5 Set9=9.5");
}

TEST_F(PluginLoadingTest, ReloadReleasesTheFirstLibrarySoItsStateStartsAtZero) {
    const std::string first = Install("v1_full.kfx");
    const std::string second = Install("v1_no_params.kfx");
    PluginEffect effect(env.folders, env.profile.get());
    ASSERT_TRUE(effect.Load("v1_full.kfx"));
    // Leaves an Init in the first library's log, the trace that must be gone after the reload at
    // the end.
    effect.Start();
    // Loading into an effect that already holds a library must let go of the old one; otherwise
    // its static log and counters would live on into the next load.
    ASSERT_TRUE(effect.Load("v1_no_params.kfx"));
    EXPECT_FALSE(LibraryLoaded(first));
    EXPECT_EQ(effect.paramCount, 0);
    EXPECT_EQ(effect.name, "Test Effect");
    ASSERT_TRUE(effect.Load("v1_full.kfx"));
    EXPECT_FALSE(LibraryLoaded(second));
    EXPECT_EQ(effect.paramCount, 3);
    // Loaded afresh: the log of the first load is gone.
    EXPECT_EQ(PluginLog(first).substr(0, 4), "Ver ");
    EXPECT_EQ(PluginLog(first).find("Init"), std::string::npos);
}

TEST_F(PluginLoadingTest, DestroyingTheEffectReleasesTheLibrary) {
    const std::string path = Install("v1_full.kfx");
    {
        PluginEffect effect(env.folders, env.profile.get());
        ASSERT_TRUE(effect.Load("v1_full.kfx"));
        EXPECT_TRUE(LibraryLoaded(path));
    }
    EXPECT_FALSE(LibraryLoaded(path));
}

// ---- EffectLibrary ------------------------------------------------------------------------

TEST_F(PluginLoadingTest, VersionTwoLibraryHandsOutItsOwnEffect) {
    const std::string path = Install("v2_gain.kfx");
    EffectLibrary library(env.folders);
    ASSERT_TRUE(library.Load("v2_gain.kfx"));
    EXPECT_TRUE(library.HasGetEffect());
    // The object is a static inside the library, so the caller must not delete it, and the pointer
    // is dead once the library is released.
    FrameEffect* effect = library.Create();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(library.Create(), effect);  // the library's one object

    // Set before DescribeParams, which chooses the name texts by this option.
    effect->option.language = 0;
    effect->DescribeParams();
    EXPECT_EQ(effect->name, "Test Gain");
    ASSERT_EQ(effect->paramCount, 1);
    EXPECT_EQ(effect->params[0].name, "Gain");
    effect->paramValues[0] = 0.5;
    // Start copies the value into the gain and sets the frame count to 0, so the right channel
    // gets 2000 * 0.5 + 0 = 1000, 10 * 0.5 + 1 = 6 and -7 * 0.5 + 2 = -1.5.
    effect->Start();
    StereoFrame frames[3] = {{1000, 2000}, {-3000, 10}, {7, -7}};
    for (StereoFrame& f : frames)
        effect->ProcessFrame(&f);
    EXPECT_EQ(frames[0].left, 500.0f);
    EXPECT_EQ(frames[0].right, 1000.0f);
    EXPECT_EQ(frames[1].left, -1500.0f);
    EXPECT_EQ(frames[1].right, 6.0f);
    EXPECT_EQ(frames[2].right, -1.5f);

    // From here on the effect pointer must not be used, as the code and the object behind it are
    // unloaded.
    library.Release();
    EXPECT_FALSE(LibraryLoaded(path));
    EXPECT_EQ(library.Create(), nullptr);
}

TEST_F(PluginLoadingTest, VersionTwoLibraryWithoutAnEffectLoadsButCreatesNothing) {
    // Covers no GetEffect, a GetEffect that returns null, and a version-1 library. Load succeeds
    // for all three, so a caller has to check what Create returns.
    for (const std::string built : {"v2_no_effect.kfx", "v2_null_effect.kfx", "v1_full.kfx"}) {
        Install(built);
        EffectLibrary library(env.folders);
        EXPECT_TRUE(library.Load(built)) << built;
        EXPECT_EQ(library.Create(), nullptr) << built;
    }
    EffectLibrary library(env.folders);
    EXPECT_FALSE(library.Load("missing.kfx"));
    EXPECT_EQ(library.Create(), nullptr);
}

// ---- The effect command's first steps -----------------------------------------------------

struct LoaderCase {
    const char* built;  // "" stands for a file that is no library at all
    int32_t version;    // of the holder; 0: no effect, and "Cannot start plugin." shown
};
// GoogleTest finds this by its name and uses it to show the case in failure messages.
void PrintTo(const LoaderCase& c, std::ostream* os) {
    *os << (c.built[0] ? c.built : "no library");
}

// Adding WithParamInterface to the existing fixture gives the parameterized test the same Install
// and env.
class LoaderCases : public PluginLoadingTest, public ::testing::WithParamInterface<LoaderCase> {};

// A plug-in file that is there but does not start, whatever the reason, is a failure the
// user is told of; the command must not end as if it had run.
TEST_P(LoaderCases, APluginThatDoesNotStartIsTold) {
    const LoaderCase c = GetParam();
    // Under a name of the effect table, as a command would ask for it.
    std::string path = env.folders.program + "Kfx/fx05.kfx";
    if (c.built[0]) {
        path = Install(c.built, "fx05.kfx");
    } else {
        // Install makes the Kfx folder in the other branch; here the test has to make it before
        // writing the file.
        std::filesystem::create_directories(env.folders.program + "Kfx");
        WriteAll(path, "not a shared library\n");
    }
    std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(env.services(), "fx05.kfx");

    // Holds in both directions: a holder exactly when a version is expected, none otherwise.
    ASSERT_EQ(holder != nullptr, c.version != 0);
    if (holder) {
        EXPECT_EQ(holder->Version(), c.version);
        EXPECT_TRUE(LibraryLoaded(path));
        // Dropped by hand, so that the check below proves the release after a success as well as
        // after a failure.
        holder.reset();
    }
    EXPECT_FALSE(LibraryLoaded(path));
    const auto messages = env.ui.Messages();
    if (c.version == 0) {
        // Exactly one message, checked before its first element is read.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Cannot start plugin.");
        EXPECT_EQ(messages[0].icon, UiPort::Icon::Stop);
    } else {
        EXPECT_TRUE(messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loader, LoaderCases,
    ::testing::Values(LoaderCase{"v1_full.kfx", 1}, LoaderCase{"v1_minimal.kfx", 1},
                      LoaderCase{"v2_gain.kfx", 2}, LoaderCase{"v1_no_GetParamNum.kfx", 0},
                      LoaderCase{"v1_no_GetParamType.kfx", 0}, LoaderCase{"v1_no_SetParam.kfx", 0},
                      LoaderCase{"v1_no_Init.kfx", 0}, LoaderCase{"v1_no_Proceed.kfx", 0},
                      LoaderCase{"v1_no_GetKfxName.kfx", 0},
                      LoaderCase{"v1_no_GetParamName.kfx", 0},
                      // No GetKfxVer, or a version that is neither 1 nor 2.
                      LoaderCase{"v1_no_GetKfxVer.kfx", 0}, LoaderCase{"v1_version3.kfx", 0},
                      // Version 2 without a GetEffect, although it has every version-1 export.
                      LoaderCase{"v1_version2.kfx", 0}, LoaderCase{"v2_no_effect.kfx", 0},
                      LoaderCase{"v2_null_effect.kfx", 0}, LoaderCase{"", 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the four characters of
        // ".kfx" are cut off; the underscores go too. "v1_no_Init.kfx" becomes "v1noInit".
        std::string name = info.param.built[0] ? info.param.built : "no_library.kfx";
        name = name.substr(0, name.size() - 4);
        std::erase(name, '_');
        return name;
    });

// Unlike a file that is there but will not start, an absent one gives a null holder and no
// message.
TEST_F(PluginLoadingTest, AMissingFileEndsTheCommandSilently) {
    EXPECT_EQ(LoadEffectPlugin(env.services(), "fx05.kfx"), nullptr);
    // A file removed after the menus were built: the same.
    Install("v1_full.kfx", "fx05.kfx");
    // Removes only the link, not the built plug-in it points to.
    std::filesystem::remove(env.folders.program + "Kfx/fx05.kfx");
    EXPECT_EQ(LoadEffectPlugin(env.services(), "fx05.kfx"), nullptr);
    EXPECT_TRUE(env.ui.Messages().empty());
}

TEST_F(PluginLoadingTest, TheVersionOneHolderWrapsTheLibraryLikeTheDialogWillSeeIt) {
    Install("v1_full.kfx", "fx01.kfx");
    std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(env.services(), "fx01.kfx");
    ASSERT_NE(holder, nullptr);
    // The holder must outlive this reference, since dropping it unloads the library.
    FrameEffect& effect = holder->Effect();
    EXPECT_EQ(effect.name, "Test Effect");
    EXPECT_EQ(effect.paramCount, 3);
    effect.paramValues[0] = 2;
    effect.Start();
    StereoFrame f{1, 1};
    effect.ProcessFrame(&f);
    // 1 + 2 = 3 shows that the value reached the library through the wrapper.
    EXPECT_EQ(f.left, 3.0f);
}

}  // namespace
