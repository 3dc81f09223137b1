// The record command end to end without a window: the scripted user's recording window runs
// a real recorder on the null input card, whose clock is the test's and whose every frame
// says which it is, so the document's take shows what was recorded.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_router.h"
#include "app/record_command.h"
#include "audio/null_input.h"
#include "audio/null_output.h"
#include "audio/recorder.h"
#include "core/platform/file_system.h"
#include "core/wave/wave_file_reader.h"
#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

constexpr auto kWait = std::chrono::seconds(5);
constexpr uint32_t kBuffer = Recorder::kBufferFrames;

int Nice() {
    errno = 0;
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

// The card's frame numbers that a wave's left and right samples carry, in order.
std::vector<uint64_t> FramesOf(const std::string& path) {
    const std::vector<int16_t> samples = ReadWave16(path);
    std::vector<uint64_t> frames;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        frames.push_back(NullInputSystem::FrameOf(samples[i], samples[i + 1]));
    return frames;
}

std::vector<uint64_t> Count(uint64_t n) {
    std::vector<uint64_t> frames(n);
    for (uint64_t i = 0; i < n; ++i)
        frames[i] = i;
    return frames;
}

// Sets HOME for one test.
class HomeGuard {
  public:
    explicit HomeGuard(const std::string& home) {
        if (const char* old = std::getenv("HOME")) saved_ = old;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~HomeGuard() {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

  private:
    std::optional<std::string> saved_;
};

struct RecordCommandTest : DocumentTest {
    NullInputSystem input;
    NullOutputSystem output;
    std::unique_ptr<CommandRouter> router;

    void SetUp() override {
        env.profile->WriteInt("Play", "OpenSoonPlay", 0);
        MakeRecordingDocument();
    }
    void TearDown() override {
        router.reset();
        doc.reset();
    }
    void MakeRecordingDocument() {
        router.reset();
        doc.reset();
        doc = std::make_unique<COrvandoDoc>(env.services(), &output, &input);
        env.ui.Attach(&env.poster, [this](const PostedCommand& post) { Deliver(post); });
        router = std::make_unique<CommandRouter>(*doc);
        router->SetTarget(CommandOwner::Recorder, doc->RecordCommands());
    }

    // The record command as the menu gives it.
    bool Record() {
        const bool ran = router->Run(cmdid::kRecord);
        Settle();
        return ran;
    }

    // The window: records `buffers` of the card's buffers and stops, running `during` while
    // the take is still being recorded. With no buffers it records for no time at all.
    void WindowRecords(uint32_t buffers, std::function<void()> during = nullptr) {
        env.ui.SetRecording([this, buffers, during](const RecordingRequest& request) {
            Recorder recorder(*request.input, *request.output, *request.writer, request.services);
            if (!recorder.Open()) return false;
            recorder.StartRecording();
            for (uint32_t i = 0; i < buffers; ++i) {
                EXPECT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
                input.Advance(kBuffer);
                EXPECT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            }
            if (during) during();
            recorder.StopRecording();
            recorder.Close();
            return recorder.Recorded();
        });
    }

    std::string TakeFile() { return doc->Store().OwnFolder() + RecordCommand::kTakeFile; }
    // env.dir without its trailing "/".
    std::string Dir() { return env.dir.Path().substr(0, env.dir.Path().size() - 1); }
};

TEST_F(RecordCommandTest, AnUnmodifiedWaveIsClosedOnlyWhenTheUserSaysSo) {
    const std::string path = OpenStaircase(3000);
    WindowRecords(0);
    env.ui.QueueOkCancel(false);
    EXPECT_TRUE(Record());
    EXPECT_EQ(env.ui.Questions(), std::vector<std::string>{RecordCommand::kCloseQuestion});
    EXPECT_EQ(env.ui.RecordingRuns(), 0);
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_EQ(Length(), 3000u);

    env.ui.QueueOkCancel(true);
    EXPECT_TRUE(Record());
    EXPECT_EQ(env.ui.RecordingRuns(), 1);
    EXPECT_FALSE(doc->HasWave());

    // A modified wave gets New's save question instead; its Cancel keeps the wave and no
    // window opens.
    OpenStaircase(2000, "other.wav");
    doc->SetModifiedFlag(true);
    env.ui.QueueAnswer(UiPort::Answer::Cancel);
    EXPECT_TRUE(Record());
    EXPECT_EQ(env.ui.Questions().back(), "other.wav , do you save?");
    EXPECT_EQ(env.ui.RecordingRuns(), 1);
    EXPECT_EQ(Length(), 2000u);
}

// 20 buffers: one whole staging block written while recording, four more at the stop.
TEST_F(RecordCommandTest, ATakeBecomesAModifiedDocumentUnderTheMostRecentFolder) {
    TempDir home;
    const HomeGuard guard(home.Path());
    const struct {
        bool recentFolder;
        std::string pathName;
    } cases[] = {{true, Dir() + "/RecFile.wav"}, {false, home / "RecFile.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pathName);
        router.reset();
        doc.reset();  // writes its recent folders
        env.profile->WriteString("FileOpen", "Folder1", "");
        MakeRecordingDocument();
        if (c.recentFolder) {
            OpenStaircase(1000);
            env.ui.QueueOkCancel(true);
        }
        WindowRecords(20);
        EXPECT_TRUE(Record());
        ASSERT_TRUE(doc->HasWave());
        EXPECT_EQ(Length(), 20 * kBuffer);
        EXPECT_EQ(FramesOf(CurrentPath()), Count(20 * kBuffer));
        EXPECT_EQ(CurrentPath(), TakeFile());
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->PathName(), c.pathName);
        EXPECT_EQ(doc->Title(), "RecFile.wav");
        // The working folder is nobody's recent folder, and the take no recent file.
        EXPECT_EQ(doc->RecentFolders().Front(), c.recentFolder ? env.dir.Path() : "");
        for (const std::string& file : doc->RecentFiles().Entries()) {
            EXPECT_NE(file, c.pathName);
            EXPECT_NE(file, TakeFile());
        }
        EXPECT_TRUE(StopMessages().empty());
        // No file holds the take: back at it after an edit, there is still something to save.
        Select(0, 100);
        ASSERT_TRUE(Run(cmdid::kDelete));
        ASSERT_TRUE(Run(cmdid::kUndo));
        EXPECT_TRUE(doc->IsModified());
    }
}

// The take's path name may well be a user's earlier take: Save must not write over it
// unasked.
TEST_F(RecordCommandTest, SavingATakeAsksWhereAndWritesOverNothingUnasked) {
    const std::string users = OpenStaircase(1000, "RecFile.wav");
    const std::string before = ReadAll(users);
    env.ui.QueueOkCancel(true);
    WindowRecords(17);
    EXPECT_TRUE(Record());
    ASSERT_EQ(doc->PathName(), users);
    EXPECT_TRUE(doc->HasTakePathName());

    EXPECT_TRUE(Run(cmdid::kSave));  // the dialog is cancelled
    ASSERT_EQ(env.ui.FileRequests().size(), 1u);
    const FileDialogRequest asked = env.ui.FileRequests()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(asked.fileName, "RecFile.wav");
    EXPECT_EQ(asked.folder, env.dir.Path());
    EXPECT_EQ(ReadAll(users), before);
    EXPECT_TRUE(doc->IsModified());

    env.ui.QueueFile(env.dir / "second.wav");
    EXPECT_TRUE(Run(cmdid::kSave));
    EXPECT_EQ(ReadAll(users), before);
    EXPECT_EQ(FramesOf(env.dir / "second.wav"), Count(17 * kBuffer));
    EXPECT_EQ(doc->PathName(), env.dir / "second.wav");
    EXPECT_FALSE(doc->HasTakePathName());
    EXPECT_FALSE(doc->IsModified());
    // Once named by the user, Save saves without asking.
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(Run(cmdid::kSave));
    EXPECT_EQ(env.ui.FileRequests().size(), 2u);
}

TEST_F(RecordCommandTest, NothingRecordedLeavesNoFileAndAnEmptyNewDocument) {
    const struct {
        const char* what;
        bool window;  // the window records, for no time at all; otherwise it only closes
    } cases[] = {{"closed at once", false}, {"stopped before a buffer came", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenStaircase(1000);
        env.ui.QueueOkCancel(true);
        if (c.window)
            WindowRecords(0);
        else
            env.ui.SetRecording(nullptr);
        EXPECT_TRUE(Record());
        EXPECT_FALSE(FileExists(TakeFile()));
        EXPECT_FALSE(doc->HasWave());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->Title(), "Untitled");
        EXPECT_EQ(doc->PathName(), "");
    }
}

TEST_F(RecordCommandTest, EverythingElseWaitsWhileTheWindowIsOpen) {
    for (const int priority : {0, 1}) {
        SCOPED_TRACE(priority);
        MakeRecordingDocument();
        env.profile->WriteInt("Rec", "Priority", priority);
        const int nice = Nice();
        bool busy = false, recordEnabled = true, newEnabled = true;
        int niceInside = 0;
        WindowRecords(1, [&] {
            busy = doc->IsBusy();
            recordEnabled = router->IsEnabled(cmdid::kRecord);
            newEnabled = router->IsEnabled(cmdid::kNew);
            niceInside = Nice();
        });
        EXPECT_TRUE(Record());
        EXPECT_TRUE(busy);
        EXPECT_FALSE(recordEnabled);
        EXPECT_FALSE(newEnabled);
        // Raised where the system allows it, left alone where it refuses.
        if (priority == 0)
            EXPECT_EQ(niceInside, nice);
        else
            EXPECT_LE(niceInside, nice);
        EXPECT_EQ(Nice(), nice);
        EXPECT_FALSE(doc->IsBusy());
        EXPECT_TRUE(router->IsEnabled(cmdid::kRecord));
    }
}

TEST_F(RecordCommandTest, WithoutSoundCardsThereIsNoRecordCommand) {
    for (const bool withOutput : {false, true}) {
        router.reset();
        doc.reset();
        doc = std::make_unique<COrvandoDoc>(env.services(), withOutput ? &output : nullptr);
        EXPECT_EQ(doc->RecordCommands(), nullptr);
        CommandRouter plain(*doc);
        plain.SetTarget(CommandOwner::Recorder, doc->RecordCommands());
        EXPECT_FALSE(plain.IsEnabled(cmdid::kRecord));
    }
}

// A program that ended while it recorded leaves its take in its own folder, a whole wave as
// far as it got. The next start offers it before the leftover question can delete it.
TEST_F(RecordCommandTest, AnInterruptedRecordingIsOfferedAtTheNextStart) {
    const std::string ended = env.WorkFolder() + "Orvando-ended/";
    CreateFolder(ended);
    WriteAll(ended + "lock", "");
    WriteStaircase(ended + "ProcessTemp.wav", 10);
    // A take cut off after its first block: copied while the recorder still records.
    WindowRecords(
        20, [&] { ASSERT_TRUE(std::filesystem::copy_file(TakeFile(), ended + "RecFile.wav")); });
    EXPECT_TRUE(Record());
    const auto cutOff = std::filesystem::file_size(ended + "RecFile.wav");
    EXPECT_EQ(cutOff, 44u + 4 * Recorder::kStagingFrames);
    router.reset();
    doc.reset();

    const struct {
        UiPort::Answer take;
        UiPort::Answer leftovers;  // the question about the rest
        bool opened;
    } cases[] = {{UiPort::Answer::Yes, UiPort::Answer::Cancel, true},
                 {UiPort::Answer::No, UiPort::Answer::Cancel, false},
                 {UiPort::Answer::Cancel, UiPort::Answer::No, false}};
    const std::string kept = ReadAll(ended + "RecFile.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.take));
        CreateFolder(ended);
        WriteAll(ended + "lock", "");
        WriteAll(ended + "RecFile.wav", kept);
        WriteStaircase(ended + "ProcessTemp.wav", 10);
        env.ui.QueueAnswer(c.take);
        env.ui.QueueAnswer(c.leftovers);
        const size_t asked = env.ui.Questions().size();
        MakeRecordingDocument();
        doc->OpenInterruptedTake();
        Settle();
        const std::vector<std::string> all = env.ui.Questions();
        const std::vector<std::string> questions(all.begin() + long(asked), all.end());
        EXPECT_EQ(questions, (std::vector<std::string>{WaveStore::kInterruptedRecording,
                                                       "Opening the Work Folder?"}));
        EXPECT_EQ(doc->HasWave(), c.opened);
        EXPECT_EQ(FileExists(ended + "RecFile.wav"),
                  !c.opened && c.leftovers != UiPort::Answer::No);
        EXPECT_EQ(FileExists(ended + "ProcessTemp.wav"), c.leftovers == UiPort::Answer::Cancel);
        if (c.opened) {
            EXPECT_EQ(FramesOf(CurrentPath()), Count(Recorder::kStagingFrames));
            EXPECT_EQ(CurrentPath(), TakeFile());
            EXPECT_TRUE(doc->IsModified());
            EXPECT_TRUE(doc->HasTakePathName());
            EXPECT_EQ(doc->Title(), "RecFile.wav");
        }
        // Handed over once.
        doc->OpenInterruptedTake();
        EXPECT_TRUE(doc->Store().TakeInterruptedRecording().empty());
        std::filesystem::remove_all(ended);
    }

    // Cut off before its first block: a header and nothing to offer; only a leftover.
    CreateFolder(ended);
    WriteAll(ended + "lock", "");
    WriteAll(ended + "RecFile.wav", kept.substr(0, 44));
    env.ui.QueueAnswer(UiPort::Answer::No);
    const size_t asked = env.ui.Questions().size();
    MakeRecordingDocument();
    EXPECT_EQ(env.ui.Questions().size(), asked + 1);
    EXPECT_EQ(env.ui.Questions().back(), "Opening the Work Folder?");
    EXPECT_FALSE(std::filesystem::exists(ended));
}

}  // namespace
}  // namespace orvando::test
