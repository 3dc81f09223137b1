// The main window over a real document: menu and tool bar states, the status bar moved by
// the posted commands of real runs, Cancel, dropped files, hand-offs from later starts,
// closing and placement, the frame's own commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <thread>

#include <unistd.h>

#include "app/command_ids.h"
#include "effects/effect_table.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/customize_sheet.h"
#include "ui/format_dialog.h"
#include "ui/frame_bars.h"
#include "ui/orvando_view.h"
#include "ui/port_dialogs.h"
#include "ui/progress_window.h"
#include "ui/system_monitor.h"
#include "view/wave_view_model.h"

namespace orvando::test {
namespace {

using cmdid::kAverage;
using cmdid::kHelp;
using cmdid::kHomePage;
using cmdid::kMultimedia;
using cmdid::kQuestionnaire;
using cmdid::kQuillet;
using cmdid::kReadMe;
using cmdid::kSelectionLock;
using cmdid::kSystemMonitor;
using cmdid::kVolumeControl;
using cmdid::kZoomIn;

// Records the addresses the desktop would have been asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    // Kept in the order the calls came, so a test can check by index which command opened which
    // address.
    QList<QUrl> opened;
  public slots:
    // QDesktopServices finds this by the name "Open" given to setUrlHandler and invokes it through
    // the meta-object system. It therefore has to stay a slot with this name, in a class with
    // Q_OBJECT.
    void Open(const QUrl& url) { opened << url; }
};

// A drop of one file on the window, as the desktop delivers it.
void Drop(QWidget& window, const std::string& path, Qt::KeyboardModifiers modifiers = {}) {
    // The events hold a pointer to this data and do not own it. It can live on the stack because
    // sendEvent delivers both events before it returns.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    // A window receives a drop only after it has accepted the drag's entry, so the entry is sent
    // and checked first. A failed ASSERT here leaves this helper only; the calling test goes on.
    QApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(&window, &drop);
}

// Finds a status bar label by its exact text, padding blanks included, so a caller writes "
// Stereo  " and not "Stereo". Returns null when no label shows the text at that moment.
QLabel* PaneShowing(CMainFrame& frame, const QString& text) {
    for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

// Adds a stereo wave of 20,000 frames to the frame fixture but does not start the window. Each
// test calls Start() itself, after it has put in place the plug-ins or settings that are read at
// start.
struct MainFrameTest : FrameFixture {
    std::string wave;

    void SetUp() override {
        // GoogleTest calls the most derived SetUp and no other, so the base version has to be
        // called here. It makes the private runtime folder that Start() passes to ClaimInstance.
        FrameFixture::SetUp();
        wave = env.dir / "take.wav";
        // Tests count on this length: joining a 5,000-frame file gives 25,000, and a selection
        // dragged past the end must stop at 20,000.
        WriteStaircase(wave, 20000);
    }
    void InstallAll() {
        for (const char* plugin :
             {"Kfx/Bandlimit.kfx", "Kfx/Compressor.kfx", "Kfx/Overpress.kfx", "Kfx/fx17.kfx",
              "Kan/Max.kan", "Kan/MeanLevel.kan", "Kan/FitMean.kan"})
            env.InstallPlugin(plugin);
    }
    // Writes the whole wave's range straight into the store, without a command or the mouse. The
    // end is exclusive: for 20,000 frames the range is 0 to 20,000. The local has to be a
    // reference, as a copy would leave the document's selection as it was.
    void SelectAll() {
        SelectionRange& selection = Doc().Store().Selection();
        selection.start = 0;
        selection.end = Doc().Store().Format().GetLength();
    }
};

// ---- menus and tool bar ----

TEST_F(MainFrameTest, MenusShowTheDocumentsStateWhenTheyOpen) {
    InstallAll();
    Start();
    // One row per command, one column per document state; true means the menu item is enabled in
    // that state.
    struct Case {
        uint32_t id;
        bool empty, wave, selection, busy;
    } const cases[] = {
        {cmdid::kNew, true, true, true, false},
        {cmdid::kOpen, true, true, true, false},
        {cmdid::kSaveAs, false, true, true, false},
        {cmdid::kCut, false, false, true, false},
        {cmdid::kFadeIn, false, false, true, false},
        {cmdid::kUndo, false, false, false, false},
        {cmdid::kExit, true, true, true, false},
        {cmdid::kNormalize, false, true, true, false},
        {cmdid::kBandlimit, false, true, true, false},
        {kAverage, false, true, true, false},
        // The frame's own commands do not depend on the document.
        {kReadMe, true, true, true, true},
        {kSystemMonitor, true, true, true, true},
        // The view's zoom only reads the peak summary, so it works while a job runs; snapping
        // reads the wave, which a job's worker owns.
        {kZoomIn, true, true, true, true},
        {cmdid::kZoomSelection, false, true, true, true},
        {cmdid::kSnapBoth, false, true, true, false},
    };
    // The pointer to member picks the column, so one loop serves all four states. With &Case::wave
    // the row of kCut expects false, with &Case::selection true.
    auto check = [&](const char* state, bool Case::*expected) {
        for (const Case& c : cases)
            EXPECT_EQ(ItemEnabled(c.id), c.*expected) << state << " " << c.id;
    };
    // The states build on one another: nothing open, then a wave, then a selection over it, then a
    // job. The busy column is therefore measured with a wave and a selection present, which is why
    // kZoomSelection is still expected on there.
    check("no wave", &Case::empty);
    Open(wave);
    check("wave", &Case::wave);
    SelectAll();
    check("selection", &Case::selection);
    // Setting the flag by hand stands in for a running job, without a worker that could finish in
    // the middle of the checks. It has to be cleared before the edit below, because Fade In is
    // itself off while the flag is set.
    Doc().BusyFlag().store(1);
    check("job running", &Case::busy);
    Doc().BusyFlag().store(0);

    // An edit makes Undo available.
    frame->RunCommand(cmdid::kFadeIn);
    // The edit's job has to end and its posts have to arrive before the menu can show the new
    // version.
    Settle();
    EXPECT_TRUE(ItemEnabled(cmdid::kUndo));
}

TEST_F(MainFrameTest, ToolBarButtonsFollowTheSameRules) {
    Start();
    // The order matters: states() answers in this order, and the expected lists below are read by
    // position. The fourth value, for example, is Save As.
    const uint32_t buttons[] = {cmdid::kNew,    cmdid::kOpen,     cmdid::kSave, cmdid::kSaveAs,
                                cmdid::kUndo,   cmdid::kRedo,     kZoomIn,      kSelectionLock,
                                kSystemMonitor, cmdid::kCustomize};
    // Each button is the command's own action, directly or behind a drop-down arrow.
    QList<QAction*> shown = frame->MainToolBar()->actions();
    // A button behind a drop-down arrow is a widget in the bar, so its command is its default
    // action. Plain buttons turn up here a second time, which does no harm to a contains() test.
    for (QToolButton* tool : frame->MainToolBar()->findChildren<QToolButton*>())
        shown << tool->defaultAction();
    for (uint32_t id : buttons) {
        ASSERT_NE(frame->CommandAction(id), nullptr) << id;
        EXPECT_TRUE(shown.contains(frame->CommandAction(id))) << id;
    }
    // Menus refresh their items when they are about to open; a tool bar has no such moment, so the
    // states are refreshed explicitly before they are read.
    auto states = [&] {
        frame->UpdateCommandStates();
        std::vector<bool> enabled;
        for (uint32_t id : buttons)
            enabled.push_back(frame->CommandAction(id)->isEnabled());
        return enabled;
    };
    // New, Open, the view's zoom and lock, the system monitor and the customize sheet.
    EXPECT_EQ(states(),
              (std::vector<bool>{true, true, false, false, false, false, true, true, true, true}));
    Open(wave);
    // Against the list before, Save As alone has changed. Save, Undo and Redo stay off because the
    // wave has just been opened and not edited.
    EXPECT_EQ(states(),
              (std::vector<bool>{true, true, false, true, false, false, true, true, true, true}));
    Doc().BusyFlag().store(1);
    // The first six depend on the document and go off together, New and Open included. The last
    // four keep working during a job.
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false, false, true, true,
                                           true, true}));
    // Cleared before the test ends, because Stop() in TearDown first waits for the document to be
    // idle.
    Doc().BusyFlag().store(0);
}

TEST_F(MainFrameTest, TheOptionMenuAndTheLastButtonOpenTheCustomizeSheet) {
    Start();
    EXPECT_TRUE(InMenu({"&Option"}, cmdid::kCustomize));
    EXPECT_TRUE(ItemEnabled(cmdid::kCustomize));
    const QList<QAction*> items = frame->MenuItems(cmdid::kCustomize);
    ASSERT_FALSE(items.isEmpty());
    QList<QAction*> buttons = frame->MainToolBar()->actions();
    ASSERT_FALSE(buttons.isEmpty());
    QAction* last = buttons.back();
    frame->UpdateCommandStates();
    EXPECT_TRUE(last->isEnabled());
    for (QAction* opener : {items.front(), last}) {
        // The watch has to exist before the trigger: the sheet is modal, so trigger() comes back
        // only after the callback has pressed Cancel. Each opener gets a watch of its own, so the
        // first one's sheet cannot count for the second.
        WhenModal<CustomizeSheet> watch([](CustomizeSheet* sheet) {
            EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8("カスタマイズ"));
            Press(DialogButton(sheet, QDialogButtonBox::Cancel));
        });
        opener->trigger();
        // Checked without pumping events, so the sheet must have opened and closed within
        // trigger() itself.
        EXPECT_TRUE(watch.Fired()) << opener->text().toStdString();
    }
}

TEST_F(MainFrameTest, CommandsOfMissingPlugInsLeaveTheMenus) {
    env.InstallPlugin("Kfx/Compressor.kfx");
    env.InstallPlugin("Kan/Max.kan");
    // A plug-in that no command names gets a menu item of its own.
    std::filesystem::copy_file(BuiltFile("Kfx/Bandlimit.kfx"),
                               env.folders.program + "Kfx/Extra.kfx");
    Start();
    EXPECT_TRUE(InMenu({"&Dynamics", "&Compressor"}, cmdid::kCompressor));
    EXPECT_FALSE(InMenu({"&Dynamics", "&Compressor"}, cmdid::kOverpress));
    // Bandlimit's code is in the folder, but under the name Extra.kfx. The command still leaves
    // the menu: a plug-in is matched to its command by file name, not by content.
    EXPECT_FALSE(InMenu({"&Filter"}, cmdid::kBandlimit));
    EXPECT_FALSE(InMenu({"&Dynamics"}, cmdid::kVolume));         // fx01.kfx
    EXPECT_FALSE(InMenu({"&Edit"}, cmdid::kSampleRateConvert));  // its filter fx17.kfx is missing
    EXPECT_FALSE(InMenu({"&Analysis"}, kAverage));               // MeanLevel.kan is missing
    EXPECT_TRUE(InMenu({"&Dynamics"}, cmdid::kNormalize));       // not a row: it stays
    EXPECT_TRUE(InMenu({"&Edit", "&Fade"}, cmdid::kRealFade));   // disabled, not removed

    const EffectRow* found = nullptr;
    // No constant names the command of an extra plug-in, so its id is taken from the effect
    // table's row for that file.
    for (const EffectRow& row : Doc().Effects().EffectRows())
        if (row.file == "Extra.kfx") found = &row;
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(InMenu({"E&tc", "Plug-ins"}, found->command));
    EXPECT_EQ(frame->MenuItems(found->command).front()->text(), "Extra");
    // The new item follows the rule of the other effects and needs a wave, so one is opened before
    // the state is checked.
    Open(wave);
    EXPECT_TRUE(ItemEnabled(found->command));

    // Menus left without a command go too; the others stay.
    auto titleShown = [&](const QString& title) {
        // Compares the title with its ampersand. A title that is not in the menu bar at all also
        // gives false, so a false result means hidden or gone.
        for (QAction* top : frame->menuBar()->actions())
            if (top->text() == title) return top->isVisible();
        return false;
    };
    EXPECT_FALSE(titleShown("&Space"));
    EXPECT_TRUE(titleShown("E&tc"));
    EXPECT_TRUE(titleShown("&File"));
}

TEST_F(MainFrameTest, KeysRunTheirCommands) {
    Start();
    QAction* open = frame->CommandAction(cmdid::kOpen);
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(frame->CommandAction(cmdid::kInsertSilence)->shortcut(),
              QKeySequence(Qt::Key_Insert));
    // Keys of commands without an item of their own have actions all the same.
    ASSERT_NE(frame->CommandAction(33050), nullptr);  // Ctrl+E, the view's edit menu
    EXPECT_EQ(frame->CommandAction(33050)->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
}

// What the program lacks (a player, a visual window) leaves its commands listed and off; the
// part, once registered with the window's router, switches them on, check marks included.
TEST_F(MainFrameTest, APartThatTheProgramGainsSwitchesItsCommandsOn) {
    struct Part : CommandTarget {
        bool on = false;
        std::vector<uint32_t> ran;
        bool IsChecked(uint32_t) const override { return on; }
        bool Run(uint32_t id) override {
            ran.push_back(id);
            on = !on;
            return true;
        }
    } player, visual;
    Start();
    Open(wave);
    // The window has its visual window now: take it away to see a program without one.
    frame->Router().SetTarget(CommandOwner::VisualWindow, nullptr);
    frame->UpdateCommandStates();
    QAction* play = frame->CommandAction(cmdid::kPlay);
    QAction* useVisual = frame->CommandAction(cmdid::kUseVisual);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(useVisual, nullptr);
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(useVisual->isEnabled());
    EXPECT_TRUE(useVisual->isCheckable());
    frame->RunCommand(cmdid::kPlay);  // disabled: nothing to run it

    frame->Router().SetTarget(CommandOwner::Player, &player);
    frame->Router().SetTarget(CommandOwner::VisualWindow, &visual);
    frame->UpdateCommandStates();
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(useVisual->isEnabled());
    play->trigger();
    useVisual->trigger();
    EXPECT_EQ(player.ran, std::vector<uint32_t>{cmdid::kPlay});
    EXPECT_EQ(visual.ran, std::vector<uint32_t>{cmdid::kUseVisual});
    EXPECT_TRUE(useVisual->isChecked());
    EXPECT_FALSE(play->isCheckable());

    frame->Router().SetTarget(CommandOwner::Player, nullptr);
    frame->Router().SetTarget(CommandOwner::VisualWindow, nullptr);
    frame->UpdateCommandStates();
    EXPECT_FALSE(play->isEnabled());
}

TEST_F(MainFrameTest, TheViewHasTheKeysFromTheStart) {
    Start();
    Open(wave);
    // focusWidget() answers for the active window, so the frame is made active first. The ASSERT
    // that follows also guards the key events below, which are sent to whatever widget it returns.
    QApplication::setActiveWindow(frame.get());
    ASSERT_EQ(QApplication::focusWidget(), frame->ViewArea());
    // Shift+Right is the view's own key: the selection grows by a column.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_GT(Doc().Store().Selection().end, 0u);
    // Page Down is the main window's key for Zoom Out, which the view carries out.
    const QString zoom = frame->PaneText(CMainFrame::kPaneZoom);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_NE(frame->PaneText(CMainFrame::kPaneZoom), zoom);
}

TEST_F(MainFrameTest, TheViewFollowsAnEditAndItsUndo) {
    Start();
    Open(wave);  // 20,000 frames, fitted to the view
    COrvandoView& view = *frame->View();
    WaveViewModel& model = view.Model();
    // Builds the events by hand so that the held buttons are explicit: a move with the left button
    // held is a drag, and a release reports no button held, because Qt gives the state after the
    // event.
    auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPoint at(x, 200);
        QMouseEvent event(type, QPointF(at), QPointF(view.mapToGlobal(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    // The pixel column where the wave ends, from which the other positions follow. With the end at
    // 600, the selection starts at column 300, about 10,000 frames remain after Delete, and column
    // 450 then lies past the shortened wave.
    const int end = model.FrameToPixel(20000, true);
    ASSERT_GT(end, 100);
    // The second half of the wave, selected with the mouse, then deleted.
    mouse(QEvent::MouseButtonPress, end / 2, Qt::LeftButton);
    // The drag goes 20 pixels past the wave's end on purpose; the selection must stop at the last
    // frame, as the ASSERT on its end checks.
    mouse(QEvent::MouseMove, end + 20, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, end + 20, Qt::NoButton);
    const SelectionRange selected = Doc().Store().Selection();
    ASSERT_EQ(selected.end, 20000u);
    frame->RunCommand(cmdid::kDelete);
    Settle();
    // The selection reached the end of the wave, so what remains is exactly the part before its
    // start.
    ASSERT_EQ(Doc().Store().Format().GetLength(), selected.start);
    // repaint() draws at once, where update() would merely schedule it. The back buffer read below
    // would otherwise still hold the picture from before the edit.
    view.repaint();
    // What was the wave's last quarter is now beyond its end: the grey fill.
    const QColor beyond(200, 200, 200);
    const int column = end * 3 / 4;
    EXPECT_EQ(view.BackBuffer().pixelColor(column, 100), beyond);
    // The wave's new end must be left of the column tested, which also shows that the shorter wave
    // was not stretched to fill the view again.
    EXPECT_LT(model.FrameToPixel(Doc().Store().Format().GetLength(), true), column);

    frame->RunCommand(cmdid::kUndo);
    Settle();
    ASSERT_EQ(Doc().Store().Format().GetLength(), 20000u);
    view.repaint();
    EXPECT_NE(view.BackBuffer().pixelColor(column, 100), beyond);
    // The same frame is back at the same pixel, so the edit and its undo left the view's scale and
    // scroll position as they were.
    EXPECT_EQ(model.FrameToPixel(20000, true), end);
}

// ---- posted commands and the status bar ----

TEST_F(MainFrameTest, FormatProgressAndJobDoneMoveTheStatusBar) {
    Start();
    QProgressBar* bar = frame->ProgressBar();
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneChannels), " No  File ");
    EXPECT_TRUE(bar->isHidden());

    // The format travels in one number: the channels count in ones, the bits in sixteens and the
    // rate in units of 4096. Here 2 + 256 + 180,633,600 makes 180,633,858; the lowest four binary
    // digits give back 2, the next eight 16, and the rest 44100.
    Post(cmd::kFormatStatus, 2 + 16 * 16 + 4096 * 44100);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneChannels), "  Stereo  ");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneBits), " 16 Bit ");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneRate), " 44100 Hz");
    EXPECT_EQ(frame->ScaleBar()->Channels(), 2);
    // Zero bits and rate leave their panes alone.
    Post(cmd::kFormatStatus, 1);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneChannels), "   Mono   ");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneBits), " 16 Bit ");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneRate), " 44100 Hz");
    EXPECT_EQ(frame->ScaleBar()->Channels(), 1);

    Post(cmd::kProgress, 37);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 37);
    // The percent is padded to three places after a leading blank, so 37 has two blanks in front
    // and 100 has one.
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneProgress), "  37 % Fin.");
    Post(cmd::kProgress, 100);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneProgress), " 100 % Fin.");

    // 0 hides the bar without writing the pane or counting as shown.
    Post(cmd::kProgress, 0);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneProgress), " 100 % Fin.");

    // The end of a job replaces the percentage with the elapsed seconds, to two decimals.
    Post(cmd::kJobFinished);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(QRegularExpression("^  \\d+\\.\\d\\d sec$")
                    .match(frame->PaneText(CMainFrame::kPaneProgress))
                    .hasMatch())
        << frame->PaneText(CMainFrame::kPaneProgress).toStdString();
    // The same percent once more changes nothing.
    const QString elapsed = frame->PaneText(CMainFrame::kPaneProgress);
    // The last percentage shown is still 100, since the 0 in between did not count. This report is
    // therefore dropped; taken as new, it would bring the bar back and write over the seconds.
    Post(cmd::kProgress, 100);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneProgress), elapsed);
}

// Rates are unsigned: the largest a wave header holds shows as itself.
TEST_F(MainFrameTest, TheRatePaneShowsEveryRateAWaveCanHold) {
    const std::string wave = env.dir / "fast.wav";
    // This is 2 to the power of 32, less one. Held in a signed 32-bit number at some point on the
    // way to the pane, it would show as -1.
    WriteStaircase(wave, 1000, 4294967295u);
    Start();
    Open(wave);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneRate), " 4294967295 Hz");
}

// Pane 1 shows how long the last job took, with the progress window or without it; the
// time between jobs is no job's.
TEST_F(MainFrameTest, TheElapsedPaneShowsTheLastJobsDuration) {
    const std::string longer = env.dir / "longer.wav";
    WriteStaircase(longer, 8 * 65536);
    Start();
    // The order matters: the first job opens the file that the others work on, and the copy uses
    // the selection made for Reverse.
    const struct {
        const char* job;
        std::function<void()> run;
    } jobs[] = {
        {"the opening scan", [&] { frame->OpenDocument(longer); }},
        {"Reverse, with the progress window",
         [&] {
             SelectAll();
             frame->RunCommand(cmdid::kReverse);
         }},
        {"the background copy", [&] { frame->RunCommand(cmdid::kCopy); }},
        {"Re&Draw's scan", [&] { frame->RunCommand(cmdid::kReDraw); }},
    };
    using Clock = std::chrono::steady_clock;
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.job);
        // Idle time that must not be counted. If the pane measured from the end of the previous
        // job, a job of 0.05 s would show about 0.35 s and fail the comparison below.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point start = Clock::now();
        job.run();
        // Inside the measured span, so that the finished job's post has reached the pane and the
        // time taken here is an upper limit for what the pane may show.
        Settle();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const QRegularExpressionMatch shown =
            QRegularExpression("^  (\\d+\\.\\d\\d) sec$")
                .match(frame->PaneText(CMainFrame::kPaneProgress));
        ASSERT_TRUE(shown.hasMatch()) << frame->PaneText(CMainFrame::kPaneProgress).toStdString();
        // Rounding to two decimals can raise the shown time by half a hundredth at most: 0.047 s
        // shows as 0.05, within the limit of 0.052.
        EXPECT_LE(shown.captured(1).toDouble(), took + 0.005);
    }
}

TEST_F(MainFrameTest, ARealRunMovesTheBarAndTheProgressWindow) {
    const std::string longer = env.dir / "longer.wav";
    WriteStaircase(longer, 20 * 65536);
    Start();
    Open(longer);
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneChannels), "  Stereo  ");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneRate), " 44100 Hz");
    SelectAll();

    // The worker stops at its first report until the window has shown it.
    std::atomic<bool> seen{false};
    ProgressWindow* window = nullptr;
    QString pane, remaining;
    int value = 0;
    // Unlike the watches that press a button, this one just keeps the pointer and leaves the
    // window open, so the run can go to its end.
    WhenModal<ProgressWindow> watch([&](ProgressWindow* w) { window = w; });
    QTimer look;
    // The timer fires in the event loop that runs while the progress window is up, when RunCommand
    // has not yet returned. It waits until the window exists and the bar is visible, takes one set
    // of readings and stops, so later reports cannot replace them.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!window || frame->ProgressBar()->isHidden()) return;
        pane = frame->PaneText(CMainFrame::kPaneProgress);
        remaining = window->RemainingText()->text();
        value = frame->ProgressBar()->value();
        look.stop();
        // Set last, because it releases the worker. The readings above have to be complete before
        // the run moves on.
        seen.store(true);
    });
    look.start(1);
    // The first wait holds back the report until the progress window is up; the second holds the
    // worker until the timer has read the display. Without them a quick run could be over before
    // anything was seen. Both give up after ten seconds, so a fault ends in a failed check and not
    // in a hang.
    gate.Arm([&] { ProgressGate::WaitFor([&] { return Doc().Progress().IsUp(); }); },
             [&] { ProgressGate::WaitFor([&] { return seen.load(); }); });
    frame->RunCommand(cmdid::kFadeIn);
    Settle();

    EXPECT_TRUE(gate.Held());
    ASSERT_TRUE(seen.load());
    EXPECT_GT(value, 0);
    // The pane must show the same number as the bar; a value of 5 gives "   5 % Fin.", with three
    // blanks in front.
    EXPECT_EQ(pane, QString::asprintf(" %3d %% Fin.", value));
    EXPECT_FALSE(remaining.isEmpty());
    // Done: the bar is gone, the pane shows the seconds the job took, the edit is a version.
    EXPECT_TRUE(frame->ProgressBar()->isHidden());
    EXPECT_TRUE(frame->PaneText(CMainFrame::kPaneProgress).endsWith(" sec"));
    EXPECT_TRUE(Doc().Store().CanUndo());
}

TEST_F(MainFrameTest, CancelInTheProgressWindowAbortsTheRun) {
    const std::string longer = env.dir / "longer.wav";
    WriteStaircase(longer, 20 * 65536);
    Start();
    Open(longer);
    SelectAll();
    // The wave's bytes before the run, to show at the end that an aborted fade left the current
    // version untouched.
    const auto before = ReadAll(Doc().Store().GetVersionPath(WaveStore::Version::Current));

    WhenModal<ProgressWindow> watch([&](ProgressWindow* w) { Press(w->CancelButton()); });
    std::atomic<int32_t>& abort = Doc().Store().AbortFlag();
    // Nothing has to happen before the report, and the gate accepts an empty function. Afterwards
    // the worker waits until Cancel has set the abort flag; otherwise the fade could finish before
    // the button is pressed.
    gate.Arm(nullptr, [&] { ProgressGate::WaitFor([&] { return abort.load() != 0; }); });
    frame->RunCommand(cmdid::kFadeIn);
    Settle();

    EXPECT_TRUE(watch.Fired());
    EXPECT_TRUE(gate.Held());
    // An aborted run leaves no trace: no version to undo to, no mark of a change, and the same
    // bytes as before.
    EXPECT_FALSE(Doc().Store().CanUndo());
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(ReadAll(Doc().Store().GetVersionPath(WaveStore::Version::Current)), before);
}

TEST_F(MainFrameTest, ADoubleClickOnTheChannelOrBitsPaneAsksForTheOutFormat) {
    Start();
    Open(wave);
    for (const QString& text : {QStringLiteral("  Stereo  "), QStringLiteral(" 16 Bit ")}) {
        QLabel* pane = PaneShowing(*frame, text);
        ASSERT_NE(pane, nullptr) << text.toStdString();
        WhenModal<FormatDialog> watch([](FormatDialog* dialog) { dialog->reject(); });
        QTest::mouseDClick(pane, Qt::LeftButton);
        // The dialog need not be open when the double click returns, so events are pumped until
        // the watch has closed it.
        EXPECT_TRUE(PumpUntil([&] { return watch.Fired(); })) << text.toStdString();
    }
    ShowCounter<FormatDialog> shown;
    QTest::mouseDClick(PaneShowing(*frame, " 44100 Hz"), Qt::LeftButton);
    // Delivers what the double click may have posted. Without this the count would be 0 even if
    // the rate pane did ask for the dialog.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shown.count, 0);
}

// ---- dropped files ----

TEST_F(MainFrameTest, ADroppedWaveAsksWhatToDoAndTheChoiceActs) {
    const std::string other = env.dir / "other.wav";
    WriteStaircase(other, 5000);
    Start();
    Open(wave);

    // The choices in order, Open preselected, the two that need a range greyed.
    QStringList texts;
    std::vector<bool> enabled;
    bool openChecked = false;
    {
        WhenModal<ChoiceDialog> watch([&](ChoiceDialog* dialog) {
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
                texts << radio->text();
                enabled.push_back(radio->isEnabled());
                if (radio->text() == "&Open") openChecked = radio->isChecked();
            }
            Press(ButtonNamed<QRadioButton>(dialog, "&After Connect"));
            Press(DialogButton(dialog, QDialogButtonBox::Ok));
        });
        Drop(*frame, other);
        EXPECT_TRUE(PumpUntil([&] { return watch.Fired(); }));
        Settle();
    }
    EXPECT_EQ(texts, (QStringList{"&Open", "&Paste", "&Mix", "&Real Mix", "&Cross Fade",
                                  "&Before Connect", "&After Connect", "&Copy"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, false, false, true, true, true}));
    EXPECT_TRUE(openChecked);
    EXPECT_EQ(Doc().Store().Format().GetLength(), 25000u);
    EXPECT_EQ(Doc().Title(), "take.wav");

    // With a range both are offered; Cancel does nothing.
    SelectAll();
    {
        WhenModal<ChoiceDialog> watch([&](ChoiceDialog* dialog) {
            EXPECT_TRUE(ButtonNamed<QRadioButton>(dialog, "&Real Mix")->isEnabled());
            EXPECT_TRUE(ButtonNamed<QRadioButton>(dialog, "&Cross Fade")->isEnabled());
            dialog->reject();
        });
        Drop(*frame, other);
        EXPECT_TRUE(PumpUntil([&] { return watch.Fired(); }));
        Settle();
    }
    EXPECT_EQ(Doc().Store().Format().GetLength(), 25000u);

    // OK on "&Open" opens the dropped file as the document (nothing to save: say No).
    {
        WhenModal<ChoiceDialog> watch(
            [&](ChoiceDialog* dialog) { Press(DialogButton(dialog, QDialogButtonBox::Ok)); });
        WhenModal<QMessageBox> save([](QMessageBox* box) { Press(box->button(QMessageBox::No)); });
        Drop(*frame, other);
        EXPECT_TRUE(PumpUntil([&] { return Doc().Title() == "other.wav"; }));
        Settle();
    }
    EXPECT_EQ(Doc().Store().Format().GetLength(), 5000u);
    EXPECT_EQ(ShownTitle(), "Orvando - other.wav");
}

TEST_F(MainFrameTest, ShiftOrNoWaveOpensTheDroppedWaveWithoutAsking) {
    const std::string other = env.dir / "other.wav";
    WriteStaircase(other, 5000);
    Start();
    // Counts from before the first drop, so a choice dialog in either case would be noticed: with
    // no wave open, or with Shift held over an open one.
    ShowCounter<ChoiceDialog> asked;
    Drop(*frame, wave);  // no wave open yet
    EXPECT_TRUE(PumpUntil([&] { return Doc().Title() == "take.wav"; }));
    Settle();
    Drop(*frame, other, Qt::ShiftModifier);
    EXPECT_TRUE(PumpUntil([&] { return Doc().Title() == "other.wav"; }));
    Settle();
    EXPECT_EQ(asked.count, 0);
    EXPECT_EQ(Doc().Store().Format().GetLength(), 5000u);
}

TEST_F(MainFrameTest, ADroppedBitmapBecomesTheViewsBackground) {
    // The extension is in capitals to show that the file type is recognised whatever the case of
    // its letters.
    const std::string picture = env.dir / "Back.BMP";
    // Two bytes are enough, because the checks concern the stored path and the notice to the view,
    // not whether the picture can be drawn.
    WriteAll(picture, "BM");
    Start();
    Open(wave);
    PostRecorder view;
    // The recorder takes the view's place as receiver, so the notice can be counted.
    poster.Register(Target::View, &view);
    ShowCounter<QDialog> dialogs;
    Drop(*frame, picture);
    EXPECT_TRUE(PumpUntil([&] { return view.Count(cmd::kDrawSettingsChanged) == 1; }));
    // The recorder is a local of this test and the poster outlives it, so the registration is
    // removed before the recorder goes.
    poster.Register(Target::View, nullptr);
    EXPECT_EQ(env.profile->GetString("Customize", "BackBmp", ""), picture);
    EXPECT_EQ(dialogs.count, 0);
    EXPECT_EQ(Doc().Title(), "take.wav");
}

// ---- later starts ----

TEST_F(MainFrameTest, ALaterStartHandsItsFileToTheWindow) {
    const std::string second = env.dir / "second.wav";
    WriteStaircase(second, 3000);
    Start();
    Open(wave);

    bool laterRuns = true;
    std::thread later([&] { laterRuns = Application(env.folders).ClaimInstance(second, runtime); });
    EXPECT_TRUE(PumpUntil([&] { return Doc().Title() == "second.wav"; }));
    later.join();
    Settle();
    EXPECT_FALSE(laterRuns);
    EXPECT_EQ(Doc().Store().Format().GetLength(), 3000u);
    EXPECT_EQ(ShownTitle(), "Orvando - second.wav");
}

TEST_F(MainFrameTest, ASlowHandOffDoesNotHoldTheWindow) {
    const std::string second = env.dir / "second.wav";
    WriteStaircase(second, 3000);
    Start();
    Open(wave);
    // A client that sends its message a byte at a time, for seconds.
    const std::string path = env.dir / "a slow client's rather long file name.wav";
    // A hand-off is two 32-bit numbers, the tag and the path's length in bytes, followed by the
    // path without a terminating zero.
    const uint32_t head[2] = {SingleInstance::kHandOffTag, static_cast<uint32_t>(path.size())};
    const std::string message =
        std::string(reinterpret_cast<const char*>(head), sizeof head) + path;
    const int slow = test::ConnectToInstance(runtime);
    ASSERT_GE(slow, 0);
    std::atomic<bool> stop{false};
    // The file name and the 8 bytes of the head alone make 49 bytes, so at 100 ms a byte the
    // message takes close to 5 s, well over the 1.5 s allowed below.
    std::thread trickle([&] {
        for (size_t i = 0; i < message.size() && !stop.load(); ++i) {
            if (::write(slow, &message[i], 1) != 1) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Meanwhile a later start's file opens at once.
    const auto start = std::chrono::steady_clock::now();
    // Gives the slow client time to send a byte or two, so the later start arrives while that
    // message is still half read.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::thread later([&] { Application(env.folders).ClaimInstance(second, runtime); });
    EXPECT_TRUE(PumpUntil([&] { return Doc().Title() == "second.wav"; }));
    // The limit includes the pause of 150 ms. A window that served its clients one after another
    // would have to wait for the slow one and miss it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // Ends the slow client early, with its path still incomplete. The thread is joined before the
    // descriptor is closed, since it may be writing to it until then.
    stop.store(true);
    trickle.join();
    later.join();
    ::close(slow);
    Settle();
}

TEST_F(MainFrameTest, AHandOffThatIsNotAnExistingFileIsIgnored) {
    Start();
    Open(wave);
    ShowCounter<QDialog> dialogs;
    // Three paths that must not open: a file that does not exist, a folder, and a relative path.
    for (const std::string& path :
         {env.dir / "missing.wav", env.dir.Path(), std::string("relative.wav")}) {
        // The later start ends once the window has read its message.
        std::atomic<bool> ended{false};
        std::thread later([&] {
            Application(env.folders).ClaimInstance(path, runtime);
            ended.store(true);
        });
        // The flag is polled while events are pumped; joining straight away would block the thread
        // that has to read the message.
        EXPECT_TRUE(PumpUntil([&] { return ended.load(); })) << path;
        later.join();
        // Gives anything the message may have posted the chance to run, so that a wrongly opened
        // file or dialog would show in the checks after the loop.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dialogs.count, 0);
    EXPECT_EQ(Doc().Title(), "take.wav");
}

// ---- closing ----

TEST_F(MainFrameTest, CloseIsRefusedWhileAJobRunsAndStoresThePlacement) {
    Start();
    Open(wave);
    frame->move(10, 40);
    frame->resize(780, 700);  // within the test screen (800 x 800)
    Doc().BusyFlag().store(1);
    // close() returns false when the window refuses. The window must then stay visible and usable.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    Doc().BusyFlag().store(0);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "width", 0), 780);
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "height", 0), 700);
    // A closed window is hidden but not destroyed, so its position can still be asked for and
    // compared with the stored one.
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "left", 0), frame->x());
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "top", 0), frame->y());
    // The default of 7 tells a stored 0 from a missing entry; with a default of 0 the check would
    // pass even if nothing had been written.
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "Zoom", 7), 0);

    // The next window starts there; closed maximised it keeps that placement and says so.
    frame = std::make_unique<CMainFrame>(*app, poster, ui);
    EXPECT_EQ(frame->size(), QSize(780, 700));
    frame->showMaximized();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "Zoom", 0), 1);
    // The stored width is that of the normal window, not of the maximised one, so a later window
    // has a size to return to.
    EXPECT_EQ(env.profile->GetInt("WindowPosition", "width", 0), 780);
}

TEST_F(MainFrameTest, APlacementOutsideTheLimitsIsBroughtInside) {
    // Written before Start(), because the frame reads its placement when it is built.
    env.profile->WriteInt("WindowPosition", "width", 100);
    env.profile->WriteInt("WindowPosition", "height", 5000);
    Start();
    const QRect screen = frame->screen()->availableGeometry();
    // The width of 100 is raised to the minimum and the height of 5000 cut to the screen's; each
    // side is corrected separately.
    EXPECT_EQ(frame->size(), QSize(CMainFrame::kMinWidth, screen.height()));
}

// A stored placement comes back as it was while it fits the screen, however large; it is made
// no larger than the screen and brought onto it, and never smaller than the least size.
TEST(MainFramePlacementTest, AStoredPlacementIsFittedToTheScreen) {
    // The fitting is a static function of two rectangles, so these cases need neither a window nor
    // a screen of this size.
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        // The window on the vanished screen keeps its size and moves until it touches the far
        // edges: 1920 - 800 = 1120 and 1080 - 600 = 480. The one of 2500 x 1200 is first cut to
        // the screen's size, which leaves 0,0 as the one position that fits.
        QRect stored, placed;
    } cases[] = {
        {{30, 40, 800, 600}, {30, 40, 800, 600}},
        {{10, 20, 1300, 900}, {10, 20, 1300, 900}},  // larger than 1152 x 864: kept
        {{0, 0, 100, 5000}, {0, 0, 640, 1080}},
        {{3000, 2000, 800, 600}, {1120, 480, 800, 600}},  // a screen that is gone
        {{-50, -10, 2500, 1200}, {0, 0, 1920, 1080}},
    };
    // Compared as text so that a failure prints readable numbers instead of raw bytes.
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(CMainFrame::FitPlacement(c.stored, screen)), text(c.placed));
    // On a screen smaller than the least size the least size wins, at the screen's corner.
    EXPECT_EQ(text(CMainFrame::FitPlacement({200, 300, 800, 600}, {100, 50, 600, 400})),
              text({100, 50, 640, 500}));
}

TEST_F(MainFrameTest, TheTitleNamesTheDocument) {
    Start();
    EXPECT_EQ(ShownTitle(), "Orvando - Untitled");
    Open(wave);
    EXPECT_EQ(ShownTitle(), "Orvando - take.wav");
    frame->RunCommand(cmdid::kNew);
    EXPECT_EQ(ShownTitle(), "Orvando - Untitled");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneChannels), " No  File ");
}

// Page Up zooms in around the middle of the view; with setting Option/ZoomKeepsSelection the
// selection that was in view stays there.
TEST_F(MainFrameTest, ThePageKeysZoomKeepingTheSelectionInViewWithItsSetting) {
    const std::string longWave = env.dir / "long.wav";
    WriteStaircase(longWave, 2000000);
    for (const int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        env.profile->WriteInt("Option", "ZoomKeepsSelection", keep);
        Start();
        Open(longWave);
        COrvandoView* view = frame->View();
        WaveViewModel& model = view->Model();
        ASSERT_EQ(model.Scroll(), 0u);  // Zoom Normal after the scan: the whole wave
        Doc().Store().Selection().start = 1000;
        Doc().Store().Selection().end = 5000;
        view->setFocus();
        QTest::keyClick(view, Qt::Key_PageUp);
        QTest::keyClick(view, Qt::Key_PageUp);
        const bool shown =
            model.PixelToFrame(0) <= 1000 && model.PixelToFrame(model.Width()) > 4999;
        EXPECT_EQ(shown, keep == 1);
        EXPECT_LT(model.FramesPerPixel(), 2000000 / model.Width());
        Stop();
    }
}

// The title marks the document while it holds changes its file does not: after an edit, not
// after Undo back to the version the file holds (nor is the save question asked then), not
// after Save, and again after an Undo past what was saved.
TEST_F(MainFrameTest, TheTitleMarksAModifiedDocumentUntilItMatchesItsFileAgain) {
    Start();
    Open(wave);
    auto edit = [&] {
        Doc().Store().Selection().start = 1000;
        Doc().Store().Selection().end = 3000;
        frame->RunCommand(cmdid::kDelete);
        Settle();
    };
    auto run = [&](uint32_t id) {
        frame->RunCommand(id);
        Settle();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* title;
        uint32_t length;
    } const steps[] = {
        {"opened", [] {}, "Orvando - take.wav", 20000},
        {"an edit", edit, "Orvando - take.wav*", 18000},
        {"Undo back to the file", [&] { run(cmdid::kUndo); }, "Orvando - take.wav", 20000},
        {"Redo", [&] { run(cmdid::kRedo); }, "Orvando - take.wav*", 18000},
        {"Save", [&] { run(cmdid::kSave); }, "Orvando - take.wav", 18000},
        {"another edit", edit, "Orvando - take.wav*", 16000},
        {"Undo back to the saved version", [&] { run(cmdid::kUndo); }, "Orvando - take.wav", 18000},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(ShownTitle(), step.title) << step.what;
        EXPECT_EQ(frame->isWindowModified(), Doc().IsModified()) << step.what;
        EXPECT_EQ(Doc().Store().Format().GetLength(), step.length) << step.what;
    }
    EXPECT_EQ(ReadWave16(wave).size(), 2u * 18000);  // what Save wrote

    // Nothing to save: New asks no question.
    {
        WhenModal<QMessageBox> question([](QMessageBox* box) { box->reject(); });
        frame->RunCommand(cmdid::kNew);
        EXPECT_FALSE(question.Fired());
    }
    EXPECT_EQ(ShownTitle(), "Orvando - Untitled");

    // With changes, New asks; No discards them and the mark goes with them.
    Open(wave);
    edit();
    ASSERT_EQ(ShownTitle(), "Orvando - take.wav*");
    {
        QString asked;
        WhenModal<QMessageBox> question([&](QMessageBox* box) {
            asked = box->text();
            Press(box->button(QMessageBox::No));
        });
        frame->RunCommand(cmdid::kNew);
        EXPECT_TRUE(question.Fired());
        EXPECT_EQ(asked, "take.wav , do you save?");
    }
    EXPECT_EQ(ShownTitle(), "Orvando - Untitled");

    // The mark's placeholder in a file's own name is shown as it is.
    const std::string odd = env.dir / "odd[*].wav";
    WriteStaircase(odd, 1000);
    Open(odd);
    EXPECT_EQ(ShownTitle(), "Orvando - odd[*].wav");
}

// ---- the frame's own commands ----

TEST_F(MainFrameTest, HelpReadMeAndWebPagesOpenOnTheDesktop) {
    UrlRecorder files, pages;
    // These handlers hold for the whole process, not for this window. While they are set, file and
    // https addresses go to the recorders and no real program is started.
    QDesktopServices::setUrlHandler("file", &files, "Open");
    QDesktopServices::setUrlHandler("https", &pages, "Open");
    Start();
    // Messages go to the test's port, which records them; a message box would stop the test until
    // someone closed it.
    frame->SetQuestionPort(&env.ui);
    const std::string& program = env.folders.program;

    // Missing files: each command's message, nothing opened.
    for (uint32_t id : {kHelp, kReadMe, kQuestionnaire})
        frame->RunCommand(id);
    std::filesystem::create_directories(program + "help");
    WriteAll(program + "help/index.html", "<html></html>");
    WriteAll(program + "ReadMe.txt", "read me");
    WriteAll(program + "アンケート.txt", "?");
    for (uint32_t id : {kHelp, kReadMe, kQuestionnaire})
        frame->RunCommand(id);
    frame->RunCommand(kHomePage);
    // A setting that is no usable address takes the place of the built-in home page. It must give
    // the fourth message below and open nothing.
    env.profile->WriteString("Web", "HomePage", "not an address");
    frame->RunCommand(kHomePage);

    // The recorders are locals, so the handlers must be removed before the test ends, or a later
    // test's address would be sent to a destroyed object.
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
    std::vector<std::string> messages;
    for (const auto& message : env.ui.Messages())
        messages.push_back(message.text);
    EXPECT_EQ(messages, (std::vector<std::string>{"Cannot open the Help file.", "Cannot open !",
                                                  "アンケート.txtが開けません", "Cannot open !"}));
    ASSERT_EQ(files.opened.size(), 3);
    EXPECT_EQ(files.opened[0].toLocalFile().toStdString(), program + "help/index.html");
    EXPECT_EQ(files.opened[1].toLocalFile().toStdString(), program + "ReadMe.txt");
    EXPECT_EQ(files.opened[2].toLocalFile().toStdString(), program + "アンケート.txt");
    ASSERT_EQ(pages.opened.size(), 1);
    EXPECT_EQ(pages.opened[0].scheme(), "https");
}

TEST_F(MainFrameTest, OutsideProgramsStartOrSayWhyNot) {
    Start();
    frame->SetQuestionPort(&env.ui);
    // The setting is a command line, not just a path: the program has to be split from its
    // argument. /bin/true ends at once whatever it is given.
    env.profile->WriteString("Option", "Mixer", "/bin/true --tab=3");
    frame->RunCommand(kMultimedia);
    frame->RunCommand(kVolumeControl);
    EXPECT_TRUE(env.ui.Messages().empty());

    // Both commands read this same setting but report a failure differently: the first with a
    // fixed text, the second with the program's name.
    env.profile->WriteString("Option", "Mixer", "/nonexistent/mixer");
    frame->RunCommand(kMultimedia);
    frame->RunCommand(kVolumeControl);
    frame->RunCommand(kQuillet);  // not in this program folder
    std::vector<std::string> messages;
    for (const auto& message : env.ui.Messages())
        messages.push_back(message.text);
    EXPECT_EQ(messages, (std::vector<std::string>{"マルチメディアプロパティの起動に失敗しました。",
                                                  "Cannot start /nonexistent/mixer !",
                                                  "Cannot start Quillet.exe !"}));
}

// The tool bar's context menu names the bars as the user knows them; the settings keep the
// bars' object names.
TEST_F(MainFrameTest, TheBarsMenuShowsTheBarsTitles) {
    Start();
    std::unique_ptr<QMenu> menu(frame->createPopupMenu());
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* item : menu->actions())
        if (!item->isSeparator()) titles << item->text();
    EXPECT_EQ(titles.join(", ").toStdString(),
              "Level Meter, Amplitude Scale, Standard, System Monitor, Play Control");
    QStringList names;
    for (QDockWidget* bar : frame->findChildren<QDockWidget*>())
        names << bar->objectName();
    names.sort();
    EXPECT_EQ(names.join(", ").toStdString(), "AmplitudeScaleBar, LevelMeterBar");
}

TEST_F(MainFrameTest, TheSystemMonitorSwitchesOnAndOff) {
    Start();
    EXPECT_TRUE(frame->MonitorBand()->isHidden());
    EXPECT_FALSE(frame->Monitor()->IsRunning());
    EXPECT_FALSE(frame->CommandChecked(kSystemMonitor));

    frame->RunCommand(kSystemMonitor);
    // The default is always the opposite of the value expected, 0 here and 1 after switching off,
    // so the check passes only if the command really wrote the setting.
    EXPECT_EQ(env.profile->GetInt("SysMon", "Use", 0), 1);
    EXPECT_FALSE(frame->MonitorBand()->isHidden());
    EXPECT_TRUE(frame->Monitor()->IsRunning());
    EXPECT_TRUE(frame->CommandAction(kSystemMonitor)->isChecked());
    // Read with no events pumped since the command, so the monitor must take its first measurement
    // as it starts and not wait for a timer.
    EXPECT_TRUE(frame->Monitor()->MemoryText().endsWith(" MB"));

    frame->RunCommand(kSystemMonitor);
    EXPECT_EQ(env.profile->GetInt("SysMon", "Use", 1), 0);
    EXPECT_TRUE(frame->MonitorBand()->isHidden());
    EXPECT_FALSE(frame->Monitor()->IsRunning());
    EXPECT_FALSE(frame->CommandAction(kSystemMonitor)->isChecked());
}

}  // namespace
}  // namespace orvando::test

#include "main_frame_test.moc"
