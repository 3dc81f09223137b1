// Undo deeper than one step: setting File/UndoDepth decides how many versions a run leaves
// behind, Undo and Redo walk all of them, and an edit after Undo cuts the redo list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Every edit inserts 100 frames at the selection start, so a version is known by its length:
// version n of a 1000-frame file is 1000 + 100 n frames long.
class UndoDepthTest : public StoreTest {
  protected:
    void OpenWithDepth(int depth, uint32_t frames = 1000) {
        env.profile->WriteInt("File", "UndoDepth", depth);
        MakeStore();
        OpenStaircase(frames);
    }
    void Edit() {
        InsertStage stage(100);
        ASSERT_TRUE(RunStage(*store, stage, 0));
    }
    void Edits(int n) {
        for (int i = 0; i < n; ++i)
            Edit();
    }
    static uint32_t LengthOf(int version) { return 1000u + 100u * uint32_t(version); }
    // The version files in the own folder, oldest first.
    std::vector<std::string> Versions() const {
        std::vector<std::string> names;
        for (int n = 0; n <= 40; ++n)
            if (FileExists(Version(n))) names.push_back("take" + std::to_string(n) + ".wav");
        return names;
    }
    static std::vector<std::string> Named(int from, int to) {
        std::vector<std::string> names;
        for (int n = from; n <= to; ++n)
            names.push_back("take" + std::to_string(n) + ".wav");
        return names;
    }
    std::string Cache(int n) const {
        return env.folders.home + "Cache/take" + std::to_string(n) + ".kpc";
    }
};

class DepthOf : public UndoDepthTest, public ::testing::WithParamInterface<int> {};

// Two edits more than the depth: the two oldest versions are gone from disk with their
// caches, Undo takes back exactly `depth` edits, each giving back its own wave and the
// selection the user left on it, and Redo walks forward to the newest again.
TEST_P(DepthOf, UndoWalksTheWholeKeptHistoryAndNoFurther) {
    const int depth = GetParam();
    const int edits = depth + 2;
    OpenWithDepth(depth);
    for (int n = 1; n <= edits; ++n) {
        Edit();
        // What the user selects on version n, which its cache keeps for when undo or redo
        // comes back to it (more caches than CacheNum allows, at depth 20).
        Select(uint32_t(n), uint32_t(n) + 1);
    }

    EXPECT_EQ(store->UndoDepth(), depth);
    EXPECT_EQ(Versions(), Named(edits - depth, edits));
    for (int n = 1; n < edits - depth; ++n) {
        EXPECT_FALSE(FileExists(Version(n))) << n;
        EXPECT_FALSE(FileExists(Cache(n))) << n;
    }
    EXPECT_EQ(ReadAll(userPath), userBytes);

    for (int n = edits - 1; n >= edits - depth; --n) {
        ASSERT_TRUE(store->CanUndo()) << "to version " << n;
        store->Undo();
        EXPECT_EQ(store->Current(), n);
        EXPECT_EQ(store->Format().GetLength(), LengthOf(n));
        EXPECT_EQ(store->ViewReader().GetPath(), Version(n));
        EXPECT_EQ(store->Selection().start, uint32_t(n)) << "version " << n;
    }
    EXPECT_FALSE(store->CanUndo()) << "step " << depth + 1;
    for (int n = edits - depth + 1; n <= edits; ++n) {
        ASSERT_TRUE(store->CanRedo()) << "to version " << n;
        store->Redo();
        EXPECT_EQ(store->Format().GetLength(), LengthOf(n));
        EXPECT_EQ(store->Selection().start, uint32_t(n)) << "version " << n;
    }
    EXPECT_FALSE(store->CanRedo());
    EXPECT_EQ(Versions(), Named(edits - depth, edits)) << "walking deletes nothing";
}

INSTANTIATE_TEST_SUITE_P(UndoDepth, DepthOf, ::testing::Values(1, 3, 20),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

// With nothing pruned yet, Undo goes back to the user's own file.
TEST_F(UndoDepthTest, AShortHistoryGoesBackToTheOpenedFile) {
    OpenWithDepth(3);
    Edits(3);
    for (int i = 0; i < 3; ++i)
        store->Undo();
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_EQ(store->Format().GetLength(), 1000u);
    EXPECT_FALSE(store->CanUndo());
    EXPECT_EQ(Versions(), Named(1, 3));
}

// Whether the document ends with the store or with the next open, every kept version goes
// with its cache; the user's file and its cache stay.
TEST_F(UndoDepthTest, TheEndOfTheDocumentDeletesEveryKeptVersionAndItsCache) {
    for (const bool byOpen : {false, true}) {
        OpenWithDepth(3);
        Edits(3);
        store->Undo();  // saves the cache of version 3 too
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(FileExists(Cache(n))) << n;
        const std::string own = Own();
        if (byOpen) {
            WriteStaircase(env.dir / "other.wav", 500);
            store->Load(env.dir / "other.wav", true);
        } else {
            store.reset();
        }
        for (int n = 1; n <= 3; ++n) {
            EXPECT_FALSE(FileExists(own + "take" + std::to_string(n) + ".wav")) << n << byOpen;
            EXPECT_FALSE(FileExists(Cache(n))) << n << byOpen;
        }
        EXPECT_TRUE(FileExists(env.folders.home + "Cache/take.kpc")) << byOpen;
        EXPECT_EQ(ReadAll(userPath), userBytes);
    }
}

// The setting is held to 1 … 20 whatever the file says.
TEST_F(UndoDepthTest, TheDepthIsHeldWithinOneToTwenty) {
    const struct {
        const char* stored;
        int depth;
    } cases[] = {{"", 1},    {"0", 1},   {"-4", 1},   {"2", 2},
                 {"20", 20}, {"21", 20}, {"999", 20}, {"x", 1}};
    for (const auto& c : cases) {
        if (*c.stored) env.profile->WriteString("File", "UndoDepth", c.stored);
        EXPECT_EQ(WaveStore::UndoDepthSetting(env.profile.get()), c.depth) << c.stored;
        MakeStore();
        EXPECT_EQ(store->UndoDepth(), c.depth) << c.stored;
    }
    EXPECT_EQ(WaveStore::UndoDepthSetting(nullptr), 1);
}

// An edit made after three undos replaces the version Redo would have given and deletes the
// rest of the redo list; Undo then stops at the oldest version still on disk.
TEST_F(UndoDepthTest, AnEditAfterUndoCutsTheRedoListAndItsFiles) {
    OpenWithDepth(3);
    Edits(6);  // versions 3 … 6 kept
    for (int i = 0; i < 3; ++i)
        store->Undo();
    ASSERT_EQ(store->Current(), 3);
    ASSERT_TRUE(FileExists(Cache(6))) << "saved when Undo left version 6";

    Select(0, 0);
    InsertStage stage(7);
    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 4);
    EXPECT_EQ(store->Top(), 4);
    EXPECT_FALSE(store->CanRedo());
    EXPECT_EQ(Versions(), Named(3, 4));
    for (int n : {5, 6}) {
        EXPECT_FALSE(FileExists(Version(n))) << n;
        EXPECT_FALSE(FileExists(Cache(n))) << n;
    }
    EXPECT_EQ(store->Format().GetLength(), LengthOf(3) + 7);
    ASSERT_TRUE(store->CanUndo());
    store->Undo();
    EXPECT_EQ(store->Format().GetLength(), LengthOf(3));
    EXPECT_FALSE(store->CanUndo()) << "version 2 went when version 6 was made";
}

// A lower depth takes effect with the next prune (the document prunes before every edit):
// the versions out of its reach go, never the current one or the redo list.
TEST_F(UndoDepthTest, ALoweredDepthPrunesWhatUndoNoLongerReaches) {
    OpenWithDepth(5);
    Edits(5);
    ASSERT_EQ(Versions(), Named(1, 5));
    env.profile->WriteInt("File", "UndoDepth", 2);
    store->PruneVersions();
    EXPECT_EQ(Versions(), Named(3, 5));
    store->Undo();
    store->Undo();
    EXPECT_EQ(store->Format().GetLength(), LengthOf(3));
    EXPECT_FALSE(store->CanUndo());

    // Lowered while three steps are undone: what Redo gives back stays.
    OpenWithDepth(5);
    Edits(5);
    for (int i = 0; i < 3; ++i)
        store->Undo();
    ASSERT_EQ(store->Current(), 2);
    env.profile->WriteInt("File", "UndoDepth", 1);
    store->PruneVersions();
    EXPECT_EQ(Versions(), Named(2, 5));
    EXPECT_FALSE(store->CanUndo()) << "three steps undone are more than one";
    for (int n = 3; n <= 5; ++n) {
        ASSERT_TRUE(store->CanRedo());
        store->Redo();
        EXPECT_EQ(store->Format().GetLength(), LengthOf(n));
    }
    for (int i = 0; i < 3; ++i)
        store->Undo();
    EXPECT_EQ(store->Current(), 4) << "from the top, one step only";
}

// A raised depth keeps more from now on, but what was pruned stays gone.
TEST_F(UndoDepthTest, ARaisedDepthNeverReachesVersionsAlreadyGone) {
    OpenWithDepth(1);
    Edits(3);  // versions 2 and 3 kept
    env.profile->WriteInt("File", "UndoDepth", 20);
    Edits(2);
    EXPECT_EQ(Versions(), Named(2, 5));
    for (int n = 4; n >= 2; --n) {
        ASSERT_TRUE(store->CanUndo()) << n;
        store->Undo();
        EXPECT_EQ(store->Format().GetLength(), LengthOf(n));
    }
    EXPECT_FALSE(store->CanUndo()) << "version 1 was pruned at depth 1";
}

}  // namespace
