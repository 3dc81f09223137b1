// CutToFileStage driven by RunStage: the selection goes to its own file, the rest forms the
// next version.

#include "ops/cut_to_file_stage.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "core/platform/file_system.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class CutTest : public StoreTest {
  protected:
    std::string cutPath = env.dir / "cut.wav";
};

struct CutCase {
    const char* name;
    // The end is exclusive, so a case selects end - start frames, and start == end selects none.
    uint32_t frames, start, end;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class CutCases : public CutTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutCases, SelectionGoesToTheFileAndTheRestStays) {
    const CutCase c = GetParam();
    OpenStaircase(c.frames);
    Select(c.start, c.end);
    CutToFileStage stage;
    ASSERT_TRUE(stage.Open(cutPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    const uint32_t cut = c.end - c.start;
    EXPECT_EQ(store->Format().GetLength(), c.frames - cut);
    // Frames before the selection keep their place and later ones close the gap: in Middle, frame
    // 999 still holds Stair(999) and frame 1000 holds Stair(3000).
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames - cut,
                                [&](uint32_t i) { return Stair(i < c.start ? i : i + cut); }));
    // Together with the check above, this accounts for each input frame exactly once, either in
    // the version or in the cut file.
    EXPECT_TRUE(StereoFramesAre(cutPath, cut, [&](uint32_t i) { return Stair(c.start + i); }));
    EXPECT_EQ(ReadHeader(cutPath).rate, 44100u);
    EXPECT_FALSE(stage.CutFailed());
}

// Whole leaves a version of 0 frames; NothingSelected leaves a cut file of 0 frames and a version
// as long as the input. Both still have to succeed.
INSTANTIATE_TEST_SUITE_P(Cut, CutCases,
                         ::testing::Values(CutCase{"Middle", 10000, 1000, 3000},
                                           CutCase{"Start", 10000, 0, 2500},
                                           CutCase{"End", 10000, 7000, 10000},
                                           CutCase{"Whole", 10000, 0, 10000},
                                           CutCase{"AcrossBlocks", 200000, 60000, 140000},
                                           CutCase{"NothingSelected", 10000, 4000, 4000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutTest, MarksInsideGoAndLaterOnesMoveLeft) {
    OpenStaircase(10000);
    Select(1000, 3000);
    SetMarks({999, 1000, 2999, 3000});
    CutToFileStage stage;
    ASSERT_TRUE(stage.Open(cutPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    // Marks 1000 and 2999 lie inside and go; 3000 is the first frame after the selection and moves
    // left by 2000, so the 1000 here is the old 3000.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{999, 1000}));
}

TEST_F(CutTest, CutFileTakesTheOutputFormat) {
    std::vector<int16_t> mono(3000);
    for (uint32_t i = 0; i < mono.size(); ++i)
        mono[i] = StairLeft(i);
    // One channel at 22050 Hz, because a stage that wrote stereo at 44100 Hz whatever the input
    // would still pass the cases above.
    WriteWave16(userPath, 1, 22050, mono);
    Open(userPath);
    Select(100, 300);
    CutToFileStage stage;
    ASSERT_TRUE(stage.Open(cutPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_TRUE(MonoSamplesAre(cutPath, 200, [](uint32_t i) { return StairLeft(100 + i); }));
    EXPECT_EQ(ReadHeader(cutPath).rate, 22050u);
}

TEST_F(CutTest, TargetThatCannotBeCreatedIsRefused) {
    CutToFileStage stage;
    EXPECT_FALSE(stage.Open(env.dir / "no such folder/cut.wav"));
}

// Removing the selection without keeping it would lose it: a cut file that cannot be begun
// makes no version.
TEST_F(CutTest, CutFileWithoutRoomMakesNoVersion) {
    SmallDisk disk(env.dir / "disk", 64 * 1024);
    // Without the size limit the cut would simply fit and the failure could not be provoked.
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    OpenStaircase(100000);
    Select(10000, 90000);  // 320,000 bytes for a 64 KB disk
    SetMarks({50000, 95000});
    CutToFileStage stage(&env.ui);
    // Creating the file succeeds even here; the lack of room shows only in the run.
    ASSERT_TRUE(stage.Open(disk.Path() + "/cut.wav"));

    EXPECT_FALSE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(store->Format().GetLength(), 100000u);
    // A completed cut would have dropped 50000 and moved 95000 to 15000.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{50000, 95000}));
    EXPECT_TRUE(Told("Disk Free Space is not enough!")) << AllMessages();
}

}  // namespace
