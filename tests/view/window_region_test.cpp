// The shape of a skinned window: rectangles in bands from a bitmap's key pixels, and the
// ".rgn" file that keeps them for the next start.
#include "view/window_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace orvando {
namespace {

using Rect = WindowRegion::Rect;

// A mask drawn as text: '#' is a key pixel, anything else stays in the window.
struct Mask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> key;
};
// Takes the width from the first row, so there must be at least one row and all rows must be
// equally long. The flags lie row by row from the top: pixel (x, y) is key[y * width + x].
Mask Draw(const std::vector<std::string>& rows) {
    Mask m{int32_t(rows.front().size()), int32_t(rows.size()), {}};
    for (const std::string& row : rows)
        for (char c : row)
            m.key.push_back(c == '#');
    return m;
}

// One mask and the exact list of rectangles it must give, order included. Right and bottom are
// exclusive: {1, 1, 5, 3} covers columns 1 to 4 and rows 1 and 2.
struct RegionCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Rect> rects;
};

class WithoutKeyPixelsTest : public testing::TestWithParam<RegionCase> {};

TEST_P(WithoutKeyPixelsTest, LeavesOutTheKeyPixelsInBands) {
    const Mask mask = Draw(GetParam().rows);
    const WindowRegion region = WindowRegion::WithoutKeyPixels(mask.width, mask.height, mask.key);
    EXPECT_EQ(region.Rects(), GetParam().rects);
    // Whatever the bands, the pixels covered are exactly those that are not key pixels.
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x) {
            // Counts how many rectangles contain the pixel. Asking for exactly 1 outside the key
            // pixels also catches rectangles that overlap, which a plain covered-or-not check
            // would miss.
            int covering = 0;
            for (const Rect& r : region.Rects())
                covering += x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            EXPECT_EQ(covering, mask.key[size_t(y * mask.width + x)] ? 0 : 1) << x << "," << y;
        }
}

// Neighbouring rows with the same runs share a band. In Hole, rows 0 and 1 are full and become {0,
// 0, 5, 2}, the key pixel at column 2 splits row 2 into two rectangles, and rows 3 and 4 become
// {0, 3, 5, 5}. In KeyRowBetween the outer rows have equal runs, but the key row between them
// keeps them apart. The case name becomes part of the test's name, so it must be unique.
INSTANTIATE_TEST_SUITE_P(
    Masks, WithoutKeyPixelsTest,
    testing::Values(RegionCase{"NoKey", {"....", "...."}, {{0, 0, 4, 2}}},
                    RegionCase{"AllKey", {"##", "##"}, {}},
                    RegionCase{"Frame", {"######", "#....#", "#....#", "######"}, {{1, 1, 5, 3}}},
                    RegionCase{"Hole",
                               {".....", ".....", "..#..", ".....", "....."},
                               {{0, 0, 5, 2}, {0, 2, 2, 3}, {3, 2, 5, 3}, {0, 3, 5, 5}}},
                    RegionCase{"RoundedCorners",
                               {"#..#", "....", "#..#"},
                               {{1, 0, 3, 1}, {0, 1, 4, 2}, {1, 2, 3, 3}}},
                    RegionCase{"KeyRowBetween", {"..", "##", ".."}, {{0, 0, 2, 1}, {0, 2, 2, 3}}}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(WindowRegionTest, TheWholeRectangleAndItsBound) {
    EXPECT_EQ(WindowRegion::Rectangle(30, 20).Rects(), (std::vector<Rect>{{0, 0, 30, 20}}));
    // A zero width gives a region without rectangles, not one with an empty rectangle.
    EXPECT_TRUE(WindowRegion::Rectangle(0, 20).Rects().empty());
    const Mask mask = Draw({"#..#", "....", "#..#"});
    // No single rectangle of this mask reaches all four edges: the middle row gives left 0 and
    // right 4, the outer rows give top 0 and bottom 3.
    EXPECT_EQ(WindowRegion::WithoutKeyPixels(mask.width, mask.height, mask.key).Bound(),
              (Rect{0, 0, 4, 3}));
    EXPECT_EQ(WindowRegion().Bound(), Rect{});
}

// Writes each word as four bytes, lowest first, whatever the byte order of the machine running the
// test: 64 becomes 0x40, 0, 0, 0.
std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

TEST(WindowRegionTest, TheFileHoldsTheSizeThenTheHeaderAndTheRectangles) {
    const Mask mask = Draw({"#..", "..."});
    const WindowRegion region = WindowRegion::WithoutKeyPixels(mask.width, mask.height, mask.key);
    const std::vector<uint8_t> bytes = region.FileBytes();
    // The leading 64 counts the bytes after itself: a 32-byte header plus two rectangles of 16
    // bytes. The header's last four words are the bound, 0, 0, 3, 2, and the rectangles follow in
    // region order.
    EXPECT_EQ(bytes, Words({64, 32, 1, 2, 32, 0, 0, 3, 2, 1, 0, 3, 1, 0, 1, 3, 2}));
    EXPECT_EQ(WindowRegion::FromFileBytes(bytes.data(), bytes.size()), region);
    // Bytes after the region data are not part of it.
    std::vector<uint8_t> longer = bytes;
    longer.push_back(7);
    EXPECT_EQ(WindowRegion::FromFileBytes(longer.data(), longer.size()), region);
}

struct RefusedCase {
    const char* name;
    std::vector<uint32_t> words;
};

class RefusedRegionFileTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedRegionFileTest, IsNoRegion) {
    std::vector<uint8_t> bytes = Words(GetParam().words);
    // Words can only make a multiple of four bytes, so this case loses its last byte here. The
    // match is by name: under another name its words are a well-formed file and the test would
    // fail.
    if (std::string(GetParam().name) == "ShorterThanItsSize") bytes.pop_back();
    EXPECT_FALSE(WindowRegion::FromFileBytes(bytes.data(), bytes.size()).has_value());
}

// Several cases spoil one thing in a good file of one rectangle, where 48 is 32 + 16. In
// MoreRectanglesThanTheData the count 0x10000001 times 16 wraps to 16 in 32 bits, just the stated
// data size, so a check with a 32-bit product would let it pass. The rectangles of
// OutOfOrderInABand do not overlap; they are refused because the one starting at 2 comes before
// the one starting at 0.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedRegionFileTest,
    testing::Values(
        RefusedCase{"Empty", {}},
        RefusedCase{"ShorterThanItsSize", {48, 32, 1, 1, 16, 0, 0, 3, 2, 0, 0, 3, 2}},
        RefusedCase{"SizeBelowTheHeader", {16, 32, 1, 0, 0}},
        RefusedCase{"WrongHeaderSize", {48, 40, 1, 1, 16, 0, 0, 3, 2, 0, 0, 3, 2}},
        RefusedCase{"NotRectangles", {48, 32, 2, 1, 16, 0, 0, 3, 2, 0, 0, 3, 2}},
        RefusedCase{"MoreRectanglesThanTheData",
                    {48, 32, 1, 0x10000001, 16, 0, 0, 3, 2, 0, 0, 3, 2}},
        RefusedCase{"InsideOut", {48, 32, 1, 1, 16, 0, 0, 3, 2, 3, 0, 0, 2}},
        RefusedCase{"EmptyRectangle", {48, 32, 1, 1, 16, 0, 0, 3, 2, 1, 1, 1, 2}},
        RefusedCase{"Overlapping", {64, 32, 1, 2, 32, 0, 0, 3, 2, 0, 0, 3, 2, 1, 1, 2, 2}},
        RefusedCase{"OutOfOrderInABand", {64, 32, 1, 2, 32, 0, 0, 3, 1, 2, 0, 3, 1, 0, 0, 1, 1}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(WindowRegionTest, TheFileBesideTheBitmapRoundTrips) {
    test::TempDir dir;
    EXPECT_EQ(WindowRegion::CachePathFor("/skin/Rec/default/back.bmp"),
              "/skin/Rec/default/back.rgn");
    // The dot in the folder's name is not taken for the start of an extension, so the new one is
    // appended.
    EXPECT_EQ(WindowRegion::CachePathFor("/a.b/back"), "/a.b/back.rgn");
    const Mask mask = Draw({"######", "#....#", "######"});
    const WindowRegion region = WindowRegion::WithoutKeyPixels(mask.width, mask.height, mask.key);
    const std::string path = dir / "back.rgn";
    std::string error;
    // An ASSERT, since the load below has nothing to read when the save fails.
    ASSERT_TRUE(region.Save(path, &error)) << error;
    EXPECT_EQ(WindowRegion::Load(path), region);
    EXPECT_FALSE(WindowRegion::Load(dir / "missing.rgn").has_value());
    EXPECT_FALSE(region.Save(dir / "no/such/folder/back.rgn", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace orvando
