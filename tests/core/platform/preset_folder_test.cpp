/*
 * Runs PresetFolder against real files in a temporary folder. Fill reads the titles of the files
 * with one extension; PathOf, Save, Load and Delete then work by title on that folder. The tests
 * fix what must hold between the list and the disk: a title stands for one file, whatever the case
 * of its extension, a name cannot lead out of the folder, and a refused call leaves the list and
 * the caller's buffer as they were.
 */
#include "core/platform/preset_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;
using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

class PresetFolderTest : public testing::Test {
  protected:
    // The body runs after the members are initialized, so `folder` already has its value here.
    PresetFolderTest() { std::filesystem::create_directories(folder); }

    // Must stay ahead of `folder`, whose initializer uses it.
    TempDir dir;
    const std::string folder = dir / "Sets";  // given without the final "/"
    PresetFolder presets;
};

TEST_F(PresetFolderTest, FillListsTitlesWhoseExtensionMatchesInAnyCase) {
    // Left out of the list are a different extension, no extension, a bare ".kcs" with no title
    // before it, and ".kcs" followed by more text.
    for (const char* name : {"Night.kcs", "Day.KCS", "Mixed.Kcs", "other.kpl", "noext", ".kcs",
                             "two.dots.kcs", "Day.kcs.bak"})
        WriteAll(folder + "/" + name, "x");
    // A folder is not listed even when its name matches.
    std::filesystem::create_directories(folder + "/Folder.kcs");

    ASSERT_TRUE(presets.Fill(folder, ".KCS"));
    // The names come out sorted, and only the last extension is cut off, so "two.dots" keeps its
    // inner dot.
    EXPECT_EQ(presets.Names(), (Names{"Day", "Mixed", "Night", "two.dots"}));
    EXPECT_EQ(presets.Folder(), folder + "/");
    // A listed name stands for its own file; a new name gets the extension as given.
    EXPECT_EQ(presets.PathOf("Day"), folder + "/Day.KCS");
    EXPECT_EQ(presets.PathOf("Night"), folder + "/Night.kcs");
    // Fill was called with ".KCS", yet a name that is not listed gets ".kcs" in lower case.
    EXPECT_EQ(presets.PathOf("New"), folder + "/New.kcs");
}

TEST_F(PresetFolderTest, AnUnusableFolderLeavesTheListAsItWas) {
    WriteAll(folder + "/Kept.kcs", "x");
    WriteAll(dir / "plain-file", "x");
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));

    // In turn a folder that does not exist, a file in place of a folder, and an empty path.
    for (const std::string& other : {dir / "missing", dir / "plain-file", std::string()}) {
        EXPECT_FALSE(presets.Fill(other, ".kpl")) << other;
        EXPECT_EQ(presets.Names(), Names{"Kept"}) << other;
        EXPECT_EQ(presets.PathOf("Kept"), folder + "/Kept.kcs") << other;
    }
}

TEST_F(PresetFolderTest, AFolderWeCannotWriteCountsAsMissing) {
    // Root writes into read-only folders.
    test::AsUnprivilegedUser(dir, [&] {
        WriteAll(folder + "/Locked.kcs", "x");
        // Reading the folder is still allowed, so the refusal comes from the missing right to
        // write.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        EXPECT_FALSE(presets.Fill(folder, ".kcs"));
        EXPECT_TRUE(presets.Names().empty());
        ::chmod(folder.c_str(), 0755);
    });
}

TEST_F(PresetFolderTest, NamesThatCouldLeaveTheFolderHaveNoPath) {
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    // The length 5 is needed for the last name: without it the string would end at the zero byte
    // and become the ordinary name "nul".
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string("../up"),
          std::string("a/b"), std::string("/abs"), std::string("nul\0x", 5)}) {
        EXPECT_EQ(presets.PathOf(name), "") << name;
        EXPECT_FALSE(presets.Save(name, Bytes{1})) << name;
    }
    EXPECT_TRUE(presets.Names().empty());
    // This is where "../up" would have landed if it had simply been joined to the folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "up.kcs"));
    // Dots and blanks inside a name are ordinary characters.
    EXPECT_EQ(presets.PathOf("..a b."), folder + "/..a b..kcs");
}

TEST_F(PresetFolderTest, NothingIsWrittenBeforeAFolderWasFilled) {
    // Without a folder a name would be taken relative to the current directory.
    EXPECT_EQ(presets.PathOf("Loose"), "");
    // Save fails on the missing path and leaves a text in Error, so a caller has something to
    // show.
    EXPECT_FALSE(presets.Save("Loose", Bytes{1}));
    EXPECT_FALSE(presets.Error().empty());
    EXPECT_TRUE(presets.Names().empty());
}

TEST_F(PresetFolderTest, SaveCreatesOrOverwritesAndListsTheNameOnce) {
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    ASSERT_TRUE(presets.Save("Blue", Bytes{1, 2, 3, 4}));
    // The second save is shorter than the first. The file must hold just the one new byte, with
    // nothing left of the four before.
    ASSERT_TRUE(presets.Save("Blue", Bytes{9}));
    EXPECT_EQ(presets.Names(), Names{"Blue"});
    EXPECT_EQ(ReadAll(folder + "/Blue.kcs"), "\x09");

    Bytes loaded;
    ASSERT_TRUE(presets.Load("Blue", &loaded));
    EXPECT_EQ(loaded, Bytes{9});

    // A file that was there before the list was filled keeps its single entry too.
    WriteAll(folder + "/Red.kcs", "old");
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    // Saving no bytes is valid and leaves an empty file.
    ASSERT_TRUE(presets.Save("Red", Bytes{}));
    EXPECT_EQ(presets.Names(), (Names{"Blue", "Red"}));
    EXPECT_EQ(ReadAll(folder + "/Red.kcs"), "");
}

TEST_F(PresetFolderTest, AFailedWriteGivesTheSystemsTextAndListsNothing) {
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    {
        // 100 bytes do not fit under a limit of 2. The texts compared in this test are the
        // system's messages for EFBIG and EISDIR.
        test::FileSizeLimit limit(2);
        EXPECT_FALSE(presets.Save("Big", Bytes(100, 7)));
    }
    EXPECT_EQ(presets.Error(), "File too large");
    // A name joins the list only once its file has been written.
    EXPECT_TRUE(presets.Names().empty());

    // A folder where the file should be.
    std::filesystem::create_directories(folder + "/Taken.kcs");
    EXPECT_FALSE(presets.Save("Taken", Bytes{1}));
    EXPECT_EQ(presets.Error(), "Is a directory");
    EXPECT_TRUE(presets.Names().empty());
}

TEST_F(PresetFolderTest, PipesInAPresetsPlaceAreNeitherOpenedNorWritten) {
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    const std::string pipe = folder + "/Pipe.kcs";
    // Opening a pipe for reading normally waits until someone writes to it, so an unchecked Load
    // could hang here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    Bytes bytes{5};
    EXPECT_FALSE(presets.Load("Pipe", &bytes));
    // The caller's buffer keeps its content when Load refuses.
    EXPECT_EQ(bytes, Bytes{5});
    EXPECT_FALSE(presets.Save("Pipe", Bytes{1}));
}

TEST_F(PresetFolderTest, LoadRefusesMissingAndOversizedFiles) {
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    Bytes bytes{5};
    EXPECT_FALSE(presets.Load("Missing", &bytes));
    EXPECT_FALSE(presets.Load("", &bytes));

    // The lambda makes the empty file and returns its path. It runs before resize_file, which
    // needs a file that exists and then stretches it to one byte over the limit.
    std::filesystem::resize_file(
        [&] {
            WriteAll(folder + "/Huge.kcs", "");
            return folder + "/Huge.kcs";
        }(),
        PresetFolder::kMaxFileBytes + 1);
    EXPECT_FALSE(presets.Load("Huge", &bytes));
    EXPECT_EQ(bytes, Bytes{5});

    // The limit itself is still allowed: exactly kMaxFileBytes loads, one byte more does not.
    std::filesystem::resize_file(folder + "/Huge.kcs", PresetFolder::kMaxFileBytes);
    EXPECT_TRUE(presets.Load("Huge", &bytes));
    EXPECT_EQ(bytes.size(), PresetFolder::kMaxFileBytes);
}

TEST_F(PresetFolderTest, DeleteRemovesOnlyListedNames) {
    WriteAll(folder + "/Listed.kcs", "x");
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    // A file made after the list was filled is not one of its names.
    WriteAll(folder + "/Later.kcs", "x");

    EXPECT_FALSE(presets.Delete("Later"));
    // Titles are compared with case, unlike extensions, so "listed" does not stand for "Listed".
    EXPECT_FALSE(presets.Delete("listed"));
    EXPECT_FALSE(presets.Delete(""));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Later.kcs"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Listed.kcs"));

    EXPECT_TRUE(presets.Delete("Listed"));
    EXPECT_TRUE(presets.Names().empty());
    EXPECT_FALSE(std::filesystem::exists(folder + "/Listed.kcs"));
    // The first Delete took the name off the list, so a second one finds nothing to remove.
    EXPECT_FALSE(presets.Delete("Listed"));
}

TEST_F(PresetFolderTest, AnUpperCaseFileIsLoadedAndDeletedThroughItsOwnName) {
    // The file keeps its ".KCS"; the path of a listed name must still find it.
    WriteAll(folder + "/Loud.KCS", "\x01\x02");
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    ASSERT_EQ(presets.Names(), Names{"Loud"});
    Bytes bytes;
    EXPECT_TRUE(presets.Load("Loud", &bytes));
    EXPECT_EQ(bytes, (Bytes{1, 2}));
    EXPECT_TRUE(presets.Delete("Loud"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Loud.KCS"));

    // Saving over it writes that same file, not a second one beside it.
    WriteAll(folder + "/Loud.KCS", "old");
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    // "Loud" is a listed name, so its path is the existing "Loud.KCS" and not the one a new name
    // would get.
    ASSERT_TRUE(presets.Save("Loud", Bytes{'n', 'e', 'w'}));
    EXPECT_EQ(ReadAll(folder + "/Loud.KCS"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Loud.kcs"));
}

TEST_F(PresetFolderTest, TwoFilesDifferingOnlyInTheExtensionsCaseAreOneEntry) {
    WriteAll(folder + "/Twin.KCS", "upper");
    WriteAll(folder + "/Twin.kcs", "lower");
    ASSERT_TRUE(presets.Fill(folder, ".kcs"));
    EXPECT_EQ(presets.Names(), Names{"Twin"});
    // One title can stand for only one path, and here that is the lower-case file.
    EXPECT_EQ(presets.PathOf("Twin"), folder + "/Twin.kcs");
}

}  // namespace
}  // namespace orvando
