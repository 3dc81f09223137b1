// RunMerge with the cross fade: the document up to the selection, the fade over the overlap,
// then the rest of the other wave.

#include <gtest/gtest.h>

#include "core/pipeline/merge_operation.h"
#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// The other wave: different from the staircase everywhere, every value even.
int OtherLeft(uint32_t j) {
    return 20000 - 2 * int(j % 5000);
}
int OtherRight(uint32_t j) {
    return 2 * int(j % 5000);
}

void WriteOther(const std::string& path, uint32_t frames) {
    std::vector<int16_t> s(2 * size_t(frames));
    for (uint32_t j = 0; j < frames; ++j) {
        s[2 * size_t(j)] = static_cast<int16_t>(OtherLeft(j));
        s[2 * size_t(j) + 1] = static_cast<int16_t>(OtherRight(j));
    }
    WriteWave16(path, 2, 44100, s);
}

struct FadePoint {
    uint32_t i;  // frame of the overlap
    int left, right;
};

struct FadeCase {
    const char* name;
    uint32_t documentFrames, start, selection, otherFrames;
    std::vector<FadePoint> points;
};
// Names the case in test listings (the default prints raw bytes).
void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class CrossFadeCases : public StoreTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(CrossFadeCases, DocumentThenFadeThenRestOfOther) {
    const FadeCase c = GetParam();
    OpenStaircase(c.documentFrames);
    const std::string other = env.dir / "other.wav";
    WriteOther(other, c.otherFrames);
    Select(c.start, c.start + c.selection);
    CrossFadeMerge fade;

    RunMerge(*store, fade, other);

    ASSERT_EQ(store->Current(), 1);
    const uint32_t overlap = std::min(c.selection, c.otherFrames);
    EXPECT_EQ(fade.overlapLength, overlap);
    EXPECT_EQ(fade.restLength, c.otherFrames - overlap);
    EXPECT_EQ(store->Format().GetLength(), c.start + c.otherFrames);
    const std::vector<int16_t> s = ReadWave16(Version(1));
    ASSERT_EQ(s.size(), 2 * size_t(c.start + c.otherFrames));
    // Before the selection and after the overlap every frame is copied exactly.
    EXPECT_TRUE(StereoFramesAre(Version(1), c.start + c.otherFrames, [&](uint32_t k) {
        if (k < c.start) return Stair(k);
        if (k >= c.start + overlap)
            return std::pair{OtherLeft(k - c.start), OtherRight(k - c.start)};
        return std::pair{int(s[2 * size_t(k)]), int(s[2 * size_t(k) + 1])};
    }));
    // The fade starts at the document's own frame.
    EXPECT_EQ(s[2 * size_t(c.start)], StairLeft(c.start));
    EXPECT_EQ(s[2 * size_t(c.start) + 1], StairRight(c.start));
    for (const FadePoint& p : c.points) {
        SCOPED_TRACE("overlap frame " + std::to_string(p.i));
        EXPECT_EQ(s[2 * size_t(c.start + p.i)], p.left);
        EXPECT_EQ(s[2 * size_t(c.start + p.i) + 1], p.right);
    }
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

// The values: t = i / overlap; left = (1 − t)·doc + t·other, truncated toward zero.
//  - overlap 22,050 at i = 11,025 (t = ½): doc (12,026, −12,026), other (17,950, 2,050).
//  - i = 22,049: doc (23,050, −23,050), other (15,902, 4,098): 15,902.32 and 4,096.77.
//  - overlap 1,000 at i = 250 (t = ¼): doc (2,252, −2,252), other (19,500, 500).
//  - i = 500 (t = ½): doc (2,502, −2,502), other (19,000, 1,000).
//  - overlap 100,000 at t = ¼, ½, ¾: doc (25,000 | 20,000 | 15,000, negated), other
//    (20,000, 0) at each.
INSTANTIATE_TEST_SUITE_P(Merge, CrossFadeCases,
                         ::testing::Values(FadeCase{"OtherShorterThanSelection",
                                                    100000,
                                                    1001,
                                                    44100,
                                                    22050,
                                                    {{11025, 14988, -4988}, {22049, 15902, 4096}}},
                                           FadeCase{"OtherLongerThanSelection",
                                                    10000,
                                                    2002,
                                                    1000,
                                                    5000,
                                                    {{250, 6564, -1564}, {500, 10751, -751}}},
                                           FadeCase{"OverlapAcrossBlocks",
                                                    200000,
                                                    60000,
                                                    100000,
                                                    150000,
                                                    {{25000, 23750, -18750},
                                                     {50000, 20000, -10000},
                                                     {75000, 18750, -3750}}}),
                         [](const auto& info) { return std::string(info.param.name); });

class UnreadableOther : public StoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnreadableOther, NothingHappens) {
    OpenStaircase(10000);
    Select(100, 200);
    const std::string other = env.dir / "other.wav";
    if (std::string(GetParam()) == "text") WriteAll(other, "not a wave at all, just text");

    CrossFadeMerge fade;
    RunMerge(*store, fade, other);

    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(store->Format().GetLength(), 10000u);
    EXPECT_FALSE(trigger->queue.Contains(Target::MainWindow, cmd::kJobFinished));
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

INSTANTIATE_TEST_SUITE_P(Merge, UnreadableOther, ::testing::Values("missing", "text"));

}  // namespace
