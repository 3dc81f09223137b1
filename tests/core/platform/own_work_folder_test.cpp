// The folder of a running program inside the working folder, and how the leftover check
// tells the folder of a program that has ended from a live one.

#include "core/platform/own_work_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/file_system.h"
#include "tests/support/test_env.h"

namespace orvando::test {
namespace {

namespace fs = std::filesystem;

TEST(OwnWorkFolderTest, AHeldFolderIsNoLeftoverAndGoesWhenReleasedEmpty) {
    TempDir dir;
    OwnWorkFolder own, other;
    std::string error;
    ASSERT_TRUE(own.Acquire(dir.Path(), &error)) << error;
    ASSERT_TRUE(other.Acquire(dir.Path(), &error)) << error;
    EXPECT_EQ(own.Path().rfind(dir / "Orvando-", 0), 0u) << own.Path();
    EXPECT_NE(own.Path(), other.Path());
    WriteAll(own.Path() + "take1.wav", "a version");
    EXPECT_TRUE(OwnWorkFolder::TakeOverEnded(dir.Path()).empty());

    const std::string otherPath = other.Path();
    other.Release();
    EXPECT_FALSE(fs::exists(otherPath)) << "nothing but its lock was in it";

    // Released with a file in it, as after a crash: now it is the folder of an ended program.
    const std::string ownPath = own.Path();
    own.Release();
    auto ended = OwnWorkFolder::TakeOverEnded(dir.Path());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]->Path(), ownPath);
    EXPECT_TRUE(OwnWorkFolder::TakeOverEnded(dir.Path()).empty()) << "held by the first check";
    RemoveFile(ownPath + "take1.wav");
    ended.clear();
    EXPECT_FALSE(fs::exists(ownPath));
}

TEST(OwnWorkFolderTest, OnlyOurFoldersWithALockFileCount) {
    TempDir dir;
    const struct {
        const char* name;
        bool lock;
        bool wave;
        bool ended;  // handed to the leftover check
        bool stays;
    } cases[] = {
        {"Orvando-left", true, true, true, true},
        {"Orvando-empty", true, false, false, false},    // removed on the way
        {"Orvando-unlocked", false, true, false, true},  // not made by a program
        {"Music", true, true, false, true},
    };
    for (const auto& c : cases) {
        fs::create_directory(dir / c.name);
        if (c.lock) WriteAll(dir / c.name + "/lock", "");
        if (c.wave) WriteAll(dir / c.name + "/take1.wav", "x");
    }
    fs::create_directory_symlink(dir / "Orvando-left", dir / "Orvando-link");
    const auto ended = OwnWorkFolder::TakeOverEnded(dir.Path());
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& e : ended)
            found = found || e->Path() == dir / c.name + "/";
        EXPECT_EQ(found, c.ended) << c.name;
        EXPECT_EQ(fs::exists(dir / c.name), c.stays) << c.name;
    }
    EXPECT_EQ(ended.size(), 1u);
}

TEST(OwnWorkFolderTest, AParentThatCannotTakeAFolderSaysWhy) {
    TempDir dir;
    WriteAll(dir / "file", "not a folder");
    const struct {
        std::string parent;
        const char* why;
    } cases[] = {{dir / "file/", "it is not a folder"},
                 {dir / "missing/", "it does not exist and cannot be made"},
                 {"/proc/", "it takes no new files"}};
    for (const auto& [parent, why] : cases) {
        OwnWorkFolder own;
        std::string error;
        EXPECT_FALSE(own.Acquire(parent, &error)) << parent;
        EXPECT_EQ(error, why) << parent;
        EXPECT_FALSE(own.IsHeld());
        EXPECT_EQ(own.Path(), "");
    }
}

}  // namespace
}  // namespace orvando::test
