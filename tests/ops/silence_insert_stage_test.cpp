// SilenceInsertStage driven by RunStage: E − S silent frames at the selection start.

#include "ops/silence_insert_stage.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Runs the stage on a staircase wave and checks the new length, the frames and the marks. The
// selection serves as a position and a length: its frames are kept and pushed back, not
// overwritten. Its end may therefore lie past the end of the wave, as when appending or filling an
// empty wave.
struct InsertCase {
    const char* name;
    uint32_t frames, start, end;
};
void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.name;
}

class SilenceInsertCases : public StoreTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(SilenceInsertCases, SilenceLandsAtSelectionStartAndTheRestMovesRight) {
    const InsertCase c = GetParam();
    OpenStaircase(c.frames);
    Select(c.start, c.end);
    SilenceInsertStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    const uint32_t added = c.end - c.start;
    ASSERT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Format().GetLength(), c.frames + added);
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames + added, [&](uint32_t i) {
        // For Middle, 500 frames are added: output frames 4000 to 4499 are silent, and frame 4500
        // is source frame 4000.
        return i < c.start ? Stair(i) : i < c.end ? std::pair{0, 0} : Stair(i - added);
    }));
}

// AfterWholeBlocks appends to a wave of exactly two 65,536-frame blocks, where no partly filled
// block is left. NothingSelected adds 0 frames but must still give a version 1 equal to the
// source.
INSTANTIATE_TEST_SUITE_P(
    SilenceInsert, SilenceInsertCases,
    ::testing::Values(InsertCase{"Middle", 10000, 4000, 4500}, InsertCase{"AtStart", 10000, 0, 100},
                      // At the very end the silence is appended.
                      InsertCase{"AtVeryEnd", 10000, 10000, 10500},
                      // More than one block of silence goes in pieces.
                      InsertCase{"LongerThanABlock", 10000, 5000, 5000 + 150000},
                      InsertCase{"AtBlockBoundary", 131072, 65536, 65600},
                      InsertCase{"AfterWholeBlocks", 131072, 131072, 131172},
                      InsertCase{"InSecondBlock", 200000, 100000, 100001},
                      InsertCase{"NothingSelected", 10000, 3000, 3000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, SilenceInsertMovesMarksFromTheSelectionStartOn) {
    OpenStaircase(10000);
    Select(4000, 4500);
    SetMarks({0, 3999, 4000, 4200, 9999});
    SilenceInsertStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    // A mark on the selection start moves too, and so does one inside the selection: 4000 becomes
    // 4500 and 4200 becomes 4700, while 3999 stays.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{0, 3999, 4500, 4700, 10499}));
}

TEST_F(StoreTest, SilenceInsertIntoAnEmptyWaveMakesOnlySilence) {
    OpenStaircase(0);
    Select(0, 300);
    SilenceInsertStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_TRUE(StereoFramesAre(Version(1), 300, [](uint32_t) { return std::pair{0, 0}; }));
}

}  // namespace
