/*
 * Checks the path helpers and the File class against real files, folders, links, FIFOs and small
 * mounted disks. Most tests build a little tree in a temporary folder, call one helper and then
 * look at the disk through the standard library or the test helpers. Much of the weight lies on
 * paths that are missing, dangling or of the wrong kind, where the helpers answer with an empty
 * optional, false or an empty list. Checks that need a second file system are skipped where it
 * cannot be mounted.
 */
#include "core/platform/file_system.h"
#include "core/platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

using test::ReadAll;
using test::TempDir;
using test::WriteAll;

// GoogleTest builds a new fixture object for each test, so no test sees the files of another. The
// path of dir ends in a slash, which some tests cut off to try both spellings.
class FileSystemTest : public testing::Test {
  protected:
    TempDir dir;
};

TEST_F(FileSystemTest, DiskFreeBytesAsksTheNearestExistingFolder) {
    WriteAll(dir / "take.wav", "RIFF");
    // The last path has three missing levels, so the search has to climb from new.wav up to the
    // temporary folder.
    for (const std::string& path :
         {dir.Path(), dir / "take.wav", dir / "new.wav", dir / "no/such/folder/new.wav"}) {
        EXPECT_TRUE(DiskFreeBytes(path).has_value()) << path;
    }
    // A relative path with no existing folder in it leaves the working directory to ask, while an
    // empty path gives no answer.
    EXPECT_TRUE(DiskFreeBytes("relative/new.wav").has_value());
    EXPECT_FALSE(DiskFreeBytes("").has_value());
}

TEST_F(FileSystemTest, DiskFreeBytesMeasuresTheFileSystemOfThePath) {
    test::SmallDisk disk(dir / "disk", 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "needs a tmpfs mount";
    // A missing path below the mount must be measured on the small disk, not its parent's.
    const auto before = DiskFreeBytes(disk.Path() + "/missing/take.wav");
    ASSERT_TRUE(before.has_value());
    EXPECT_LE(*before, 1024u * 1024u);
    // The lower bound leaves room for what the file system itself uses, and still rules out a zero
    // or a wrong unit.
    EXPECT_GT(*before, 512u * 1024u);
    disk.Fill();
    // The fallback of 1 GiB makes a missing answer fail the comparison instead of passing as 0.
    EXPECT_LT(DiskFreeBytes(disk.Path() + "/take.wav").value_or(1 << 30), 64u * 1024u);
}

TEST_F(FileSystemTest, ModTimeAndSize) {
    const std::string path = dir / "take.wav";
    WriteAll(path, "12345");
    // utimes takes the access time first and the modification time second. They differ so that a
    // mix-up shows, and the extra half second must be dropped, not rounded up.
    const timeval times[2] = {{1'000'000'000, 0}, {1'234'567'890, 500'000}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
    EXPECT_EQ(FileModTime(path), std::optional<int64_t>(1'234'567'890));
    EXPECT_EQ(FileSize(path), std::optional<uint64_t>(5));

    EXPECT_FALSE(FileModTime(dir / "missing").has_value());
    EXPECT_FALSE(FileSize(dir / "missing").has_value());
    // A folder has no size here, although stat would report one.
    EXPECT_FALSE(FileSize(dir.Path()).has_value());
}

TEST_F(FileSystemTest, FileExistsOnlyForRegularFiles) {
    WriteAll(dir / "file", "x");
    ASSERT_TRUE(CreateFolder(dir / "folder"));
    // Links are judged by what they lead to: the one to a file counts as existing, the dangling
    // one does not.
    std::filesystem::create_symlink(dir / "file", dir / "link");
    std::filesystem::create_symlink(dir / "gone", dir / "dangling");
    struct Case {
        const char* name;
        bool exists;
    };
    for (const Case& c : {Case{"file", true}, Case{"link", true}, Case{"folder", false},
                          Case{"dangling", false}, Case{"missing", false}}) {
        EXPECT_EQ(FileExists(dir / c.name), c.exists) << c.name;
    }
}

TEST_F(FileSystemTest, CreateFolderMakesParentsAndSaysWhetherItExists) {
    EXPECT_TRUE(CreateFolder(dir / "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    // An existing folder is a success, also with a slash at the end.
    EXPECT_TRUE(CreateFolder(dir / "a/b/c/"));
    WriteAll(dir / "plain", "x");
    // A plain file in the way is a failure, both as the folder itself and as a parent of it.
    EXPECT_FALSE(CreateFolder(dir / "plain"));
    EXPECT_FALSE(CreateFolder(dir / "plain/sub"));
}

TEST_F(FileSystemTest, RemoveFileIsDoneWhenTheFileIsGone) {
    WriteAll(dir / "take.wav", "x");
    EXPECT_TRUE(RemoveFile(dir / "take.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir / "take.wav"));
    // The second removal finds nothing and still succeeds, because the result tells whether the
    // file is gone and not whether this call removed it.
    EXPECT_TRUE(RemoveFile(dir / "take.wav"));
    // Not a file: it stays and the call says so.
    ASSERT_TRUE(CreateFolder(dir / "folder"));
    EXPECT_FALSE(RemoveFile(dir / "folder"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}

TEST_F(FileSystemTest, RenameFileReplacesTheTarget) {
    WriteAll(dir / "new", "new");
    WriteAll(dir / "old", "old");
    EXPECT_TRUE(RenameFile(dir / "new", dir / "old"));
    EXPECT_EQ(ReadAll(dir / "old"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));

    // errno is cleared first, so the ENOENT below must come from this call. The failed rename must
    // also leave the target's content alone.
    errno = 0;
    EXPECT_FALSE(RenameFile(dir / "missing", dir / "old"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReadAll(dir / "old"), "new");
}

TEST_F(FileSystemTest, ListFilesGivesRegularFilesDirectlyInside) {
    WriteAll(dir / "a.wav", "a");
    WriteAll(dir / "b.tmp", "b");
    ASSERT_TRUE(CreateFolder(dir / "sub"));
    WriteAll(dir / "sub/deep.wav", "c");
    const std::vector<std::string> expected{dir / "a.wav", dir / "b.tmp"};
    // The folder is given with and without its closing slash; both must yield the same full paths,
    // with no slash doubled or lost.
    for (std::string folder : {dir.Path(), dir.Path().substr(0, dir.Path().size() - 1)}) {
        std::vector<std::string> files = ListFiles(folder);
        // Directory entries come in no fixed order, so they are sorted before the comparison.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, expected) << folder;
    }
    EXPECT_TRUE(ListFiles(dir / "missing").empty());
    // A path that names a file gives an empty list, the same as a missing folder.
    EXPECT_TRUE(ListFiles(dir / "a.wav").empty());
}

TEST_F(FileSystemTest, ResolveLinksFollowsEveryLinkToTheNamedFile) {
    namespace fs = std::filesystem;
    fs::create_directory(dir / "real");
    WriteAll(dir / "real/take.wav", "RIFF");
    fs::create_symlink("real/take.wav", dir / "near.wav");  // relative to the link's folder
    fs::create_symlink(dir / "near.wav", dir / "far.wav");  // a link to a link
    fs::create_symlink("gone.wav", dir / "dangling.wav");
    // The two links point at each other, so following them without a limit would never end.
    fs::create_symlink("loop2.wav", dir / "loop1.wav");
    fs::create_symlink("loop1.wav", dir / "loop2.wav");
    // This goes from far.wav to near.wav to real/take.wav; the relative text of the second link
    // has to be joined to the folder that link lies in.
    EXPECT_EQ(ResolveLinks(dir / "far.wav"), dir / "real/take.wav");
    EXPECT_EQ(ResolveLinks(dir / "near.wav"), dir / "real/take.wav");
    EXPECT_EQ(ResolveLinks(dir / "real/take.wav"), dir / "real/take.wav");
    // A path that does not exist yet comes back unchanged, as a new file needs.
    EXPECT_EQ(ResolveLinks(dir / "new.wav"), dir / "new.wav");
    EXPECT_EQ(ResolveLinks(dir / "dangling.wav"), dir / "gone.wav");  // made there by a save
    const std::string loop = ResolveLinks(dir / "loop1.wav");         // ends, on one of the two
    EXPECT_TRUE(loop == dir / "loop1.wav" || loop == dir / "loop2.wav") << loop;
}

TEST_F(FileSystemTest, UnopenableFileTextSaysWhatIsWrongWithWhichPath) {
    namespace fs = std::filesystem;
    WriteAll(dir / "take.wav", "RIFF");
    fs::create_symlink("take.wav", dir / "link.wav");
    fs::create_symlink("gone.wav", dir / "dangling.wav");
    fs::create_directory(dir / "folder.wav");
    // A plain open of a FIFO for reading waits for a writer, so a check that did that would hang
    // here.
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    // An empty text means that nothing is wrong with the path. For a dangling link the message
    // names the link, the path the user gave, and not its missing target.
    const struct {
        std::string path;
        std::string text;
    } cases[] = {
        {dir / "take.wav", ""},
        {dir / "link.wav", ""},
        {dir / "missing.wav", "The file \"" + dir / "missing.wav" + "\" does not exist."},
        {dir / "dangling.wav", "The file \"" + dir / "dangling.wav" + "\" does not exist."},
        {dir / "take.wav/x.wav", "The file \"" + dir / "take.wav/x.wav" + "\" does not exist."},
        {dir / "folder.wav", "\"" + dir / "folder.wav" + "\" is a folder, not a file."},
        {dir / "fifo.wav", "\"" + dir / "fifo.wav" + "\" is not a regular file."},
        {"/dev/null", "\"/dev/null\" is not a regular file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnopenableFileText(c.path), c.text) << c.path;
}

// Only unlocked regular files named exactly as our copies name their parts go.
TEST_F(FileSystemTest, RemoveLeftoverPartsTakesOnlyUnlockedPartsOfOurs) {
    namespace fs = std::filesystem;
    // The names that count are a dot, a nonempty name and .wav.part, with the wav in either case.
    const std::vector<std::string> leftovers = {".take.wav.part", ".Take.WAV.part",
                                                ".my song.wav.part"};
    // Each of the first five misses the pattern in one point: no leading dot, no name, another
    // extension, something after .part, or no .part. The last is the target of the link made
    // below.
    const std::vector<std::string> others = {"take.wav.part",    ".wav.part", ".take.mp3.part",
                                             ".take.wav.part.1", ".take.wav", "victim"};
    for (const std::string& name : leftovers)
        WriteAll(dir / name, "half a save");
    for (const std::string& name : others)
        WriteAll(dir / name, "someone's");
    // The link and the folder have matching names but are not regular files. The link must stay,
    // and so must the file it leads to.
    fs::create_symlink("victim", dir / ".link.wav.part");
    fs::create_directory(dir / ".folder.wav.part");
    File live;  // a save that is writing its part right now
    // The open File is what protects this part; once it is closed below, the same file counts as a
    // leftover.
    ASSERT_TRUE(live.Open(dir / ".live.wav.part", File::Mode::CreateWrite));

    RemoveLeftoverParts(dir.Path());
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const std::string& name : others)
        EXPECT_EQ(ReadAll(dir / name), "someone's") << name;
    EXPECT_TRUE(fs::is_symlink(dir / ".link.wav.part"));
    EXPECT_TRUE(fs::is_directory(dir / ".folder.wav.part"));
    EXPECT_TRUE(fs::exists(dir / ".live.wav.part"));

    live.Close();  // the save ended without moving its part (it was killed)
    RemoveLeftoverParts(dir.Path().substr(0, dir.Path().size() - 1));  // without the "/"
    EXPECT_FALSE(fs::exists(dir / ".live.wav.part"));
    // A missing folder and an empty path have nothing to clean, and the calls simply have to
    // return.
    RemoveLeftoverParts(dir / "no/such/folder");
    RemoveLeftoverParts("");
}

// In the table below, folder and name joined give back the path, and title is the name without its
// last extension.
struct NameCase {
    const char* path;
    const char* title;
    const char* folder;
    const char* name;
};

// The quotes keep the empty path visible in test listings.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class PathNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(PathNamesTest, SplitsFolderNameAndTitle) {
    const NameCase& c = GetParam();
    EXPECT_EQ(FileTitle(c.path), c.title);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(FileNameOf(c.path), c.name);
}

// Only the last dot of the name starts an extension, so x.tar.gz gives x.tar. A leading dot does
// not start one, so .hidden stays whole while .hidden.wav loses its end, and the dot in the folder
// /a.d/ is ignored.
INSTANTIATE_TEST_SUITE_P(
    FileSystem, PathNamesTest,
    testing::Values(NameCase{"/a/b/take.wav", "take", "/a/b/", "take.wav"},
                    NameCase{"take", "take", "", "take"},
                    NameCase{"take.wav", "take", "", "take.wav"},
                    NameCase{"/a/.hidden", ".hidden", "/a/", ".hidden"},
                    NameCase{"/a/.hidden.wav", ".hidden", "/a/", ".hidden.wav"},
                    NameCase{"/a/x.tar.gz", "x.tar", "/a/", "x.tar.gz"},
                    NameCase{"/a.d/take", "take", "/a.d/", "take"},
                    NameCase{"/take.wav", "take", "/", "take.wav"},
                    NameCase{"/a/b/", "", "/a/b/", ""}, NameCase{"", "", "", ""}));

}  // namespace
}  // namespace orvando

namespace orvando {
namespace {

TEST(FileTest, ReadingRefusesWhatIsNoRegularFileWithoutWaiting) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.wav");
    for (const std::string& path :
         {dir / "fifo.wav", dir / "folder.wav", std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        // The open runs on a thread of its own, so that one that blocks can be noticed after ten
        // seconds. Success returns an empty string, which fails the comparison below just as a
        // wrong message does.
        auto opened = std::async(std::launch::async, [&] {
            File file;
            return file.Open(path, File::Mode::Read) ? std::string() : file.Error();
        });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open((dir / "fifo.wav").c_str(), O_WRONLY | O_NONBLOCK));  // let it end
            // Opening the write end above releases a reader stuck on the FIFO; without that, get()
            // below would wait forever.
            ADD_FAILURE() << "the open waits";
        }
        EXPECT_EQ(opened.get(), "Not a regular file");
    }
}

// Appends bytes 3 … 3 + n of `from` to a new file at `to`; the result of AppendFrom.
bool CopyPart(const std::string& from, const std::string& to, uint64_t n) {
    // The checks here are EXPECT because the ASSERT macros return without a value, which a
    // function returning bool does not allow.
    File source, target;
    EXPECT_TRUE(source.Open(from, File::Mode::Read));
    EXPECT_TRUE(target.Open(to, File::Mode::CreateWrite));
    // Two bytes go in first, so the copy has to land behind what the target already holds, and
    // source offset 3 meets target offset 2.
    EXPECT_TRUE(target.Append("hd", 2));
    return target.AppendFrom(source, 3, n);
}

TEST(FileTest, AppendFromCopiesARangeWithinAndAcrossFileSystems) {
    test::TempDir dir;
    std::string bytes(3 << 20, '\0');
    // i * 7 alone repeats every 256 bytes; the i / 5000 term shifts the pattern every 5000 bytes,
    // so a block copied from the wrong place or written twice shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 5000);
    test::WriteAll(dir / "source", bytes);
    // The range starts at 3 and stops 7 bytes before the end of the source, so copying the whole
    // file would be caught.
    const uint64_t n = bytes.size() - 10;
    ASSERT_TRUE(CopyPart(dir / "source", dir / "copy", n));
    EXPECT_EQ(test::ReadAll(dir / "copy"), "hd" + bytes.substr(3, n));

    // A source that ends early is a failure, not a short file passed off as whole.
    EXPECT_FALSE(CopyPart(dir / "source", dir / "short", bytes.size()));

    // The disk is larger than the 3 MiB source, so the copy cannot fail for lack of room. By this
    // point the checks within one file system are done, and a skip loses only the copy across two.
    test::SmallDisk disk(dir / "other", 8 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a second file system needs root";
    ASSERT_TRUE(CopyPart(dir / "source", disk.Path() + "/copy", n));
    EXPECT_EQ(test::ReadAll(disk.Path() + "/copy"), "hd" + bytes.substr(3, n));
}

}  // namespace
}  // namespace orvando
