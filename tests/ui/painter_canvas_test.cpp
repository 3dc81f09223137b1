// The surface visual plug-ins draw on, pixel by pixel.
#include "ui/painter_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvando::test {
namespace {

// Draws on a small PainterCanvas and reads single pixels back from its image, so that clipping,
// line ends, pen width and the left-out colour are pinned to exact coordinates. Each test builds
// its own canvas, and what is painted first becomes the ground that later calls have to keep or
// cover. Letter shapes and the dot pattern are checked by ranges instead of exact pixels.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

// Drops the alpha byte, so an opaque pixel such as 0xFF00FF00 compares equal to kGreen.
uint32_t At(PainterCanvas& canvas, int x, int y) {
    return canvas.Image().pixel(x, y) & 0xFFFFFF;
}

TEST(PainterCanvasTest, AnOffscreenSurfaceHasTheAskedSizeAndIsBlack) {
    PainterCanvas screen(10, 10);
    std::unique_ptr<Canvas> made = screen.NewOffscreen(34, 28);
    // The reference cast throws std::bad_cast if NewOffscreen makes another kind of canvas.
    auto& offscreen = dynamic_cast<PainterCanvas&>(*made);
    EXPECT_EQ(offscreen.Image().size(), QSize(34, 28));
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 34; ++x)
            ASSERT_EQ(At(offscreen, x, y), 0u) << x << " " << y;
    EXPECT_TRUE(PainterCanvas(0, 5).Image().isNull());
}

TEST(PainterCanvasTest, FillAndLinesWithBothEndsAndThePensWidth) {
    PainterCanvas canvas(20, 20);
    // Covers columns and rows -5 to 2, so (2, 2) is the last pixel filled and (3, 3) stays black.
    canvas.FillRect(-5, -5, 8, 8, kRed);  // clipped at the corner
    EXPECT_EQ(At(canvas, 2, 2), kRed);
    EXPECT_EQ(At(canvas, 3, 3), 0u);

    canvas.SetPen({kGreen, 1, false});
    canvas.MoveTo(4, 10);
    canvas.LineTo(12, 10);
    canvas.LineTo(12, 15);  // from the point the last line ended at
    for (int x = 4; x <= 12; ++x)
        EXPECT_EQ(At(canvas, x, 10), kGreen) << x;
    for (int y = 10; y <= 15; ++y)
        EXPECT_EQ(At(canvas, 12, y), kGreen) << y;
    EXPECT_EQ(At(canvas, 3, 10), 0u);
    EXPECT_EQ(At(canvas, 13, 10), 0u);
    EXPECT_EQ(At(canvas, 12, 16), 0u);
    EXPECT_EQ(At(canvas, 4, 9), 0u);

    canvas.SetPen({kWhite, 2, false});
    canvas.MoveTo(2, 18);
    canvas.LineTo(17, 18);
    // The rows are counted, not named: the pen may lie to either side of row 18 as long as it
    // covers two.
    int thick = 0;
    for (int y = 16; y <= 19; ++y)
        thick += At(canvas, 9, y) == kWhite;
    EXPECT_EQ(thick, 2);
}

TEST(PainterCanvasTest, ADottedPenLeavesGaps) {
    PainterCanvas canvas(40, 4);
    canvas.SetPen({kGreen, 1, true});
    canvas.MoveTo(0, 1);
    canvas.LineTo(39, 1);
    int lit = 0;
    for (int x = 0; x < 40; ++x)
        lit += At(canvas, x, 1) == kGreen;
    EXPECT_GT(lit, 5);
    EXPECT_LT(lit, 35);
}

TEST(PainterCanvasTest, TextIsDrawnFromItsTopLeftOnATransparentGround) {
    PainterCanvas canvas(80, 40);
    canvas.FillRect(0, 0, 80, 40, kRed);
    canvas.Text(20, 10, "10k", "Arial", 10, kGreen);
    int green = 0, red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint32_t pixel = At(canvas, x, y);
            // Smoothed letter edges mix green with red, so only pixels with green above 0x80 and
            // red below it count as ink. The position has a pixel of slack, hence 19 and 9 for
            // text at (20, 10).
            const bool inked = (pixel & 0x00FF00) > 0x008000 && (pixel >> 16) < 0x80;
            if (inked) {
                ++green;
                EXPECT_GE(x, 19) << y;
                EXPECT_GE(y, 9) << x;
            }
            red += pixel == kRed;
        }
    EXPECT_GT(green, 5);
    EXPECT_GT(red, 80 * 40 - 400);  // the ground between the letters stays
}

TEST(PainterCanvasTest, AnImageLeavesItsTransparentColourOutAndIsClipped) {
    PainterCanvas canvas(6, 4);
    canvas.FillRect(0, 0, 6, 4, kRed);
    const std::vector<uint32_t> pixels = {kGreen, kWhite, kGreen,  //
                                          kWhite, kGreen, 0x123456};
    canvas.Image(1, 1, 3, 2, pixels.data(), kWhite);
    const std::vector<uint32_t> row1 = {kRed, kGreen, kRed, kGreen, kRed, kRed};
    const std::vector<uint32_t> row2 = {kRed, kRed, kGreen, 0x123456, kRed, kRed};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(At(canvas, x, 1), row1[size_t(x)]) << x;
        EXPECT_EQ(At(canvas, x, 2), row2[size_t(x)]) << x;
    }
    // Over the top and right edges: only the second row's first two pixels are inside.
    canvas.Image(4, -1, 3, 2, pixels.data(), kWhite);
    // Source column x lands at 4 + x: the white pixel at 4 is left out, green lands at 5, and
    // 0x123456 would fall at 6, outside.
    EXPECT_EQ(At(canvas, 4, 0), kRed);
    EXPECT_EQ(At(canvas, 5, 0), kGreen);
}

TEST(PainterCanvasTest, CopyTakesTheTopLeftPartOfTheSource) {
    PainterCanvas source(30, 30);
    source.FillRect(0, 0, 30, 30, kGreen);
    PainterCanvas target(20, 20);
    target.FillRect(0, 0, 20, 20, kRed);
    target.Copy(source, 10, 5);
    EXPECT_EQ(At(target, 0, 0), kGreen);
    // A width of 10 and a height of 5 end at column 9 and row 4.
    EXPECT_EQ(At(target, 9, 4), kGreen);
    EXPECT_EQ(At(target, 10, 4), kRed);
    EXPECT_EQ(At(target, 9, 5), kRed);
}

}  // namespace
}  // namespace orvando::test
