// The software canvas the visual tests look at pictures through.

#include "tests/support/pixel_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace orvando::test {
namespace {

using Pixels = std::vector<std::pair<int32_t, int32_t>>;

// The places (x, y) of the pixels of `colour`, row by row.
Pixels PixelsOf(const PixelCanvas& canvas, uint32_t colour) {
    Pixels at;
    // Scanning y outside and x inside fixes the order of the result, so an expected list compares
    // equal only when it is sorted by row and then by column, whatever order the pixels were drawn
    // in.
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x)
            if (canvas.At(x, y) == colour) at.emplace_back(x, y);
    return at;
}

TEST(PixelCanvas, LinesDrawBothEndsClippedAndContinueFromTheirEnd) {
    PixelCanvas canvas(6, 4);
    canvas.SetPen({0x123456, 1, false});
    // The first line covers x = -2 to 1, of which only 0 and 1 lie on the canvas. The second is
    // given no start of its own: it leaves from (1, 0) and reaches (3, 2) through (2, 1).
    canvas.MoveTo(-2, 0);
    canvas.LineTo(1, 0);
    canvas.LineTo(3, 2);
    EXPECT_EQ(PixelsOf(canvas, 0x123456), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 2}}));
}

TEST(PixelCanvas, WidePensCoverASquareAndDottedPensEverySecondPoint) {
    PixelCanvas canvas(8, 4);
    canvas.SetPen({0xFF0000, 2, false});
    canvas.MoveTo(1, 1);
    canvas.LineTo(2, 1);
    // The two-pixel pen reaches one pixel left of and above its point: (1, 1) paints x 0 to 1 and
    // (2, 1) paints x 1 to 2, both on rows 0 and 1, which makes six pixels together.
    EXPECT_EQ(PixelsOf(canvas, 0xFF0000), (Pixels{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    canvas.SetPen({0x00FF00, 1, true});
    canvas.MoveTo(7, 3);
    // Of the five points 7, 6, 5, 4, 3 the first, third and fifth are painted. They are expected
    // in rising order because PixelsOf scans from the left.
    canvas.LineTo(3, 3);
    EXPECT_EQ(PixelsOf(canvas, 0x00FF00), (Pixels{{3, 3}, {5, 3}, {7, 3}}));
}

TEST(PixelCanvas, ImagesLeaveTheirTransparentColourOut) {
    PixelCanvas canvas(4, 3);
    canvas.FillRect(0, 0, 4, 3, 0x0000FF);
    const uint32_t image[] = {1, 0xFFFFFF, 2, 3, 4, 0xFFFFFF};
    // The image is three wide but starts at x = 2 of a canvas four wide, so its last column, the
    // values 2 and 0xFFFFFF, falls outside.
    canvas.Image(2, 1, 3, 2, image, 0xFFFFFF);
    EXPECT_EQ(canvas.At(2, 1), 1u);
    EXPECT_EQ(canvas.At(3, 1), 0x0000FFu);
    EXPECT_EQ(canvas.At(2, 2), 3u);
    EXPECT_EQ(canvas.At(3, 2), 4u);
}

// Text is recorded, painted over by a fill of its corner, and carried by a copy of its corner.
TEST(PixelCanvas, TextsGoWithThePixelsOfTheirCorner) {
    PixelCanvas source(10, 10);
    source.Text(-3, 5, "left", "Arial", 10, 0x00FF00);
    source.Text(6, 2, "right", "Arial", 10, 0x00FF00);
    // The fill spans x 5 to 9 and y 0 to 4, which holds the corner (6, 2) of "right" but not that
    // of "left". "kept" is written into the same area afterwards and so survives.
    source.FillRect(5, 0, 5, 5, 0x111111);
    source.Text(7, 1, "kept", "Sans", 9, 0x222222);
    ASSERT_EQ(source.Texts().size(), 2u);

    PixelCanvas target(8, 8);
    target.Text(1, 1, "old", "Arial", 10, 0);
    // The copy takes columns 0 to 5, and its height of 20 exceeds both canvases. "left" comes
    // along although its corner is at x = -3, "kept" at x = 7 stays behind, and "old" goes with
    // the pixels it stood on.
    target.Copy(source, 6, 20);
    EXPECT_EQ(target.At(5, 0), 0x111111u);
    EXPECT_EQ(target.At(6, 0), 0u);
    ASSERT_EQ(target.Texts().size(), 1u);
    EXPECT_EQ(target.Texts()[0].text, "left");

    const auto offscreen = target.NewOffscreen(3, 2);
    const auto* pixels = dynamic_cast<const PixelCanvas*>(offscreen.get());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->Width(), 3);
    EXPECT_EQ(PixelsOf(*pixels, 0).size(), 6u);
}

}  // namespace
}  // namespace orvando::test
