// The amplitude scale bar as painted: its red-to-black ground inside a margin, the channel
// letters of a mono and a stereo wave, and the dB labels of the grid lines down its right edge.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <iterator>
#include <vector>

#include "ui/frame_bars.h"

namespace orvando::test {
namespace {

constexpr int kW = AmplitudeScaleBar::kWidth;

QImage Painted(int channels, int height) {
    AmplitudeScaleBar bar;
    bar.resize(kW, height);
    bar.SetChannels(channels);
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first and last row where a letter's own colour shows, telling it from a ground row
// of the same shade by column 2, which no text reaches. first is -1 when it never shows.
struct Span {
    int first = -1;
    int last = -1;
};
Span LetterRows(const QImage& image, const QColor& colour) {
    Span span;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(2, y) == colour) continue;
        for (int x = 3; x < image.width() - 1; ++x) {
            if (image.pixelColor(x, y) != colour) continue;
            if (span.first < 0) span.first = y;
            span.last = y;
            break;
        }
    }
    return span;
}

// The runs of rows holding label text, inside the margin: the ground and the letters are pure
// reds, the labels near white.
struct LabelRun {
    int top;
    int bottom;
    int right;  // the rightmost light column
};
std::vector<LabelRun> LabelRuns(const QImage& image) {
    std::vector<LabelRun> runs;
    bool inRun = false;
    for (int y = 2; y < image.height() - 2; ++y) {
        int right = -1;
        for (int x = 2; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y).green() >= 128) right = x;
        if (right < 0) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.push_back({y, y, right});
        inRun = true;
        runs.back().bottom = y;
        runs.back().right = std::max(runs.back().right, right);
    }
    return runs;
}

TEST(AmplitudeScaleBarTest, WithoutAWaveItIsAPlainStrip) {
    const QImage image = Painted(0, 200);
    ASSERT_EQ(image.size(), QSize(kW, 200));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), AmplitudeScaleBar::kBackground) << x << "," << y;
}

TEST(AmplitudeScaleBarTest, RowsFadeFromRedToBlackInsideAMargin) {
    const struct {
        int row;
        int red;
    } rows[] = {
        {2, 253},   // 255 − 510 ÷ 200
        {12, 240},  // 255 − 3060 ÷ 200
        {98, 131},
        {197, 4},  // the last row filled
    };
    for (int channels : {1, 2}) {
        const QImage image = Painted(channels, 200);
        for (const auto& r : rows) {
            // Column 2 is the first filled, column kW − 2 the last.
            for (int x : {2, kW - 2})
                EXPECT_EQ(image.pixelColor(x, r.row), QColor(r.red, 0, 0))
                    << channels << " channels, row " << r.row << ", column " << x;
        }
        for (int x : {0, 1, kW - 1})
            EXPECT_EQ(image.pixelColor(x, 100), AmplitudeScaleBar::kBackground) << x;
        for (int y : {0, 1, 198, 199})
            EXPECT_EQ(image.pixelColor(10, y), AmplitudeScaleBar::kBackground) << y;
    }
}

TEST(AmplitudeScaleBarTest, AMonoWaveIsLabelledCAndAStereoOneLAndR) {
    const int h = 400;
    const QImage mono = Painted(1, h);
    const QImage stereo = Painted(2, h);
    // A 19-point letter's ink lies within 30 rows below the top of its line.
    const struct {
        const QImage* image;
        QColor colour;
        int top;  // -1: the letter is not there
        const char* what;
    } cases[] = {
        {&mono, AmplitudeScaleBar::kMonoLetter, (4 * h - 184) / 8 + 17, "mono C"},
        {&mono, AmplitudeScaleBar::kLeftLetter, -1, "mono L"},
        {&stereo, AmplitudeScaleBar::kLeftLetter, 105, "stereo L"},
        {&stereo, AmplitudeScaleBar::kRightLetter, 282, "stereo R"},
        {&stereo, AmplitudeScaleBar::kMonoLetter, -1, "stereo C"},
    };
    for (const auto& c : cases) {
        const Span span = LetterRows(*c.image, c.colour);
        if (c.top < 0) {
            EXPECT_EQ(span.first, -1) << c.what;
            continue;
        }
        ASSERT_GE(span.first, c.top) << c.what;
        EXPECT_LT(span.last, c.top + 30) << c.what;
        EXPECT_GE(span.last - span.first, 10) << c.what;
    }
}

TEST(AmplitudeScaleBarTest, LevelLabelsStandRightAlignedAtTheGridLines) {
    const int h = 400;
    // Mono: nine labels, one per eighth of the height less the bottom label's room.
    const std::vector<LabelRun> mono = LabelRuns(Painted(1, h));
    const int monoTops[] = {24, 68, 112, 156, 201, 245, 289, 333, 378};
    ASSERT_EQ(mono.size(), std::size(monoTops));
    for (size_t i = 0; i < mono.size(); ++i) {
        EXPECT_GE(mono[i].top, monoTops[i]) << i;
        EXPECT_LT(mono[i].bottom, monoTops[i] + 20) << i;
        // Right-aligned against kW − 3.
        EXPECT_LT(mono[i].right, kW - 3) << i;
        EXPECT_GE(mono[i].right, kW - 7) << i;
    }
    // Stereo: both channels' nine, sharing the line between them.
    const std::vector<LabelRun> stereo = LabelRuns(Painted(2, h));
    ASSERT_EQ(stereo.size(), 17u);
    EXPECT_GE(stereo.front().top, 24);
    EXPECT_LT(stereo.front().bottom, 44);
    EXPECT_GE(stereo[8].top, 201);  // the middle one, at (354 × 8) ÷ 16 + 24
    EXPECT_GE(stereo.back().top, 378);
    EXPECT_LT(stereo.back().bottom, h - 2);
}

}  // namespace
}  // namespace orvando::test
