// DeleteStage driven by RunStage: the frames outside the selection, and the marks with them.

#include "ops/delete_stage.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

struct DeleteCase {
    const char* name;
    uint32_t frames, start, end;
};
// Names the case in test listings (the default prints raw bytes).
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class DeleteCases : public StoreTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteCases, KeepsOnlyFramesOutsideSelection) {
    const DeleteCase c = GetParam();
    OpenStaircase(c.frames);
    Select(c.start, c.end);
    DeleteStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    const uint32_t removed = c.end - c.start;
    ASSERT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Format().GetLength(), c.frames - removed);
    // Past the gap, the source index is i + removed: in AcrossBlocks 80000 frames go, so output
    // frame 60000 is input frame 140000.
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames - removed,
                                [&](uint32_t i) { return Stair(i < c.start ? i : i + removed); }));
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

// WholeBlocks cuts at exact multiples of 65536, while AcrossBlocks starts and ends between
// multiples, so both aligned and unaligned edges are covered in a long wave.
INSTANTIATE_TEST_SUITE_P(Delete, DeleteCases,
                         ::testing::Values(DeleteCase{"Middle", 10000, 1000, 3000},
                                           DeleteCase{"Start", 10000, 0, 2500},
                                           DeleteCase{"End", 10000, 7000, 10000},
                                           DeleteCase{"Whole", 10000, 0, 10000},
                                           DeleteCase{"WholeOfSeveralBlocks", 200000, 0, 200000},
                                           DeleteCase{"NothingSelected", 10000, 4000, 4000},
                                           DeleteCase{"AcrossBlocks", 200000, 60000, 140000},
                                           DeleteCase{"WholeBlocks", 200000, 65536, 131072}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, DeleteOfASelectionPastTheEndRemovesOnlyWhatIsThere) {
    OpenStaircase(10000);
    Select(8000, 12000);
    DeleteStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    // The selection counts only as far as the wave reaches: 10000 - 2000 leaves 8000, where
    // subtracting all 4000 selected frames would give 6000.
    EXPECT_EQ(store->Format().GetLength(), 8000u);
    EXPECT_TRUE(StereoFramesAre(Version(1), 8000, [](uint32_t i) { return Stair(i); }));
}

TEST_F(StoreTest, DeleteRemovesMarksInsideAndMovesLaterOnesLeft) {
    OpenStaircase(10000);
    Select(1000, 3000);
    SetMarks({0, 999, 1000, 2999, 3000, 9999});
    DeleteStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    // Marks 0 and 999 stay, 1000 and 2999 go with their frames, and the rest move left by 2000:
    // 3000 becomes 1000 and 9999 becomes 7999.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{0, 999, 1000, 7999}));
    // Two 16-bit channels make 4 bytes a frame, so the header must give the shortened 32000 bytes,
    // not the input's 40000.
    EXPECT_EQ(ReadHeader(Version(1)).dataBytes, 8000u * 4);
}

TEST_F(StoreTest, DeleteOfWholeWaveLeavesEmptyVersionWithoutMarks) {
    OpenStaircase(10000);
    Select(0, 10000);
    SetMarks({0, 5000, 9999});
    DeleteStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(store->Format().GetLength(), 0u);
    const HeaderFields h = ReadHeader(Version(1));
    EXPECT_TRUE(h.riff);
    EXPECT_EQ(h.dataBytes, 0u);
    // Just the 44 header bytes and no samples: an empty result is still a wave file.
    EXPECT_EQ(h.fileBytes, 44u);
    // Undo brings the frames back.
    store->Undo();
    EXPECT_EQ(store->Format().GetLength(), 10000u);
}

TEST_F(StoreTest, CancelledDeleteLeavesMarksWhereTheyWere) {
    MakeStoreCancellingAt(1);
    OpenStaircase(200000);
    Select(100000, 150000);
    SetMarks({50000, 120000, 180000});
    DeleteStage stage;

    // A cancelled run still returns true, so the result alone does not tell whether a version was
    // made; Current() does.
    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    // Marks may move only together with the frames: a finished delete would have dropped 120000
    // and moved 180000 to 130000.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{50000, 120000, 180000}));
    EXPECT_EQ(store->Format().GetLength(), 200000u);
}

}  // namespace
