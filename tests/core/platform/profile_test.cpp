/*
 * Checks the settings store on two levels. The first works on plain strings: a lookup in INI text,
 * the reading of a number from a value, and the rewriting of one line, each driven by a table of
 * cases. The second works on a real file in a temporary folder, where every write has to merge
 * with what is on disk at that moment, keep all other bytes and the permissions, and leave no
 * extra file behind. Failing writes are provoked with folders in the wrong place, permissions and
 * a full disk, and the old content has to survive them. Held writes form a separate path: they
 * stay in memory, visible to their own store, until a flush merges them into the file.
 */
#include "core/platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "core/platform/file_system.h"
#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// ---- Reading the text ------------------------------------------------------------------

struct FindCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // When false, the test does not look at value; it expects the output string to be unchanged
    // instead.
    bool found;
    const char* value;
};

// Short names for ctest, instead of the bytes of the case.
void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindValueTest : public testing::TestWithParam<FindCase> {};

// Checks the result and the output together, because a key with an empty value is found while a
// missing key is not, and both could otherwise end in an empty string.
TEST_P(FindValueTest, ReadsLikeTheProfileFunctions) {
    const FindCase& c = GetParam();
    // A marker that no case has as its value: a lookup that fails must not write to the output,
    // not even clear it.
    std::string value = "untouched";
    EXPECT_EQ(Profile::FindValue(c.text, c.section, c.key, &value), c.found);
    EXPECT_EQ(value, c.found ? c.value : "untouched");
}

// Names match without regard to case, and blanks around section, key and value are dropped: " \t
// Last \t=  a b \t" gives "a b", with the inner blank kept. The search is confined to the first
// section of the name, so in FirstSectionWins the key in the second [File] is not found although
// it exists. A line ends at "\n", with a "\r" before it dropped, and a "\r" at the very end of the
// text is dropped as well.
INSTANTIATE_TEST_SUITE_P(
    Profile, FindValueTest,
    testing::Values(
        FindCase{"EmptyText", "", "File", "Last", false, ""},
        FindCase{"MissingSection", "[Other]\nLast=1\n", "File", "Last", false, ""},
        FindCase{"MissingKey", "[File]\nFirst=1\n", "File", "Last", false, ""},
        FindCase{"Plain", "[File]\nLast=take.wav\n", "File", "Last", true, "take.wav"},
        FindCase{"SectionCase", "[FILE]\nLast=1\n", "file", "Last", true, "1"},
        FindCase{"KeyCase", "[File]\nLAST=1\n", "File", "last", true, "1"},
        FindCase{"BlanksTrimmed", "  [ File ]  \n \t Last \t=  a b \t\n", "File", "Last", true,
                 "a b"},
        FindCase{"EmptyValueIsFound", "[File]\nLast=\n", "File", "Last", true, ""},
        FindCase{"ValueKeepsLaterEquals", "[File]\nLast=a=b\n", "File", "Last", true, "a=b"},
        FindCase{"CommentNotAKey", "[File]\n;Last=1\n Last=2\n", "File", "Last", true, "2"},
        FindCase{"CommentOnly", "[File]\n; Last=1\n", "File", "Last", false, ""},
        FindCase{"FirstKeyWins", "[File]\nLast=1\nLast=2\n", "File", "Last", true, "1"},
        FindCase{"FirstSectionWins", "[File]\nA=1\n[File]\nLast=2\n", "File", "Last", false, ""},
        FindCase{"KeyOfNextSectionIgnored", "[File]\n[Next]\nLast=2\n", "File", "Last", false, ""},
        FindCase{"KeysBeforeAnySection", "Last=0\n[File]\nLast=1\n", "File", "Last", true, "1"},
        FindCase{"CrLf", "[File]\r\nLast=1\r\nNext=2\r\n", "File", "Last", true, "1"},
        FindCase{"NoFinalLineEnd", "[File]\nLast=1", "File", "Last", true, "1"},
        FindCase{"CutAfterFinalCr", "[File]\r\nLast=1\r", "File", "Last", true, "1"},
        FindCase{"UnknownLinesSkipped", "[File]\njunk\nLast=1\n", "File", "Last", true, "1"},
        FindCase{"TextAfterHeader", "[File] note\nLast=1\n", "File", "Last", true, "1"}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

struct IntCase {
    const char* text;
    int value;
};

// GoogleTest finds this overload by the type of its argument and uses it when it prints a
// parameter. The quotes make the empty text and leading blanks visible.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class ParseIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(ParseIntTest, TakesTheLeadingDigits) {
    EXPECT_EQ(Profile::ParseInt(GetParam().text), GetParam().value)
        << '"' << GetParam().text << '"';
}

// Leading blanks and one sign are accepted, then digits up to the first other character: "12abc"
// gives 12, "0x10" stops at the x and gives 0, and "- 5" gives 0 because a blank follows the sign.
// Numbers out of range are held at the nearest limit rather than wrapping: 2147483648 gives
// INT_MAX. The values with 23 digits would overflow a 64-bit accumulator too, so the limit has to
// be applied while the digits are read.
INSTANTIATE_TEST_SUITE_P(
    Profile, ParseIntTest,
    testing::Values(IntCase{"12abc", 12}, IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-5", -5},
                    IntCase{"+7", 7}, IntCase{" \t42", 42}, IntCase{"- 5", 0}, IntCase{"0x10", 0},
                    IntCase{"007", 7}, IntCase{"2147483647", INT_MAX},
                    IntCase{"-2147483648", INT_MIN}, IntCase{"2147483648", INT_MAX},
                    IntCase{"-2147483649", INT_MIN}, IntCase{"99999999999999999999999", INT_MAX},
                    IntCase{"-99999999999999999999999", INT_MIN}));

// ---- Writing the text ------------------------------------------------------------------

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    // The whole expected text, not just the changed line, so a lost or altered byte anywhere shows
    // up.
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WithValueTest : public testing::TestWithParam<WriteCase> {};

// Besides comparing the text, reads the value back by the same names, so that writer and reader
// are held to the same rules on duplicates, case and blanks.
TEST_P(WithValueTest, ChangesOnlyTheOneLine) {
    const WriteCase& c = GetParam();
    const std::string after = Profile::WithValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after);
    std::string value;
    // With duplicates this passes because both sides take the first one: after "Last=1, Last=2" is
    // written with 3, the lookup has to give 3 and not 2.
    EXPECT_TRUE(Profile::FindValue(after, c.section, c.key, &value));
    EXPECT_EQ(value, c.value);
}

// An existing key is replaced where it stands, keeping its spelling and the blanks around "=", but
// not those after the old value. A new key goes below the last key of the section, or below the
// header if there is none, so blank lines and comments leading to the next section stay with that
// section. New lines use "\r\n" where the text already has such line ends. "[A]\r" has no complete
// one: its "\r" is completed to "\r\n", but the added lines end in "\n".
INSTANTIATE_TEST_SUITE_P(
    Profile, WithValueTest,
    testing::Values(
        WriteCase{"EmptyText", "", "File", "Last", "x", "[File]\nLast=x\n"},
        WriteCase{"NewSectionAtEnd", "; mine\n[A]\nk=1\n", "File", "Last", "x",
                  "; mine\n[A]\nk=1\n[File]\nLast=x\n"},
        WriteCase{"NewSectionAfterUnterminatedLine", "[A]\nk=1", "File", "Last", "x",
                  "[A]\nk=1\n[File]\nLast=x\n"},
        WriteCase{"ReplaceInPlace", "[A]\nk=1\n[File]\nLast=old\nNext=2\n", "File", "Last", "new",
                  "[A]\nk=1\n[File]\nLast=new\nNext=2\n"},
        WriteCase{"ReplaceKeepsSpellingAndSpacing", "[file]\n  LAST = old  \n", "File", "Last",
                  "new", "[file]\n  LAST = new\n"},
        WriteCase{"ReplaceFirstOfDuplicates", "[File]\nLast=1\nLast=2\n", "File", "Last", "3",
                  "[File]\nLast=3\nLast=2\n"},
        WriteCase{"ReplaceWithEmpty", "[File]\nLast=1\n", "File", "Last", "", "[File]\nLast=\n"},
        WriteCase{"AddAfterLastKeyBeforeBlanks", "[File]\na=1\n; note\nb=2\n\n\n[Next]\nc=3\n",
                  "File", "Last", "x", "[File]\na=1\n; note\nb=2\nLast=x\n\n\n[Next]\nc=3\n"},
        WriteCase{"AddAfterLastKeyBeforeTrailingComment", "[File]\na=1\n; about Next\n[Next]\n",
                  "File", "Last", "x", "[File]\na=1\nLast=x\n; about Next\n[Next]\n"},
        WriteCase{"AddBelowHeaderOfEmptySection", "[File]\n\n[Next]\nc=3\n", "File", "Last", "x",
                  "[File]\nLast=x\n\n[Next]\nc=3\n"},
        WriteCase{"AddToUnterminatedLastLine", "[File]\na=1", "File", "Last", "x",
                  "[File]\na=1\nLast=x\n"},
        WriteCase{"AddToFirstOfDuplicateSections", "[File]\na=1\n[File]\nb=2\n", "File", "Last",
                  "x", "[File]\na=1\nLast=x\n[File]\nb=2\n"},
        WriteCase{"CrLfFileStaysCrLf", "[A]\r\nk=1\r\n", "File", "Last", "x",
                  "[A]\r\nk=1\r\n[File]\r\nLast=x\r\n"},
        WriteCase{"CrLfAddKey", "[File]\r\na=1\r\n\r\n", "File", "Last", "x",
                  "[File]\r\na=1\r\nLast=x\r\n\r\n"},
        WriteCase{"CrLfReplace", "[File]\r\nLast=1\r\n", "File", "Last", "2",
                  "[File]\r\nLast=2\r\n"},
        // A file cut after the "\r" of its last line end: the line keeps its meaning.
        WriteCase{"CutAfterFinalCrAddKey", "[File]\r\na=1\r", "File", "Last", "x",
                  "[File]\r\na=1\r\nLast=x\r\n"},
        WriteCase{"CutAfterFinalCrAddSection", "[A]\r", "File", "Last", "x",
                  "[A]\r\n[File]\nLast=x\n"},
        WriteCase{"CutAfterFinalCrReplace", "[File]\r\nLast=1\r", "File", "Last", "2",
                  "[File]\r\nLast=2\r"},
        WriteCase{"EmptyNames", "[\r", "", "", "v", "[\r\n=v\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// ---- The file --------------------------------------------------------------------------

class ProfileFileTest : public testing::Test {
  protected:
    // Members are built in the order they are declared: the path needs the folder and the store
    // needs the path, so these three must keep their order. They are destroyed in reverse, the
    // folder last.
    TempDir dir;
    std::string ini = dir / "Orvando.ini";
    Profile profile{ini};
};

// Reading must not create the file as a side effect.
TEST_F(ProfileFileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(profile.GetString("File", "Last", "none"), "none");
    EXPECT_EQ(profile.GetInt("File", "Count", -3), -3);
    EXPECT_FALSE(FileExists(ini));
}

// The default stands in for a missing key only. A key that is there goes through the number
// parsing, which gives 0 for "abc" and 12 for "12kB".
TEST_F(ProfileFileTest, PresentKeyWithoutDigitsReadsZeroNotTheDefault) {
    WriteAll(ini, "[File]\nCount=abc\nSize=12kB\n");
    EXPECT_EQ(profile.GetInt("File", "Count", 9), 0);
    EXPECT_EQ(profile.GetInt("File", "Size", 9), 12);
    EXPECT_EQ(profile.GetInt("File", "Missing", 9), 9);
}

TEST_F(ProfileFileTest, FirstWriteCreatesFileAndSection) {
    ASSERT_TRUE(profile.WriteString("File", "Last", "take.wav"));
    EXPECT_EQ(ReadAll(ini), "[File]\nLast=take.wav\n");
    // The second write has to land in the section the first one made, not in a second [File].
    ASSERT_TRUE(profile.WriteInt("File", "Count", -12));
    EXPECT_EQ(ReadAll(ini), "[File]\nLast=take.wav\nCount=-12\n");
}

TEST_F(ProfileFileTest, IntegersRoundTripToTheLimits) {
    for (int v : {0, -1, 44100, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(profile.WriteInt("Play", "Rate", v));
        // The default 1 is none of the values tried, so a key that is not found cannot pass as a
        // correct read.
        EXPECT_EQ(profile.GetInt("Play", "Rate", 1), v);
    }
}

TEST_F(ProfileFileTest, WriteKeepsEveryOtherByte) {
    // The line ends are mixed on purpose: "\n" after the comment, "\r\n" elsewhere. A write that
    // evened them out, trimmed "Zoom = 4 " or dropped the stray line would fail the comparison.
    const std::string before =
        "; written by hand\r\n[View]\r\nZoom = 4 \r\n\r\nstray line\r\n[File]\r\nLast=a\r\n";
    WriteAll(ini, before);
    // The lower-case names match [File] and Last, and the file keeps its own spelling.
    ASSERT_TRUE(profile.WriteString("file", "last", "b"));
    EXPECT_EQ(ReadAll(ini),
              "; written by hand\r\n[View]\r\nZoom = 4 \r\n\r\nstray line\r\n[File]\r\nLast=b\r\n");
    EXPECT_EQ(profile.GetInt("VIEW", "zoom", 0), 4);
}

// Neither store may answer from a copy of the text it read earlier; each call has to reflect the
// file as it is now.
TEST_F(ProfileFileTest, StoresOnOnePathSeeEachOthersWrites) {
    Profile other(ini);
    ASSERT_TRUE(profile.WriteString("File", "Last", "one"));
    EXPECT_EQ(other.GetString("File", "Last", ""), "one");
    ASSERT_TRUE(other.WriteString("File", "Last", "two"));
    EXPECT_EQ(profile.GetString("File", "Last", ""), "two");
    // An edit by another program is seen at the next call too.
    WriteAll(ini, "[File]\nLast=three\n");
    EXPECT_EQ(profile.GetString("File", "Last", ""), "three");
}

TEST_F(ProfileFileTest, WritesFromSeveralProcessesAtOnceKeepEveryKey) {
    // The editor and the batch program share one home: each writes keys of its own.
    constexpr int kProcesses = 4;
    constexpr int kKeys = 40;
    // Gives the file a key that none of the children writes, to show that their merging keeps it.
    ASSERT_TRUE(profile.WriteString("Shared", "Start", "yes"));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        // The child leaves through _exit, so it runs neither the fixture's destructors nor the
        // rest of the test on its copy of the parent's state. Its outcome reaches the parent
        // through the exit code alone.
        if (child == 0) {
            Profile own(ini);
            // The write stands before "&& ok", so one failed write does not keep the later ones
            // from being tried.
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = own.WriteInt("P" + std::to_string(p), "K" + std::to_string(k), k) && ok;
            ::_exit(ok ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit code is meaningful only after a normal exit, so a child killed by a signal
        // counts as failed too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Counts over all 160 keys. The default -1 is outside the written range 0 to 39, so a missing
    // key counts as lost just like a wrong value.
    int lost = 0;
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k)
            lost += profile.GetInt("P" + std::to_string(p), "K" + std::to_string(k), -1) != k;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(profile.GetString("Shared", "Start", ""), "yes");
    // Whatever the writers use to take turns must not stay behind in the folder.
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{ini});
}

TEST_F(ProfileFileTest, AWriteThatChangesNothingLeavesTheFileAlone) {
    // Each write that changes a value replaces the file (a new inode); the same value again,
    // also in another spelling of the names, does not.
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(ini.c_str(), &st), 0);
        return st.st_ino;
    };
    ASSERT_TRUE(profile.WriteInt("Play", "BufSize", 50));
    const auto first = inode();
    ASSERT_TRUE(profile.WriteInt("Play", "BufSize", 50));
    ASSERT_TRUE(profile.WriteString("play", "bufsize", "50"));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(profile.WriteInt("Play", "BufSize", 30));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(ReadAll(ini), "[Play]\nBufSize=30\n");
}

TEST_F(ProfileFileTest, HeldWritesAreSeenHereAtOnceAndWrittenInOneGoAtTheFlush) {
    WriteAll(ini, "[File]\nLast=a\n");
    Profile other(ini);
    // From here on this store's writes wait in memory until Flush; the other store on the same
    // path still writes directly.
    profile.HoldWrites();
    ASSERT_TRUE(profile.WriteString("File", "Last", "b"));
    ASSERT_TRUE(
        profile.WriteStrings({{"FileOpen", "Folder1", "/x/"}, {"FileOpen", "Folder2", ""}}));
    ASSERT_TRUE(profile.WriteInt("Kfx", "Language", 1));
    // Reads look at the waiting writes before the file, by the same rules on case.
    EXPECT_EQ(profile.GetString("file", "last", ""), "b");
    EXPECT_EQ(profile.GetInt("Kfx", "Language", 0), 1);
    EXPECT_EQ(ReadAll(ini), "[File]\nLast=a\n");
    // Another program's write while ours wait survives the flush.
    ASSERT_TRUE(other.WriteString("View", "Zoom", "4"));
    ASSERT_TRUE(profile.Flush());
    // The flush merges into the text as it is now, not as it was when the hold began. Last is
    // replaced in place, the other store's [View] stays where it was added, and the new sections
    // follow in the order of the held writes.
    EXPECT_EQ(ReadAll(ini),
              "[File]\nLast=b\n[View]\nZoom=4\n[FileOpen]\nFolder1=/x/\nFolder2=\n[Kfx]\n"
              "Language=1\n");
    EXPECT_EQ(other.GetInt("Kfx", "Language", 0), 1);
}

TEST_F(ProfileFileTest, HeldWritesThatCannotBeWrittenMakeTheFlushFail) {
    ASSERT_TRUE(CreateFolder(ini));
    profile.HoldWrites();
    // A held write reports success because the disk has not been touched yet; the failure appears
    // at the flush, so callers that hold writes must check the result there.
    EXPECT_TRUE(profile.WriteString("File", "Last", "x"));
    EXPECT_FALSE(profile.Flush());
    // They are dropped: the next flush has nothing to write.
    EXPECT_TRUE(profile.Flush());
}

TEST_F(ProfileFileTest, LeavesNoTemporaryFilesAndKeepsPermissions) {
    WriteAll(ini, "[File]\nLast=a\n");
    ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(profile.WriteInt("File", "N", i));
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{ini});
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    // As a changing write replaces the file, the new one has to be given the old mode; otherwise
    // it would get the mode that a fresh file gets.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileFileTest, UnwritablePlacesReturnFalse) {
    // A folder where the file should be, and a file where its folder should be.
    ASSERT_TRUE(CreateFolder(ini));
    EXPECT_FALSE(profile.WriteString("File", "Last", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(ini));

    WriteAll(dir / "plain", "not a folder");
    Profile below(dir / "plain/Orvando.ini");
    EXPECT_FALSE(below.WriteString("File", "Last", "x"));
    EXPECT_EQ(ReadAll(dir / "plain"), "not a folder");
}

// Root reads and writes any file: these run as a user the permissions hold for.
TEST_F(ProfileFileTest, UnreadableFileIsNotOverwritten) {
    test::AsUnprivilegedUser(dir, [&] {
        WriteAll(ini, "[File]\nLast=a\n");
        ASSERT_EQ(::chmod(ini.c_str(), 0), 0);
        // Adding a key needs the old text. If a file that cannot be read were taken for an empty
        // one, the write would drop Last=a.
        EXPECT_FALSE(profile.WriteString("File", "Other", "x"));
        ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
        EXPECT_EQ(ReadAll(ini), "[File]\nLast=a\n");
    });
}

TEST_F(ProfileFileTest, ReadOnlyFolderReturnsFalse) {
    test::AsUnprivilegedUser(dir, [&] {
        WriteAll(ini, "[File]\nLast=a\n");
        // The file itself stays writable; what is denied is making or renaming entries in its
        // folder, which replacing the file needs.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
        EXPECT_FALSE(profile.WriteString("File", "Last", "b"));
        // Write permission on the folder is needed again to delete what is in it.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        EXPECT_EQ(ReadAll(ini), "[File]\nLast=a\n");
    });
}

TEST_F(ProfileFileTest, FullDiskKeepsTheOldFile) {
    test::SmallDisk disk(dir / "disk", 64 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "needs a tmpfs mount";
    const std::string path = disk.Path() + "/Orvando.ini";
    Profile small(path);
    ASSERT_TRUE(small.WriteString("File", "Last", "a"));
    disk.Fill();
    // The value alone is twice the size of the disk, so it cannot fit whatever space is left.
    EXPECT_FALSE(small.WriteString("File", "Last", std::string(128 * 1024, 'b')));
    EXPECT_EQ(ReadAll(path), "[File]\nLast=a\n");
    // With the filler gone, the listing shows whether the failed write left a partly written file
    // next to the old one.
    RemoveFile(disk.Path() + "/filler");
    std::vector<std::string> left = ListFiles(disk.Path());
    EXPECT_EQ(left, std::vector<std::string>{path});
}

}  // namespace
}  // namespace orvando
