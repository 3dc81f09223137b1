// MixStage driven by RunStage: the clipboard added into the selection, no longer than
// either, the length and the marks unchanged, nothing clipped before the writer.

#include "ops/mix_stage.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Clipboard frame k: small values of their own, so every sum names its two sources.
std::pair<int, int> Clip(uint32_t k) {
    // The left value runs from 1 to 97 and the right from -2 to -90, so neither is ever 0 and a
    // skipped addition always shows. Because 97 and 89 share no factor, a pair repeats only after
    // 8633 frames, which exposes a clipboard read at a wrong offset. Frame 100 gives (4, -13).
    return {int(k % 97) + 1, -int(k % 89) - 2};
}

class MixTest : public StoreTest {
  protected:
    // Only the path is set here. The base class is constructed first, so env already exists, and
    // each test writes the file itself before a stage opens it.
    std::string clipPath = env.dir / "clip.wav";
};

// The selection is [start, end) and start must not exceed end, since the test subtracts them
// unsigned.
struct MixCase {
    const char* name;
    uint32_t frames, start, end, clipFrames;
};
void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.name;
}

class MixCases : public MixTest, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MixCases, AddsTheClipboardFromTheSelectionStartForTheShorterLength) {
    const MixCase c = GetParam();
    OpenStaircase(c.frames);
    WriteStereo(clipPath, c.clipFrames, Clip);
    Select(c.start, c.end);
    SetMarks({c.start, c.end});
    MixStage stage;
    ASSERT_TRUE(stage.Open(clipPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    // The shorter side decides. With 1000 to 3000 selected and 500 clipboard frames it is 500, and
    // with 1000 to 1500 selected and 2000 clipboard frames it is 500 again. An empty selection or
    // clipboard gives 0, and then the whole wave must come out as it was.
    const uint32_t mixed = std::min(c.end - c.start, c.clipFrames);
    EXPECT_EQ(store->Format().GetLength(), c.frames);
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames, [&](uint32_t i) {
        // Selected frames past the end of a short clipboard count as untouched too. In
        // ClipboardShorterThanSelection, frames 1500 to 2999 are selected but must still equal the
        // source.
        if (i < c.start || i >= c.start + mixed) return Stair(i);
        const auto [l, r] = Clip(i - c.start);
        return std::pair{StairLeft(i) + l, StairRight(i) + r};
    }));
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{c.start, c.end}));
}

INSTANTIATE_TEST_SUITE_P(
    Mix, MixCases,
    ::testing::Values(MixCase{"ClipboardShorterThanSelection", 10000, 1000, 3000, 500},
                      MixCase{"ClipboardLongerThanSelection", 10000, 1000, 1500, 2000},
                      MixCase{"SameLength", 10000, 0, 10000, 10000},
                      MixCase{"AcrossBlocks", 200000, 60000, 140000, 75000},
                      // The block before ends exactly at the selection start.
                      MixCase{"StartsAtBlockBoundary", 200000, 65536, 70000, 100000},
                      MixCase{"NothingSelected", 10000, 4000, 4000, 500},
                      MixCase{"EmptyClipboard", 10000, 1000, 3000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// 30000 + 20000 makes 50000, beyond the 32767 a 16-bit sample can hold. The same mix is run twice,
// into a float version and into a 16-bit one, to tell what the stage delivers from what the writer
// stores.
TEST_F(MixTest, SumsBeyondFullScaleReachTheWriterUnclipped) {
    WriteStereo(userPath, 100, Constant(30000, -30000));
    Open(userPath);
    WriteStereo(clipPath, 100, Constant(20000, -20000));
    Select(10, 20);

    // A 32-bit float version keeps what the stage made.
    store->Format().SetOutFormat(32, 2);
    MixStage toFloat;
    ASSERT_TRUE(toFloat.Open(clipPath));
    ASSERT_TRUE(RunStage(*store, toFloat, 0));
    const std::vector<StereoFrame> sums = FloatFrames(Version(1));
    ASSERT_EQ(sums.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) {
        const bool inside = i >= 10 && i < 20;
        EXPECT_EQ(sums[i].left, inside ? 50000.0f : 30000.0f) << i;
        EXPECT_EQ(sums[i].right, inside ? -50000.0f : -30000.0f) << i;
    }

    // A 16-bit version clips them at the writer.
    store->Undo();
    // The undo before this line puts the original wave back as the source. The second run
    // therefore adds the clipboard to 30000 again, not to the earlier sums, and its result is once
    // more Version(1).
    store->Format().SetOutFormat(16, 2);
    MixStage to16;
    ASSERT_TRUE(to16.Open(clipPath));
    ASSERT_TRUE(RunStage(*store, to16, 0));
    EXPECT_TRUE(StereoFramesAre(Version(1), 100, [](uint32_t i) {
        return i >= 10 && i < 20 ? std::pair{32767, -32768} : std::pair{30000, -30000};
    }));
}

TEST_F(MixTest, MonoClipboardAddsTheSameSampleToBothChannels) {
    OpenStaircase(1000);
    std::vector<int16_t> mono(50);
    for (int16_t k = 0; k < 50; ++k)
        mono[k] = static_cast<int16_t>(100 + k);
    WriteWave16(clipPath, 1, 44100, mono);
    Select(200, 400);
    MixStage stage;
    ASSERT_TRUE(stage.Open(clipPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_TRUE(StereoFramesAre(Version(1), 1000, [](uint32_t i) {
        // The selection covers 200 frames but the clipboard has only 50, so the mix ends before
        // frame 250. Frame 200 gains 100 and frame 249 gains 149, the same on left and right.
        if (i < 200 || i >= 250) return Stair(i);
        const int v = 100 + int(i - 200);
        return std::pair{StairLeft(i) + v, StairRight(i) + v};
    }));
}

TEST_F(MixTest, MissingClipboardIsRefused) {
    MixStage stage;
    EXPECT_FALSE(stage.Open(env.dir / "nothing.wav"));
}

}  // namespace
