/*
 * Checks the records kept beside a wave. Marks stay sorted, move with edits and survive their byte
 * form, a selection puts its ends in order, and the zoom block grows with the length.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/store/mark_list.h"
#include "core/store/selection_range.h"
#include "core/store/zoom_state.h"

using namespace orvando;

namespace {

MarkList Marks(std::vector<uint32_t> positions) {
    MarkList m;
    for (uint32_t p : positions)
        m.Add(p);
    return m;
}

}  // namespace

TEST(MarkList, FollowsRemovedAndInsertedFrames) {
    MarkList m = Marks({500, 1000, 2999, 3000, 5000});
    // The second argument is an end, not a count: 1000 and 2999 go, while 3000 and 5000 move down
    // by 2000.
    m.OnRemoveFrames(1000, 3000);
    EXPECT_EQ(m.Positions(), (std::vector<uint32_t>{500, 1000, 3000}));
    m = Marks({999, 1000, 2000});
    // The 500 new frames push along a mark exactly at the insertion point.
    m.OnInsertFrames(1000, 1500);
    EXPECT_EQ(m.Positions(), (std::vector<uint32_t>{999, 1500, 2500}));
}

TEST(MarkList, KeepsOrderAndFindsNeighbours) {
    MarkList m = Marks({300, 100, 200, 200});
    EXPECT_EQ(m.Positions(), (std::vector<uint32_t>{100, 200, 200, 300}));
    EXPECT_EQ(m.FindInRange(150, 250), 2) << "the last match, scanning down";
    EXPECT_EQ(m.FindInRange(301, 400), -1);
    // The next mark may be the frame itself, the previous one may not. With none before, the
    // answer is 0.
    const struct {
        uint32_t frame, prev, next;
    } cases[] = {{50, 0, 100}, {100, 0, 100}, {250, 200, 300}, {301, 300, MarkList::kNone}};
    for (const auto& c : cases) {
        uint32_t prev = 1, next = 1;
        m.Neighbours(c.frame, &prev, &next);
        EXPECT_EQ(prev, c.prev) << c.frame;
        EXPECT_EQ(next, c.next) << c.frame;
    }
    EXPECT_EQ(MarkList::kNone, 4294967295u);
    m.RemoveAt(0);
    EXPECT_EQ(m.GetAt(0), 200u);
}

TEST(MarkList, QuantizesToSeventyFifthsOfASecond) {
    // At 44100 Hz the grid is 588 frames, rounded down, so 1175 becomes 588.
    MarkList m = Marks({1175, 1176, 587});
    m.Quantize();
    EXPECT_EQ(m.Positions(), (std::vector<uint32_t>{0, 588, 1176}));
}

TEST(MarkList, StoredFormRoundTripsAndRefusesShortInput) {
    MarkList m = Marks({7, 70000, 7});
    std::vector<uint8_t> bytes;
    m.Store(&bytes);
    // A 4-byte count and three marks of 4 bytes.
    EXPECT_EQ(bytes.size(), 16u);
    MarkList back;
    size_t used = 0;
    ASSERT_TRUE(back.Load(bytes.data(), bytes.size(), &used));
    EXPECT_EQ(used, 16u);
    EXPECT_EQ(back.Positions(), m.Positions());
    EXPECT_FALSE(back.Load(bytes.data(), bytes.size() - 1, &used));
    // A failed load leaves the list empty, not as it was.
    EXPECT_EQ(back.GetCount(), 0u);
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(back.Load(huge, 4, &used)) << "a count the bytes cannot hold";
}

TEST(SelectionRange, NormalizeOrdersTheEnds) {
    SelectionRange s;
    EXPECT_EQ(s.channel, SelectionRange::kBoth);
    EXPECT_TRUE(s.IsEmpty());
    s.start = 90;
    s.end = 10;
    s.Normalize();
    EXPECT_EQ(s.start, 10u);
    EXPECT_EQ(s.end, 90u);
    s.start = s.end = 5;
    s.Normalize();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(ZoomState, BlockDoublesWithTheLength) {
    // The block is 32 below 2^24 frames and doubles at each power of two from there.
    const struct {
        uint32_t length;
        int32_t block;
    } cases[] = {{0, 32},         {16777215, 32},  {16777216, 64},   {33554431, 64},
                 {33554432, 128}, {67108864, 256}, {158760000, 512}, {4294967295u, 8192}};
    for (const auto& c : cases)
        EXPECT_EQ(ZoomState::BlockFor(c.length), c.block) << c.length;
}
