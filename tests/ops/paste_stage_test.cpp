// PasteStage driven by RunStage: the whole clipboard inserted at the selection start.

#include "ops/paste_stage.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Neither channel is ever 0, so pasted frames cannot pass for silence, and the different periods
// of 97 and 89 frames reveal a clipboard that is read from the wrong place.
std::pair<int, int> Clip(uint32_t k) {
    return {int(k % 97) + 1, -int(k % 89) - 2};
}

class PasteTest : public StoreTest {
  protected:
    std::string clipPath = env.dir / "clip.wav";
};

// `start` may equal `frames`, which pastes behind the last frame, and both may be 0 for an empty
// wave.
struct PasteCase {
    const char* name;
    uint32_t frames, start, clipFrames;
};
void PrintTo(const PasteCase& c, std::ostream* os) {
    *os << c.name;
}

class PasteCases : public PasteTest, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteCases, ClipboardLandsAtTheSelectionStart) {
    const PasteCase c = GetParam();
    OpenStaircase(c.frames);
    WriteStereo(clipPath, c.clipFrames, Clip);
    // The selection's end plays no part.
    Select(c.start, std::min(c.start + 17, c.frames));
    PasteStage stage;
    ASSERT_TRUE(stage.Open(clipPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    const uint32_t total = c.frames + c.clipFrames;
    EXPECT_EQ(store->Format().GetLength(), total);
    EXPECT_TRUE(StereoFramesAre(Version(1), total, [&](uint32_t i) {
        // The three ranges are the wave before the paste, the clipboard, and the rest of the wave
        // shifted back by the clipboard length. In Middle, frames 4000 to 4499 are the clipboard
        // and frame 4500 is Stair(4000). With an empty clipboard the middle range vanishes and the
        // shift is 0.
        return i < c.start                  ? Stair(i)
               : i < c.start + c.clipFrames ? Clip(i - c.start)
                                            : Stair(i - c.clipFrames);
    }));
}

// The wave is handled in blocks of 65536 frames. The 150000-frame clipboard spans more than two of
// them, and AtBlockBoundary inserts exactly between the two full blocks of a 131072-frame wave.
INSTANTIATE_TEST_SUITE_P(
    Paste, PasteCases,
    ::testing::Values(PasteCase{"Middle", 10000, 4000, 500},
                      // Connection Before and After paste at frame 0 and at the end.
                      PasteCase{"AtStart", 10000, 0, 500}, PasteCase{"AtEnd", 10000, 10000, 500},
                      PasteCase{"ClipboardOfSeveralBlocks", 10000, 3000, 150000},
                      PasteCase{"InSecondBlock", 200000, 100000, 1000},
                      PasteCase{"AtBlockBoundary", 131072, 65536, 70000},
                      PasteCase{"IntoEmptyWave", 0, 0, 300},
                      // An empty clipboard forwards the wave unchanged.
                      PasteCase{"EmptyClipboard", 10000, 4000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasteTest, MarksFromTheSelectionStartMoveByTheClipboardLength) {
    OpenStaircase(10000);
    WriteStereo(clipPath, 500, Clip);
    Select(4000, 4000);
    SetMarks({3999, 4000, 9999});
    PasteStage stage;
    ASSERT_TRUE(stage.Open(clipPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    // A mark exactly on the paste position belongs to the part that moves: 4000 becomes 4500 and
    // 9999 becomes 10499, while 3999, one frame earlier, stays.
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{3999, 4500, 10499}));
}

TEST_F(PasteTest, MonoClipboardIsPastedIntoBothChannels) {
    OpenStaircase(1000);
    WriteWave16(clipPath, 1, 44100, {5, -6, 7});
    Select(10, 10);
    PasteStage stage;
    ASSERT_TRUE(stage.Open(clipPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    const std::pair<int, int> pasted[] = {{5, 5}, {-6, -6}, {7, 7}};
    EXPECT_TRUE(StereoFramesAre(Version(1), 1003, [&](uint32_t i) {
        // Three mono samples make three stereo frames, so the wave grows from 1000 to 1003 frames.
        // Frames 10 to 12 are the pasted ones, and frame 13 is the old frame 10.
        return i < 10 ? Stair(i) : i < 13 ? pasted[i - 10] : Stair(i - 3);
    }));
}

TEST_F(PasteTest, MissingClipboardIsRefused) {
    PasteStage stage;
    EXPECT_FALSE(stage.Open(env.dir / "nothing.wav"));
}

}  // namespace
