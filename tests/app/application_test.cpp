/*
 * Takes Application through a start without a window: it parses the command line, claims the
 * single instance, opens a wave or an interrupted recording, and passes a file from a later start
 * to the running one. Where a test goes on to Start, ClaimInstance comes first, and WaitForJobs
 * runs before the loaded length is checked. Several Application objects on one runtime folder
 * stand in for separate processes, while TestEnv supplies the folders, the settings and a ui with
 * queued answers.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <thread>

#include "core/platform/file_system.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {
namespace {

struct ApplicationTest : ::testing::Test {
    TestEnv env;
    std::string runtime;

    void SetUp() override {
        runtime = env.dir / "run/";
        // The mode of a new folder depends on the umask, so it is set to 0700 afterwards; with
        // 0755 ClaimInstance would go on without the guard and report that.
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
    }
};

TEST_F(ApplicationTest, CommandLineTakesTheHomeAndTheFirstFile) {
    // The second file name is dropped without an error.
    auto line = Application::ParseCommandLine({"--home", "/h", "a.wav", "b.wav"});
    EXPECT_EQ(line.home, "/h");
    EXPECT_EQ(line.file, "a.wav");
    EXPECT_TRUE(line.error.empty());
    EXPECT_EQ(Application::ParseCommandLine({"--home=/x"}).home, "/x");
    EXPECT_FALSE(Application::ParseCommandLine({"--home"}).error.empty());
    EXPECT_FALSE(Application::ParseCommandLine({"--bogus"}).error.empty());
}

TEST_F(ApplicationTest, StartOpensTheFileAndWritesLanguageZero) {
    // Start must replace this 1, so the 0 read back below cannot be a leftover.
    env.profile->WriteInt("Kfx", "Language", 1);
    const std::string wave = env.dir / "take.wav";
    WriteStaircase(wave, 500);
    Application app(env.folders);
    ASSERT_TRUE(app.ClaimInstance(wave, runtime));
    COrvandoDoc& doc = app.Start(&env.poster, &env.ui, wave);
    doc.WaitForJobs();
    EXPECT_EQ(doc.Store().Format().GetLength(), 500u);
    EXPECT_EQ(doc.Title(), "take.wav");
    // Reads through a second Profile on the ini path; the default 7 would show a missing key.
    EXPECT_EQ(Profile(env.folders.IniPath()).GetInt("Kfx", "Language", 7), 0);
    EXPECT_TRUE(std::filesystem::is_directory(env.folders.home + "Effect"));
}

// What a program that ended while recording left is offered first; a file named at the start
// then asks whether to save that take before it replaces it.
TEST_F(ApplicationTest, StartOpensAnInterruptedRecordingBeforeTheFile) {
    const struct {
        bool file;
        std::vector<std::string> questions;
        const char* title;
    } cases[] = {
        {false, {WaveStore::kInterruptedRecording}, "RecFile.wav"},
        {true, {WaveStore::kInterruptedRecording, "RecFile.wav , do you save?"}, "take.wav"}};
    for (const auto& c : cases) {
        TestEnv fresh;
        // An ended program's work folder: a lock file that nothing holds, and the 700-frame take
        // beside it.
        const std::string ended = fresh.WorkFolder() + "Orvando-ended/";
        CreateFolder(ended);
        WriteAll(ended + "lock", "");
        WriteStaircase(ended + "RecFile.wav", 700);
        const std::string wave = fresh.dir / "take.wav";
        WriteStaircase(wave, 500);
        // Yes opens the take, No declines to save it. Without a file only the first question comes
        // up, and the second answer stays queued.
        fresh.ui.QueueAnswer(UiPort::Answer::Yes);
        fresh.ui.QueueAnswer(UiPort::Answer::No);
        Application app(fresh.folders);
        ASSERT_TRUE(app.ClaimInstance("", fresh.dir / "run/"));
        COrvandoDoc& doc = app.Start(&fresh.poster, &fresh.ui, c.file ? wave : "");
        doc.WaitForJobs();
        EXPECT_EQ(fresh.ui.Questions(), c.questions);
        EXPECT_EQ(doc.Title(), c.title);
        // The recovered take counts as unsaved; the 500-frame file that replaces it does not.
        EXPECT_EQ(doc.IsModified(), !c.file);
        EXPECT_EQ(doc.Store().Format().GetLength(), c.file ? 500u : 700u);
        EXPECT_FALSE(std::filesystem::exists(ended));
    }
}

TEST_F(ApplicationTest, ALaterStartHandsItsFileToTheRunningOne) {
    const std::string first = env.dir / "first.wav";
    const std::string second = env.dir / "second.wav";
    WriteStaircase(first, 100);
    WriteStaircase(second, 300);
    Application running(env.folders);
    ASSERT_TRUE(running.ClaimInstance(first, runtime));
    COrvandoDoc& doc = running.Start(&env.poster, &env.ui, first);

    Application plain(env.folders);
    EXPECT_FALSE(plain.ClaimInstance("", runtime));  // a later start without a file just ends

    // A later start with a file waits until the running one has taken it in.
    bool laterRuns = true;
    // Needs a thread of its own, because this one must call OpenHandOffs for the claim to return.
    std::thread later([&] { laterRuns = Application(env.folders).ClaimInstance(second, runtime); });
    // At most 500 rounds with 5 ms sleeps, about 2.5 seconds of waiting, so the loop ends even if
    // the file never arrives.
    for (int i = 0; i < 500 && doc.Title() != "second.wav"; ++i) {
        running.OpenHandOffs();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // laterRuns is written by the other thread and may be read only after the join.
    later.join();
    EXPECT_FALSE(laterRuns);  // it ends
    doc.WaitForJobs();
    EXPECT_EQ(doc.Title(), "second.wav");
    EXPECT_EQ(doc.Store().Format().GetLength(), 300u);
}

TEST_F(ApplicationTest, ALaterStartThatCannotHandOverTellsTheUserAndEnds) {
    const std::string wave = env.dir / "later.wav";
    WriteStaircase(wave, 100);
    // A running instance that takes no connections: its queue is full of starts.
    auto running = SingleInstance::Acquire(runtime);
    ASSERT_TRUE(running->IsFirst());
    std::vector<int> queued;
    // Connects until an attempt fails or 64 are open; the descriptors stay open so that their
    // places in the queue remain taken.
    for (int fd; queued.size() < 64 && (fd = ConnectToInstance(runtime, true)) >= 0;)
        queued.push_back(fd);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Application(env.folders).ClaimInstance(wave, runtime, &env.ui));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(env.ui.Messages().size(), 1u);
    EXPECT_EQ(env.ui.Messages()[0].text, Application::kHandOffFailed + wave);
    for (int fd : queued)
        ::close(fd);
}

TEST_F(ApplicationTest, WithoutTheGuardTheStartRunsOnItsOwnAndSaysSo) {
    // A folder others may enter is not trusted with the lock.
    const std::string open = env.dir / "open/";
    std::filesystem::create_directories(open);
    ::chmod(open.c_str(), 0755);
    Application app(env.folders);
    // The claim still succeeds, so a missing guard costs a message and not the start.
    EXPECT_TRUE(app.ClaimInstance("", open, &env.ui));
    ASSERT_EQ(env.ui.Messages().size(), 1u);
    EXPECT_EQ(env.ui.Messages()[0].text, Application::kNoInstanceGuard + open);
    // With the guard, nothing is said.
    Application guarded(env.folders);
    EXPECT_TRUE(guarded.ClaimInstance("", runtime, &env.ui));
    // Both claims share one ui, so the count stays at the earlier message.
    EXPECT_EQ(env.ui.Messages().size(), 1u);
}

TEST_F(ApplicationTest, WindowSettingsAndHelpTopics) {
    Application app(env.folders);
    EXPECT_TRUE(app.ShowSplash());
    EXPECT_FALSE(app.StartMaximized());
    app.Settings().WriteInt("Option", "TitleShow", 0);
    app.Settings().WriteInt("WindowPosition", "Zoom", 1);
    EXPECT_FALSE(app.ShowSplash());
    EXPECT_TRUE(app.StartMaximized());

    // A topic whose file does not exist gives an empty path; the same call finds it once the file
    // is there.
    EXPECT_EQ(app.HelpTopicPath("index.html"), "");
    std::filesystem::create_directories(env.folders.program + "help");
    WriteAll(env.folders.program + "help/index.html", "<html></html>");
    EXPECT_EQ(app.HelpTopicPath("index.html"), env.folders.program + "help/index.html");
}

}  // namespace
}  // namespace orvando::test
