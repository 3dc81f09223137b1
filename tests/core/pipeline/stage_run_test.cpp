// RunStage: how it drives a stage over the current version and what the version holds.

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Runs a single stage per test, or two where the store's state after a refusal matters.
class StageRunTest : public StoreTest {};

TEST_F(StageRunTest, InsertMovesLaterMarksAndHeaderAnnouncesNewLength) {
    OpenStaircase(10000);
    // The selection is 500 frames wide, yet only its start counts for the insert: the new length
    // is 10000 + 1000, so the selected frames are kept and not replaced.
    Select(4000, 4500);
    // The marks straddle the insertion point: 3999 is the last frame that stays and 4000 the first
    // that moves. The final frame, 9999, has to end up at 10999.
    SetMarks({500, 3999, 4000, 9999});
    InsertStage stage(1000);

    // The last argument is the sample rate for the new version. 0 keeps the current rate, which
    // the header check below confirms.
    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Top(), 1);
    EXPECT_EQ(store->Format().GetLength(), 11000u);
    EXPECT_EQ(store->ViewReader().GetPath(), Version(1));
    const HeaderFields h = ReadHeader(Version(1));
    EXPECT_EQ(h.dataBytes, 11000u * 4);
    // A frame takes 4 bytes, two channels of 16 bits. The RIFF size leaves out its own 8-byte
    // chunk head, so with a 44-byte header it is the data plus 36.
    EXPECT_EQ(h.riffSize, 11000u * 4 + 36);
    EXPECT_EQ(h.rate, 44100u);
    // A mark at the insertion point belongs to the frame that moves.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{500, 3999, 5000, 10999}));
    // Frames 4000 to 4999 are silence, and frame 5000 carries what was frame 4000 before the edit.
    EXPECT_TRUE(StereoFramesAre(Version(1), 11000, [](uint32_t i) {
        return i < 4000 ? Stair(i) : i < 5000 ? std::pair{0, 0} : Stair(i - 1000);
    }));
    // The edit goes into a version file of its own, so the user's file must still match byte for
    // byte.
    EXPECT_EQ(ReadAll(userPath), userBytes);
    EXPECT_TRUE(trigger->queue.Contains(Target::MainWindow, cmd::kJobFinished));
}

// One insert of count silent frames at frame `at` into a staircase of `frames` frames; `at` may
// equal `frames`, which means behind the last one.
struct InsertCase {
    const char* name;
    uint32_t frames;
    uint32_t at;
    uint32_t count;
};
// Names the case in test listings (the default prints raw bytes).
void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.name;
}

class InsertCases : public StoreTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertCases, FramesLandAtTheSelectionStartAndBlocksCoverTheWave) {
    const InsertCase c = GetParam();
    OpenStaircase(c.frames);
    // Start and end are equal, so the selection is a bare cursor position.
    Select(c.at, c.at);
    InsertStage stage(c.count);

    ASSERT_TRUE(RunStage(*store, stage, 0));

    ASSERT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames + c.count, [&](uint32_t i) {
        return i < c.at ? Stair(i) : i < c.at + c.count ? std::pair{0, 0} : Stair(i - c.count);
    }));
    // An empty wave still gets one (empty) block for the stage to insert in.
    const auto expected =
        c.frames == 0 ? std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}} : BlocksOf(c.frames);
    // Each recorded call is a pair of position and frame count. Inserting at the very end adds no
    // pair here, unlike the append test below, which expects one more with count 0.
    EXPECT_EQ(stage.calls, expected);
}

// The last two cases use a wave of 2 × 65536 frames and insert exactly at 65536 and at the end,
// where an off-by-one in the choice of block would lose or misplace the frames.
INSTANTIATE_TEST_SUITE_P(Stage, InsertCases,
                         ::testing::Values(InsertCase{"EmptyWave", 0, 0, 1000},
                                           InsertCase{"AtStart", 10000, 0, 1000},
                                           InsertCase{"AtEnd", 10000, 10000, 1000},
                                           InsertCase{"InSecondBlock", 200000, 100000, 1000},
                                           InsertCase{"AtBlockBoundary", 131072, 65536, 7},
                                           InsertCase{"AtEndOfWholeBlocks", 131072, 131072, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

class AppendCases : public StoreTest, public ::testing::WithParamInterface<uint32_t> {};

// A stage that only adds frames when handed a block past the end must get one.
TEST_P(AppendCases, DriverHandsOutEmptyBlockPastTheEnd) {
    const uint32_t frames = GetParam();
    OpenStaircase(frames);
    // The appended frame is neither silent nor alike in both channels, so lost frames or swapped
    // channels would show.
    AppendStage stage(500, StereoFrame{1234, -4321});

    ASSERT_TRUE(RunStage(*store, stage, 0));

    auto expected = BlocksOf(frames);
    // For a wave of 1000 frames the closing call is (1000, 0), and the 500 new frames then fill
    // 1000 to 1499.
    expected.emplace_back(frames, 0);
    EXPECT_EQ(stage.calls, expected);
    EXPECT_TRUE(StereoFramesAre(Version(1), frames + 500, [&](uint32_t i) {
        return i < frames ? Stair(i) : std::pair{1234, -4321};
    }));
}

INSTANTIATE_TEST_SUITE_P(Stage, AppendCases, ::testing::Values(0u, 1000u, 131072u));

// Records what the driver filled in before the first block.
class FieldStage : public PassStage {
  public:
    // Copies the fields through the StreamStage part of this object. Returning true lets the run
    // go on, so the test can also check the version it writes.
    bool Begin() override {
        seen = *this;
        return true;
    }
    // Holds values copied at Begin, so whatever the driver changes in the stage later cannot reach
    // the checks.
    struct Seen {
        WaveFileWriter* sink;
        EditListener* marks;
        uint32_t selectionStart, selectionEnd;
        int32_t selectionChannel;
        uint32_t channels, sampleRate;
        int32_t fullScale;
        Seen& operator=(const StreamStage& s) {
            sink = s.sink;
            marks = s.marks;
            selectionStart = s.selectionStart;
            selectionEnd = s.selectionEnd;
            selectionChannel = s.selectionChannel;
            channels = s.channels;
            sampleRate = s.sampleRate;
            fullScale = s.fullScale;
            return *this;
        }
    } seen{};
};

TEST_F(StageRunTest, StageFieldsComeFromSelectionAndCurrentVersion) {
    std::vector<int16_t> mono(3000);
    for (uint32_t i = 0; i < mono.size(); ++i)
        mono[i] = StairLeft(i);
    WriteWave16(userPath, 1, 22050, mono);
    Open(userPath);
    // The right channel is chosen on a mono file on purpose: the stage gets the selection as it
    // stands, channel 2, next to a channel count of 1.
    Select(10, 20, SelectionRange::kRight);
    FieldStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_EQ(stage.seen.sink, &store->Writer());
    EXPECT_EQ(stage.seen.marks, &store->Marks());
    EXPECT_EQ(stage.seen.selectionStart, 10u);
    EXPECT_EQ(stage.seen.selectionEnd, 20u);
    EXPECT_EQ(stage.seen.selectionChannel, 2);
    EXPECT_EQ(stage.seen.channels, 1u);
    EXPECT_EQ(stage.seen.sampleRate, 22050u);
    EXPECT_EQ(stage.seen.fullScale, kFullScale);
    // The version keeps the output format of a mono file: mono.
    EXPECT_TRUE(MonoSamplesAre(Version(1), 3000, [](uint32_t i) { return StairLeft(i); }));
    EXPECT_EQ(ReadHeader(Version(1)).rate, 22050u);
}

TEST_F(StageRunTest, NewRateGoesIntoTheVersionHeader) {
    OpenStaircase(5000);
    PassStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 48000));

    EXPECT_EQ(ReadHeader(Version(1)).rate, 48000u);
    EXPECT_EQ(store->Format().GetRate(), 48000u);
    // Equal data sizes show that the new rate only relabels the samples; nothing is resampled.
    EXPECT_EQ(DataBytes(Version(1)), DataBytes(userPath));
}

// Would insert 1000 frames but declines before the first block.
class RefusingStage : public InsertStage {
  public:
    RefusingStage() : InsertStage(1000) {}
    bool Begin() override { return false; }
};

TEST_F(StageRunTest, RefusedBeginMakesNoVersionAndRestoresLengthAndMarks) {
    OpenStaircase(10000);
    Select(2000, 2000);
    SetMarks({1000, 3000});
    RefusingStage stage;

    EXPECT_FALSE(RunStage(*store, stage, 0));

    EXPECT_TRUE(stage.calls.empty());
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    // Had the planned insert stuck, the length would be 11000 and the mark at 3000 would stand at
    // 4000.
    EXPECT_EQ(store->Format().GetLength(), 10000u);
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{1000, 3000}));
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_EQ(ReadAll(userPath), userBytes);

    // The store is still fit for the next edit.
    InsertStage next(10);
    // The refused run used up no version number: this one becomes version 1, and its 10 frames are
    // added to the original 10000.
    ASSERT_TRUE(RunStage(*store, next, 0));
    EXPECT_EQ(store->Current(), 1);
    EXPECT_EQ(store->Format().GetLength(), 10010u);
}

}  // namespace
