// RunEffect: which frames and channels go through the effect, and how latency and tail
// shape the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/pipeline/runs.h"
#include "sdk/block_processing.h"
#include "sdk/frame_effect.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr int kAddLeft = 7, kAddRight = 11;

// Delays its input by latencyFrames and adds paramValues 0 and 1 to it. The amounts are
// taken in ApplyParams, so a run that skipped it would add nothing.
class OffsetDelay : public FrameEffect {
  public:
    OffsetDelay(uint32_t latency, uint32_t tail) {
        latencyFrames = latency;
        tailFrames = tail;
        paramValues[0] = kAddLeft;
        paramValues[1] = kAddRight;
    }
    void Start() override {
        line_.assign(latencyFrames, StereoFrame{0, 0});
        at_ = 0;
        addLeft_ = addRight_ = 0;
    }
    void ApplyParams() override {
        addLeft_ = static_cast<float>(paramValues[0]);
        addRight_ = static_cast<float>(paramValues[1]);
    }
    void ProcessFrame(StereoFrame* frame) override {
        StereoFrame out = *frame;
        if (!line_.empty()) {
            out = line_[at_];
            line_[at_] = *frame;
            at_ = (at_ + 1) % line_.size();
        }
        frame->left = out.left + addLeft_;
        frame->right = out.right + addRight_;
    }

  private:
    std::vector<StereoFrame> line_;
    size_t at_ = 0;
    float addLeft_ = 0, addRight_ = 0;
};

// The same amounts added by one of the program's own block effects (no latency, no tail); it
// keeps the largest block it was handed.
class BlockOffset : public BlockEffect {
  public:
    void Start() override { largestBlock = 0; }
    void ProcessBlock(StereoFrame* frames, uint32_t count) override {
        largestBlock = std::max(largestBlock, count);
        for (uint32_t i = 0; i < count; ++i) {
            frames[i].left += kAddLeft;
            frames[i].right += kAddRight;
        }
    }
    uint32_t largestBlock = 0;
};

struct RunCase {
    const char* name;
    uint32_t frames;
    bool selectionOnly;
    uint32_t start, end;
    int32_t channel;
    uint32_t latency = 0, tail = 0;
};
void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class EffectRunCases : public StoreTest, public ::testing::WithParamInterface<RunCase> {
  protected:
    // The frames of the result: the processed range in place with the amounts added, every other
    // frame and channel as it was, and after a whole wave its tail of processed silence.
    void ExpectProcessedRangeInPlace(const RunCase& c, FrameEffect& effect) {
        OpenStaircase(c.frames);
        Select(c.start, c.end, c.channel);

        RunEffect(*store, effect,
                  c.selectionOnly ? EffectScope::Of(store->Selection()) : EffectScope::WholeWave());

        ASSERT_EQ(store->Current(), 1) << AllMessages();
        const bool whole = !c.selectionOnly;
        const uint32_t length =
            whole && c.frames >= c.latency ? c.frames + c.tail - c.latency : c.frames;
        EXPECT_EQ(store->Format().GetLength(), length);
        EXPECT_TRUE(StereoFramesAre(Version(1), length, [&](uint32_t i) {
            if (i >= c.frames) return std::pair{kAddLeft, kAddRight};
            auto [l, r] = Stair(i);
            const bool inside = whole || (i >= c.start && i < c.end);
            if (inside && (whole || c.channel != SelectionRange::kRight)) l += kAddLeft;
            if (inside && (whole || c.channel != SelectionRange::kLeft)) r += kAddRight;
            return std::pair{l, r};
        }));
        EXPECT_EQ(ReadAll(userPath), userBytes);
    }
};

TEST_P(EffectRunCases, ProcessedRangeInPlaceAndTheRestUntouched) {
    const RunCase c = GetParam();
    OffsetDelay effect(c.latency, c.tail);
    ExpectProcessedRangeInPlace(c, effect);
}

// A block effect gives the frames a per-frame one gives; where both channels of a range are
// processed it is handed more than a frame at a time.
class BlockEffectRunCases : public EffectRunCases {};
TEST_P(BlockEffectRunCases, SameFramesAndWholeBlocksWhereBothChannelsAreProcessed) {
    const RunCase c = GetParam();
    BlockOffset effect;
    ExpectProcessedRangeInPlace(c, effect);
    if (c.channel == SelectionRange::kBoth || !c.selectionOnly) {
        const uint32_t processed = c.selectionOnly ? c.end - c.start : c.frames;
        EXPECT_EQ(effect.largestBlock, std::min(processed, kBlockFrames));
    } else {
        EXPECT_EQ(effect.largestBlock, 1u);
    }
}

const RunCase kSelectionCases[] = {
    RunCase{"Middle", 10000, true, 1000, 3000, SelectionRange::kBoth},
    RunCase{"AcrossBlockEdges", 200000, true, 65535, 131073, SelectionRange::kBoth},
    RunCase{"ToTheEnd", 10000, true, 9000, 10000, SelectionRange::kBoth},
    RunCase{"LeftOnly", 10000, true, 1000, 3000, SelectionRange::kLeft},
    RunCase{"RightOnlyAcrossBlocks", 200000, true, 60000, 140000, SelectionRange::kRight},
    RunCase{"NothingSelected", 10000, true, 4000, 4000, SelectionRange::kBoth},
    // With the flag clear a selection and its channel play no part.
    RunCase{"FlagClearTakesWholeWave", 10000, false, 1000, 3000, SelectionRange::kLeft},
    RunCase{"WholeOfSeveralBlocks", 200000, false, 0, 0, SelectionRange::kBoth}};

INSTANTIATE_TEST_SUITE_P(Selection, BlockEffectRunCases, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Selection, EffectRunCases, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LatencyAndTail, EffectRunCases,
    ::testing::Values(
        // Latency made up by as much tail: the same length, in place.
        RunCase{"WholeLatencyEqualsTail", 10000, false, 0, 0, SelectionRange::kBoth, 100, 100},
        RunCase{"WholeLatencyOverABlock", 200000, false, 0, 0, SelectionRange::kBoth, 70000, 70000},
        RunCase{"WholeLatencyWithoutTail", 10000, false, 0, 0, SelectionRange::kBoth, 100, 0},
        // A tail alone appends that many processed frames.
        RunCase{"WholeTailOnly", 10000, false, 0, 0, SelectionRange::kBoth, 0, 500},
        RunCase{"WholeTailOverABlock", 1000, false, 0, 0, SelectionRange::kBoth, 0, 70000},
        RunCase{"EmptyWaveTailOnly", 0, false, 0, 0, SelectionRange::kBoth, 0, 300},
        // Shorter than the latency: processed, at its own length.
        RunCase{"ShorterThanLatency", 300, false, 0, 0, SelectionRange::kBoth, 1000, 1000},
        RunCase{"ShorterThanLatencyNoTail", 300, false, 0, 0, SelectionRange::kBoth, 1000, 0},
        // A selection keeps its place and the wave its length, whatever the latency.
        RunCase{"SelectionWithLatency", 10000, true, 1000, 3000, SelectionRange::kBoth, 100, 100},
        RunCase{"SelectionShorterThanLatency", 10000, true, 1000, 1050, SelectionRange::kBoth, 100,
                100},
        RunCase{"SelectionWithLatencyNoTail", 10000, true, 1000, 3000, SelectionRange::kBoth, 100,
                0},
        RunCase{"LeftOnlyWithLatencyOverABlock", 200000, true, 60000, 140000, SelectionRange::kLeft,
                70000, 70000},
        RunCase{"RightOnlyWithLatency", 10000, true, 1000, 3000, SelectionRange::kRight, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// 24-bit samples pass the run byte for byte where the effect does not reach.
TEST_F(StoreTest, UnprocessedSamplesOfA24BitWaveStayByteIdentical) {
    std::vector<int32_t> samples(2 * 1000);
    for (int32_t i = 0; i < 1000; ++i) {
        samples[2 * i] = i * 8191 - 4000000;
        samples[2 * i + 1] = 3000000 - i * 4099;
    }
    WaveLayout shape;
    shape.bits = 24;
    WriteAll(userPath, MakeWave(shape, EncodeInt24(samples)));
    Open(userPath);
    Select(100, 200, SelectionRange::kLeft);
    OffsetDelay effect(3, 3);

    RunEffect(*store, effect, EffectScope::Of(store->Selection()));

    ASSERT_EQ(store->Current(), 1);
    const std::string before = DataBytes(userPath), after = DataBytes(Version(1));
    ASSERT_EQ(after.size(), before.size());
    for (size_t frame = 0; frame < 1000; ++frame) {
        const bool processed = frame >= 100 && frame < 200;
        EXPECT_EQ(after.compare(frame * 6 + 3, 3, before, frame * 6 + 3, 3), 0)
            << "right " << frame;
        if (!processed)
            EXPECT_EQ(after.compare(frame * 6, 3, before, frame * 6, 3), 0) << "left " << frame;
        else
            EXPECT_NE(after.compare(frame * 6, 3, before, frame * 6, 3), 0) << "left " << frame;
    }
}

TEST_F(StoreTest, CancelledEffectRunKeepsTheVersion) {
    MakeStoreCancellingAt(1);
    OpenStaircase(200000);
    OffsetDelay effect(100, 100);

    RunEffect(*store, effect, EffectScope::WholeWave());

    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(store->Format().GetLength(), 200000u);
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

}  // namespace
