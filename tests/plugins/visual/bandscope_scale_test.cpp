// The spectrum analyser as the host meets it: its exports and sizes, the frequency scale with
// its ticks, and the background it draws under the curve.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>

#include "tests/plugins/visual/bandscope_fixture.h"
#include "tests/support/elf_symbols.h"

namespace orvando::test {
namespace {

TEST(BandscopeLibrary, ExportsOnlyGetVisualAndGetKvsVer) {
    EXPECT_EQ(DynamicExports(BuiltFile(kBandscopeFile)),
              (std::set<std::string>{"GetVisual", "GetKvsVer"}));
}

// No graphics library: the plug-in draws through the host's Canvas alone.
TEST(BandscopeLibrary, NeedsOnlyTheCAndCxxRuntimeAndMathLibraries) {
    if (ORVANDO_SANITIZED) GTEST_SKIP() << "sanitizer run-time libraries are linked in";
    const std::set<std::string> allowed = {"libc.so.6", "libm.so.6", "libstdc++.so.6",
                                           "libgcc_s.so.1"};
    const std::set<std::string> needed = NeededLibraries(BuiltFile(kBandscopeFile));
    EXPECT_FALSE(needed.empty());
    for (const std::string& library : needed)
        EXPECT_TRUE(allowed.count(library)) << library;
}

// The sizes are there from the start, for a host that asks before Create; a Draw before
// Create draws nothing.
TEST(BandscopeLibrary, OneObjectAtVersionOneWithItsSizesAndCanvas) {
    Library library;
    Visual* visual = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadBandscope(library, visual));
    const auto getKvsVer = library.Function<decltype(&GetKvsVer)>("GetKvsVer");
    ASSERT_NE(getKvsVer, nullptr);
    EXPECT_EQ(getKvsVer(), 1);
    EXPECT_EQ(library.Function<decltype(&GetVisual)>("GetVisual")(), visual);
    EXPECT_EQ(visual->sampleRate, 44100);
    EXPECT_EQ(visual->created, 0);
    EXPECT_EQ(visual->canvas, nullptr);

    PixelCanvas target(340, 280);
    target.FillRect(0, 0, 340, 280, 0x0000FF);
    visual->SetSize(340, 280);
    const Block silence = Silence();
    visual->Draw(target, silence.data());
    EXPECT_EQ(target.At(100, 260), 0x0000FFu);

    for (int created = 0; created < 2; ++created) {
        SCOPED_TRACE(created ? "created" : "constructed");
        EXPECT_EQ(visual->minWidth, 171);
        EXPECT_EQ(visual->minHeight, 100);
        EXPECT_EQ(visual->maxWidth, 340);
        EXPECT_EQ(visual->maxHeight, 280);
        if (!created) visual->Create(target);
    }
    EXPECT_EQ(visual->created, 1);
    const auto* canvas = dynamic_cast<const PixelCanvas*>(visual->canvas.get());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Width(), 340);
    EXPECT_EQ(canvas->Height(), 280);
    // Create shows the empty background at once.
    EXPECT_EQ(target.At(100, 100), 0u);
}

// An impulse in the middle of the block has the same magnitude in every bin, so the curve is
// flat from the column of element 2 to that of element 1023 and drops there to the bottom.
struct ColumnCase {
    int32_t rate, width, height;
    int32_t firstX;  // element 2
    int32_t lastX;   // element 1023
};
void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.rate << " Hz, " << c.width << " x " << c.height;
}

class BandscopeColumns : public BandscopeTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(BandscopeColumns, FlatSpectrumSpansElementTwoToTheLastElement) {
    const ColumnCase c = GetParam();
    visual->SetRate(c.rate);
    Resize(c.width, c.height);
    Block impulse = Silence();
    impulse[kVisualFrames / 2] = {27000.0f, 27000.0f};
    const PixelCanvas& picture = Draw(impulse);

    const int32_t bottom = c.height - 20;
    const int32_t level = CurveTop(picture, c.lastX);
    EXPECT_LT(level, bottom - 20);
    EXPECT_EQ(CurveTop(picture, c.firstX), level);
    EXPECT_EQ(CurveTop(picture, (c.firstX + c.lastX) / 2), level);
    // The curve starts at the bottom of the left axis and rises to element 2.
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(CurveTop(picture, x), -1) << x;
    for (int32_t x = 12; x < c.firstX; ++x)
        EXPECT_GT(CurveTop(picture, x), level) << x;
    EXPECT_EQ(picture.At(c.lastX, bottom), kGreen);
    for (int32_t x = c.lastX + 1; x < c.width; ++x)
        EXPECT_EQ(CurveTop(picture, x), -1) << x;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, BandscopeColumns,
    ::testing::Values(
        // 43 Hz just right of the left axis, 22029 Hz just left of width − 10.
        ColumnCase{44100, 340, 280, 13, 329},
        // Element 1023 stands for 11 kHz: the top octave of the scale stays empty.
        ColumnCase{22050, 340, 280, 12, 294}, ColumnCase{44100, 200, 150, 12, 189}),
    [](const auto& info) {
        return std::to_string(info.param.rate) + "Hz" + std::to_string(info.param.width);
    });

constexpr const char* kLabels[] = {"50", "100", "500", "1k", "2k", "4k", "10k"};

// The tick of the label `text` last written on the canvas, 6 pixels right of its left edge.
int32_t TickOf(const PixelCanvas& canvas, const std::string& text) {
    const auto& texts = canvas.Texts();
    for (auto call = texts.rbegin(); call != texts.rend(); ++call)
        if (call->text == text) return call->x + 6;
    return -1000;
}

// A tick sits at the first element at or above its frequency. At a rate whose top element
// stays below a tick, the tick keeps the place it had: here the place at 340 pixels, although
// the scale is now 200 pixels wide.
struct TickCase {
    int32_t rate;
    const char* label;
    int32_t x;
};
void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.label << " at " << c.rate << " Hz";
}

class BandscopeTicks : public BandscopeTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(BandscopeTicks, TickAtTheFirstElementReachingIt) {
    const TickCase c = GetParam();
    const int32_t at340[] = {33, 59, 139, 173, 208, 243, 289};
    for (size_t t = 0; t < std::size(kLabels); ++t)
        EXPECT_EQ(TickOf(Offscreen(), kLabels[t]), at340[t]) << kLabels[t];
    visual->SetRate(c.rate);
    Resize(200, 150);
    EXPECT_EQ(TickOf(Offscreen(), c.label), c.x);
}

INSTANTIATE_TEST_SUITE_P(Rates, BandscopeTicks,
                         ::testing::Values(TickCase{44100, "10k", 167}, TickCase{20040, "10k", 167},
                                           TickCase{20000, "10k", 289}, TickCase{8016, "4k", 141},
                                           TickCase{8000, "4k", 243}, TickCase{8000, "10k", 289},
                                           TickCase{8000, "2k", 121}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" + info.param.label;
                         });

// The number of pixels of `colour` on the line from (x0, y0) to (x1, y1), straight across
// or down.
int32_t CountOn(const PixelCanvas& picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                uint32_t colour) {
    int32_t n = 0;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            n += picture.At(x, y) == colour;
    return n;
}

TEST_F(BandscopeTest, GridAxesAndLabels) {
    const PixelCanvas& picture = Draw(Silence());
    // Dotted grid rows at 10, 60, …, 210, nothing between them; between the ticks at 59 and 139.
    for (int32_t y : {10, 60, 110, 160, 210}) {
        EXPECT_EQ(CountOn(picture, 60, y, 137, y, kGrey), 39) << y;
        EXPECT_EQ(CountOn(picture, 60, y + 5, 137, y + 5, 0x000000), 78) << y;
    }
    // Dotted columns at the ticks and at width − 10, from the top row to the bottom axis.
    for (int32_t x : {33, 59, 139, 173, 208, 243, 289, 330}) {
        EXPECT_EQ(CountOn(picture, x, 61, x, 108, kGrey), 24) << x;
        EXPECT_EQ(CountOn(picture, x + 2, 61, x + 2, 108, 0x000000), 48) << x;
    }
    EXPECT_EQ(CountOn(picture, 12, 0, 330, 9, kGrey) + CountOn(picture, 331, 0, 339, 279, kGrey),
              0);
    // Axes two pixels wide along y = 260 and x = 12 (the flat curve covers one row of the
    // bottom one).
    EXPECT_EQ(CountOn(picture, 13, 259, 330, 259, kRed), 318);
    EXPECT_EQ(CountOn(picture, 11, 10, 12, 258, kRed), 2 * 249);

    std::vector<PixelCanvas::TextCall> labels = picture.Texts();
    ASSERT_EQ(labels.size(), std::size(kLabels));
    const int32_t ticks[] = {33, 59, 139, 173, 208, 243, 289};
    for (size_t t = 0; t < labels.size(); ++t) {
        SCOPED_TRACE(kLabels[t]);
        EXPECT_EQ(labels[t].text, kLabels[t]);
        EXPECT_EQ(labels[t].x, ticks[t] - 6);
        EXPECT_EQ(labels[t].y, 262);
        EXPECT_EQ(labels[t].family, "Arial");
        EXPECT_EQ(labels[t].points, 10);
        EXPECT_EQ(labels[t].colour, kGreen);
    }
}

// The title is the only picture of other colours; white is transparent.
class BandscopeTitle : public BandscopeTest, public ::testing::WithParamInterface<Size> {};

TEST_P(BandscopeTitle, CentredBelowTheTopWithWhiteLeftOut) {
    const auto [width, height] = GetParam();
    Resize(width, height);
    const PixelCanvas& picture = Draw(Silence());
    int32_t left = width, top = height, right = -1, bottom = -1, white = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = picture.At(x, y);
            white += pixel == 0xFFFFFF;
            if (pixel == 0 || pixel == kGrey || pixel == kRed || pixel == kGreen) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_EQ(white, 0);
    EXPECT_EQ(left, (width - 171) / 2);
    EXPECT_EQ(right, left + 170);
    EXPECT_EQ(top, 17);
    EXPECT_EQ(bottom, 47);
    // Inside, the background shows through where the picture is white.
    EXPECT_GT(CountOn(picture, left, 18, right, 46, 0x000000), 171 * 29 / 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BandscopeTitle,
                         ::testing::Values(std::pair{340, 280}, std::pair{171, 100},
                                           std::pair{256, 200}),
                         SizeName);

// The picture goes to the target at (0, 0), width × height pixels, and nowhere else.
TEST_F(BandscopeTest, DrawCopiesTheDrawingSizeOnly) {
    target.FillRect(0, 0, 340, 280, 0x0000FF);
    Resize(200, 150);
    const PixelCanvas& picture = Draw(Silence());
    EXPECT_EQ(CountOn(picture, 0, 0, 199, 149, 0x0000FF), 0);
    EXPECT_EQ(CountOn(picture, 200, 0, 339, 279, 0x0000FF), 140 * 280);
    EXPECT_EQ(CountOn(picture, 0, 150, 199, 279, 0x0000FF), 200 * 130);
}

}  // namespace
}  // namespace orvando::test
