// The play control bar on real widgets: its displays and sliders alone, then in the editor's
// window driving the real player over the null card, whose clock the tests move.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cstdint>

#include "app/command_ids.h"
#include "audio/null_output.h"
#include "audio/wave_player.h"
#include "core/store/wave_store.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/bar_slider.h"
#include "ui/orvando_view.h"
#include "ui/play_control_bar.h"
#include "ui/qt_poster.h"
#include "ui/set_selection_dialog.h"
#include "ui/time_display.h"
#include "ui/transport_icons.h"
#include "view/time_format.h"
#include "view/wave_view_model.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Checks the bar in two stages: the displays, icons and slider as lone widgets whose pixels,
// values and signals are compared, then the whole bar inside the frame window with a real player.
// In the window tests a button or slider acts on the player, notices are posted to the frame or
// the view, and Pump delivers them before the bar is read. Playback time moves only by Advance on
// the null card, and PlayTicks then lets the bar pick up the new position. Reading the bar without
// these steps may show the state from before.
constexpr auto kWait = std::chrono::seconds(5);

// QColor::rgb() carries a full alpha byte; it is masked off because the pixels compared with it
// are masked the same way.
QRgb Rgb(const QColor& colour) {
    return colour.rgb() & 0xFFFFFF;
}
// The tests index this picture with widget coordinates, which match image pixels at a device pixel
// ratio of 1.
QImage Picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
// How many pixels of `box` in the picture have the colour.
int Count(const QImage& image, const QRect& box, const QColor& colour) {
    int n = 0;
    // QRect's bottom and right are the last row and column inside it, hence <=. QRect(2, 2, 98,
    // 20) covers columns 2 to 99 and rows 2 to 21, which is 1,960 pixels. The box has to lie
    // within the image.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == Rgb(colour) ? 1 : 0;
    return n;
}

// ---- the displays ----

TEST(TimeDisplayTest, TheTimeIsDrawnWithItsShadowOnTheGreenFace) {
    TimeDisplay display;
    display.resize(100, 22);
    // 66,150 frames at 44,100 a second are 1.5 seconds.
    display.SetTime(66150, 44100);
    EXPECT_EQ(display.Text(), "00:00:01.500");
    EXPECT_EQ(display.Value(), 66150u);
    const QImage shown = Picture(display);
    // The two-pixel top and left edges, the face elsewhere.
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, Rgb(TimeDisplay::kEdge));
    // The left edge runs down to the last row and the top edge out to the last column, while the
    // bottom right corner is already face.
    EXPECT_EQ(shown.pixel(1, 21) & 0xFFFFFF, Rgb(TimeDisplay::kEdge));
    EXPECT_EQ(shown.pixel(99, 1) & 0xFFFFFF, Rgb(TimeDisplay::kEdge));
    EXPECT_EQ(shown.pixel(99, 21) & 0xFFFFFF, Rgb(TimeDisplay::kFace));
    const QRect inside(2, 2, 98, 20);
    EXPECT_GT(Count(shown, inside, TimeDisplay::kShadow), 20);
    EXPECT_GT(Count(shown, inside, TimeDisplay::kText), 5);

    // The text fits: nothing of it reaches the last columns.
    EXPECT_EQ(Count(shown, QRect(96, 2, 4, 20), TimeDisplay::kShadow), 0);

    display.ClearText();
    EXPECT_EQ(display.Text(), "");
    const QImage blank = Picture(display);
    // All 1,960 inner pixels are face again, so neither text nor shadow of the old time is left
    // behind.
    EXPECT_EQ(Count(blank, inside, TimeDisplay::kFace), 98 * 20);
}

TEST(TimeDisplayTest, TheIndicatorShowsItsStateIconAndSecondLine) {
    PlayStateIndicator indicator;
    indicator.resize(164, 56);  // as in the bar
    EXPECT_EQ(indicator.State(), WavePlayer::kNoFile);
    // The icon's box starts at column 144 and the second line's box ends at column 127, so ink of
    // the one is never counted for the other.
    const QRect corner(164 - 20, 56 - 20, 16, 16);
    const QRect secondLine(8, 38, 120, 18);
    EXPECT_EQ(Count(Picture(indicator), corner, TimeDisplay::kShadow), 0);

    // The loop state comes last because the tooltip check after the loop reads the state it
    // leaves.
    for (int state : {WavePlayer::kPlaying, WavePlayer::kStopped, WavePlayer::kLoopPlaying}) {
        indicator.SetState(state);
        EXPECT_GT(Count(Picture(indicator), corner, TimeDisplay::kShadow), 10) << state;
    }
    EXPECT_EQ(indicator.toolTip(), "Loop playing");
    indicator.SetState(WavePlayer::kNoFile);
    EXPECT_EQ(Count(Picture(indicator), corner, TimeDisplay::kShadow), 0);
    EXPECT_EQ(indicator.toolTip(), "");

    // The longest time fits above the second line and inside the right edge.
    indicator.SetTime(4294967295u, 44100);
    // The largest uint32_t frame count: 97,391 whole seconds make 27:03:11, and the 24,195 frames
    // left over are 0.5486 seconds, cut to .548 and not rounded up.
    EXPECT_EQ(indicator.Text(), "27:03:11.548");
    const QImage shown = Picture(indicator);
    EXPECT_GT(Count(shown, QRect(8, 1, 140, 34), TimeDisplay::kShadow), 50);
    EXPECT_EQ(Count(shown, secondLine, TimeDisplay::kShadow), 0);
    EXPECT_EQ(Count(shown, QRect(164 - 6, 0, 6, 36), TimeDisplay::kShadow), 0);
    indicator.SetSecondLine("0: 00:00:01.857");
    EXPECT_GT(Count(Picture(indicator), secondLine, TimeDisplay::kShadow), 10);
    indicator.ClearSecondLine();
    EXPECT_EQ(indicator.SecondLine(), "");
    EXPECT_EQ(Count(Picture(indicator), secondLine, TimeDisplay::kShadow), 0);
}

// Drawn at the pixel ratio asked: the picture has as many pixels, and something on them.
TEST(TransportIconsTest, EachButtonHasAPictureAtAnyPixelRatio) {
    for (uint32_t command : {cmdid::kRecord, cmdid::kPlay, cmdid::kStop, cmdid::kPlayAll,
                             cmdid::kPlayLoop, cmdid::kPlayRegion}) {
        const QIcon icon = TransportIcon(command);
        ASSERT_FALSE(icon.isNull()) << command;
        for (double ratio : {1.0, 2.0, 3.0}) {
            const QPixmap picture = icon.pixmap(QSize(32, 32), ratio);
            // The width is in device pixels: 32 asked for at ratio 3 gives 96.
            EXPECT_EQ(picture.width(), int(32 * ratio)) << command;
            const QImage image = picture.toImage();
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
            // At least a twentieth must be nearly opaque, which is more than 51 of 1,024 pixels at
            // ratio 1 and more than 460 of 9,216 at ratio 3.
            EXPECT_GT(inked, image.width() * image.height() / 20) << command << " " << ratio;
        }
    }
    EXPECT_TRUE(TransportIcon(cmdid::kSelectAll).isNull());
}

// ---- the slider ----

struct BarSliderTest : ::testing::Test {
    BarSlider slider;
    // Has to stand after the slider: members are built in this order, and the spy connects to the
    // slider as it is built.
    QSignalSpy scrolls{&slider, &BarSlider::Scrolled};

    void SetUp() override {
        // At this width the thumb's centre runs from column 6 at value 0 to column 106 at 100. A
        // press away from the thumb at column x therefore gives x - 6.
        slider.resize(112, 20);  // a column a percent
        slider.show();
    }
    // Returns the scroll codes gathered since the last call and empties the spy, so that each
    // check sees just the action before it.
    std::vector<int> Codes() {
        std::vector<int> codes;
        for (const QList<QVariant>& call : scrolls)
            codes.push_back(call.at(0).toInt());
        scrolls.clear();
        return codes;
    }
};

TEST_F(BarSliderTest, TheTrackGoesFromGreenToRedUnderTheThumb) {
    const QColor green(0, 230, 20);
    const QColor red(230, 0, 20);
    slider.SetValue(0);
    QImage shown = Picture(slider);
    EXPECT_EQ(shown.pixel(60, 10) & 0xFFFFFF, Rgb(green));
    // The thumb's face covers the track at its place.
    EXPECT_NE(shown.pixel(5, 10) & 0xFFFFFF, Rgb(green));
    slider.SetValue(100);
    shown = Picture(slider);
    EXPECT_EQ(shown.pixel(60, 10) & 0xFFFFFF, Rgb(red));
    // Columns 5 and 60 are both red at 100: the whole track takes one colour from the value, it is
    // not a gradient along its length.
    EXPECT_EQ(shown.pixel(5, 10) & 0xFFFFFF, Rgb(red));
    EXPECT_NE(shown.pixel(105, 10) & 0xFFFFFF, Rgb(red));
}

TEST_F(BarSliderTest, TheMouseDragsTheThumbAndTheReleaseEndsTheScroll) {
    slider.SetValue(40);
    // At 40 the thumb's centre is at column 46, so this press takes hold of it three columns to
    // the left. The distance is kept during the drag: pointer 63 gives 60 and pointer 73 gives 70.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(43, 10));  // on the thumb
    EXPECT_DOUBLE_EQ(slider.GetValue(), 40.0);
    EXPECT_TRUE(slider.Dragging());
    QTest::mouseMove(&slider, QPoint(63, 10));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 60.0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(73, 10));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 70.0);
    EXPECT_FALSE(slider.Dragging());
    // The press, the move and the release report one position each, even though the press changed
    // nothing, and the release adds the end.
    EXPECT_EQ(Codes(),
              (std::vector<int>{BarSliderModel::kThumbPosition, BarSliderModel::kThumbPosition,
                                BarSliderModel::kThumbPosition, BarSliderModel::kEndScroll}));

    // Away from the thumb the press centres it on the pointer.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_DOUBLE_EQ(slider.GetValue(), 14.0);
    EXPECT_EQ(Codes().back(), BarSliderModel::kEndScroll);
}

TEST_F(BarSliderTest, KeysMoveTheThumbAndTheirReleaseEndsTheScroll) {
    slider.SetValue(50);
    struct Case {
        Qt::Key key;
        double value;
    } cases[] = {{Qt::Key_Right, 51},  {Qt::Key_Up, 52},       {Qt::Key_Left, 51},
                 {Qt::Key_PageUp, 61}, {Qt::Key_PageDown, 51}, {Qt::Key_End, 100},
                 {Qt::Key_Right, 100}, {Qt::Key_Home, 0},      {Qt::Key_Down, 0}};
    // The cases depend on their order, since each starts from the value the last one left: 50, 51,
    // 52, 51, 61 and so on. Right at 100 and Down at 0 stay at the limit but still report a
    // position and an end.
    for (const Case& c : cases) {
        QTest::keyClick(&slider, c.key);
        EXPECT_DOUBLE_EQ(slider.GetValue(), c.value) << c.key;
        EXPECT_EQ(Codes(),
                  (std::vector<int>{BarSliderModel::kThumbPosition, BarSliderModel::kEndScroll}))
            << c.key;
    }
    QTest::keyClick(&slider, Qt::Key_A);  // not the slider's
    EXPECT_TRUE(Codes().empty());
}

// ---- in the window ----

struct PlayBarTest : FrameFixture {
    NullOutputSystem output;

    void SetUp() override {
        // The base comes first because env is used right after it, and the profile is filled
        // before Start so that the window comes up with these settings.
        FrameFixture::SetUp();
        env.profile->WriteInt("Play", "OpenSoonPlay", 0);
        env.profile->WriteInt("Play", "BufSize", 10);
        Start(&output);
    }
    PlayControlBar& Bar() { return *frame->PlayBar(); }
    WavePlayer& Player() { return *Doc().Player(); }
    void OpenStaircase(uint32_t frames) {
        WriteStaircase(env.dir / "w.wav", frames);
        Open(env.dir / "w.wav");
    }
    // Delivers what the player and the view posted to the window.
    void Pump() {
        // Only events waiting for the given receiver are delivered. With the frame first, whatever
        // its handlers post to the view still arrives in this call, while anything the view posts
        // back to the frame waits for the next Pump.
        QCoreApplication::sendPostedEvents(frame.get());
        QCoreApplication::sendPostedEvents(frame->View());
    }
    void Click(uint32_t command) {
        QAbstractButton* button = Bar().Button(command);
        // A failed ASSERT leaves only this helper; the calling test records the failure and goes
        // on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        Pump();
    }
    void Advance(uint32_t frames) {
        while (frames > 0) {
            // Moves the card's clock by at most one buffer at a time and waits for the player's
            // queue before each step, so the player can refill between steps. Playback has to be
            // running, or the wait fails after kWait.
            ASSERT_TRUE(output.WaitForQueue(WavePlayer::kBuffers, kWait));
            const uint32_t n = std::min(frames, Player().BufferFrames());
            output.Advance(n);
            frames -= n;
        }
    }
    // The play monitor's tick as the view receives it; the bar follows every second one.
    void PlayTicks(int n) {
        for (int i = 0; i < n; ++i) {
            // sendEvent handles the tick before it returns and does not take ownership, so the
            // event can live on the stack. One bar update needs PlayTicks(2).
            PostedCommandEvent tick(cmd::kPlayTick, 0);
            QCoreApplication::sendEvent(frame->View(), &tick);
        }
    }
    // The sliders one column a percent wide, for exact drags.
    void NarrowSliders() {
        Bar().PositionSlider()->setFixedWidth(112);
        Bar().VolumeSlider()->setFixedWidth(112);
        // The new widths take effect when the layout runs, which happens here. The checks below
        // guard the column arithmetic of the drags, which holds only at 112.
        QCoreApplication::processEvents();
        ASSERT_EQ(Bar().PositionSlider()->width(), 112);
        ASSERT_EQ(Bar().VolumeSlider()->width(), 112);
    }
    // A press and a release at one place, with no move between. Away from the thumb this sets x -
    // 6, held to 0 to 100: column 56 gives 50 and column 300 gives 100. On the thumb itself the
    // value would stay as it is.
    void DragTo(BarSlider* slider, int x) {
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, 8));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, 8));
        Pump();
    }
};

TEST_F(PlayBarTest, EveryButtonNamesItsCommandAndKeyAndFollowsItsRule) {
    struct Case {
        uint32_t command;
        const char* tip;
    } cases[] = {{cmdid::kRecord, "Record (F7)"},       {cmdid::kPlay, "Play (F9)"},
                 {cmdid::kStop, "Stop (F10)"},          {cmdid::kPlayAll, "Play All (F11)"},
                 {cmdid::kPlayLoop, "Play Loop (F12)"}, {cmdid::kPlayRegion, "Play Region (F6)"}};
    // Compares each button with the frame's own answer for its command, so it holds with and
    // without a wave.
    auto states = [&] {
        for (const Case& c : cases)
            EXPECT_EQ(Bar().Button(c.command)->isEnabled(), frame->CommandEnabled(c.command))
                << c.command;
        EXPECT_EQ(Bar().SetButton()->isEnabled(), frame->CommandEnabled(cmdid::kSetSelection));
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bar().Button(c.command)->toolTip(), c.tip);
    EXPECT_EQ(Bar().SetButton()->toolTip(), "Set Selection");

    // No wave: Play and Play Region stay on (they do nothing), Stop and the rest are off.
    states();
    // These are spelled out because the comparison in states would also pass if the button and the
    // frame were wrong together.
    EXPECT_TRUE(Bar().Button(cmdid::kPlay)->isEnabled());
    EXPECT_FALSE(Bar().Button(cmdid::kStop)->isEnabled());
    EXPECT_FALSE(Bar().SetButton()->isEnabled());
    OpenStaircase(20000);
    // The buttons are compared only after this update, which brings them in line with the wave
    // just opened.
    frame->UpdateCommandStates();
    states();
    EXPECT_TRUE(Bar().Button(cmdid::kStop)->isEnabled());
    EXPECT_TRUE(Bar().SetButton()->isEnabled());
}

TEST_F(PlayBarTest, TheButtonsDriveThePlayerAndTheIndicatorShowsItsState) {
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kNoFile);
    OpenStaircase(100000);
    Pump();
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kStopped);

    Click(cmdid::kPlay);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kPlaying);
    // Pressed while the wave is already playing: playback goes over to looping without a Stop in
    // between.
    Click(cmdid::kPlayLoop);
    EXPECT_TRUE(Player().Loops());
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kLoopPlaying);
    Click(cmdid::kStop);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kStopped);
    Click(cmdid::kPlayAll);
    EXPECT_EQ(Player().Start(), 0u);
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kPlaying);
    Click(cmdid::kStop);

    // A new document lets go of the wave: no state, no icon.
    frame->RunCommand(cmdid::kNew);
    Settle();
    Pump();
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kNoFile);
}

TEST_F(PlayBarTest, TheSpeedBoxTakesOnlySpeedsToTheDevice) {
    OpenStaircase(200000);
    EXPECT_EQ(Bar().SpeedBox()->currentText(), "");
    EXPECT_EQ(Bar().SpeedBox()->count(), 9);
    Click(cmdid::kPlay);
    EXPECT_EQ(output.OpenRate(), 44100u);
    const int opens = output.Opens();

    // Typed: "3" keeps the speed (and the playback going at it).
    QLineEdit* edit = Bar().SpeedBox()->lineEdit();
    // No speed is taken from this text, and the unchanged count of opens shows that the device was
    // not even reopened.
    QTest::keyClicks(edit, "3");
    EXPECT_EQ(Player().Speed(), 1.0);
    EXPECT_EQ(output.Opens(), opens);
    EXPECT_TRUE(Player().IsPlaying());
    // Without this the box would read "30.75". The keys arrive one by one, so the box also sees
    // "0", "0." and "0.7" on the way, and only the speed after the last key is checked.
    edit->clear();
    QTest::keyClicks(edit, "0.75");
    EXPECT_EQ(Player().Speed(), 0.75);
    // 44,100 * 0.75 = 33,075: the speed is reached by opening the device at another rate.
    EXPECT_EQ(output.OpenRate(), 33075u);

    // Chosen from the list with the arrow key, item by item down to "0.5": the last plays at
    // half the file's rate, an octave lower.
    QComboBox* box = Bar().SpeedBox();
    // Twelve steps are more than the nine items, so the loop ends even if "0.5" never comes up,
    // and the check after it then fails.
    for (int i = 0; i < 12 && box->currentText() != "0.5"; ++i) {
        QTest::keyClick(box, Qt::Key_Down);
        Pump();
    }
    EXPECT_EQ(box->currentText(), "0.5");
    EXPECT_EQ(Player().Speed(), 0.5);
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(output.OpenRate(), 22050u);
    Click(cmdid::kStop);
}

// Released at 50 on a wave of 1,000,000 frames: from 500,000 to the end, stopped or playing.
TEST_F(PlayBarTest, ReleasingThePositionSliderPlaysFromItsPercentToTheEnd) {
    OpenStaircase(1000000);
    NarrowSliders();
    BarSlider* position = Bar().PositionSlider();
    for (bool playing : {false, true}) {
        if (playing) {
            Click(cmdid::kPlay);
            Advance(882);
        }
        // Forgets what the first playback put out, so that the front of Played is the first frame
        // after the release. The clock stands still until the next Advance.
        output.ClearPlayed();
        QTest::mousePress(position, Qt::LeftButton, {}, QPoint(56, 8));
        // 56 - 6 = 50 percent is frame 500,000, or 11.3378 seconds, cut to .337. The text is there
        // only between press and release.
        EXPECT_EQ(Bar().DragTimeText(), "Play from 00:00:11.337") << playing;
        QTest::mouseRelease(position, Qt::LeftButton, {}, QPoint(56, 8));
        Pump();
        EXPECT_DOUBLE_EQ(position->GetValue(), 50.0);
        EXPECT_EQ(Bar().DragTimeText(), "");
        EXPECT_TRUE(Player().IsPlaying()) << playing;
        EXPECT_EQ(Player().Start(), 500000u) << playing;
        EXPECT_EQ(Player().End(), 1000000u) << playing;
        Advance(441);
        ASSERT_FALSE(output.Played().empty());
        EXPECT_EQ(output.Played().front(), StairLeft(500000)) << playing;
        Click(cmdid::kStop);
        // Puts the thumb back at the left, so the next press at column 56 falls beside it and
        // centres it again.
        position->SetValue(0);
    }

    // Without a wave the slider moves and nothing plays.
    frame->RunCommand(cmdid::kNew);
    Settle();
    const int opens = output.Opens();
    DragTo(position, 56);
    // The count of opens shows that the device was not touched, which IsPlaying alone would not
    // tell.
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(output.Opens(), opens);
}

TEST_F(PlayBarTest, TheTimeDisplayAndPositionSliderFollowThePlayTick) {
    OpenStaircase(1000000);
    NarrowSliders();
    Click(cmdid::kPlay);
    Advance(44100);
    PlayTicks(2);
    EXPECT_EQ(Bar().Indicator()->Text(), "00:00:01.000");
    // Smoothly: the exact share, not a whole percent.
    EXPECT_DOUBLE_EQ(Bar().PositionSlider()->GetValue(), 4.41);

    // A dragged slider stays under the pointer while the time goes on.
    QTest::mousePress(Bar().PositionSlider(), Qt::LeftButton, {}, QPoint(86, 8));
    Advance(44100);
    PlayTicks(2);
    EXPECT_EQ(Bar().Indicator()->Text(), "00:00:02.000");
    // Column 86 gives 80. Following the playback would have put the slider at 8.82, for frame
    // 88,200.
    EXPECT_DOUBLE_EQ(Bar().PositionSlider()->GetValue(), 80.0);
    QTest::mouseRelease(Bar().PositionSlider(), Qt::LeftButton, {}, QPoint(86, 8));
    Pump();
    // The release plays from the dragged place, 80 percent of 1,000,000 frames, and not from where
    // playback had got to.
    EXPECT_EQ(Player().Start(), 800000u);
    Click(cmdid::kStop);
}

TEST_F(PlayBarTest, TheVolumeSliderSetsBothChannelsOfTheCard) {
    OpenStaircase(20000);
    NarrowSliders();
    // It started from the card's volume, full.
    EXPECT_DOUBLE_EQ(Bar().VolumeSlider()->GetValue(), 100.0);
    DragTo(Bar().VolumeSlider(), 7);
    EXPECT_DOUBLE_EQ(Bar().VolumeSlider()->GetValue(), 1.0);
    // One percent of 65,535 is 655.35, cut to 655. The low word is the left channel and the high
    // word the right.
    EXPECT_EQ(output.VolumeOf(output.LastDeviceMade()), 655u | (655u << 16));
    DragTo(Bar().VolumeSlider(), 300);
    EXPECT_EQ(output.VolumeOf(output.LastDeviceMade()), 0xFFFFFFFFu);

    // Read again from the card: its left gain in whole percent.
    Player().SetVolume(32768u | (1000u << 16));
    Bar().ReadVolume();
    EXPECT_DOUBLE_EQ(Bar().VolumeSlider()->GetValue(), 50.0);
}

TEST_F(PlayBarTest, TheSelectionDisplaysShowStartEndAndLengthAndNewClearsThem) {
    OpenStaircase(176400);
    SelectionRange& selection = Doc().Store().Selection();
    selection.start = 44100;
    selection.end = 132300;
    // The fields above are assigned directly, so this call is what passes the new selection on to
    // the bar.
    frame->View()->StatusChanged();
    EXPECT_EQ(Bar().StartDisplay()->Text(), "00:00:01.000");
    EXPECT_EQ(Bar().EndDisplay()->Text(), "00:00:03.000");
    // The length is end minus start: 132,300 - 44,100 = 88,200 frames, two seconds.
    EXPECT_EQ(Bar().LengthDisplay()->Text(), "00:00:02.000");

    frame->RunCommand(cmdid::kSelectAll);
    EXPECT_EQ(Bar().StartDisplay()->Text(), "00:00:00.000");
    // The end is the frame count itself, 176,400, and not the last frame's index.
    EXPECT_EQ(Bar().EndDisplay()->Text(), "00:00:04.000");
    EXPECT_EQ(Bar().LengthDisplay()->Text(), "00:00:04.000");

    Click(cmdid::kPlay);
    Advance(4410);
    PlayTicks(2);
    EXPECT_EQ(Bar().Indicator()->Text(), "00:00:00.100");
    frame->View()->ShowMarkDrag(0, 44100);
    EXPECT_EQ(Bar().Indicator()->SecondLine(), "0: 00:00:01.000");

    frame->RunCommand(cmdid::kNew);
    Settle();
    Pump();
    // The indicator is cast because the elements of a braced list in a range for must share one
    // type, and Indicator() gives a pointer to its own class.
    for (TimeDisplay* display : {static_cast<TimeDisplay*>(Bar().Indicator()), Bar().StartDisplay(),
                                 Bar().EndDisplay(), Bar().LengthDisplay()})
        EXPECT_EQ(display->Text(), "");
    EXPECT_EQ(Bar().Indicator()->SecondLine(), "");
}

// A mark dragged with the mouse shows its index and place on the indicator's second line, as
// time at the wave's rate; the release clears it, and nothing of it is in the status bar.
TEST_F(PlayBarTest, AMarkDragShowsItsPlaceOnTheSecondLine) {
    OpenStaircase(441000);
    COrvandoView& view = *frame->View();
    WaveViewModel& model = view.Model();
    Doc().Store().Marks().Add(model.PixelToFrame(100));
    view.repaint();
    // Sends a mouse event straight to the view. button is the one that caused the event and held
    // the ones down after it, so a move passes NoButton first and a release passes NoButton last.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), button, held, {});
        QApplication::sendEvent(&view, &event);
    };
    mouse(QEvent::MouseMove, QPoint(104, 20), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(model.HoveredMark(), 0);
    mouse(QEvent::MouseButtonPress, QPoint(104, 20), Qt::LeftButton, Qt::LeftButton);
    // The drag tick below carries no position, so the real cursor is put where the move event says
    // the pointer is.
    QCursor::setPos(view.mapToGlobal(QPoint(160, 20)));
    mouse(QEvent::MouseMove, QPoint(160, 20), Qt::NoButton, Qt::LeftButton);
    PostedCommandEvent tick(cmd::kDragTick, 0);
    QCoreApplication::sendEvent(&view, &tick);
    // Read before the release: the tick has already moved the mark in the store while the button
    // is still held.
    const uint32_t dropped = Doc().Store().Marks().GetAt(0);
    EXPECT_EQ(dropped, model.PixelToFrame(160));
    // The expected text is worked out from the frame, since the frame under column 160 depends on
    // the view's scale.
    TimeValue time;
    time.Set(dropped, 44100);
    EXPECT_EQ(Bar().Indicator()->SecondLine().toStdString(),
              "0: " + time.Format(TimeValue::kCommon));
    EXPECT_TRUE(frame->PaneText(0).isEmpty());

    mouse(QEvent::MouseButtonRelease, QPoint(160, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Bar().Indicator()->SecondLine(), "");
    EXPECT_TRUE(frame->PaneText(0).isEmpty());
}

TEST_F(PlayBarTest, TheWindowsKeysWorkInTheBarAndTheSlidersKeepTheirOwn) {
    OpenStaircase(200000);
    frame->UpdateCommandStates();
    QAbstractButton* play = Bar().Button(cmdid::kPlay);
    play->setFocus();
    // Play and stop alternate from here on, so every key has a change to show: F9 starts, Return
    // stops, Space starts and F10 stops, the last one from inside the speed box's edit.
    QTest::keyClick(play, Qt::Key_F9);  // the window's Play
    Pump();
    EXPECT_TRUE(Player().IsPlaying());
    QAbstractButton* stop = Bar().Button(cmdid::kStop);
    QTest::keyClick(stop, Qt::Key_Return);  // the focused button itself
    Pump();
    EXPECT_FALSE(Player().IsPlaying());
    QTest::keyClick(play, Qt::Key_Space);
    Pump();
    EXPECT_TRUE(Player().IsPlaying());
    QTest::keyClick(Bar().SpeedBox()->lineEdit(), Qt::Key_F10);
    Pump();
    EXPECT_FALSE(Player().IsPlaying());

    // End is the window's Zoom Selection; on the volume slider it is the slider's end.
    SelectionRange& selection = Doc().Store().Selection();
    // Gives Zoom Selection something to zoom to. If End got through to the window, the zoom pane's
    // text would be expected to change, and the last check compares it.
    selection.start = 1000;
    selection.end = 3000;
    const QString zoom = frame->PaneText(CMainFrame::kPaneZoom);
    BarSlider* volume = Bar().VolumeSlider();
    QTest::keyClick(volume, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(volume->GetValue(), 0.0);
    EXPECT_EQ(output.VolumeOf(output.LastDeviceMade()), 0u);
    QTest::keyClick(volume, Qt::Key_End);
    EXPECT_DOUBLE_EQ(volume->GetValue(), 100.0);
    EXPECT_EQ(output.VolumeOf(output.LastDeviceMade()), 0xFFFFFFFFu);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneZoom), zoom);
}

// Tab walks through every control of the bar, in the order they stand.
TEST_F(PlayBarTest, TabReachesEveryControlOfTheBar) {
    OpenStaircase(20000);
    frame->UpdateCommandStates();
    frame->activateWindow();
    // Keyboard focus belongs to the active window; without one, hasFocus would be false and
    // focusWidget null.
    QApplication::setActiveWindow(frame.get());
    QAbstractButton* play = Bar().Button(cmdid::kPlay);
    play->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(play->hasFocus());
    // Starts after Play, which already holds the focus.
    std::vector<QWidget*> wanted = {Bar().Button(cmdid::kStop),
                                    Bar().Button(cmdid::kPlayAll),
                                    Bar().Button(cmdid::kPlayLoop),
                                    Bar().Button(cmdid::kPlayRegion),
                                    Bar().SpeedBox(),
                                    Bar().SetButton(),
                                    Bar().PositionSlider(),
                                    Bar().VolumeSlider()};
    std::vector<QWidget*> reached;
    // Twelve steps leave room for a few other stops on the way, which are passed over, but a
    // control reached twice or out of order makes the lists differ.
    for (int i = 0; i < 12 && reached.size() < wanted.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // The speed box's edit stands for the box.
        if (now && now->parentWidget() == Bar().SpeedBox()) now = Bar().SpeedBox();
        if (std::find(wanted.begin(), wanted.end(), now) != wanted.end()) reached.push_back(now);
    }
    EXPECT_EQ(reached, wanted);
}

// "Set" opens Set Selection; what it gives back shows in S, E and B.
TEST_F(PlayBarTest, TheSetButtonOpensSetSelectionAndTheDisplaysShowTheResult) {
    OpenStaircase(441000);
    // Turns the Set button on for the opened wave; a disabled button would ignore the click.
    frame->UpdateCommandStates();
    // Has to be in place before the click, which opens the modal dialog and returns only once it
    // is closed.
    WhenModal<SetSelectionDialog> user([&](SetSelectionDialog* dialog) {
        auto* start = dialog->findChild<QLineEdit*>(QStringLiteral("startEdit"));
        auto* end = dialog->findChild<QLineEdit*>(QStringLiteral("endEdit"));
        ASSERT_TRUE(start && end);
        start->setText(QStringLiteral("00:00:01.000"));
        end->setText(QStringLiteral("00:00:03.500"));
        Press(DialogButton(dialog, QDialogButtonBox::Ok));
    });
    QTest::mouseClick(Bar().SetButton(), Qt::LeftButton);
    EXPECT_TRUE(user.Fired());
    EXPECT_EQ(Doc().Store().Selection().start, 44100u);
    // 3.5 * 44,100 = 154,350, and less the start of 44,100 that leaves 110,250 frames, the 2.5
    // seconds of the length display.
    EXPECT_EQ(Doc().Store().Selection().end, 154350u);
    EXPECT_EQ(Bar().StartDisplay()->Text(), "00:00:01.000");
    EXPECT_EQ(Bar().EndDisplay()->Text(), "00:00:03.500");
    EXPECT_EQ(Bar().LengthDisplay()->Text(), "00:00:02.500");
}

// The whole bar fits the narrowest main window: nothing is cut off or pushed over another.
TEST_F(PlayBarTest, TheBarFitsTheNarrowestWindow) {
    frame->resize(CMainFrame::kMinWidth, CMainFrame::kMinHeight);
    // One pass of layout can post requests for another, so several rounds let the sizes come to
    // rest.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // If the window could not get this narrow, the checks below would prove nothing about the
    // least width.
    ASSERT_EQ(frame->width(), CMainFrame::kMinWidth);
    EXPECT_LE(Bar().minimumSizeHint().width(), Bar().width());
    std::vector<QRect> boxes;
    // Direct children only: deeper ones have their geometry relative to their own parent and could
    // not be compared with the bar's width or with each other.
    for (QWidget* child : Bar().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect box = child->geometry();
        EXPECT_TRUE(child->isVisible()) << child->accessibleName().toStdString();
        EXPECT_LE(box.right(), Bar().width() - 1) << child->accessibleName().toStdString();
        // What the layout owes it: its fixed least size when it has one, else its hint's.
        const int least =
            child->minimumWidth() > 0 ? child->minimumWidth() : child->minimumSizeHint().width();
        EXPECT_GE(box.width(), least) << child->accessibleName().toStdString();
        // Each box is compared with those before it, which covers every pair once. Boxes that
        // merely touch do not intersect.
        for (const QRect& other : boxes)
            EXPECT_FALSE(box.intersects(other)) << child->accessibleName().toStdString();
        boxes.push_back(box);
    }
}

}  // namespace
