// The visual window in the real main window, with the test visual plug-ins: its limits, Use
// Visual, the plug-in menu, the ticks of the play monitor, following the main window, and
// what closing writes.
#include "ui/visual_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <memory>

#include "core/platform/command_ids.h"
#include "tests/hosts/hosts_fixture.h"
#include "tests/support/scripted_player.h"
#include "tests/support/test_visual_host.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/customize_sheet.h"
#include "ui/orvando_view.h"
#include "view/level_meter_feed.h"

namespace orvando::test {
namespace {

// QRgb holds alpha, red, green and blue from the top byte down. The alpha is 0xFF in all three, so
// a pixel with the right colour but another alpha does not match.
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;

// Stands in for a level meter and ignores the frames it is given. A test can tell from the count
// whether one tick fed it once, twice or not at all.
struct CountingMeter : LevelMeterFeed {
    int feeds = 0;
    void Feed(const StereoFrame*, uint32_t) override { ++feeds; }
};

// Each test gets one wave and two installed plug-ins, but no running window. The settings have to
// be in the profile before the start, so the tests write theirs first and then call StartWith().
class VisualWindowTest : public FrameFixture {
  protected:
    std::string green, blue, wave;

    void SetUp() override {
        FrameFixture::SetUp();
        wave = env.dir / "take.wav";
        WriteStaircase(wave, 20000);
        green = InstallTestVisual(env.folders.program, "Green.kvs", "Green.kvs");
        blue = InstallTestVisual(env.folders.program, "Blue.kvs", "Blue.kvs");
    }
    // The window on these settings.
    void StartWith(const std::string& plugin, int use) {
        // Both keys are written before Start(), because the window takes its plug-in and its
        // visibility from the profile as it starts. Pump() then lets the queued events through
        // before a test looks at sizes or places.
        env.profile->WriteString("VisualDlg", "Plugin", plugin);
        env.profile->WriteInt("VisualDlg", "Use", use);
        Start();
        Pump();
    }
    // Valid only while the frame exists, between Start() and Stop().
    VisualWindow& Window() { return *frame->GetVisualWindow(); }
    // The log of the visual loaded now, so after a change of plug-in it is another log. With no
    // log to be had the test fails, but it goes on with an empty one instead of following a null
    // pointer; an ASSERT cannot stand in a function that returns a value.
    TestVisualLog& Log() {
        TestVisualLog* log = LogOf(Window().CurrentVisual());
        EXPECT_NE(log, nullptr);
        static TestVisualLog none;
        return log ? *log : none;
    }
    // repaint() paints a visible window before it returns, so the face read next holds the current
    // drawing and not the one before a resize or a change of plug-in.
    QRgb Pixel(int x, int y) {
        Window().repaint();
        return Window().Face().pixel(x, y);
    }
    // The odd default makes a key that was never written differ from every value the tests expect.
    int Setting(const char* section, const char* key) {
        return env.profile->GetInt(section, key, -12345);
    }
    // One event may post another, such as a move that makes the second window move too, so a
    // single round could stop halfway.
    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(VisualWindowTest, TheWindowStaysWithinThePlugInsLimits) {
    StartWith("Green", 1);
    ASSERT_NE(Window().CurrentVisual(), nullptr);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().minimumSize(), QSize(120, 80));
    EXPECT_EQ(Window().maximumSize(), QSize(300, 200));
    // The default 360 × 240 is more than the plug-in takes.
    EXPECT_EQ(Window().size(), QSize(300, 200));
    // One size over both limits, one under both and one between them: the first two are pulled to
    // the nearest limit, and 200 × 150 is taken as asked.
    const struct {
        QSize asked, got;
    } cases[] = {{{1000, 1000}, {300, 200}}, {{10, 10}, {120, 80}}, {{200, 150}, {200, 150}}};
    for (const auto& c : cases) {
        Window().resize(c.asked);
        Pump();
        EXPECT_EQ(Window().size(), c.got) << c.asked.width();
        // The size has to agree in the window, in the visual, in the profile and in what is drawn.
        EXPECT_EQ(Window().CurrentVisual()->width, c.got.width());
        EXPECT_EQ(Window().CurrentVisual()->height, c.got.height());
        EXPECT_EQ(Setting("VisualDlg", "PosCX"), c.got.width());
        EXPECT_EQ(Setting("VisualDlg", "PosCY"), c.got.height());
        EXPECT_EQ(Pixel(0, 0), kGreen);
        // The last column at half height, (199, 75) for 200 × 150, shows that the drawing reaches
        // the new right edge.
        EXPECT_EQ(Pixel(c.got.width() - 1, c.got.height() / 2), kGreen);
    }
}

TEST_F(VisualWindowTest, APlugInWithoutLimitsLeavesTheWindowItsSize) {
    InstallTestVisual(env.folders.program, "Unsized.kvs", "Unsized.kvs");
    StartWith("Unsized", 1);
    ASSERT_NE(Window().CurrentVisual(), nullptr);
    // With no limits to apply and no size stored by the test, the default size stands, and the
    // visual is told the same width.
    EXPECT_EQ(Window().size(), QSize(360, 240));
    EXPECT_EQ(Window().CurrentVisual()->width, 360);
}

TEST_F(VisualWindowTest, UseVisualShowsAndHidesTheWindowWithItsCheckMark) {
    StartWith("Green", 0);
    QAction* item = frame->CommandAction(cmdid::kUseVisual);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(item->isChecked());
    // The window starts unused, so the first command turns it on and the second turns it off
    // again. The same menu action is followed through both.
    for (bool on : {true, false}) {
        frame->RunCommand(cmdid::kUseVisual);
        EXPECT_EQ(Window().isVisible(), on);
        EXPECT_EQ(item->isChecked(), on);
        EXPECT_EQ(Setting("VisualDlg", "Use"), on ? 1 : 0);
        EXPECT_EQ(Window().Monitor().Drawing(), on);
    }
}

// The ticks draw while the window is used; the meters and the view's cursor run always.
TEST_F(VisualWindowTest, ATickFeedsTheMetersDrawsAndMovesThePlayCursor) {
    // No plug-in called Missing is installed, so CurrentVisual() is null in those rounds. Of the
    // four rounds only Green with use 1 draws.
    for (const char* plugin : {"Missing", "Green"}) {
        for (int use : {1, 0}) {
            SCOPED_TRACE(std::string(plugin) + " use " + std::to_string(use));
            StartWith(plugin, use);
            Open(wave);
            ScriptedPlayer player;
            player.playing = true;
            player.position = 3000;
            frame->View()->SetPlayer(&player);
            CountingMeter left, right;
            Window().Monitor().SetPlayer(&player);
            Window().Monitor().SetMeters(&left, &right);
            const bool drawn = use && Window().CurrentVisual();
            // Starting may already have drawn, so the tick is measured against the count before
            // it. Log() is asked only when there is a visual, as it fails the test otherwise.
            const int draws = drawn ? Log().draws : 0;
            QSignalSpy painted(frame->View(), &COrvandoView::Painted);

            poster.Post(Target::VisualWindow, cmd::kMonitorTick, 0);
            // Delivers what is posted to the window itself, so the tick has been handled before
            // the counts are read.
            QCoreApplication::sendPostedEvents(&Window());
            EXPECT_EQ(left.feeds, 1);
            EXPECT_EQ(right.feeds, 1);
            EXPECT_GE(painted.count(), 1);
            if (drawn) {
                EXPECT_EQ(Log().draws, draws + 1);
                EXPECT_EQ(Log().first.left, StairLeft(3000));
                // The visual gets 1024 frames from the play position on: the first is frame 3000
                // and the last is 3000 + 1023 = 4023.
                EXPECT_EQ(Log().last.right, StairRight(3000 + 1023));
            }
            // Without a visual there are no limits to keep, the default size stays, and a window
            // in use shows plain black.
            if (!Window().CurrentVisual()) {
                EXPECT_EQ(Window().minimumSize(), QSize(0, 0));
                EXPECT_EQ(Window().size(), QSize(360, 240));
                if (use) {
                    EXPECT_EQ(Pixel(10, 10), kBlack);
                }
            }
            // The player and the meters live only for this round, so they are detached and the
            // window is stopped before they go out of scope.
            Window().Monitor().SetMeters(nullptr, nullptr);
            frame->View()->SetPlayer(nullptr);
            Stop();
        }
    }
}

TEST_F(VisualWindowTest, TheMenuListsThePlugInsLastFirstWithTheCurrentOneChecked) {
    InstallTestVisual(env.folders.program, "Green.kvs", "Red.kvs");
    StartWith("Green", 1);
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(Window().NewPluginMenu());
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    const struct {
        const char* text;
        uint32_t command;
        bool checked;
    } expected[] = {{"Red", 57358, false},
                    {"Green", 57357, true},
                    {"Blue", 57356, false},
                    {"", 0, false},
                    {"&Customize...", 33011, false}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i]->text().toStdString(), expected[i].text) << i;
        EXPECT_EQ(items[i]->isSeparator(), expected[i].command == 0) << i;
        if (expected[i].command) {
            EXPECT_EQ(items[i]->data().toUInt(), expected[i].command) << i;
        }
        EXPECT_EQ(items[i]->isChecked(), expected[i].checked) << i;
    }
}

TEST_F(VisualWindowTest, ChoosingTheCurrentPlugInKeepsItAndAnotherIsLoadedInItsPlace) {
    StartWith("Green", 1);
    Visual* first = Window().CurrentVisual();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Log().creates, 1);
    // The first command is Green, the plug-in already loaded, and the second names no plug-in. The
    // same pointer and a create count still at 1 show that nothing was loaded again.
    for (uint32_t command : {cmdid::kFirstVisualPlugin + 1, cmdid::kVisualCustomize}) {
        Window().ChooseMenuCommand(command);
        EXPECT_EQ(Window().CurrentVisual(), first);
        EXPECT_EQ(Log().creates, 1) << command;
    }

    Window().ChooseMenuCommand(cmdid::kFirstVisualPlugin);  // Blue
    Pump();
    EXPECT_EQ(Window().CurrentName(), "Blue");
    ASSERT_NE(Window().CurrentVisual(), nullptr);
    EXPECT_EQ(Window().CurrentVisual()->maxWidth, 320);
    // Green's library is gone by now, so `first` must not be used from here on. Log() reads Blue's
    // own log, which is why its create count is 1 and not 2.
    EXPECT_FALSE(Loaded(green));
    EXPECT_EQ(Log().creates, 1);
    EXPECT_GE(Log().sizes, 1);
    EXPECT_EQ(Window().CurrentVisual()->width, Window().width());
    EXPECT_EQ(Window().minimumSize(), QSize(150, 100));
    EXPECT_EQ(Window().maximumSize(), QSize(320, 260));
    EXPECT_EQ(Pixel(5, 5), kBlue);
}

TEST_F(VisualWindowTest, TheVisualLearnsTheRateOfTheWaveAndSoDoesOneChosenLater) {
    StartWith("Green", 1);
    // The rate sits above the low 12 bits: 2 + 256 = 258 is less than 4096, so dividing the whole
    // by 4096 gives 22050 back.
    Post(cmd::kFormatStatus, 2 + 16 * 16 + 4096 * 22050);
    EXPECT_EQ(Log().lastRate, 22050);
    // No format status is posted for Blue, so the window has to remember the rate and hand it to
    // the visual it loads.
    Window().ChooseMenuCommand(cmdid::kFirstVisualPlugin);
    EXPECT_EQ(Log().lastRate, 22050);
}

TEST_F(VisualWindowTest, TheWindowFollowsTheMainWindowAsMoveWithOvSays) {
    const struct {
        int mode;
        const char* what;
    } cases[] = {{1, "docked"}, {2, "kept offset"}, {0, "left alone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.profile->WriteInt("Visual", "MoveWithOv", c.mode);
        // This stored offset does not decide the result, since the window is moved by hand below
        // before the main window moves again.
        env.profile->WriteInt("VisualDlg", "FramePosX", 30);
        env.profile->WriteInt("VisualDlg", "FramePosY", 40);
        StartWith("Green", 1);
        frame->move(100, 50);
        Pump();
        Window().move(700, 500);
        Pump();
        const QPoint before = Window().pos();
        frame->move(160, 90);
        Pump();
        const QRect main = frame->frameGeometry();
        EXPECT_EQ(main.topLeft(), QPoint(160, 90));
        // Docked means the column just past the frame; x + width is used because QRect::right() is
        // one less. With a kept offset, (700, 500) less (100, 50) is (600, 450), so the move to
        // (160, 90) gives (760, 540).
        const QPoint expected = c.mode == 1   ? QPoint(main.x() + main.width(), main.y())
                                : c.mode == 2 ? QPoint(160, 90) + (before - QPoint(100, 50))
                                              : before;
        EXPECT_EQ(Window().pos(), expected);
        Stop();
    }
}

// The 全般 page's choice holds from its OK on, without a restart: told to dock, the window
// goes beside the main window at once and stays there as the main window moves; told to
// stay apart, it stays where the user leaves it.
TEST_F(VisualWindowTest, AMoveWithOvChosenInTheCustomizeSheetActsAtOnce) {
    env.profile->WriteInt("Visual", "MoveWithOv", 0);
    StartWith("Green", 1);
    frame->move(100, 50);
    Pump();
    Window().move(700, 500);
    Pump();
    const auto choose = [&](const char* radio) {
        // The watch has to exist before the command runs, because the sheet is modal and
        // RunCommand() returns only after it has closed.
        WhenModal<CustomizeSheet> watch([&](CustomizeSheet* sheet) {
            Press(sheet->findChild<QRadioButton*>(QString::fromLatin1(radio)));
            Press(DialogButton(sheet, QDialogButtonBox::Ok));
        });
        frame->RunCommand(cmdid::kCustomize);
        EXPECT_TRUE(watch.Fired());
        Pump();
    };
    // Worked out anew at each call, since the main window moves between the checks.
    const auto docked = [&] {
        const QRect main = frame->frameGeometry();
        return QPoint(main.x() + main.width(), main.y());
    };

    choose("moveRightSideRadio");
    EXPECT_EQ(Setting("Visual", "MoveWithOv"), 1);
    // Checked before the main window moves, so it is the OK alone that docked the window.
    EXPECT_EQ(Window().pos(), docked());
    frame->move(160, 90);
    Pump();
    EXPECT_EQ(Window().pos(), docked());

    choose("moveApartRadio");
    EXPECT_EQ(Setting("Visual", "MoveWithOv"), 0);
    Window().move(650, 450);
    Pump();
    frame->move(120, 70);
    Pump();
    EXPECT_EQ(Window().pos(), QPoint(650, 450));
    Stop();
}

// Before the user has placed it, a window that keeps its offset opens beside the main window,
// not over its menu bar.
TEST_F(VisualWindowTest, AWindowNeverPlacedOpensBesideTheMainWindow) {
    StartWith("Green", 1);
    // MoveWithOv is not written here, so its default of 2, the kept offset, applies. The second
    // move shows that the place beside the main window is kept as that offset.
    for (const QPoint place : {QPoint(100, 50), QPoint(160, 90)}) {
        frame->move(place);
        Pump();
    }
    const QRect main = frame->frameGeometry();
    EXPECT_EQ(Window().pos(), QPoint(main.x() + main.width(), main.y()));
    Stop();
}

// A window that does not follow the main window opens where it was closed.
TEST_F(VisualWindowTest, ClosingWritesThePlaceAndThePlugInWhichTheNextStartTakes) {
    env.profile->WriteInt("Visual", "MoveWithOv", 0);
    StartWith("Green", 1);
    // Blue differs from the plug-in the test started with, so finding it in the profile proves
    // that closing wrote the current choice.
    Window().ChooseMenuCommand(cmdid::kFirstVisualPlugin);
    Window().move(210, 170);
    Pump();
    ASSERT_TRUE(frame->close());
    EXPECT_EQ(Setting("VisualDlg", "PosX"), 210);
    EXPECT_EQ(Setting("VisualDlg", "PosY"), 170);
    EXPECT_EQ(env.profile->GetString("VisualDlg", "Plugin", ""), "Blue");
    // The frame is closed but still exists until Stop(), so its monitor can be asked whether the
    // ticker has ended.
    EXPECT_FALSE(Window().Monitor().Ticker().Running());
    Stop();

    // Start() and not StartWith(), which would write Green over the plug-in just saved.
    Start();
    Pump();
    EXPECT_EQ(Window().CurrentName(), "Blue");
    EXPECT_EQ(Window().pos(), QPoint(210, 170));
}

}  // namespace
}  // namespace orvando::test
