// Where the file commands read and write: names of another type, symbolic links, the part
// files of unfinished saves, and paths that are no wave file at all.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>

#include "core/wave/wave_header.h"
#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

using namespace cmdid;
namespace fs = std::filesystem;

// Holds an open descriptor, locked as a live save of another program holds its part file.
struct HeldLock {
    explicit HeldLock(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { ::close(fd); }
    int fd;
};

TEST_F(DocumentTest, SaveAndCloseProposesTheTitleAsAWaveName) {
    // A wave named like an MP3 opens as a wave; its title keeps the name it came with.
    const std::string path = OpenStaircase(100, "take.mp3");
    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));
    env.ui.QueueFile(std::optional<FileDialogResult>());
    ASSERT_TRUE(Run(kSaveAndClose));
    ASSERT_FALSE(env.ui.FileRequests().empty());
    EXPECT_EQ(env.ui.FileRequests().back().fileName, "take.wav");
    EXPECT_TRUE(doc->HasWave());
    EXPECT_EQ(FileSize(path), 44u + 400u);
}

// Every command that writes a wave through the wave file dialog refuses a name of another
// type: the file there stays as it was, and the document too.
TEST_F(DocumentTest, WaveSavesRefuseNamesOfAnotherType) {
    const uint32_t commands[] = {kSaveAndClose, kCopyToFile, kCutToFile, kDivideByMark,
                                 kSeparateChannels};
    for (const uint32_t id : commands) {
        SCOPED_TRACE(id);
        MakeDocument();
        OpenStaircase(1000);
        Select(0, 100);
        ASSERT_TRUE(Run(kDelete));  // Save & Close saves changes only
        Select(0, 100);
        const std::string song = env.dir / "song.mp3";
        WriteAll(song, "ID3 an MP3 of the user's");
        const size_t before = env.ui.Messages().size();
        env.ui.QueueFile(song);
        if (id == kSeparateChannels) env.ui.QueueFile(env.dir / "right.wav");
        ASSERT_TRUE(Run(id));
        const auto messages = StopMessages();
        ASSERT_EQ(env.ui.Messages().size(), before + 1);
        EXPECT_NE(messages.back().find("\"" + song + "\""), std::string::npos) << messages.back();
        EXPECT_EQ(ReadAll(song), "ID3 an MP3 of the user's");
        EXPECT_TRUE(doc->HasWave());
        EXPECT_EQ(Length(), 900u);
        EXPECT_FALSE(FileExists(env.dir / "song00.mp3"));
        EXPECT_FALSE(FileExists(env.dir / "right.wav"));
    }
}

// A save onto a symbolic link writes the file the link names and leaves the link a link.
TEST_F(DocumentTest, SavesOntoALinkWriteTheLinkedFile) {
    struct Case {
        const char* name;
        std::function<void(COrvandoDoc&, const std::string&)> save;
        std::vector<int16_t> expected;
    };
    const std::vector<Case> cases = {
        {"Save As", [](COrvandoDoc& d, const std::string& link) { d.Files().SaveTo(link, false, 0, 0); },
         Stairs(100, 1000)},
        {"Copy to File",
         [this](COrvandoDoc&, const std::string& link) {
             env.ui.QueueFile(link);
             Run(kCopyToFile);
         },
         Stairs(100, 200)},
        {"Cut to File",
         [this](COrvandoDoc&, const std::string& link) {
             env.ui.QueueFile(link);
             Run(kCutToFile);
         },
         Stairs(100, 200)},
        {"Save & Close",
         [this](COrvandoDoc&, const std::string& link) {
             env.ui.QueueFile(link);
             Run(kSaveAndClose);
         },
         Stairs(100, 1000)},
    };
    CreateFolder(env.dir / "real");
    CreateFolder(env.dir / "links");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        OpenStaircase(1000);
        Select(0, 100);
        ASSERT_TRUE(Run(kDelete));
        Select(0, 100);
        const std::string real = env.dir / "real/kept.wav";
        const std::string link = env.dir / "links/kept.wav";
        WriteStaircase(real, 10);
        fs::remove(link);
        fs::create_symlink("../real/kept.wav", link);
        c.save(*doc, link);
        Settle();
        EXPECT_TRUE(StopMessages().empty()) << StopMessages().front();
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(LeftsOf(real), c.expected);
        EXPECT_EQ(ListFiles(env.dir / "real").size(), 1u);  // no part file left beside it
        EXPECT_FALSE(fs::exists(env.dir / "links/.kept.wav.part"));
    }
}

// The part file of a save that was killed halfway goes at the next start (for the recent
// folders) and at the next save into its folder; a part file that a live save holds, and
// files that only look alike, stay.
TEST_F(DocumentTest, LeftoverPartFilesGoAtTheNextStartAndTheNextSave) {
    const std::vector<std::string> kept = {".live.wav.part", "take.wav.part", ".take.wav",
                                           "notes.part"};
    // A folder with what a killed save left, a live save's part and files that look alike.
    auto makeFolder = [&](const std::string& folder) {
        CreateFolder(folder);
        WriteAll(folder + ".take.wav.part", std::string(1000, 'x'));
        for (const std::string& name : kept)
            WriteAll(folder + name, "someone's");
        return std::make_unique<HeldLock>(folder + ".live.wav.part");
    };
    auto expectKept = [&](const std::string& folder) {
        for (const std::string& name : kept)
            EXPECT_TRUE(FileExists(folder + name)) << name;
    };

    const std::string recent = env.dir / "recent/";
    const auto liveRecent = makeFolder(recent);
    doc.reset();  // it would write its own recent folders over these
    env.profile->WriteString("FileOpen", "Folder1", recent);
    MakeDocument();
    EXPECT_FALSE(FileExists(recent + ".take.wav.part"));
    expectKept(recent);

    OpenStaircase(100);
    const struct {
        const char* name;
        uint32_t command;  // 0: Save As
    } saves[] = {{"Save As", 0},
                 {"Copy to File", kCopyToFile},
                 {"Cut to File", kCutToFile},
                 {"LR Separate Out", kSeparateChannels}};
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const std::string folder = env.dir / (std::string(save.name) + "/");
        const auto live = makeFolder(folder);
        Select(0, 10);
        if (save.command == 0) {
            doc->Files().SaveTo(folder + "new.wav", false, 0, 0);
            Settle();
        } else {
            env.ui.QueueFile(folder + "new.wav");
            if (save.command == kSeparateChannels) env.ui.QueueFile(folder + "right.wav");
            ASSERT_TRUE(Run(save.command));
        }
        EXPECT_FALSE(FileExists(folder + ".take.wav.part"));
        expectKept(folder);
        EXPECT_TRUE(IsPcmWave(folder + "new.wav"));
    }
    EXPECT_TRUE(StopMessages().empty());
}

// Paths that are no wave file: each gets a message that says what is wrong with which path,
// at once (a FIFO must not wait for a writer), and the open wave stays.
TEST_F(DocumentTest, OpeningWhatIsNoFileSaysWhy) {
    OpenStaircase(100);
    const std::string fifo = env.dir / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CreateFolder(env.dir / "folder.wav");
    struct Case {
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {env.dir / "missing.wav", "The file \"" + env.dir / "missing.wav" + "\" does not exist."},
        {env.dir / "missing.mp3", "The file \"" + env.dir / "missing.mp3" + "\" does not exist."},
        {fifo, "\"" + fifo + "\" is not a regular file."},
        {env.dir / "folder.wav", "\"" + env.dir / "folder.wav" + "\" is a folder, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto opened = std::async(std::launch::async, [&] { return doc->Files().OpenPath(c.path); });
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Give the hanging open its writer, so that the test can end.
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "the open waits";
        }
        EXPECT_FALSE(opened.get());
        Settle();
        ASSERT_FALSE(StopMessages().empty());
        EXPECT_EQ(StopMessages().back(), c.message);
        EXPECT_EQ(Length(), 100u);
    }
}

// A wave opens through a symbolic link and by a path relative to the current folder.
TEST_F(DocumentTest, WavesOpenThroughLinksAndRelativePaths) {
    WriteStaircase(env.dir / "take.wav", 300);
    fs::create_symlink("take.wav", env.dir / "link.wav");
    CwdGuard cwd;
    fs::current_path(env.dir.Path());
    for (const std::string& path :
         {std::string("link.wav"), std::string("take.wav"), env.dir / "link.wav"}) {
        SCOPED_TRACE(path);
        MakeDocument();
        ASSERT_TRUE(doc->Files().OpenPath(path));
        Settle();
        EXPECT_EQ(Lefts(), Stairs(0, 300));
        EXPECT_EQ(doc->RecentFolders().Front(), env.dir.Path());
        Select(0, 100);
        ASSERT_TRUE(Run(kDelete));
        ASSERT_TRUE(Run(kUndo));
        EXPECT_EQ(Lefts(), Stairs(0, 300));
    }
    EXPECT_TRUE(StopMessages().empty());
}

}  // namespace
}  // namespace orvando::test
