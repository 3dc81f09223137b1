// Undo and Redo over several steps (setting File/UndoDepth) through the document's commands:
// the save question across the walk, an edit that cuts the redo list, and the room on disk
// the kept versions take.

#include "tests/app/document_fixture.h"
#include "tests/support/fault_injection.h"

namespace orvando::test {
namespace {

using namespace cmdid;

struct DocumentUndoTest : DocumentTest {
    void SetDepth(int depth) {
        env.profile->WriteInt("File", "UndoDepth", depth);
        MakeDocument();
    }
    // Deletes the first 100 frames.
    void DeleteFront() {
        Select(0, 100);
        ASSERT_TRUE(Run(kDelete));
    }
    std::string VersionFile(int n) const {
        return doc->Store().VersionBase() + std::to_string(n) + ".wav";
    }
};

// Three edits with a save after the second, then three undos and three redos: only the
// version the file holds is unmodified, and Undo back to the opened wave gives it back
// although Save wrote over that file.
TEST_F(DocumentUndoTest, UndoAndRedoWalkThreeStepsAroundTheSavedVersion) {
    SetDepth(3);
    const std::string path = OpenStaircase(1000);
    DeleteFront();
    DeleteFront();
    ASSERT_TRUE(Run(kSave));
    ASSERT_EQ(LeftsOf(path), Stairs(200, 1000));
    DeleteFront();

    const struct {
        uint32_t command;
        uint32_t from;  // the wave is Stairs(from, 1000) after it
        bool modified;
    } walk[] = {{kUndo, 200, false}, {kUndo, 100, true},  {kUndo, 0, true},
                {kRedo, 100, true},  {kRedo, 200, false}, {kRedo, 300, true}};
    for (const auto& step : walk) {
        ASSERT_TRUE(Run(step.command)) << step.command << " to " << step.from;
        EXPECT_EQ(Lefts(), Stairs(step.from, 1000)) << step.command << " to " << step.from;
        EXPECT_EQ(doc->IsModified(), step.modified) << step.command << " to " << step.from;
        if (step.command == kUndo && step.from == 0) {
            EXPECT_FALSE(doc->IsEnabled(kUndo)) << "a fourth step";
            EXPECT_FALSE(Run(kUndo));
        }
    }
    EXPECT_FALSE(doc->IsEnabled(kRedo));
    // At the saved version there is nothing to ask about.
    ASSERT_TRUE(Run(kUndo));
    const size_t asked = env.ui.Questions().size();
    EXPECT_TRUE(doc->Files().SaveModified());
    EXPECT_EQ(env.ui.Questions().size(), asked);
    EXPECT_EQ(LeftsOf(path), Stairs(200, 1000));
    EXPECT_TRUE(StopMessages().empty());
}

// Back two steps, an edit replaces the saved version and drops the one after it: no version
// is the saved one any more, Redo has nothing, and Undo still reaches the opened wave.
TEST_F(DocumentUndoTest, AnEditAfterUndoCutsTheRedoList) {
    SetDepth(3);
    OpenStaircase(1000);
    DeleteFront();
    DeleteFront();
    ASSERT_TRUE(Run(kSave));
    DeleteFront();
    ASSERT_TRUE(Run(kUndo));
    ASSERT_TRUE(Run(kUndo));
    ASSERT_EQ(doc->Store().Current(), 1);

    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));

    EXPECT_EQ(Lefts(), Stairs(110, 1000));
    EXPECT_EQ(doc->Store().Top(), 2);
    EXPECT_FALSE(doc->IsEnabled(kRedo));
    EXPECT_FALSE(FileExists(VersionFile(3)));
    for (const auto& [from, command] : {std::pair{100u, kUndo}, std::pair{0u, kUndo}}) {
        ASSERT_TRUE(Run(command));
        EXPECT_EQ(Lefts(), Stairs(from, 1000));
        EXPECT_TRUE(doc->IsModified()) << from;
    }
    EXPECT_FALSE(doc->IsEnabled(kUndo));
}

// The working folder on a 1 MB disk, versions of 240 kB each: at depth 3 the four kept
// versions leave no room for a fifth, which is refused with the wave unchanged and every
// step still there; once the depth is lowered to 1, the same edit first gives back the
// space of the versions it no longer keeps, and succeeds.
TEST_F(DocumentUndoTest, TheKeptVersionsCountInTheRoomAnEditNeeds) {
    SmallDisk disk(env.dir / "work", 1u << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    env.profile->WriteString("File", "WorkingFolder", disk.Path() + "/");
    SetDepth(3);
    OpenStaircase(60000);  // 240,044 bytes a version
    const auto silence = [&] {
        Select(0, 100);
        return Run(kSilence);
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(silence());
    ASSERT_EQ(doc->Store().Current(), 4);
    ASSERT_TRUE(StopMessages().empty());

    ASSERT_TRUE(silence());
    EXPECT_EQ(StopMessages(), std::vector<std::string>{"Disk Free Space is not enough!"});
    EXPECT_EQ(doc->Store().Current(), 4);
    EXPECT_EQ(doc->Store().Top(), 4);
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(FileExists(VersionFile(n))) << n;
    for (int n = 3; n >= 1; --n) {
        ASSERT_TRUE(Run(kUndo)) << n;
        EXPECT_EQ(doc->Store().Current(), n);
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Run(kRedo));

    env.profile->WriteInt("File", "UndoDepth", 1);
    ASSERT_TRUE(silence());
    EXPECT_EQ(StopMessages().size(), 1u) << "no second refusal";
    EXPECT_EQ(doc->Store().Current(), 5);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(FileExists(VersionFile(n))) << n;
    EXPECT_TRUE(FileExists(VersionFile(4)));
    EXPECT_TRUE(FileExists(VersionFile(5)));
    ASSERT_TRUE(Run(kUndo));
    EXPECT_FALSE(doc->IsEnabled(kUndo));
}

}  // namespace
}  // namespace orvando::test
