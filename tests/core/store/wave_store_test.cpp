#include "core/store/wave_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class StoreTest : public ::testing::Test {
  protected:
    std::string UserFile(const std::string& name, uint32_t frames = 1000) {
        const std::string path = env.dir / name;
        WriteStaircase(path, frames);
        return path;
    }
    // Makes version current + 1 from a copy of `from`, as a finished run would.
    void CommitCopyOf(WaveStore& store, const std::string& from) {
        store.Writer().Close();
        std::filesystem::copy_file(from, store.GetTempPath(),
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(store.CommitTemp());
        store.Load(store.GetVersionPath(WaveStore::Version::Current), false);
    }
    TestEnv env;
};

}  // namespace

TEST_F(StoreTest, WorkingFolderDefaultsToTempInTheHomeAndFollowsTheSetting) {
    {
        WaveStore store(env.services());
        EXPECT_EQ(store.WorkingFolder(), env.folders.home + "Temp/");
        for (const char* f : {"Effect", "Cache", "Temp", "Skin", "Skin/CustomizeSet"})
            EXPECT_TRUE(std::filesystem::is_directory(env.folders.home + f)) << f;
        for (const char* f : {"Kfx", "Kan", "Kvs", "Kfm"})
            EXPECT_TRUE(std::filesystem::is_directory(env.folders.program + f)) << f;
    }
    env.profile->WriteString("File", "WorkingFolder", env.dir / "work");
    WaveStore store(env.services());
    EXPECT_EQ(store.WorkingFolder(), env.dir / "work/");
    EXPECT_TRUE(std::filesystem::is_directory(env.dir / "work"));
    EXPECT_EQ(store.GetClipboardPath(), env.dir / "work/Clipbord.wav");
}

TEST_F(StoreTest, LoadOpensTheUsersFileInPlace) {
    WaveStore store(env.services());
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Current), "") << "no document";
    const std::string take = UserFile("take.wav", 5000);
    const std::string before = ReadAll(take);
    store.Load(take, true);
    const std::string own = store.OwnFolder();
    EXPECT_EQ(FolderOf(own.substr(0, own.size() - 1)), env.WorkFolder());
    EXPECT_EQ(store.VersionBase(), own + "take");
    EXPECT_EQ(store.Format().GetLength(), 5000u);
    EXPECT_EQ(store.ViewReader().GetPath(), take);
    EXPECT_EQ(store.Writer().GetFilePath(), own + "ProcessTemp.wav");
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Current), take);
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Previous), take);
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Next), "");
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::New), own + "take1.wav");
    EXPECT_FALSE(store.CanUndo());
    EXPECT_FALSE(store.CanRedo());
    EXPECT_EQ(ReadAll(take), before);
}

TEST_F(StoreTest, LoadErrorsCarryTheirTexts) {
    WaveStore store(env.services());
    WriteAll(env.dir / "junk.wav", "not a wave at all");
    try {
        store.Load(env.dir / "junk.wav", true);
        FAIL();
    } catch (const OrvandoError& e) {
        EXPECT_STREQ(e.what(), "Cannot load for wrong format or file is broken.");
    }
    EXPECT_THROW(store.Load(env.dir / "missing.wav", true), OrvandoError);
}

TEST_F(StoreTest, OpeningAnotherFileDeletesTheOldVersionsButNotTheClipboard) {
    WaveStore store(env.services());
    const std::string take = UserFile("take.wav");
    store.Load(take, true);
    CommitCopyOf(store, take);
    CommitCopyOf(store, take);
    EXPECT_EQ(store.Current(), 2);
    EXPECT_TRUE(FileExists(store.OwnFolder() + "take2.wav"));
    WriteStaircase(store.GetClipboardPath(), 10);
    store.Load(UserFile("other.wav"), true);
    EXPECT_FALSE(FileExists(store.OwnFolder() + "take1.wav"));
    EXPECT_FALSE(FileExists(store.OwnFolder() + "take2.wav"));
    EXPECT_TRUE(FileExists(store.GetClipboardPath()));
    EXPECT_TRUE(FileExists(take));
    EXPECT_EQ(store.Current(), 0);
    EXPECT_EQ(store.Top(), 0);
    // The clipboard opened as a document survives the next open, too.
    store.Load(store.GetClipboardPath(), true);
    store.Load(UserFile("third.wav"), true);
    EXPECT_TRUE(FileExists(store.GetClipboardPath()));
}

TEST_F(StoreTest, OpeningOneOfTheWorkingFilesDoesNotDeleteIt) {
    WaveStore store(env.services());
    const std::string take = UserFile("take.wav");
    store.Load(take, true);
    CommitCopyOf(store, take);
    const std::string version = store.OwnFolder() + "take1.wav";
    store.Load(version, true);
    EXPECT_EQ(store.Format().GetLength(), 1000u);
    EXPECT_TRUE(FileExists(version));
}

TEST_F(StoreTest, LeftoverCheckAsksOnceAndDoesWhatTheUserSaid) {
    const struct {
        UiPort::Answer answer;
        bool openFolderWorks;
        bool takeKept;
        const char* message;
    } cases[] = {{UiPort::Answer::No, true, false, nullptr},
                 {UiPort::Answer::Cancel, true, true, nullptr},
                 {UiPort::Answer::Yes, true, true, nullptr},
                 {UiPort::Answer::Yes, false, true, "起動に失敗しました。"}};
    for (const auto& c : cases) {
        TestEnv fresh;
        CreateFolder(fresh.WorkFolder());
        WriteStaircase(fresh.WorkFolder() + "take1.wav", 10);
        WriteStaircase(fresh.WorkFolder() + "take2.WAV", 10);
        WriteStaircase(fresh.WorkFolder() + "Clipbord.wav", 10);
        WriteAll(fresh.WorkFolder() + "notes.txt", "kept");
        fresh.ui.QueueAnswer(c.answer);
        fresh.ui.SetOpenFolderResult(c.openFolderWorks);
        WaveStore store(fresh.services());
        EXPECT_EQ(fresh.ui.Questions(), std::vector<std::string>{"Opening the Work Folder?"});
        EXPECT_EQ(FileExists(fresh.WorkFolder() + "take1.wav"), c.takeKept);
        EXPECT_EQ(FileExists(fresh.WorkFolder() + "take2.WAV"), c.takeKept);
        EXPECT_TRUE(FileExists(fresh.WorkFolder() + "Clipbord.wav"));
        EXPECT_TRUE(FileExists(fresh.WorkFolder() + "notes.txt"));
        if (c.answer == UiPort::Answer::Yes) {
            EXPECT_EQ(fresh.ui.OpenedFolders(), std::vector<std::string>{fresh.WorkFolder()});
        }
        const auto messages = fresh.ui.Messages();
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, c.message);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    TestEnv onlyClipboard;
    CreateFolder(onlyClipboard.WorkFolder());
    WriteStaircase(onlyClipboard.WorkFolder() + "Clipbord.wav", 10);
    WaveStore store(onlyClipboard.services());
    EXPECT_TRUE(onlyClipboard.ui.Questions().empty());
}

TEST_F(StoreTest, PeakCachesFollowUseCacheAndCacheNum) {
    const std::string take = UserFile("take.wav", 6400);
    {
        env.profile->WriteInt("File", "UseCache", 0);
        WaveStore store(env.services());
        store.Load(take, true);
        store.SavePeakCache();
        EXPECT_TRUE(ListFiles(env.folders.home + "Cache/").empty());
    }
    env.profile->WriteInt("File", "UseCache", 1);
    env.profile->WriteInt("File", "CacheNum", 2);
    WaveStore store(env.services());
    const std::string cache = env.folders.home + "Cache/";
    WriteAll(cache + "old.kpc", "x");
    std::filesystem::last_write_time(
        cache + "old.kpc", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    WriteAll(cache + "newer.kpc", "y");
    store.Load(take, true);
    EXPECT_FALSE(store.PeaksFromCache());
    store.ScanPeaks();
    store.SavePeakCache();
    EXPECT_FALSE(FileExists(cache + "old.kpc")) << "the oldest goes when CacheNum would be passed";
    EXPECT_TRUE(FileExists(cache + "newer.kpc"));
    EXPECT_TRUE(FileExists(cache + "take.kpc"));
    store.Selection() = {0, 10, 20, SelectionRange::kLeft};
    store.Load(take, true);
    EXPECT_TRUE(store.PeaksFromCache());
    EXPECT_EQ(store.Peaks().Filled(), 200u);
}

TEST_F(StoreTest, ScanBuildsTheSummaryAndReports) {
    WaveStore store(env.services());
    store.Load(UserFile("take.wav", 200000), true);
    env.poster.Take();
    store.ScanPeaks();
    EXPECT_EQ(store.Peaks().Filled(), 200000u / 32);
    int16_t left[2], right[2];
    store.Peaks().CopyEntries(0, 2, left, right);
    EXPECT_EQ(left[0], 63);
    EXPECT_EQ(right[1], -63);
    const auto posts = env.poster.Take();
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts.front().id, 32913u);
    EXPECT_EQ(posts.back().id, cmd::kJobFinished);
    EXPECT_EQ(posts[posts.size() - 2].param, 100);
}

TEST_F(StoreTest, ResetForANewDocumentForgetsEverything) {
    WaveStore store(env.services());
    store.Load(UserFile("take.wav"), true);
    store.Selection() = {0, 1, 2, SelectionRange::kRight};
    store.Reset(true);
    EXPECT_EQ(store.Format().GetLength(), 0u);
    EXPECT_EQ(store.Format().GetRate(), 0u);
    EXPECT_TRUE(store.Selection().IsEmpty());
    EXPECT_EQ(store.SourcePath(), "");
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::New), "");
    EXPECT_FALSE(store.ViewReader().IsOpen());
}
