// KeepRangeStage driven by RunStage: Trim keeps the selection; an explicit range is kept
// inside the wave.

#include "ops/keep_range_stage.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// One row of the table: KeepsExactlyTheRange opens a wave of `frames` staircase frames, keeps [a,
// b) of it and expects the source frames [keptFrom, keptTo). The end is exclusive, and keptTo must
// not lie below keptFrom, because the kept length is an unsigned difference.
struct KeepCase {
    const char* name;
    uint32_t frames;
    bool trim;  // the range is the selection
    uint32_t a, b;
    uint32_t keptFrom, keptTo;  // what comes out
};
void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

class KeepRangeCases : public StoreTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepRangeCases, KeepsExactlyTheRange) {
    const KeepCase c = GetParam();
    OpenStaircase(c.frames);
    if (c.trim)
        Select(c.a, c.b);
    else
        Select(10, 20);  // an explicit range ignores the selection
    KeepRangeStage stage = c.trim ? KeepRangeStage() : KeepRangeStage(c.a, c.b);

    ASSERT_TRUE(RunStage(*store, stage, 0));

    const uint32_t kept = c.keptTo - c.keptFrom;
    // Version(1) is read further down, so the test stops here if the run added no version.
    ASSERT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Format().GetLength(), kept);
    // Frame i of the result is source frame i + keptFrom. For TrimMiddle, frame 0 must be
    // Stair(1000) and the last one, 1999, Stair(2999).
    EXPECT_TRUE(
        StereoFramesAre(Version(1), kept, [&](uint32_t i) { return Stair(i + c.keptFrom); }));
}

INSTANTIATE_TEST_SUITE_P(
    KeepRange, KeepRangeCases,
    ::testing::Values(KeepCase{"TrimMiddle", 10000, true, 1000, 3000, 1000, 3000},
                      KeepCase{"TrimFromStart", 10000, true, 0, 2500, 0, 2500},
                      KeepCase{"TrimToEnd", 10000, true, 7000, 10000, 7000, 10000},
                      KeepCase{"TrimWhole", 10000, true, 0, 10000, 0, 10000},
                      KeepCase{"TrimAcrossBlocks", 200000, true, 60000, 140000, 60000, 140000},
                      // An empty selection trims the wave to nothing.
                      KeepCase{"TrimNothingSelected", 10000, true, 4000, 4000, 4000, 4000},
                      KeepCase{"RangeInSecondBlock", 200000, false, 70000, 70010, 70000, 70010},
                      KeepCase{"RangePastTheEndIsCut", 10000, false, 9000, 50000, 9000, 10000},
                      KeepCase{"InvertedRangeKeepsNothing", 10000, false, 6000, 5000, 5000, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, KeepRangeDropsMarksOutsideAndMovesTheOthersToTheNewStart) {
    OpenStaircase(10000);
    // The marks sit on both sides of each edge. 1000 is the first frame kept, so its mark becomes
    // 0, and 2999 is the last, so its mark becomes 1999. 3000 is already outside because the end
    // is exclusive, and its mark goes along with those at 0, 999 and 9999.
    SetMarks({0, 999, 1000, 2000, 2999, 3000, 9999});
    KeepRangeStage stage(1000, 3000);

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(Marks(), (std::vector<uint32_t>{0, 1000, 1999}));
}

}  // namespace
