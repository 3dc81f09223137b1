// Runs that do not end well: cancelled, failing writes, a disk too small, a killed process.
// Whatever happens, the document stays on its current version and the user's files and the
// targets of copies are left as they were.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <tuple>

#include "core/pipeline/merge_operation.h"
#include "core/pipeline/runs.h"
#include "core/platform/profile.h"
#include "sdk/block_processing.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Drives jobs of the engine into a fault, then compares files, store state and messages with what
// was set up beforehand. The parameterized RunFaults cases cross each kind of run with each fault,
// and cancels and a full disk are set off from a numbered progress post of the store's poster. The
// kill tests fork a child that builds its own store and kills itself at such a post; the parent
// waits for it and then inspects the leftovers. Order matters throughout: the working folder
// setting comes before the store is made, and a store goes before the small disk it works on.
constexpr uint32_t kFrames = 200000;  // four blocks

enum class Kind { Stage, KeepingStage, Merge, Effect, Reverse, Copy, Split, Import };
// The first two act through the abort flag, the last two make writes fail. Only the last two may
// produce a "Cannot write" message.
enum class Fault { CancelAtFirstBlock, CancelAtSecondBlock, FileTooLarge, DiskFull };

std::string Name(Kind k) {
    switch (k) {
        case Kind::Stage:
            return "Stage";
        case Kind::KeepingStage:
            return "KeepingStage";
        case Kind::Merge:
            return "Merge";
        case Kind::Effect:
            return "Effect";
        case Kind::Reverse:
            return "Reverse";
        case Kind::Copy:
            return "Copy";
        case Kind::Split:
            return "Split";
        case Kind::Import:
            return "Import";
    }
    return "";
}

std::string Name(Fault f) {
    switch (f) {
        case Fault::CancelAtFirstBlock:
            return "CancelAtFirstBlock";
        case Fault::CancelAtSecondBlock:
            return "CancelAtSecondBlock";
        case Fault::FileTooLarge:
            return "FileTooLarge";
        case Fault::DiskFull:
            return "DiskFull";
    }
    return "";
}

// A block effect: half of every sample.
class Halve : public BlockEffect {
  public:
    void Start() override {}
    void ProcessBlock(StereoFrame* frames, uint32_t count) override {
        for (uint32_t i = 0; i < count; ++i)
            frames[i] = {frames[i].left / 2, frames[i].right / 2};
    }
};

class RunFaults : public StoreTest, public ::testing::WithParamInterface<std::tuple<Kind, Fault>> {
  protected:
    // The files of the working folder live on the disk: the store goes first.
    void TearDown() override { store.reset(); }

    void Run(Kind kind) {
        StartJob();
        switch (kind) {
            case Kind::Stage: {
                PassStage stage;
                EXPECT_TRUE(RunStage(*store, stage, 0));
                break;
            }
            case Kind::KeepingStage: {
                KeepStage stage;
                EXPECT_TRUE(RunStage(*store, stage, 0));
                break;
            }
            case Kind::Merge: {
                CrossFadeMerge fade;
                RunMerge(*store, fade, other);
                break;
            }
            case Kind::Effect: {
                Halve halve;
                RunEffect(*store, halve, EffectScope::Of(store->Selection()));
                break;
            }
            case Kind::Reverse:
                Reverse(*store);
                break;
            case Kind::Copy:
                CopyRange(*store, StoreCopyRequest(*store, out + "copy.wav", true));
                break;
            case Kind::Split:
                SplitChannels(*store, out + "left.wav", out + "right.wav");
                break;
            case Kind::Import:
                ImportToClipboard(*store, other);
                break;
        }
    }

    // Members of this class are destroyed before the store in the base class, which is why
    // TearDown drops the store explicitly.
    std::unique_ptr<SmallDisk> disk;
    std::string out;  // where the targets of copies are
    std::string other = env.dir / "other.wav";
};

TEST_P(RunFaults, CurrentVersionAndAllTargetsStayAsTheyWere) {
    const auto [kind, fault] = GetParam();
    std::string work = env.WorkFolder();
    if (fault == Fault::DiskFull) {
        // 4 MiB leaves ample room for a version of 200,000 frames at 4 bytes each (800,000 bytes),
        // so the run can begin before the disk is filled.
        disk = std::make_unique<SmallDisk>(env.dir / "disk", 4u << 20);
        if (!disk->Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
        work = disk->Path() + "/";
        // Must precede the making of the store below; the assertion on WorkingFolder confirms that
        // the store took the setting.
        env.profile->WriteString("File", "WorkingFolder", work);
    }
    switch (fault) {
        case Fault::CancelAtFirstBlock:
            MakeStoreCancellingAt(1);
            break;
        case Fault::CancelAtSecondBlock:
            MakeStoreCancellingAt(2);
            break;
        case Fault::FileTooLarge:
            MakeStore();
            break;
        case Fault::DiskFull:
            // Space is still free when the run starts and vanishes at its first progress post, so
            // the failure comes in the middle of the run instead of at its start.
            MakeStore(1, [this] { disk->Fill(); });
            break;
    }
    ASSERT_EQ(store->WorkingFolder(), work);
    // On a full disk the targets must be on that disk too.
    out = (fault == Fault::DiskFull ? work : env.dir.Path()) + "out/";
    ASSERT_TRUE(CreateFolder(out));
    // Keeps the store made above together with its trigger, since Open makes a new one only when
    // there is none.
    OpenStaircase(kFrames);
    WriteStaircase(other, kFrames);
    WriteAll(out + "copy.wav", "old copy");
    WriteAll(out + "left.wav", "old left");
    WriteAll(out + "right.wav", "old right");
    WriteAll(store->GetClipboardPath(), "old clipboard");
    SetMarks({100, 150000});
    // 180,000 frames last longer than two of the four blocks, so a cancel at the second block
    // still lands inside a run over the selection. A merge that went through would give 70,000 +
    // 200,000 = 270,000 frames, which the length check below would notice.
    Select(kind == Kind::Merge ? 70000 : 10000, kind == Kind::Merge ? 140000 : 190000);
    // Empty until the larger input files are written, and reset right after the run so that the
    // limit covers nothing else. 64 bytes leave 20 after the 44-byte header, room for five stereo
    // frames.
    std::optional<FileSizeLimit> limit;
    // Just above the header: the first block of samples fails.
    if (fault == Fault::FileTooLarge) limit.emplace(64);

    Run(kind);
    limit.reset();

    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(ReadAll(userPath), userBytes);
    EXPECT_EQ(ReadAll(out + "copy.wav"), "old copy");
    EXPECT_EQ(ReadAll(out + "left.wav"), "old left");
    EXPECT_EQ(ReadAll(out + "right.wav"), "old right");
    EXPECT_EQ(ReadAll(store->GetClipboardPath()), "old clipboard");
    // No half-written part files anywhere.
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"copy.wav", "left.wav", "right.wav"}));
    std::vector<std::string> inWork;
    // Leaving out "filler" lets one expected list serve the full disk and the other faults alike.
    for (const std::string& n : WorkFiles(work))
        if (n != "filler") inWork.push_back(n);
    EXPECT_EQ(inWork, (std::vector<std::string>{"Clipbord.wav", "own/ProcessTemp.wav"}));
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{100, 150000}));
    EXPECT_EQ(store->Format().GetLength(), kFrames);
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    // A run that fails or is cancelled after it started still reports its end, unlike a merge
    // whose other file cannot be read.
    EXPECT_TRUE(trigger->queue.Contains(Target::MainWindow, cmd::kJobFinished));
    const bool failure = fault == Fault::FileTooLarge || fault == Fault::DiskFull;
    // Compares both ways: a failed write must be told to the user, and a cancel must not be
    // reported as one.
    EXPECT_EQ(Told("Cannot write"), failure) << AllMessages();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunFaults,
    ::testing::Combine(::testing::Values(Kind::Stage, Kind::KeepingStage, Kind::Merge,
                                         Kind::Effect, Kind::Reverse, Kind::Copy, Kind::Split,
                                         Kind::Import),
                       ::testing::Values(Fault::CancelAtFirstBlock, Fault::CancelAtSecondBlock,
                                         Fault::FileTooLarge, Fault::DiskFull)),
    [](const auto& info) {
        return Name(std::get<0>(info.param)) + "_" + Name(std::get<1>(info.param));
    });

TEST_F(StoreTest, RunAfterFailedWriteSucceeds) {
    OpenStaircase(kFrames);
    {
        // The limit ends with this block, so the second run on the same store can write freely.
        // That run must still get version 1, as the failed one used up no number.
        const FileSizeLimit limit(64);
        PassStage failing;
        EXPECT_TRUE(RunStage(*store, failing, 0));
    }
    ASSERT_EQ(store->Current(), 0);

    PassStage stage;
    StartJob();
    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), kFrames, Stair));
}

// A write that fails on the writer's own thread, blocks after the run has handed it over,
// still ends the run without a version and tells why; the next run writes again.
TEST_F(StoreTest, KeptBytesThatCannotBeWrittenLeaveTheVersionAsItWas) {
    OpenStaircase(kFrames);
    {
        const FileSizeLimit limit(44 + 3 * 65536 * 4 + 100);  // inside the fourth block
        KeepStage failing;
        StartJob();
        EXPECT_TRUE(RunStage(*store, failing, 0));
    }
    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_TRUE(Told("Cannot write \"ProcessTemp.wav\": File too large.")) << AllMessages();

    KeepStage stage;
    StartJob();
    ASSERT_TRUE(RunStage(*store, stage, 0));
    EXPECT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), kFrames, Stair));
}

TEST_F(StoreTest, TooSmallDiskIsRefusedBeforeAnyFrameIsWritten) {
    // 256 KiB is 262,144 bytes, while the version needs about 800,000.
    SmallDisk disk(env.dir / "disk", 256u << 10);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    env.profile->WriteString("File", "WorkingFolder", disk.Path() + "/");
    OpenStaircase(kFrames);
    PassStage stage;

    EXPECT_TRUE(RunStage(*store, stage, 0));

    EXPECT_TRUE(Told("Disk Free Space is not enough!")) << AllMessages();
    // Nothing is written, so no block reaches the total: the run ends after the first.
    EXPECT_EQ(stage.calls.size(), 1u);
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_FALSE(FileExists(disk.Path() + "/take1.wav"));
    EXPECT_EQ(ReadAll(userPath), userBytes);
    // The disk is a local and goes at the end of this body, before the fixture's members, so the
    // store has to be dropped here.
    store.reset();
}

// The finished temp file cannot become the version (a folder is in the way).
TEST_F(StoreTest, FailedCommitKeepsCurrentVersionAndTellsUser) {
    OpenStaircase(10000);
    // Makes take1.wav itself a folder with something in it. It has to follow OpenStaircase,
    // because Version asks the store for its own folder.
    ASSERT_TRUE(CreateFolder(Version(1) + "/blocker"));
    PassStage stage;

    EXPECT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_TRUE(Told("Cannot make the new version")) << AllMessages();
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_EQ(store->Format().GetLength(), 10000u);
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

// One way to die: the run after `editsBefore` finished edits is killed, and `answer` is what the
// user replies at the next start.
struct KillCase {
    const char* name;
    int editsBefore;
    UiPort::Answer answer;
    bool import = false;  // killed while importing to the clipboard, else while editing
};
// Names the case in test listings (the default prints raw bytes).
void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledRun : public StoreTest, public ::testing::WithParamInterface<KillCase> {};

// The process dies in the middle of writing a version; the next start finds what it left.
TEST_P(KilledRun, NextStoreAsksAboutTheLeftovers) {
    const KillCase c = GetParam();
    WriteStaircase(userPath, kFrames);
    userBytes = ReadAll(userPath);
    const std::string work = env.WorkFolder();
    ASSERT_TRUE(CreateFolder(work));
    WriteAll(work + "Clipbord.wav", "clipboard of an earlier session");

    // The parent has no store yet, so apart from the clipboard file all that turns up in the
    // working folder was left by the child.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only engine calls here, then _exit: the child must not run any test code.
        int code = 3;
        try {
            ScriptedUi ui;
            const int blocks = 4;
            // Counts on one progress post per block, so the kill falls in the second block of the
            // last run: post 2 with no earlier edit, post 1 * 4 + 2 = 6 after one. If kFrames
            // changes, `blocks` must follow. SIGKILL cannot be caught, so no destructor tidies up.
            TriggerPoster poster(c.editsBefore * blocks + 2, [] { raise(SIGKILL); });
            WaveStore child(Services{env.folders, env.profile.get(), &poster, &ui});
            child.Load(userPath, true);
            // When editing, the extra round is the one that gets killed: one earlier edit gives
            // two rounds. When importing, only the finished edits run here and the import below is
            // killed.
            for (int i = 0; i < c.editsBefore + (c.import ? 0 : 1); ++i) {
                PassStage stage;
                child.AbortFlag().store(0);
                RunStage(child, stage, 0);
            }
            if (c.import) ImportToClipboard(child, userPath);
        } catch (...) {
            code = 4;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended with status " << status;

    // In the sorted order WorkFiles returns: the dot comes before "C", and "P" before "t". After
    // one finished edit its take1.wav is there as well, while the killed edit has only reached
    // ProcessTemp.wav.
    std::vector<std::string> left{"Clipbord.wav", "own/ProcessTemp.wav"};
    if (c.import) left.insert(left.begin(), ".Clipbord.wav.part");
    if (c.editsBefore > 0) left.push_back("own/take1.wav");
    ASSERT_EQ(WorkFiles(work), left);
    EXPECT_EQ(ReadAll(userPath), userBytes);

    // Queued first because the store asks its question while it is being made.
    env.ui.QueueAnswer(c.answer);
    MakeStore();

    EXPECT_EQ(env.ui.Questions(), (std::vector<std::string>{"Opening the Work Folder?"}));
    // No removes the dead program's folder and any part file but keeps the finished clipboard. Yes
    // deletes nothing and opens the working folder; Cancel does neither.
    switch (c.answer) {
        case UiPort::Answer::No:
            EXPECT_EQ(WorkFiles(work), (std::vector<std::string>{"Clipbord.wav"}));
            EXPECT_EQ(OwnFolders(work), 1u) << "the ended program's folder goes, ours stays";
            EXPECT_TRUE(env.ui.OpenedFolders().empty());
            break;
        case UiPort::Answer::Yes:
            EXPECT_EQ(WorkFiles(work), left);
            EXPECT_EQ(env.ui.OpenedFolders(), (std::vector<std::string>{work}));
            break;
        case UiPort::Answer::Cancel:
            EXPECT_EQ(WorkFiles(work), left);
            EXPECT_TRUE(env.ui.OpenedFolders().empty());
            break;
    }
    EXPECT_EQ(ReadAll(work + "Clipbord.wav"), "clipboard of an earlier session");
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

// A save that dies halfway leaves its part file beside the target; the next save into that
// folder removes it, and the target the killed save was writing never appears.
TEST_F(StoreTest, ThePartOfASaveKilledHalfwayGoesWithTheNextSaveIntoItsFolder) {
    OpenStaircase(kFrames);
    const std::string out = env.dir / "out/";
    ASSERT_TRUE(CreateFolder(out));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Only engine calls here, then _exit: the child must not run any test code.
        ScriptedUi ui;
        // Dies at the second progress post, when part of the samples has been written but the save
        // is not finished.
        TriggerPoster poster(2, [] { raise(SIGKILL); });
        try {
            WaveStore child(Services{env.folders, env.profile.get(), &poster, &ui});
            child.Load(userPath, true);
            CopyRange(child, StoreCopyRequest(child, out + "first.wav", true));
        } catch (...) {
        }
        // Reached only if the kill did not come, after a finished save or an exception; the signal
        // check then fails.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(FileNames(out), std::vector<std::string>{".first.wav.part"});
    // More than the 44 header bytes shows that the kill came after samples had reached the file. A
    // missing file counts as 0 and fails too.
    EXPECT_GT(FileSize(out + ".first.wav.part").value_or(0), 44u);

    CopyRange(*store, StoreCopyRequest(*store, out + "second.wav", true));
    EXPECT_EQ(FileNames(out), std::vector<std::string>{"second.wav"});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KilledRun,
    ::testing::Values(KillCase{"FirstEditAnswerNo", 0, UiPort::Answer::No},
                      KillCase{"SecondEditAnswerNo", 1, UiPort::Answer::No},
                      KillCase{"FirstEditAnswerYes", 0, UiPort::Answer::Yes},
                      KillCase{"SecondEditAnswerCancel", 1, UiPort::Answer::Cancel},
                      // The half-written clipboard is a leftover like any other.
                      KillCase{"ImportAnswerNo", 0, UiPort::Answer::No, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
