// The level meters as widgets: the pictures of their scale, the rows a known level shows,
// the value texts, and the bar in the main window with its commands, keys and pop-up menu.
#include "ui/level_meter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

#include "app/command_ids.h"
#include "tests/ui/frame_fixture.h"
#include "ui/orvando_view.h"

namespace orvando::test {
namespace {

using Colour = LevelMeterModel::Colour;

QRgb Rgb(Colour colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

std::vector<StereoFrame> Level(float value) {
    return std::vector<StereoFrame>(1024, StereoFrame{value, value});
}

void Feed(LevelMeterFeed& meter, const std::vector<StereoFrame>& frames) {
    meter.Feed(frames.data(), static_cast<uint32_t>(frames.size()));
}

// Whether a pixel of exactly `colour` lies in `area` of `image` (a label's text).
bool Shows(const QImage& image, const QRect& area, Colour colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) == Rgb(colour)) return true;
    return false;
}

// A meter wide enough that its right-hand column has no text on it.
struct LevelMeterTest : ::testing::Test {
    static constexpr int kWidth = 60;
    static constexpr int kHeight = 200;
    QLabel text;
    LevelMeter meter{0, nullptr, &text};

    void SetUp() override {
        meter.resize(kWidth, kHeight);
        meter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&meter));
    }
    // The colour the meter shows at (x, row) on the screen.
    QRgb Shown(int x, int row) { return meter.grab().toImage().pixel(x, row); }
};

TEST_F(LevelMeterTest, TheScalePicturesFollowTheRowColoursAndCarryTheLabels) {
    for (int range : {0, 1}) {
        const LevelMeterModel& model = meter.Model();
        ASSERT_EQ(model.Range(), range);
        ASSERT_EQ(meter.LitImage().size(), QSize(kWidth, kHeight));
        ASSERT_EQ(meter.DarkImage().size(), QSize(kWidth, kHeight));
        for (int row = 0; row < kHeight; ++row) {
            EXPECT_EQ(meter.LitImage().pixel(kWidth - 1, row), Rgb(model.RowColour(row, true)))
                << range << " " << row;
            EXPECT_EQ(meter.DarkImage().pixel(kWidth - 1, row), Rgb(model.RowColour(row, false)))
                << range << " " << row;
        }
        // Grey text on the bright picture, white on the dim one, where the model puts it.
        std::vector<LevelMeterModel::Label> labels = model.ScaleLabels();
        labels.push_back(model.ChannelLetter());
        for (const LevelMeterModel::Label& label : labels) {
            const QRect area(label.x, label.y, 30, 20);
            EXPECT_TRUE(Shows(meter.LitImage(), area, LevelMeterModel::kLitText)) << label.text;
            EXPECT_TRUE(Shows(meter.DarkImage(), area, LevelMeterModel::kDarkText)) << label.text;
        }
        meter.ToggleRange();
    }
    // The 60 dB scale's "-3dB" sits where the 30 dB scale has only colour.
    EXPECT_FALSE(Shows(meter.LitImage(), QRect(3, 5, 30, 6), LevelMeterModel::kLitText));
}

TEST_F(LevelMeterTest, AKnownLevelShowsTheBrightPartBelowItAndTheHoldLine) {
    constexpr int x = kWidth - 1;
    Feed(meter, Level(16384));  // -6.02 dB: row 40 of 200
    EXPECT_EQ(text.text(), "-6.0");
    QImage shown = meter.grab().toImage();
    for (int row : {0, 20, 38})
        EXPECT_EQ(shown.pixel(x, row), meter.DarkImage().pixel(x, row)) << row;
    for (int row : {40, 41, 120, 199})
        EXPECT_EQ(shown.pixel(x, row), meter.LitImage().pixel(x, row)) << row;

    // Ten quiet updates later the bar is down at -25.4 dB (row 169); the hold line stays.
    for (int update = 0; update < 10; ++update)
        Feed(meter, Level(0));
    EXPECT_EQ(text.text(), "-6.0");
    shown = meter.grab().toImage();
    for (int row : {20, 39, 41, 100, 167})
        EXPECT_EQ(shown.pixel(x, row), meter.DarkImage().pixel(x, row)) << row;
    for (int row : {40, 169, 199})
        EXPECT_EQ(shown.pixel(x, row), meter.LitImage().pixel(x, row)) << row;
    EXPECT_NE(meter.LitImage().pixel(x, 100), meter.DarkImage().pixel(x, 100));

    meter.Reset();
    EXPECT_EQ(text.text(), "-Inf");
    EXPECT_EQ(Shown(x, 40), meter.DarkImage().pixel(x, 40));  // no hold line now
}

TEST(LevelMeterBarTest, TheBarPlacesItsMetersAndTexts) {
    LevelMeterBar bar(nullptr);
    bar.resize(65, 300);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const LevelMeterPlaces places = LevelMeterPlaces::For(65, 300);
    for (int channel = 0; channel < 2; ++channel) {
        const auto& meter = places.meters[channel];
        const auto& text = places.texts[channel];
        EXPECT_EQ(bar.Meter(channel)->geometry(),
                  QRect(meter.x, meter.y, meter.width, meter.height));
        EXPECT_EQ(bar.ValueText(channel)->geometry(),
                  QRect(text.x, text.y, text.width, text.height));
        EXPECT_EQ(bar.Meter(channel)->Model().Channel(), channel);
        EXPECT_EQ(bar.ValueText(channel)->text(), "-Inf");
        EXPECT_EQ(bar.ValueText(channel)->alignment(), Qt::AlignCenter);
        EXPECT_EQ(bar.ValueText(channel)->font().pointSize(), 9);
        EXPECT_EQ(bar.ValueText(channel)->font().family(), "Arial");
    }
    EXPECT_EQ(bar.Meter(1)->geometry(), QRect(37, 27, 25, 263));
}

// ---- in the main window ----

struct LevelMeterFrameTest : FrameFixture {
    LevelMeterBar& Bar() { return *frame->MeterBar(); }
    // Both meters fed a loud block, their value texts showing it.
    void Loud() {
        Feed(*frame->LeftMeter(), Level(16384));
        Feed(*frame->RightMeter(), Level(8192));
        ASSERT_EQ(Bar().ValueText(0)->text(), "-6.0");
        ASSERT_EQ(Bar().ValueText(1)->text(), "-12.0");
    }
    bool BothReset() {
        return Bar().ValueText(0)->text() == "-Inf" && Bar().ValueText(1)->text() == "-Inf" &&
               Bar().Meter(0)->Model().Current() == -100 &&
               Bar().Meter(1)->Model().Current() == -100;
    }
    int Range(int channel) { return Bar().Meter(channel)->Model().Range(); }
    void RightClick(QWidget* widget) {
        QTest::mousePress(widget, Qt::RightButton, {}, QPoint(5, 5));
    }
};

TEST_F(LevelMeterFrameTest, TheBarIsDockedAtTheRightOfTheView) {
    Start();
    auto* dock = qobject_cast<QDockWidget*>(Bar().parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_EQ(Bar().width(), LevelMeterBar::kWidth);
    const QPoint barLeft = Bar().mapTo(frame.get(), QPoint(0, 0));
    const QPoint viewRight = frame->View()->mapTo(frame.get(), QPoint(frame->View()->width(), 0));
    EXPECT_GE(barLeft.x(), viewRight.x());
    // The meters fill the bar's height below their texts.
    EXPECT_EQ(Bar().Meter(0)->height(), Bar().height() - 37);
    EXPECT_EQ(frame->LeftMeter(), Bar().Meter(0));
    EXPECT_EQ(frame->RightMeter(), Bar().Meter(1));
}

TEST_F(LevelMeterFrameTest, ChangeRangeAndResetActOnBothMeters) {
    Start();
    QApplication::setActiveWindow(frame.get());
    struct Step {
        const char* what;
        std::function<void()> act;
    } const steps[] = {
        {"command", [&] { frame->RunCommand(cmdid::kChangeMeterRange); }},
        {"Ctrl+W", [&] { QTest::keyClick(frame.get(), Qt::Key_W, Qt::ControlModifier); }},
    };
    int range = 0;
    for (const Step& step : steps) {
        EXPECT_TRUE(frame->CommandEnabled(cmdid::kChangeMeterRange));
        step.act();
        range = 1 - range;
        EXPECT_EQ(Range(0), range) << step.what;
        EXPECT_EQ(Range(1), range) << step.what;
        EXPECT_EQ(env.profile->GetInt("LevelMeter", "Range", -1), range) << step.what;
    }

    const Step resets[] = {
        {"command", [&] { frame->RunCommand(cmdid::kResetMeters); }},
        {"Ctrl+Q", [&] { QTest::keyClick(frame.get(), Qt::Key_Q, Qt::ControlModifier); }},
        // The effect dialog posts Reset as its preview starts.
        {"posted", [&] { Post(cmdid::kResetMeters); }},
    };
    for (const Step& step : resets) {
        Loud();
        step.act();
        EXPECT_TRUE(BothReset()) << step.what;
    }
}

TEST_F(LevelMeterFrameTest, RightClicksOpenTheMetersMenuOrReset) {
    Start();
    QMenu& menu = *frame->MeterMenu();
    // The commands' own texts, with their keys.
    QStringList texts;
    for (QAction* item : menu.actions())
        texts << item->text();
    EXPECT_EQ(texts.join(", ").toStdString(), "&Change Range\tCtrl+W, &Reset\tCtrl+Q");

    // Choosing from the menu as it opens: Change Range from the left meter, Reset from the
    // right one and from the bar beside them.
    QString choice;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        QTimer::singleShot(0, &menu, [&] {
            for (QAction* item : menu.actions())
                if (item->text().startsWith(choice + '\t')) item->trigger();
            menu.close();
        });
    });
    choice = "&Change Range";
    RightClick(Bar().Meter(0));
    EXPECT_EQ(Range(0), 1);
    EXPECT_EQ(Range(1), 1);
    choice = "&Reset";
    for (QWidget* widget : {static_cast<QWidget*>(Bar().Meter(1)), static_cast<QWidget*>(&Bar())}) {
        Loud();
        RightClick(widget);
        EXPECT_TRUE(BothReset());
    }

    // A value text resets the meters without a menu.
    choice = "&Change Range";
    Loud();
    RightClick(Bar().ValueText(0));
    QCoreApplication::sendPostedEvents(frame.get());
    EXPECT_TRUE(BothReset());
    EXPECT_EQ(Range(0), 1);
}

}  // namespace
}  // namespace orvando::test
