// The versions a run leaves behind, and undo and redo between them.

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "core/platform/error.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Every edit inserts 100 frames at the selection start, so a version is known by its length.
class VersionsTest : public StoreTest {
  protected:
    void Edit() {
        InsertStage stage(100);
        ASSERT_TRUE(RunStage(*store, stage, 0));
    }
    std::vector<std::string> Versions() const {
        std::vector<std::string> names;
        for (const std::string& n : FileNames(Own()))
            if (n != "ProcessTemp.wav" && n != "lock") names.push_back(n);
        return names;
    }
};

TEST_F(VersionsTest, FreshFileHasNothingToUndoOrRedo) {
    OpenStaircase(1000);

    EXPECT_FALSE(store->CanUndo());
    EXPECT_FALSE(store->CanRedo());
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_EQ(store->GetVersionPath(WaveStore::Version::Current), userPath);
    EXPECT_EQ(store->GetVersionPath(WaveStore::Version::New), Version(1));
    EXPECT_EQ(store->VersionBase(), Own() + "take");
    EXPECT_TRUE(Versions().empty());
}

TEST_F(VersionsTest, UndoOfFirstEditGoesBackToUsersFileAndRedoReturns) {
    OpenStaircase(1000);
    Edit();
    EXPECT_TRUE(store->CanUndo());
    EXPECT_FALSE(store->CanRedo());
    EXPECT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Top(), 1);

    store->Undo();
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 1);
    EXPECT_FALSE(store->CanUndo());
    EXPECT_TRUE(store->CanRedo());
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_EQ(store->Format().GetLength(), 1000u);

    store->Redo();
    EXPECT_EQ(store->Current(), 1);
    EXPECT_TRUE(store->CanUndo());
    EXPECT_FALSE(store->CanRedo());
    EXPECT_EQ(store->ViewReader().GetPath(), Version(1));
    EXPECT_EQ(store->Format().GetLength(), 1100u);
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

class KeptVersions : public VersionsTest, public ::testing::WithParamInterface<int> {};

// Undo reaches one step back: after k edits only versions k − 1 and k are kept.
TEST_P(KeptVersions, OnlyTheLastTwoVersionsStay) {
    const int k = GetParam();
    OpenStaircase(1000);
    for (int i = 0; i < k; ++i)
        Edit();

    std::vector<std::string> expected;
    if (k > 1) expected.push_back("take" + std::to_string(k - 1) + ".wav");
    expected.push_back("take" + std::to_string(k) + ".wav");
    EXPECT_EQ(Versions(), expected);
    EXPECT_EQ(store->Current(), k);
    // What Undo goes back to: after the first edit, the user's own file.
    EXPECT_EQ(store->GetVersionPath(WaveStore::Version::Previous),
              k == 1 ? userPath : Version(k - 1));
    EXPECT_EQ(store->Format().GetLength(), 1000u + 100u * k);
    EXPECT_EQ(ReadAll(userPath), userBytes);
    // The caches of pruned versions go with them.
    for (int n = 1; n < k - 1; ++n)
        EXPECT_FALSE(FileExists(env.folders.home + "Cache/take" + std::to_string(n) + ".kpc"));
}

INSTANTIATE_TEST_SUITE_P(Versions, KeptVersions, ::testing::Values(1, 2, 3, 4));

TEST_F(VersionsTest, AfterThreeEditsOneUndoIsAllowed) {
    OpenStaircase(1000);
    Edit();
    Edit();
    Edit();

    ASSERT_TRUE(store->CanUndo());
    store->Undo();
    EXPECT_EQ(store->Current(), 2);
    EXPECT_EQ(store->Format().GetLength(), 1200u);
    EXPECT_FALSE(store->CanUndo());
    EXPECT_TRUE(store->CanRedo());

    // Forcing a second step anyway: refused or failing, the store stays where it was.
    try {
        store->Undo();
    } catch (const OrvandoError&) {
    }
    EXPECT_EQ(store->Current(), 2);
    EXPECT_EQ(store->ViewReader().GetPath(), Version(2));
    EXPECT_EQ(store->Format().GetLength(), 1200u);
}

TEST_F(VersionsTest, EditAfterUndoWritesTheNextVersionAfresh) {
    OpenStaircase(1000);
    Edit();
    Edit();
    Edit();
    store->Undo();

    Select(0, 0);
    InsertStage stage(7);
    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 3);
    EXPECT_EQ(store->Top(), 3);
    EXPECT_FALSE(store->CanRedo());
    EXPECT_TRUE(store->CanUndo());
    EXPECT_EQ(Versions(), (std::vector<std::string>{"take2.wav", "take3.wav"}));
    EXPECT_EQ(ReadHeader(Version(3)).dataBytes, 1207u * 4);
    EXPECT_EQ(store->Format().GetLength(), 1207u);
}

TEST_F(VersionsTest, EditAfterUndoToUsersFileRewritesFirstVersion) {
    OpenStaircase(1000);
    Edit();
    store->Undo();
    Select(0, 0);
    InsertStage stage(7);

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Top(), 1);
    EXPECT_FALSE(store->CanRedo());
    EXPECT_TRUE(StereoFramesAre(Version(1), 1007, [](uint32_t i) {
        return i < 7 ? std::pair{0, 0} : Stair(i - 7);
    }));
}

TEST_F(VersionsTest, UndoWithNothingToUndoStaysOnUsersFile) {
    OpenStaircase(1000);

    try {
        store->Undo();
    } catch (const OrvandoError&) {
        // Refusing is as good as doing nothing.
    }

    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(store->CanRedo());
    EXPECT_EQ(store->GetVersionPath(WaveStore::Version::New), Version(1));
    Edit();
    EXPECT_EQ(Versions(), (std::vector<std::string>{"take1.wav"}));
}

// Sets the abort flag while its first block is processed, as a cancel would.
class CancellingStage : public InsertStage {
  public:
    explicit CancellingStage(std::atomic<int32_t>* flag) : InsertStage(100), flag_(flag) {}
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override {
        flag_->store(1);
        return InsertStage::Process(frames, count, position);
    }

  private:
    std::atomic<int32_t>* flag_;
};

TEST_F(VersionsTest, CancelledRunAfterUndoKeepsRedo) {
    OpenStaircase(1000);
    Edit();
    const std::string first = ReadAll(Version(1));
    store->Undo();

    CancellingStage stage(&store->AbortFlag());
    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 1);
    ASSERT_TRUE(store->CanRedo());
    EXPECT_EQ(ReadAll(Version(1)), first);
    store->Redo();
    EXPECT_EQ(store->Format().GetLength(), 1100u);
}

// Versions made by a run carry the summary the run wrote, so no scan is needed for them.
TEST_F(VersionsTest, UndoToEarlierEditRestoresItsMarks) {
    OpenStaircase(1000);
    Edit();
    SetMarks({10, 700});
    Select(20, 30, SelectionRange::kRight);
    Edit();
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{10, 800}));

    store->Undo();

    EXPECT_EQ(store->Current(), 1);
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{10, 700}));
    EXPECT_EQ(store->Selection().start, 20u);
    EXPECT_EQ(store->Selection().channel, SelectionRange::kRight);
}

// The peak scan job runs after a file is opened; its summary is what the cache stores.
TEST_F(VersionsTest, UndoAndRedoRestoreMarksAndSelectionOfTheirVersion) {
    OpenStaircase(10000);
    store->ScanPeaks();
    Select(1000, 2000);
    SetMarks({1500, 5000});
    InsertStage stage(100);
    ASSERT_TRUE(RunStage(*store, stage, 0));
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{1600, 5100}));
    // What the user does on version 1.
    Select(3000, 4000, SelectionRange::kLeft);
    store->Marks().Add(7000);

    store->Undo();
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{1500, 5000}));
    EXPECT_EQ(store->Selection().start, 1000u);
    EXPECT_EQ(store->Selection().end, 2000u);
    EXPECT_EQ(store->Selection().channel, SelectionRange::kBoth);
    EXPECT_TRUE(store->PeaksFromCache());

    store->Redo();
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{1600, 5100, 7000}));
    EXPECT_EQ(store->Selection().start, 3000u);
    EXPECT_EQ(store->Selection().end, 4000u);
    EXPECT_EQ(store->Selection().channel, SelectionRange::kLeft);
}

// A version number written again must not pick up the cache of the file it replaced.
TEST_F(VersionsTest, RewrittenVersionIgnoresCacheOfTheOldFile) {
    OpenStaircase(10000);
    store->ScanPeaks();
    SetMarks({4000});
    Select(0, 0);
    InsertStage first(100);
    ASSERT_TRUE(RunStage(*store, first, 0));
    SetMarks({9999});
    store->Undo();  // saves version 1's cache with mark 9999
    ASSERT_EQ(Marks(), (std::vector<uint32_t>{4000}));

    InsertStage second(100);  // same length, so the old cache would fit
    ASSERT_TRUE(RunStage(*store, second, 0));

    EXPECT_EQ(Marks(), (std::vector<uint32_t>{4100}));
    EXPECT_FALSE(store->PeaksFromCache());
}

}  // namespace
