// The "Setting" sheet's pages without widgets: what they read with their defaults, what OK
// refuses (and that a refusal stores nothing), how the working folder is stored, and the
// device choice kept while there is no device.
#include "view/option_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace orvando::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TestEnv, reads an OptionPages from the settings, changes fields of that
// copy and hands it to Accept, the step that moves the edits into the settings. Success is checked
// through the stored values. Refusal is checked through the Refusal it fills in and through the
// text of the settings file, which must be the same before and after. For that comparison the text
// has to be taken after the test's own setup writes and before Accept.
struct OptionPagesTest : ::testing::Test {
    TestEnv env;
    // A reference into the profile env owns. Members are initialised in declaration order, so env
    // has to stay above this line and above home.
    Profile& settings = *env.profile;
    const std::string home = env.folders.home;
    const std::vector<std::string> twoCards{"Card A", "Card B"};

    // The store has made the folder in use by the time the sheet shows it.
    OptionPagesTest() { fs::create_directories(env.WorkFolder()); }

    // Reads afresh on every call, so a test that writes a setting first gets pages showing it.
    // With two cards in the list, dev can be 0 or 1.
    OptionPages Pages() { return OptionPages::Read(settings, env.WorkFolder(), twoCards); }
    // Comparing the whole file catches a write to any key, not just to the one a test is about.
    std::string Ini() const { return ReadAll(env.folders.IniPath()); }
};

TEST_F(OptionPagesTest, AnEmptySettingsFileShowsEveryDefault) {
    const OptionPages pages = Pages();
    EXPECT_TRUE(pages.setSelWithMark);
    EXPECT_TRUE(pages.recPriority);
    EXPECT_EQ(pages.workingFolder, env.WorkFolder());
    EXPECT_TRUE(pages.useCache);
    EXPECT_EQ(pages.cacheNumText, "10");
    EXPECT_FALSE(pages.always24bit);
    EXPECT_EQ(pages.undoDepthText, "1");
    EXPECT_EQ(pages.playPriority, 1);
    EXPECT_EQ(pages.devices, twoCards);
    EXPECT_EQ(pages.dev, 0);
    EXPECT_EQ(pages.bufSizeText, "50");
    EXPECT_TRUE(pages.openSoonPlay);
}

// Every field is set to something other than its default, so one that Accept failed to write, or
// Read failed to read back, would show up as the default again.
TEST_F(OptionPagesTest, OkWritesWhatThePagesHoldAndTheyReadItBack) {
    // Accept refuses a folder that does not exist, so it has to be made first.
    fs::create_directories(home + "elsewhere");
    OptionPages pages = Pages();
    pages.setSelWithMark = false;
    pages.recPriority = false;
    pages.workingFolder = home + "elsewhere";
    pages.useCache = false;
    pages.cacheNumText = "999";
    pages.always24bit = true;
    pages.undoDepthText = "20";
    pages.playPriority = 3;
    pages.dev = 1;
    // Spaces around a number are allowed and dropped: this is stored as "30" and read back as
    // "30".
    pages.bufSizeText = " 30 ";
    pages.openSoonPlay = false;
    // Starts on a page that no test here expects, with no message, so a refusal that left the page
    // unset would not pass for a correct one.
    OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
    ASSERT_TRUE(pages.Accept(settings, home, &refusal)) << refusal.message;

    // Stored values are compared as text: switches as "0" or "1", numbers as plain decimals, the
    // folder with the slash it was typed without.
    const struct {
        const char* section;
        const char* key;
        std::string stored;
    } expected[] = {{"Option", "SetSelWithMark", "0"},
                    {"Rec", "Priority", "0"},
                    {"File", "WorkingFolder", home + "elsewhere/"},
                    {"File", "UseCache", "0"},
                    {"File", "CacheNum", "999"},
                    {"File", "Always24bit", "1"},
                    {"File", "UndoDepth", "20"},
                    {"Play", "Priority", "3"},
                    {"Play", "Dev", "1"},
                    {"Play", "BufSize", "30"},
                    {"Play", "OpenSoonPlay", "0"}};
    // The "?" fallback matches no row, so a key that was never written fails here instead of
    // passing as a default.
    for (const auto& e : expected)
        EXPECT_EQ(settings.GetString(e.section, e.key, "?"), e.stored) << e.key;

    // Read takes the folder as an argument, so the stored one is passed in. The same two cards
    // keep the stored device 1 within the list.
    const OptionPages again =
        OptionPages::Read(settings, settings.GetString("File", "WorkingFolder", ""), twoCards);
    EXPECT_FALSE(again.setSelWithMark);
    EXPECT_FALSE(again.recPriority);
    EXPECT_FALSE(again.useCache);
    EXPECT_EQ(again.cacheNumText, "999");
    EXPECT_TRUE(again.always24bit);
    EXPECT_EQ(again.undoDepthText, "20");
    EXPECT_EQ(again.playPriority, 3);
    EXPECT_EQ(again.dev, 1);
    EXPECT_EQ(again.bufSizeText, "30");
    EXPECT_FALSE(again.openSoonPlay);
}

// Each number edit at and beyond its limits, and typing that is no number; a refusal names
// its page and field and leaves the settings file as it was.
TEST_F(OptionPagesTest, NumbersOutsideTheirRangesAreRefusedAndNothingIsStored) {
    // Limits are 0 to 999 and 10 to 600, each tried at both ends and one step beyond. Apart from
    // the last row, a refused row has just one bad number, which pins the refusal to that field.
    // Accepted rows leave page and field empty because they are not looked at.
    const struct {
        std::string cacheNum;
        std::string bufSize;
        bool accepted;
        OptionPages::Page page;
        OptionPages::Field field;
        const char* message;
    } cases[] = {
        {"0", "10", true, {}, {}, ""},
        {"999", "600", true, {}, {}, ""},
        {"1000", "50", false, OptionPages::kFilePage, OptionPages::kCacheNumField,
         "Please enter an integer between 0 and 999."},
        {"-1", "50", false, OptionPages::kFilePage, OptionPages::kCacheNumField,
         "Please enter an integer between 0 and 999."},
        {"", "50", false, OptionPages::kFilePage, OptionPages::kCacheNumField,
         "Please enter an integer between 0 and 999."},
        {"10", "9", false, OptionPages::kPlayPage, OptionPages::kBufSizeField,
         "Please enter an integer between 10 and 600."},
        {"10", "601", false, OptionPages::kPlayPage, OptionPages::kBufSizeField,
         "Please enter an integer between 10 and 600."},
        {"10", "30ms", false, OptionPages::kPlayPage, OptionPages::kBufSizeField,
         "Please enter an integer between 10 and 600."},
        // Both wrong: the File page comes first.
        {"5000", "5000", false, OptionPages::kFilePage, OptionPages::kCacheNumField,
         "Please enter an integer between 0 and 999."},
    };
    // The settings carry over from row to row. After the second one the file holds 999 and 600,
    // and no refused row has either number, so storing any part of a refused row would change the
    // file.
    for (const auto& c : cases) {
        const std::string before = Ini();
        OptionPages pages = Pages();
        pages.setSelWithMark = false;
        pages.cacheNumText = c.cacheNum;
        pages.bufSizeText = c.bufSize;
        OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
        const bool accepted = pages.Accept(settings, home, &refusal);
        EXPECT_EQ(accepted, c.accepted) << c.cacheNum << " " << c.bufSize;
        // An accepted row has no refusal to check, and its file is meant to change, so it ends
        // here.
        if (accepted) {
            EXPECT_EQ(settings.GetString("File", "CacheNum", "?"), c.cacheNum);
            EXPECT_EQ(settings.GetString("Play", "BufSize", "?"), c.bufSize);
            continue;
        }
        EXPECT_EQ(refusal.page, c.page) << c.cacheNum << " " << c.bufSize;
        EXPECT_EQ(refusal.field, c.field) << c.cacheNum << " " << c.bufSize;
        EXPECT_EQ(refusal.message, c.message);
        EXPECT_EQ(Ini(), before) << c.cacheNum << " " << c.bufSize;
    }
}

// The page shows the depth the store works with (a stored value beyond 1 … 20 held to
// it); OK takes 1 to 20 only, a refusal on the File page storing nothing.
TEST_F(OptionPagesTest, TheUndoDepthIsOneToTwenty) {
    // Numbers are held to the nearer limit: 0 and -2 become 1, 21 and 500 become 20. Text that is
    // no number shows as 1.
    for (const auto& [stored, shown] : {std::pair{"3", "3"},
                                        {"0", "1"},
                                        {"-2", "1"},
                                        {"21", "20"},
                                        {"500", "20"},
                                        {"two", "1"}}) {
        // Written straight to the settings, since Accept would refuse all of these but "3".
        settings.WriteString("File", "UndoDepth", stored);
        EXPECT_EQ(Pages().undoDepthText, shown) << stored;
    }
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } cases[] = {{"1", "1"},      {"20", "20"},  {" 7 ", "7"},   {"0", nullptr},
                 {"21", nullptr}, {"", nullptr}, {"3x", nullptr}};
    for (const auto& c : cases) {
        // Puts back a depth that no row types, so an accepted row must really have replaced it and
        // cannot pass on what an earlier row stored.
        settings.WriteString("File", "UndoDepth", "5");
        const std::string before = Ini();
        OptionPages pages = Pages();
        pages.undoDepthText = c.typed;
        pages.always24bit = true;
        OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
        const bool accepted = pages.Accept(settings, home, &refusal);
        EXPECT_EQ(accepted, c.stored != nullptr) << c.typed;
        if (accepted) {
            EXPECT_EQ(settings.GetString("File", "UndoDepth", "?"), c.stored);
            continue;
        }
        EXPECT_EQ(refusal.page, OptionPages::kFilePage) << c.typed;
        EXPECT_EQ(refusal.field, OptionPages::kUndoDepthField) << c.typed;
        EXPECT_EQ(refusal.message, "Please enter an integer between 1 and 20.");
        EXPECT_EQ(Ini(), before) << c.typed;
    }
}

// Stored with a trailing "/"; a relative name from the home folder, where the store would
// have looked for it.
TEST_F(OptionPagesTest, TheWorkingFolderIsStoredAbsoluteWithATrailingSlash) {
    fs::create_directories(home + "work/inner");
    // home itself ends in a slash, so names are simply appended to it. "work/inner/.." is resolved
    // to "work/" before storing, outer spaces are dropped, and a slash already typed is not
    // doubled.
    const struct {
        std::string typed;
        std::string stored;
    } cases[] = {
        {home + "work", home + "work/"},          {home + "work/", home + "work/"},
        {home + "work/inner/..", home + "work/"}, {"work/inner", home + "work/inner/"},
        {"  " + home + "work  ", home + "work/"},
    };
    for (const auto& c : cases) {
        OptionPages pages = Pages();
        pages.workingFolder = c.typed;
        OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
        ASSERT_TRUE(pages.Accept(settings, home, &refusal)) << c.typed << ": " << refusal.message;
        EXPECT_EQ(settings.GetString("File", "WorkingFolder", "?"), c.stored) << c.typed;
    }
}

TEST_F(OptionPagesTest, AMissingOrEmptyFolderIsRefusedWithoutStoringAnything) {
    WriteAll(home + "plain.txt", "x");
    // The messages quote the folder in its absolute form with the slash, so "missing" and home +
    // "missing" give the same text. A plain file counts as no folder, and spaces alone count as
    // nothing entered.
    const struct {
        std::string typed;
        std::string message;
    } cases[] = {
        {home + "missing", "The working folder " + home + "missing/ does not exist."},
        {home + "plain.txt", "The working folder " + home + "plain.txt/ does not exist."},
        {"missing", "The working folder " + home + "missing/ does not exist."},
        {"   ", "Please enter the working folder."},
    };
    for (const auto& c : cases) {
        const std::string before = Ini();
        OptionPages pages = Pages();
        pages.workingFolder = c.typed;
        pages.always24bit = true;
        OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
        EXPECT_FALSE(pages.Accept(settings, home, &refusal)) << c.typed;
        EXPECT_EQ(refusal.page, OptionPages::kFilePage);
        EXPECT_EQ(refusal.field, OptionPages::kFolderField);
        EXPECT_EQ(refusal.message, c.message);
        EXPECT_EQ(Ini(), before) << c.typed;
        EXPECT_FALSE(fs::exists(home + "missing")) << "a refused folder is not made";
    }
}

TEST_F(OptionPagesTest, AFolderThatCannotBeWrittenIsRefused) {
    const std::string locked = home + "locked";
    fs::create_directories(locked);
    // Mode 0555 lets the folder be listed and entered but not written, so the existence check
    // passes and only the write check can refuse it.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // Root writes anywhere: the check runs as an ordinary user.
    AsUnprivilegedUser(env.dir, [&] {
        const std::string before = Ini();
        OptionPages pages = Pages();
        pages.workingFolder = locked;
        OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
        EXPECT_FALSE(pages.Accept(settings, home, &refusal));
        EXPECT_EQ(refusal.page, OptionPages::kFilePage);
        // The part in brackets is the system's own text for the error that writing met.
        EXPECT_EQ(refusal.message,
                  "The working folder " + locked + "/ cannot be written (Permission denied).");
        EXPECT_EQ(Ini(), before);
        EXPECT_TRUE(fs::is_empty(locked)) << "the probe leaves nothing behind";
    });
    ::chmod(locked.c_str(), 0755);
}

TEST_F(OptionPagesTest, WithoutADeviceTheStoredChoiceIsKept) {
    // With an empty device list the stored index is read as it stands, with no list to hold it to.
    settings.WriteInt("Play", "Dev", 2);
    OptionPages pages = OptionPages::Read(settings, env.WorkFolder(), {});
    EXPECT_FALSE(pages.HasDevices());
    EXPECT_EQ(pages.dev, 2);
    pages.dev = 0;  // whatever the page holds, there was nothing to choose from
    // A second change that must be stored, which shows that Accept did write and left out only the
    // device.
    pages.bufSizeText = "40";
    OptionPages::Refusal refusal{OptionPages::kSystemPage, ""};
    ASSERT_TRUE(pages.Accept(settings, home, &refusal)) << refusal.message;
    EXPECT_EQ(settings.GetInt("Play", "Dev", -1), 2);
    EXPECT_EQ(settings.GetInt("Play", "BufSize", -1), 40);
}

// A stored priority the list does not have is shown as 最高, which is how the ticks run it.
TEST_F(OptionPagesTest, AnUnlistedPriorityShowsAsTheHighest) {
    // Unlike the undo depth, values outside the list do not go to the nearer end: -1 shows as 3,
    // just as 7 does.
    for (const auto& [stored, shown] : {std::pair{0, 0}, {2, 2}, {3, 3}, {7, 3}, {-1, 3}}) {
        settings.WriteInt("Play", "Priority", stored);
        EXPECT_EQ(Pages().playPriority, shown) << stored;
    }
}

}  // namespace
}  // namespace orvando::test
