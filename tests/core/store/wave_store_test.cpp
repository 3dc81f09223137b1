/*
 * Runs the wave store on real files in a temporary home. A document is opened in place, each edit
 * is written to a temporary file and committed as a numbered version in a folder of the store's
 * own, and opening another document or ending the store removes those versions. Many tests
 * therefore compare the user's files before and after. The others cover the choice of working
 * folder, leftovers of an ended program, the peak caches with their limit, and the messages posted
 * by a scan.
 */
#include "core/store/wave_store.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>

#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Gives each test a fresh environment, and so its own home, settings and working folder. The
// stores are made in the tests, because a setting has to be written before the store that should
// follow it is constructed.
class StoreTest : public ::testing::Test {
  protected:
    std::string UserFile(const std::string& name, uint32_t frames = 1000) {
        const std::string path = env.dir / name;
        WriteStaircase(path, frames);
        return path;
    }
    // Makes version current + 1 from a copy of `from`, as a finished run would.
    void CommitCopyOf(WaveStore& store, const std::string& from) {
        // Load leaves the writer on the temporary file, so it is closed before the copy replaces
        // that file.
        store.Writer().Close();
        std::filesystem::copy_file(from, store.GetTempPath(),
                                   std::filesystem::copy_options::overwrite_existing);
        // A failed ASSERT returns from this helper only; the calling test goes on, and its own
        // checks have to notice the missing version.
        ASSERT_TRUE(store.CommitTemp());
        // Passing false keeps the version history: two calls of this helper take Current to 2,
        // whereas a load with true starts again at 0.
        store.Load(store.GetVersionPath(WaveStore::Version::Current), false);
    }
    TestEnv env;
};

}  // namespace

TEST_F(StoreTest, WorkingFolderDefaultsToTempInTheHomeAndFollowsTheSetting) {
    {
        WaveStore store(env.services());
        EXPECT_EQ(store.WorkingFolder(), env.folders.home + "Temp/");
        // Constructing the store is enough to create these folders; no document has been loaded
        // yet.
        for (const char* f : {"Effect", "Cache", "Temp", "Skin", "Skin/CustomizeSet"})
            EXPECT_TRUE(std::filesystem::is_directory(env.folders.home + f)) << f;
        for (const char* f : {"Kfx", "Kan", "Kvs", "Kfm"})
            EXPECT_TRUE(std::filesystem::is_directory(env.folders.program + f)) << f;
    }
    env.profile->WriteString("File", "WorkingFolder", env.dir / "work");
    WaveStore store(env.services());
    // The setting was given without a final slash and comes back with one, which lets the code
    // join file names by plain concatenation.
    EXPECT_EQ(store.WorkingFolder(), env.dir / "work/");
    EXPECT_TRUE(std::filesystem::is_directory(env.dir / "work"));
    EXPECT_EQ(store.GetClipboardPath(), env.dir / "work/Clipbord.wav");
}

TEST_F(StoreTest, ARelativeWorkingFolderIsTakenFromTheHome) {
    CwdGuard cwd;
    // The current folder belongs to the whole process. It is moved away from the home so that a
    // path resolved against it would create "work" here, which the last check rules out.
    std::filesystem::current_path(env.dir.Path());  // anywhere but the home
    env.profile->WriteString("File", "WorkingFolder", "work/here");
    WaveStore store(env.services());
    EXPECT_EQ(store.WorkingFolder(), env.folders.home + "work/here/");
    EXPECT_TRUE(std::filesystem::is_directory(env.folders.home + "work/here"));
    EXPECT_FALSE(std::filesystem::exists(env.dir / "work"));
}

// Whatever is wrong with the working folder, the message names it; the user's file stays.
TEST_F(StoreTest, AnUnusableWorkingFolderIsNamedInTheMessage) {
    SmallDisk disk(env.dir / "readonly", 1u << 20);
    // Remounting needs privileges. When it fails, readOnly stays false and the loop skips this
    // folder, while the other two cases still run.
    const bool readOnly = disk.Mounted() && ::mount(nullptr, disk.Path().c_str(), nullptr,
                                                    MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    WriteAll(env.dir / "afile", "a file where the folder should be");
    const std::string take = UserFile("take.wav");
    const std::string before = ReadAll(take);
    // The three folders fail in different ways: a plain file stands in the way, /proc takes no new
    // entries, and the disk is read-only. None relies on permission bits, which root would bypass.
    for (const std::string& folder : {env.dir / "afile", std::string("/proc"), disk.Path()}) {
        if (folder == disk.Path() && !readOnly) continue;  // mounting needs root
        env.profile->WriteString("File", "WorkingFolder", folder);
        // The store is constructed outside the try block, so a bad folder must not make the
        // constructor throw. The error belongs to Load, where the user is waiting for a document.
        WaveStore store(env.services());
        try {
            store.Load(take, true);
            // ADD_FAILURE records the problem and lets the loop continue with the next folder,
            // where FAIL would end the test.
            ADD_FAILURE() << folder << " was taken";
        } catch (const OrvandoError& e) {
            EXPECT_NE(
                std::string(e.what()).find("Cannot write in the working folder " + folder + "/"),
                std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ReadAll(take), before);
    }
}

TEST_F(StoreTest, LoadOpensTheUsersFileInPlace) {
    WaveStore store(env.services());
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Current), "") << "no document";
    const std::string take = UserFile("take.wav", 5000);
    const std::string before = ReadAll(take);
    store.Load(take, true);
    const std::string own = store.OwnFolder();
    // The own folder ends in a slash. It is cut off so that FolderOf returns the parent, which
    // must be the working folder.
    EXPECT_EQ(FolderOf(own.substr(0, own.size() - 1)), env.WorkFolder());
    EXPECT_EQ(store.VersionBase(), own + "take");
    EXPECT_EQ(store.Format().GetLength(), 5000u);
    EXPECT_EQ(store.ViewReader().GetPath(), take);
    EXPECT_EQ(store.Writer().GetFilePath(), own + "ProcessTemp.wav");
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Current), take);
    // Without edits the previous version is the user's file itself, while there is no next one and
    // its path is empty.
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Previous), take);
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::Next), "");
    // The path of the coming version is known before the file exists: the base, the next number
    // and the extension.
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
    // Only the type of the error is checked for a missing file; the text is pinned for the broken
    // one above.
    EXPECT_THROW(store.Load(env.dir / "missing.wav", true), OrvandoError);
}

TEST_F(StoreTest, OpeningAnotherFileDeletesTheOldVersionsButNotTheClipboard) {
    WaveStore store(env.services());
    const std::string take = UserFile("take.wav");
    store.Load(take, true);
    // Two commits leave take1.wav and take2.wav behind, so the next open has more than one version
    // to remove.
    CommitCopyOf(store, take);
    CommitCopyOf(store, take);
    EXPECT_EQ(store.Current(), 2);
    EXPECT_TRUE(FileExists(store.OwnFolder() + "take2.wav"));
    // The clipboard lies in the working folder itself and not in the store's own folder, and it
    // outlives the document it was made from.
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
    // Opening with true normally deletes the versions of the old document, and take1.wav is one of
    // them. It must be spared because it is the file being opened.
    store.Load(version, true);
    EXPECT_EQ(store.Format().GetLength(), 1000u);
    EXPECT_TRUE(FileExists(version));
}

// A wave in the working folder is the user's: neither it nor a neighbour named like a
// version file is written or deleted, whether the working folder is "Temp/" or the user's
// own music folder, and whether the document ends with the store or with the next open.
TEST_F(StoreTest, TheUsersFilesInTheWorkingFolderAreNeverTouched) {
    // With two edits the version names would be take1.wav and take2.wav, exactly the names of the
    // user's neighbouring files. The cases cross the default and a chosen folder with both ways of
    // ending a document.
    const struct {
        const char* workingFolder;  // relative to the test's folder; null: the default
        int edits;
        bool endByOpening;
    } cases[] = {{nullptr, 0, false}, {nullptr, 1, false}, {nullptr, 2, true},
                 {"music", 0, true},  {"music", 1, false}, {"music", 2, false}};
    for (const auto& c : cases) {
        TestEnv fresh;
        std::string work = fresh.WorkFolder();
        if (c.workingFolder) {
            work = fresh.dir / (std::string(c.workingFolder) + "/");
            fresh.profile->WriteString("File", "WorkingFolder", work);
        }
        CreateFolder(work);
        const std::string take = work + "take.wav";
        WriteStaircase(take, 1000);
        // The neighbours have 10 and 20 frames against 1000 in the document, so a version written
        // over one of them could not go unnoticed.
        WriteStaircase(work + "take1.wav", 10);
        WriteStaircase(work + "take2.wav", 20);
        const std::string before = ReadAll(take), one = ReadAll(work + "take1.wav"),
                          two = ReadAll(work + "take2.wav");
        {
            // The surrounding block ends the store before the files are compared, so whatever its
            // destructor deletes is covered too.
            WaveStore store(fresh.services());
            store.Load(take, true);
            for (int i = 0; i < c.edits; ++i)
                CommitCopyOf(store, take);
            EXPECT_EQ(store.Current(), c.edits);
            if (c.endByOpening) {
                WriteStaircase(fresh.dir / "other.wav", 10);
                store.Load(fresh.dir / "other.wav", true);
            }
        }
        const std::string where = std::string(c.workingFolder ? c.workingFolder : "Temp") +
                                  " after " + std::to_string(c.edits) + " edits";
        EXPECT_EQ(ReadAll(take), before) << where;
        EXPECT_EQ(ReadAll(work + "take1.wav"), one) << where;
        EXPECT_EQ(ReadAll(work + "take2.wav"), two) << where;
    }
}

// A file the store did not make never becomes a version, even in its own folder.
TEST_F(StoreTest, AVersionNeverTakesTheNameOfAFileTheStoreDidNotMake) {
    WaveStore store(env.services());
    const std::string take = UserFile("take.wav");
    store.Load(take, true);
    const std::string stranger = store.OwnFolder() + "take1.wav";
    WriteAll(stranger, "put here by someone else");
    // These steps repeat CommitCopyOf by hand, because that helper asserts a successful commit and
    // this one has to be refused.
    store.Writer().Close();
    std::filesystem::copy_file(take, store.GetTempPath(),
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(store.CommitTemp());
    // A refused commit does not advance the version, so the document stays on the user's file.
    EXPECT_EQ(store.Current(), 0);
    EXPECT_EQ(ReadAll(stranger), "put here by someone else");
}

// Two programs on one home (the editor and a batch run): each has its own working files,
// neither takes the other's for leftovers, and each removes its folder when it ends.
TEST_F(StoreTest, TwoStoresOnOneHomeKeepTheirWorkingFilesApart) {
    const std::string mine = UserFile("take.wav", 1000);
    CreateFolder(env.dir / "other");
    const std::string theirs = env.dir / "other/take.wav";
    WriteStaircase(theirs, 2000);
    // Held by pointer so that the two stores can be ended one after the other within the test.
    auto first = std::make_unique<WaveStore>(env.services());
    auto second = std::make_unique<WaveStore>(env.services());
    first->Load(mine, true);
    second->Load(theirs, true);
    EXPECT_NE(first->GetTempPath(), second->GetTempPath());
    CommitCopyOf(*first, mine);
    CommitCopyOf(*second, theirs);
    EXPECT_NE(first->GetVersionPath(WaveStore::Version::Current),
              second->GetVersionPath(WaveStore::Version::Current));
    EXPECT_EQ(first->Format().GetLength(), 1000u);
    EXPECT_EQ(second->Format().GetLength(), 2000u);

    // A third program starting meanwhile finds no leftovers and deletes nothing.
    env.ui.QueueAnswer(UiPort::Answer::No);
    { WaveStore third(env.services()); }
    // The queued answer No would have deleted leftovers, so a question asked here by mistake would
    // also cost the two running stores their versions.
    EXPECT_TRUE(env.ui.Questions().empty());
    EXPECT_TRUE(FileExists(first->GetVersionPath(WaveStore::Version::Current)));
    EXPECT_TRUE(FileExists(second->GetVersionPath(WaveStore::Version::Current)));
    CommitCopyOf(*first, mine);
    EXPECT_EQ(first->Current(), 2);

    // The path is copied out first, as the store cannot be asked once it is gone.
    const std::string firstFolder = first->OwnFolder();
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(firstFolder));
    EXPECT_EQ(second->Format().GetLength(), 2000u);
    EXPECT_TRUE(FileExists(second->GetVersionPath(WaveStore::Version::Current)));
    second.reset();
    // Nothing remains once both stores have ended: neither their folders nor the temporary and
    // version files inside.
    EXPECT_TRUE(std::filesystem::is_empty(env.WorkFolder()));
    EXPECT_TRUE(FileExists(mine));
    EXPECT_TRUE(FileExists(theirs));
}

// Leftovers are the files of a program that ended without cleaning up (its own folder, whose
// lock nobody holds) and the unfinished copies in the working folder; the user's own waves
// there are never taken for leftovers.
TEST_F(StoreTest, LeftoverCheckAsksOnceAndDoesWhatTheUserSaid) {
    // No deletes the leftovers, Cancel keeps them, and Yes keeps them and opens the folder for the
    // user. Only a folder that fails to open produces a message.
    const struct {
        UiPort::Answer answer;
        bool openFolderWorks;
        bool leftoversKept;
        const char* message;
    } cases[] = {{UiPort::Answer::No, true, false, nullptr},
                 {UiPort::Answer::Cancel, true, true, nullptr},
                 {UiPort::Answer::Yes, true, true, nullptr},
                 {UiPort::Answer::Yes, false, true, "起動に失敗しました。"}};
    for (const auto& c : cases) {
        TestEnv fresh;
        // A folder with a lock file that no process holds looks like the remains of an ended
        // program. Its second wave ends in ".WAV", so the case of the extension must not matter.
        const std::string ended = fresh.WorkFolder() + "Orvando-ended/";
        CreateFolder(ended);
        WriteAll(ended + "lock", "");
        WriteStaircase(ended + "take1.wav", 10);
        WriteStaircase(ended + "take2.WAV", 10);
        WriteAll(fresh.WorkFolder() + ".take.wav.part", "half a save");
        // The user's take1.wav has the same name as a leftover in the ended folder, so the place
        // decides and not the name.
        const std::vector<std::string> users = {"Clipbord.wav", "rescued.wav", "take1.wav"};
        for (const std::string& name : users)
            WriteStaircase(fresh.WorkFolder() + name, 10);
        WriteAll(fresh.WorkFolder() + "notes.txt", "kept");
        // The answer and the result are queued before the store exists, because the question is
        // asked during construction.
        fresh.ui.QueueAnswer(c.answer);
        fresh.ui.SetOpenFolderResult(c.openFolderWorks);
        WaveStore store(fresh.services());
        EXPECT_EQ(fresh.ui.Questions(), std::vector<std::string>{"Opening the Work Folder?"});
        EXPECT_EQ(FileExists(ended + "take1.wav"), c.leftoversKept);
        EXPECT_EQ(FileExists(ended + "take2.WAV"), c.leftoversKept);
        EXPECT_EQ(FileExists(fresh.WorkFolder() + ".take.wav.part"), c.leftoversKept);
        EXPECT_EQ(std::filesystem::exists(ended), c.leftoversKept);
        for (const std::string& name : users)
            EXPECT_TRUE(FileExists(fresh.WorkFolder() + name)) << name;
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
    // Waves of the user's in the working folder, with no leftover beside them: nothing asked.
    TestEnv onlyUsers;
    CreateFolder(onlyUsers.WorkFolder());
    for (const char* name : {"Clipbord.wav", "song.wav", "song1.wav"})
        WriteStaircase(onlyUsers.WorkFolder() + name, 10);
    onlyUsers.ui.QueueAnswer(UiPort::Answer::No);
    WaveStore store(onlyUsers.services());
    EXPECT_TRUE(onlyUsers.ui.Questions().empty());
    EXPECT_TRUE(FileExists(onlyUsers.WorkFolder() + "song1.wav"));
}

TEST_F(StoreTest, PeakCachesFollowUseCacheAndCacheNum) {
    const std::string take = UserFile("take.wav", 6400);
    {
        // With the cache switched off, saving must quietly write nothing, although the Cache
        // folder itself is created.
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
    // An hour's difference makes the order of age certain; two files written in a row could carry
    // the same time.
    std::filesystem::last_write_time(
        cache + "old.kpc", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    WriteAll(cache + "newer.kpc", "y");
    store.Load(take, true);
    EXPECT_FALSE(store.PeaksFromCache());
    // The summary has to be scanned before it is saved, since this first open found no cache for
    // the wave.
    store.ScanPeaks();
    store.SavePeakCache();
    EXPECT_FALSE(FileExists(cache + "old.kpc")) << "the oldest goes when CacheNum would be passed";
    EXPECT_TRUE(FileExists(cache + "newer.kpc"));
    EXPECT_TRUE(FileExists(cache + "take.kpc"));
    store.Selection() = {0, 10, 20, SelectionRange::kLeft};
    store.Load(take, true);
    EXPECT_TRUE(store.PeaksFromCache());
    // All 6400 / 32 = 200 entries are there without a second scan, so they came from the file.
    EXPECT_EQ(store.Peaks().Filled(), 200u);
}

TEST_F(StoreTest, ScanBuildsTheSummaryAndReports) {
    WaveStore store(env.services());
    store.Load(UserFile("take.wav", 200000), true);
    // Taking the posts here drops those of Load, so that the first one seen below belongs to the
    // scan.
    env.poster.Take();
    store.ScanPeaks();
    EXPECT_EQ(store.Peaks().Filled(), 200000u / 32);
    int16_t left[2], right[2];
    store.Peaks().CopyEntries(0, 2, left, right);
    // Entry 0 is the maximum and entry 1 the minimum of frames 0 to 63, where the left stair
    // climbs to 63 and the right one falls to -63.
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
    // One edit is committed first, so that the reset has a version number and an undo step to
    // forget.
    CommitCopyOf(store, store.SourcePath());
    store.Reset(true);
    EXPECT_EQ(store.Current(), 0);
    EXPECT_EQ(store.Top(), 0);
    EXPECT_FALSE(store.CanUndo());
    EXPECT_FALSE(store.CanRedo());
    EXPECT_EQ(store.Format().GetLength(), 0u);
    EXPECT_EQ(store.Format().GetRate(), 0u);
    EXPECT_TRUE(store.Selection().IsEmpty());
    EXPECT_EQ(store.SourcePath(), "");
    // Without a document there is no name to build a version from, so even the next path is empty.
    EXPECT_EQ(store.GetVersionPath(WaveStore::Version::New), "");
    EXPECT_FALSE(store.ViewReader().IsOpen());
}
