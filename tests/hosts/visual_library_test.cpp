/*
 * Checks how VisualLibrary finds plug-in files under the program folder and loads one visual at a
 * time. Tests place files in the Kvs folder, then list titles or load by title, and compare the
 * returned pointer with what Get reports. A failed load must leave Get null, and a successful one
 * must release the library loaded before it.
 */
#include "hosts/visual_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/library.h"
#include "sdk/visual.h"
#include "tests/hosts/hosts_fixture.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/test_env.h"
#include "tests/support/test_visual_host.h"

namespace orvando::test {
namespace {

namespace fs = std::filesystem;

class VisualLibraryTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so library goes first, while env still exists.
    TestEnv env;
    VisualLibrary library;

    std::string Kvs() const { return env.folders.program + "Kvs/"; }
    // The returned path lets a test open the same file itself or ask whether it is still loaded.
    std::string Install(const std::string& built, const std::string& as) {
        return InstallTestVisual(env.folders.program, built, as);
    }
};

TEST_F(VisualLibraryTest, TheListHoldsTheFirstTenPlugInFilesByTitle) {
    fs::create_directories(Kvs() + "Folder.kvs");  // a folder, whatever its name
    // Near misses: the extension must come last, after a dot and a non-empty title.
    for (const char* name : {"notes.txt", "Old.kvs.bak", "kvs", ".kvs"})
        WriteAll(Kvs() + name, "x");
    // Written from V112 down to V101, so creation order cannot pass for sorting. With Loud that
    // makes 13 valid files, and V110 to V112 fall off the end.
    for (int i = 12; i >= 1; --i)
        WriteAll(Kvs() + "V" + std::to_string(100 + i) + ".kvs", "x");
    WriteAll(Kvs() + "Loud.KVS", "x");
    const std::vector<std::string> expected = {"Loud", "V101", "V102", "V103", "V104",
                                               "V105", "V106", "V107", "V108", "V109"};
    EXPECT_EQ(VisualLibrary::List(env.folders), expected);
}

TEST_F(VisualLibraryTest, NoFolderListsNothing) {
    EXPECT_TRUE(VisualLibrary::List(env.folders).empty());
}

TEST_F(VisualLibraryTest, LoadingHandsOutTheVisualWithItsLibrarysHandle) {
    Install("Green.kvs", "Green.kvs");
    Visual* visual = library.Load(env.folders, "Green");
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(library.Get(), visual);
    EXPECT_EQ(visual->maxWidth, 300);
    // The plug-in finds its own exports through the handle.
    ASSERT_NE(LogOf(visual), nullptr);
    // Loading does not create the visual; that is left to the caller.
    EXPECT_EQ(LogOf(visual)->creates, 0);
}

TEST_F(VisualLibraryTest, AnUpperCaseExtensionLoadsToo) {
    Install("Green.kvs", "Loud.KVS");
    EXPECT_NE(library.Load(env.folders, "Loud"), nullptr);
}

TEST_F(VisualLibraryTest, WhatCannotBeLoadedGivesNoVisualAndKeepsNothingLoaded) {
    const std::string noExport = Install("NoExport.kvs", "NoExport.kvs");
    WriteAll(Kvs() + "Broken.kvs", "not a library");
    Install("Green.kvs", "Green.kvs");
    // "../Kvs/Green" would reach the installed Green.kvs if simply joined to the folder, so a null
    // result shows that such a name is refused.
    for (const char* name : {"NoExport", "Broken", "Missing", "../Kvs/Green", ""}) {
        EXPECT_EQ(library.Load(env.folders, name), nullptr) << name;
        EXPECT_EQ(library.Get(), nullptr) << name;
    }
    EXPECT_FALSE(Loaded(noExport));
}

TEST_F(VisualLibraryTest, APlugInInTheCurrentFolderIsNotLoaded) {
    CwdGuard cwd;
    const std::string elsewhere = env.dir / "cwd/";
    InstallTestVisual(elsewhere, "Green.kvs", "Green.kvs");
    fs::current_path(elsewhere);
    EXPECT_TRUE(VisualLibrary::List(env.folders).empty());
    EXPECT_EQ(library.Load(env.folders, "Green"), nullptr);
}

// The canvas is the host's: it goes before the library, and the visual no longer has one.
TEST_F(VisualLibraryTest, LoadingAnotherFreesThePreviousAfterDroppingItsCanvas) {
    const std::string green = Install("Green.kvs", "Green.kvs");
    Install("Blue.kvs", "Blue.kvs");
    // A second handle keeps the first library's code (and its visual) in place to look at.
    Library keep;
    ASSERT_TRUE(keep.Open(green));
    Visual* first = library.Load(env.folders, "Green");
    ASSERT_NE(first, nullptr);
    RecordingCanvas target;
    first->Create(target);
    bool dropped = false;
    static_cast<RecordingCanvas*>(first->canvas.get())->onDestroy = [&] { dropped = true; };

    Visual* second = library.Load(env.folders, "Blue");
    ASSERT_NE(second, nullptr);
    // The pointers can be compared because keep stops the first visual's address from being
    // reused.
    EXPECT_NE(second, first);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(first->canvas, nullptr);
    EXPECT_EQ(first->created, 0);
    EXPECT_EQ(second->maxWidth, 320);
    // With keep closed, Green.kvs is unloaded only if loading Blue had already released the
    // library's own handle. The reads through first must come before this.
    keep.Close();
    EXPECT_FALSE(Loaded(green));
}

}  // namespace
}  // namespace orvando::test
