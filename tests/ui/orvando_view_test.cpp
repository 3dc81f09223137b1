// The waveform view as a real widget over a real document and small wave files: the mouse,
// wheel and keys through Qt events, the posted commands, the menus it pops up, and the
// pictures it paints (back buffer and window), plus the skin bitmap it tiles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "audio/sound_player.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/store/wave_store.h"
#include "tests/support/scripted_player.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "ui/orvando_view.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/skin_bitmap.h"

namespace orvando::test {
namespace {

using cmdid::kBothEndsSilenceInsert;
// Column arithmetic throughout the tests rests on this width: at 512 frames per pixel the view
// spans 400 * 512 = 204800 frames, fewer than kLong and more than kShort.
constexpr int kWidth = 400;
constexpr int kClientHeight = 215;         // a wave area of 200 rows
constexpr uint32_t kFramesPerPixel = 512;  // B 32, N 16, D 1
constexpr uint32_t kLong = 300000;         // wider than the view at 512 frames per pixel
constexpr uint32_t kShort = 100000;        // ends at column 195

// Frame of column x at 512 frames per pixel from frame 0.
uint32_t F(int x) {
    // Holds only while the view starts at frame 0. Once a test scrolls or zooms, it has to ask the
    // model through PixelToFrame instead. For example F(300) is 153600.
    return uint32_t(x) * kFramesPerPixel;
}

// Where a 16-bit value lies in channel c of a wave area h rows high.
int ValueY(int c, int channels, int h, int32_t value) {
    // The order of the integer divisions matters, because the truncation has to match the painted
    // rows. With h = 200 and two channels the left centre is (170 / 2) / 2 + 30 = 72 and the right
    // one (3 * 170 / 2) / 2 + 30 = 157. The 30 is the strip above the wave.
    const int centre = ((2 * c + 1) * (h - 30) / 2) / channels + 30;
    // Half of one channel's share of the rows: 85 / 2 = 42 for stereo in 200 rows, and 85 for
    // mono.
    const int scale = ((h - 30) / 2) / channels;
    return centre - value * scale / 32768;
}

// Drops the alpha byte, so pixels from images of different formats, and colours given as plain
// numbers, compare by their red, green and blue alone.
QRgb Rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}
QRgb Rgb(const QColor& colour) {
    return colour.rgb() & 0xFFFFFF;
}

// Drives one view over one document. Input is sent straight to the widget, commands go through the
// real poster, and results are read from the document's store, the model, or the pictures.
struct ViewFixture : ::testing::Test {
    TestEnv env;
    // Declared before the port that takes a reference to it and before the document that gets
    // pointers to both. Members are destroyed in reverse order, so the poster and port outlive the
    // document and the view.
    QtPoster poster;
    QtUiPort ui{poster};
    std::unique_ptr<COrvandoDoc> doc;
    std::unique_ptr<COrvandoView> view;
    // Command ids the view handed to its router, in order of arrival. The router installed by Show
    // just records them and carries nothing out.
    std::vector<uint32_t> routed;

    void SetUp() override {
        doc = std::make_unique<COrvandoDoc>(Services{env.folders, env.profile.get(), &poster, &ui});
    }
    void TearDown() override {
        // The order counts. The view refers to the document and goes first, then running jobs are
        // waited for, then what they posted is delivered while the document still exists, and the
        // document goes last.
        view.reset();
        doc->WaitForJobs();
        QCoreApplication::sendPostedEvents();
        doc.reset();
    }

    // Writes to the same path on each call, so a second call in one test replaces the first file.
    std::string Staircase(uint32_t frames) {
        const std::string path = env.dir / "stairs.wav";
        WriteStaircase(path, frames);
        return path;
    }

    // The view with `wave` open (none when empty), started over at 512 frames per pixel.
    void Show(const std::string& wave, int clientHeight = kClientHeight) {
        // The new view is built before the assignment destroys an old one. A test that calls Show
        // twice resets the view first, so that two views are not alive on the same document.
        view = std::make_unique<COrvandoView>(*doc, *env.profile, env.folders, poster);
        view->SetCommandRouter([this](uint32_t id) { routed.push_back(id); });
        view->resize(kWidth, clientHeight);
        view->show();
        // A failed ASSERT here leaves Show but not the calling test, which then goes on with a
        // view that is not ready.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (!wave.empty()) {
            ASSERT_TRUE(doc->Files().OpenPath(wave));
            Settle();
        }
        // Set after the wave is open and its posts are delivered, so that the zoom below is the
        // one the view starts over with: 32 * 16 / 1 = 512 frames per pixel.
        ZoomState& zoom = doc->Store().Zoom();
        zoom.numerator = 16;
        zoom.denominator = 1;
        Post(cmd::kInitialUpdate);
    }
    void Settle() {
        // Jobs come first because they may post on finishing. sendPostedEvents then delivers those
        // posts, and processEvents handles what is left, such as window system events and timers
        // that are due.
        doc->WaitForJobs();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Posts a command and delivers it at once, so its effect can be checked on the next line.
    // Delivery is limited to events queued for the view.
    void Post(uint32_t id) {
        poster.Post(Target::View, id, 0);
        QCoreApplication::sendPostedEvents(view.get());
    }

    WaveViewModel& Model() { return view->Model(); }
    SelectionRange& Selection() { return doc->Store().Selection(); }
    MarkList& Marks() { return doc->Store().Marks(); }
    int WaveHeight() const { return view->height() - WaveViewModel::kScrollBarHeight; }
    // Renders the widget afresh into a new picture. A stale spot left on the real window does not
    // show up here, which is what Screen is for.
    QImage Window() { return view->grab().toImage(); }
    // What the window's own buffer holds now, without painting anything.
    QImage Screen() {
        // The cast gives null where the backing store does not paint into a QImage, and the result
        // is then a null image, so callers assert on that first. The rectangle is in widget units
        // but cuts image pixels, which agree at a device pixel ratio of 1.
        auto* image = dynamic_cast<QImage*>(view->backingStore()->paintDevice());
        return image ? image->copy(QRect(view->mapTo(view->window(), QPoint(0, 0)),
                                         QSize(kWidth, WaveHeight())))
                     : QImage();
    }

    // `held` is the button state after the event, as Qt defines it: a press includes its own
    // button and a release leaves it out. sendEvent runs the handler before returning and does not
    // move the real pointer.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held,
                          modifiers);
        QApplication::sendEvent(view.get(), &event);
    }
    void Hover(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void Press(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void MoveHeld(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    // Once a press has started auto-scrolling (on any wave longer than the view), the
    // drag tick, not the mouse move, takes the pointer's position.
    void MoveAndTick(QPoint at) {
        // The real pointer has to be in place before the tick is posted, since the tick reads it
        // and knows nothing of the position in the simulated event.
        QCursor::setPos(view->mapToGlobal(at));
        MoveHeld(at);
        Post(cmd::kDragTick);
    }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // Press, one move with its tick, release. The single tick is enough as long as the target
    // column lies inside the view.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        Press(from, modifiers);
        MoveAndTick(to);
        Release(to);
    }
    // As the system delivers a double click: press, release, double click, release.
    void DoubleClick(QPoint at) {
        // The first click goes through the ordinary press and release handling, so whatever a
        // plain click changes has already happened when the double click arrives.
        Press(at);
        Release(at);
        Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(at);
    }
    // Shorthand for turning the wheel up (positive) or down (negative). 120 is one notch of a
    // common mouse wheel.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers) { Wheel(QPoint(0, delta), modifiers); }
    // A wheel event as mice (angle only) and touchpads (pixels as well) send it.
    void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers, QPoint pixels = QPoint(),
               QPoint at = QPoint(100, 100)) {
        // Qt's constructor takes the pixel delta before the angle delta, the reverse of this
        // helper's parameters. Both are QPoint, so swapping them would compile.
        QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), pixels, angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    }
    // Sends both the press and the release to the view itself, so keyboard focus plays no part.
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(view.get(), Qt::Key(key), modifiers);
    }
    Qt::CursorShape CursorShape() const { return view->cursor().shape(); }
};

// ---- selecting with the mouse ----

using OrvandoViewTest = ViewFixture;

// The expected bounds fit a sixth of the 470 rows below row 30: 470 / 6 = 78 gives row 108, and
// 470 * 5 / 6 = 391 gives row 421. Row 30 itself still counts as strip and selects both channels.
TEST_F(OrvandoViewTest, DragChoosesTheChannelByHeight) {
    // A wave area of 500 rows: left only above row 108, right only from row 421.
    Show(Staircase(kLong), 515);
    ASSERT_EQ(WaveHeight(), 500);
    struct Case {
        int y;
        int32_t channel;
    } const cases[] = {
        {30, SelectionRange::kBoth},  {31, SelectionRange::kLeft},   {100, SelectionRange::kLeft},
        {107, SelectionRange::kLeft}, {108, SelectionRange::kBoth},  {300, SelectionRange::kBoth},
        {420, SelectionRange::kBoth}, {421, SelectionRange::kRight}, {499, SelectionRange::kRight},
    };
    for (const Case& c : cases) {
        // From the second case on, the press lands on the column where the previous selection
        // starts. The channel must still be chosen anew from the height.
        Drag(QPoint(50, c.y), QPoint(200, c.y));
        EXPECT_EQ(Selection().channel, c.channel) << "y " << c.y;
        EXPECT_EQ(Selection().start, F(50)) << "y " << c.y;
        EXPECT_EQ(Selection().end, F(200)) << "y " << c.y;
    }
    // The last case ended in the lower band, so the pane shows the right channel.
    EXPECT_EQ(view->ChannelPaneText(), " R ");
    EXPECT_EQ(view->ZoomPaneText(), " 1:512");
}

TEST_F(OrvandoViewTest, MonoWaveAlwaysSelectsBothChannels) {
    const std::string path = env.dir / "mono.wav";
    WriteWave16(path, 1, 44100, std::vector<int16_t>(kLong, 1000));
    Show(path, 515);
    // Row 40 lies in the band that picks the left channel of a stereo wave of this height, so the
    // result here comes from the wave having one channel.
    Drag(QPoint(50, 40), QPoint(120, 40));
    EXPECT_EQ(Selection().channel, SelectionRange::kBoth);
    EXPECT_EQ(Selection().end, F(120));
}

// An edge is caught within two columns to either side: 198 to 202 for the end at column 200, 98 to
// 102 for the start at 100. EdgeHover gives 1 for the start, 2 for the end and 0 for neither.
TEST_F(OrvandoViewTest, EdgeHoverShowsTheResizeArrowAndDragsThatEdge) {
    Show(Staircase(kLong));
    Selection().start = F(100);
    Selection().end = F(200);
    struct Case {
        int x;
        int edge;
        Qt::CursorShape shape;
    } const cases[] = {
        {198, 2, Qt::SizeHorCursor}, {197, 0, Qt::ArrowCursor},   {202, 2, Qt::SizeHorCursor},
        {203, 0, Qt::ArrowCursor},   {102, 1, Qt::SizeHorCursor}, {98, 1, Qt::SizeHorCursor},
        {97, 0, Qt::ArrowCursor},    {150, 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        // Rows 31 and below belong to the wave, so row 100 is a place where edges can be caught.
        Hover(QPoint(c.x, 100));
        EXPECT_EQ(Model().EdgeHover(), c.edge) << "x " << c.x;
        EXPECT_EQ(CursorShape(), c.shape) << "x " << c.x;
    }
    // The strip is not a place for edges.
    Hover(QPoint(200, 10));
    EXPECT_EQ(Model().EdgeHover(), 0);

    // Grabbing the end edge moves the end; the start stays.
    Hover(QPoint(201, 100));
    // The press is one column off the edge, yet the end lands on exactly F(260). The edge jumps to
    // the pointer and does not keep the distance at which it was grabbed.
    Drag(QPoint(201, 100), QPoint(260, 100));
    EXPECT_EQ(Selection().start, F(100));
    EXPECT_EQ(Selection().end, F(260));
    // Grabbing the start edge moves the start, even past the end.
    Hover(QPoint(100, 100));
    ASSERT_EQ(Model().EdgeHover(), 1);
    // The end is at column 260 by now. Dragging the start to 300 passes it, and the two swap
    // roles, so the selection comes out as 260 to 300 with start still below end.
    Drag(QPoint(100, 100), QPoint(300, 100));
    EXPECT_EQ(Selection().start, F(260));
    EXPECT_EQ(Selection().end, F(300));
}

// The anchor is the frame of the last plain press. A Shift click spans from it to the click and
// sorts the two: a click at 50 with the anchor at 100 gives 50 to 100.
TEST_F(OrvandoViewTest, ShiftClickExtendsFromTheAnchor) {
    Show(Staircase(kLong));
    Drag(QPoint(100, 100), QPoint(150, 100));
    ASSERT_EQ(Model().Anchor(), F(100));
    struct Case {
        int x;
        uint32_t start, end;
    } const cases[] = {{300, F(100), F(300)}, {50, F(50), F(100)}, {120, F(100), F(120)}};
    for (const Case& c : cases) {
        // The cases run one after another without resetting the selection. The third gives 100 to
        // 120 although the second left 50 to 100, so the result depends on the anchor and not on
        // the old edges.
        Press(QPoint(c.x, 100), Qt::ShiftModifier);
        Release(QPoint(c.x, 100));
        EXPECT_EQ(Selection().start, c.start) << "x " << c.x;
        EXPECT_EQ(Selection().end, c.end) << "x " << c.x;
        EXPECT_EQ(Model().Anchor(), F(100)) << "the anchor stays";
    }
    // A click beyond the wave's end starts at the length.
    Model().OnCommand(cmdid::kMoveLast);
    // At the far end of the scroll range the last two columns lie past the wave, and their frames
    // are cut back to 300000.
    Drag(QPoint(kWidth - 2, 100), QPoint(kWidth - 1, 100));
    EXPECT_EQ(Selection().start, kLong);
}

// The wave takes up about 586 columns at this zoom and the view has 400, so the press alone starts
// auto-scrolling.
TEST_F(OrvandoViewTest, DraggingPastTheRightEdgeScrollsOnEachTick) {
    Show(Staircase(kLong));
    // Forty columns outside the widget, in a row of the wave area.
    const QPoint outside(kWidth + 40, 100);
    Press(QPoint(100, 100));
    ASSERT_TRUE(Model().AutoScrolling());
    EXPECT_EQ(Model().Scroll(), 0u);
    // The mouse move alone does nothing while auto-scrolling; the tick takes the pointer
    // where it is now.
    QCursor::setPos(view->mapToGlobal(outside));
    // The tick will read the real pointer, so a platform that did not move it would make the
    // checks below meaningless. This stops the test there.
    ASSERT_EQ(view->mapFromGlobal(QCursor::pos()), outside);
    MoveHeld(outside);
    EXPECT_EQ(Model().Scroll(), 0u);
    EXPECT_EQ(Selection().end, F(100));
    Post(cmd::kDragTick);
    const uint32_t first = Model().Scroll();
    EXPECT_GT(first, 0u);
    // PixelToFrame is asked after the tick, so it uses the new scroll position. The end has to
    // belong to the scrolled picture and not to the one before.
    EXPECT_EQ(Selection().end, Model().PixelToFrame(outside.x()));
    Post(cmd::kDragTick);
    EXPECT_GT(Model().Scroll(), first);
    // The limit of 20 ticks keeps the loop finite if scrolling stalls, and the check after it then
    // fails.
    for (int i = 0; i < 20 && Selection().end < kLong; ++i)
        Post(cmd::kDragTick);
    EXPECT_EQ(Selection().end, kLong) << "the end stops at the wave's end";
    EXPECT_GT(view->ScrollBar()->value(), 0) << "the thumb follows";

    Release(outside);
    EXPECT_FALSE(Model().AutoScrolling());
    const uint32_t scroll = Model().Scroll();
    // The pointer now lies left of the view. A drag still alive would scroll back or move an edge
    // on this tick, so both are compared with their values before it.
    QCursor::setPos(view->mapToGlobal(QPoint(-50, 100)));
    Post(cmd::kDragTick);
    EXPECT_EQ(Model().Scroll(), scroll) << "ticks after the release do nothing";
    EXPECT_EQ(Selection().start, F(100));
}

// Clicks on the real scroll bar: after Home, a zoom in and centring, the right arrow moves
// the view a little to the right and the left arrow back; the trough moves it by what it
// shows. The bar shows the model's thumb throughout.
TEST_F(OrvandoViewTest, ScrollBarClicksMoveTheViewTheWayClicked) {
    Show(Staircase(441000));  // ten seconds
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomNormal));
    // Ends at 128 frames per pixel or fewer. The assertion also leaves the test if zooming in is
    // refused, so the loop cannot spin.
    while (Model().FramesPerPixel() > 128)
        ASSERT_TRUE(view->OnCommand(cmdid::kZoomIn));
    // Zoom In centred the view near the end; a third of the way in has room either way.
    Model().CenterOn(441000 / 3);
    QScrollBar* bar = view->ScrollBar();
    // Rebuilds by hand the option the scroll bar uses to draw itself. With it the style can say
    // where the arrows and the trough are, so the clicks fit whatever style is in use.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    auto click = [&](QStyle::SubControl part) {
        // Refreshed for each click, because the trough on either side of the thumb changes size as
        // the thumb moves.
        option.sliderPosition = option.sliderValue = bar->value();
        const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
        QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(bar->value(), Model().Thumb());
        // Scroll counts blocks of 32 frames. The result is signed and 64 bits wide so that moves
        // to the left come out negative when subtracted.
        return int64_t(Model().Scroll()) * 32;
    };
    // Taken once, since scrolling does not change how many frames fit the view. It sets the
    // limits: an arrow moves at most a quarter of it, a page the whole of it less up to four
    // blocks (128 frames).
    const int64_t visible = Model().VisibleSpan();
    int64_t at = int64_t(Model().Scroll()) * 32;
    const struct {
        QStyle::SubControl part;
        int64_t least, most;  // the move in frames
    } clicks[] = {
        {QStyle::SC_ScrollBarAddLine, 1, visible / 4},
        {QStyle::SC_ScrollBarSubLine, -visible / 4, -1},
        {QStyle::SC_ScrollBarAddPage, visible - 32 * 4, visible},
        {QStyle::SC_ScrollBarSubPage, -visible, -visible + 32 * 4},
    };
    for (const auto& c : clicks) {
        const int32_t thumb = bar->value();
        const int64_t now = click(c.part);
        EXPECT_GE(now - at, c.least) << c.part;
        EXPECT_LE(now - at, c.most) << c.part;
        // `least` is positive just for the two clicks to the right, so its sign also says which
        // way the thumb has to go.
        EXPECT_EQ(bar->value() > thumb, c.least > 0) << c.part;
        at = now;
    }
}

// ---- marks ----

TEST_F(OrvandoViewTest, DraggedMarkMovesTheLinkedSelectionEdge) {
    struct Case {
        int setSelWithMark;
        uint32_t startAfter;
    } const cases[] = {{1, F(160)}, {0, F(100)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setSelWithMark);
        // Written before the view is built, so the new view finds the value in the profile.
        env.profile->WriteInt("Option", "SetSelWithMark", c.setSelWithMark);
        // Destroys the previous case's view before Show builds another on the same document. In
        // the first case there is none and this does nothing.
        view.reset();
        Show(Staircase(kLong));
        // The document lives through both cases, so the mark from the first one is removed before
        // the new one is added at index 0.
        Marks().Clear();
        Marks().Add(F(100));
        Selection().start = F(100);
        Selection().end = F(300);
        QSignalSpy text(view.get(), &COrvandoView::MarkDragText);

        Hover(QPoint(110, 20));
        EXPECT_EQ(Model().HoveredMark(), -1);
        EXPECT_EQ(CursorShape(), Qt::ArrowCursor);
        // Four columns from the mark still catches it and ten do not.
        Hover(QPoint(104, 20));
        EXPECT_EQ(Model().HoveredMark(), 0);
        EXPECT_EQ(CursorShape(), Qt::PointingHandCursor);

        Press(QPoint(104, 20));
        MoveAndTick(QPoint(160, 20));
        // The press was at column 104 and the mark at 100, but the mark ends on exactly 160. As
        // with selection edges, the distance at the grab is not kept.
        EXPECT_EQ(Marks().GetAt(0), F(160));
        EXPECT_EQ(Selection().start, c.startAfter);
        ASSERT_FALSE(text.isEmpty());
        // 81920 / 44100 = 1.8576 seconds, and the text cuts this off at milliseconds where
        // rounding would give 858.
        EXPECT_EQ(text.last().at(0).toString(), "0: 00:00:01.857");  // 81920 frames
        // The guide line is drawn on the window only.
        const QImage window = Window();
        int dots = 0;
        for (int y = 31; y < WaveHeight(); ++y)
            dots += Rgb(window, 160, y) == Rgb(view->DotColor()) ? 1 : 0;
        // The guide is dotted and not solid, so the check asks for more than a quarter of the 169
        // rows: over 42 dots.
        EXPECT_GT(dots, (WaveHeight() - 31) / 4);
        EXPECT_NE(Rgb(view->BackBuffer(), 160, 100), Rgb(view->DotColor()));

        Release(QPoint(160, 20));
        EXPECT_FALSE(Model().DraggingMark());
        EXPECT_EQ(Marks().GetAt(0), F(160));
        EXPECT_EQ(Selection().end, F(300));
        EXPECT_EQ(text.last().at(0).toString(), "");
        EXPECT_EQ(Model().MarkGuideX(), -1);
        // The guide is gone from the window too: the column is only inverted by the selection.
        const QImage screen = Screen();
        ASSERT_FALSE(screen.isNull());
        for (int y = 30; y < WaveHeight(); ++y) {
            const QRgb plain = Rgb(view->BackBuffer(), 160, y);
            // Column 160 is inside the selection in both cases, as the start is inclusive.
            // Inversion begins at row 31, so row 30 keeps its plain colour.
            ASSERT_EQ(Rgb(screen, 160, y), y >= 31 ? plain ^ 0xFFFFFF : plain) << y;
        }
    }
}

// Column 200 lies between the marks at 100 and 300. Column 350 has no mark to its right, so the
// wave's length serves as the end.
TEST_F(OrvandoViewTest, DoubleClickInTheStripSelectsBetweenMarks) {
    Show(Staircase(kLong));
    Marks().Add(F(100));
    Marks().Add(F(300));
    DoubleClick(QPoint(200, 15));
    EXPECT_EQ(Selection().start, F(100));
    EXPECT_EQ(Selection().end, F(300));
    // Right of the last mark the segment ends at the wave's end.
    DoubleClick(QPoint(350, 15));
    EXPECT_EQ(Selection().start, F(300));
    EXPECT_EQ(Selection().end, kLong);
}

// ---- posted commands, keys, wheel, menus ----

TEST_F(OrvandoViewTest, DoubleClickAndSpacePostCommandsToTheRouter) {
    Show(Staircase(kShort));  // the wave ends at column 195
    ScriptedPlayer player;
    view->SetPlayer(&player);
    struct Case {
        const char* what;
        std::function<void()> act;
        uint32_t routedId;
    } const cases[] = {
        {"double click on the wave", [&] { DoubleClick(QPoint(100, 100)); }, cmdid::kPlay},
        {"double click beyond the end", [&] { DoubleClick(QPoint(300, 100)); },
         kBothEndsSilenceInsert},
        {"Space while stopped", [&] { Key(Qt::Key_Space); }, cmdid::kPlay},
    };
    for (const Case& c : cases) {
        routed.clear();
        c.act();
        // Checked before the queue is delivered. A handler that called the router directly would
        // fail here, although the list after delivery would look the same.
        EXPECT_TRUE(routed.empty()) << c.what << ": posted, not called";
        QCoreApplication::sendPostedEvents(view.get());
        EXPECT_EQ(routed, std::vector<uint32_t>{c.routedId}) << c.what;
    }
    // Playback starts at the double-clicked frame.
    ASSERT_FALSE(player.ranges.empty());
    EXPECT_GE(player.stops, 1);

    // Cleared so that the range checked next stems from this one double click: from frame 51200 to
    // the wave's end at 100000.
    player.ranges.clear();
    DoubleClick(QPoint(100, 100));
    QCoreApplication::sendPostedEvents(view.get());
    EXPECT_EQ(player.ranges.back(), std::make_pair(F(100), kShort));

    // Space while playing stops, and nothing is posted.
    player.playing = true;
    routed.clear();
    Key(Qt::Key_Space);
    QCoreApplication::sendPostedEvents(view.get());
    EXPECT_FALSE(player.playing);
    EXPECT_TRUE(routed.empty());

    // A view command posted to the view is the view's own.
    Post(cmdid::kZoomIn);
    EXPECT_EQ(doc->Store().Zoom().numerator, 8);
    EXPECT_TRUE(routed.empty());
}

// A key press moves the edge by one column, 512 frames here: from 150 to 151, and then two steps
// back to 149. The anchor at column 100 stays the other end.
TEST_F(OrvandoViewTest, ShiftArrowKeysMoveTheEdgeFromTheAnchor) {
    Show(Staircase(kLong));
    Drag(QPoint(100, 100), QPoint(150, 100));
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Selection().start, F(100));
    EXPECT_EQ(Selection().end, F(151));
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Selection().end, F(149));
    // Without Shift the arrows are not the view's.
    Key(Qt::Key_Left);
    EXPECT_EQ(Selection().end, F(149));
}

// With Shift the sign of the turn decides and its size does not: -1 zooms out one step just as
// -120 does.
TEST_F(OrvandoViewTest, ShiftWheelZoomsAndThePlainWheelDoesNot) {
    Show(Staircase(kLong));
    struct Case {
        int delta;
        Qt::KeyboardModifiers modifiers;
        int32_t numerator;
    } const cases[] = {
        {120, Qt::NoModifier, 16},     {-120, Qt::NoModifier, 16},  {120, Qt::ShiftModifier, 8},
        {-120, Qt::ShiftModifier, 32}, {-1, Qt::ShiftModifier, 32},
    };
    for (const Case& c : cases) {
        // Put back for each case, so the expected numerators are one step from 16: half for
        // zooming in, double for zooming out.
        doc->Store().Zoom().numerator = 16;
        Wheel(c.delta, c.modifiers);
        EXPECT_EQ(doc->Store().Zoom().numerator, c.numerator) << c.delta << " " << c.modifiers;
    }
}

// 300,000 frames in 400 columns at 512 frames per pixel: a notch scrolls a tenth of the view,
// 640 blocks of 32 frames, as the scroll bar's arrow does.
TEST_F(OrvandoViewTest, TheWheelScrollsRollingOrSwipingAndCtrlWheelZoomsAtThePointer) {
    Show(Staircase(kLong));
    struct Case {
        const char* what;
        // The deltas of the wheel events sent one after another. An empty pixel delta stands for a
        // mouse. Where pixels are given they win over the angle: five pixels scroll 5 columns of
        // 16 blocks each, 80 blocks, where the angle -12 alone would give 64.
        std::vector<std::pair<QPoint, QPoint>> events;  // angle, pixels
        uint32_t scroll;
    } const cases[] = {
        {"a notch down", {{{0, -120}, {}}}, 640},
        {"down and up again", {{{0, -120}, {}}, {{0, 120}, {}}}, 0},
        {"a swipe to the left", {{{-120, 0}, {}}}, 640},
        {"eight eighths of a notch", std::vector(8, std::pair{QPoint(0, -15), QPoint()}), 640},
        {"a touchpad's five pixels", {{{0, -12}, {0, -5}}}, 5 * 16},
        {"a touchpad's pixels sideways", {{{-30, -2}, {-7, 0}}}, 7 * 16},
        {"up at the start", {{{0, 120}, {}}}, 0},
    };
    for (const Case& c : cases) {
        // Starts the view over at block 0, so the expected positions are absolute and the cases do
        // not depend on each other.
        Post(cmd::kInitialUpdate);
        for (const auto& [angle, pixels] : c.events)
            Wheel(angle, Qt::NoModifier, pixels);
        EXPECT_EQ(Model().Scroll(), c.scroll) << c.what;
        EXPECT_EQ(doc->Store().Zoom().numerator, 16) << c.what;
        EXPECT_EQ(view->ScrollBar()->value(), Model().Thumb()) << c.what;
    }

    // Over the scroll bar the wheel does the same.
    Post(cmd::kInitialUpdate);
    {
        const QPointF at(100, 5);
        // Sent to the scroll bar widget and not to the view, at a spot inside its 15 rows.
        QWheelEvent event(at, view->ScrollBar()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->ScrollBar(), &event);
    }
    EXPECT_EQ(Model().Scroll(), 640u);
    EXPECT_EQ(view->ScrollBar()->value(), Model().Thumb());

    // Ctrl: a step in around the frame under the pointer; a roll down steps back out.
    Post(cmd::kInitialUpdate);
    // Scrolls first, so the pointer's frame differs from plain column arithmetic: 640 * 32 + 300 *
    // 512 = 174080.
    Wheel(QPoint(0, -120), Qt::NoModifier);
    const QPoint at(300, 120);
    const uint32_t frame = Model().PixelToFrame(at.x());
    Wheel(QPoint(0, 120), Qt::ControlModifier, QPoint(), at);
    EXPECT_EQ(Model().FramesPerPixel(), 256);
    // At 256 frames per pixel the view has to begin at 174080 - 300 * 256 = 97280, which is block
    // 3040, for the frame to stay at column 300.
    EXPECT_EQ(Model().FrameToPixel(frame), at.x());
    Wheel(QPoint(0, -120), Qt::ControlModifier, QPoint(), at);
    EXPECT_EQ(Model().FramesPerPixel(), 512);
    EXPECT_EQ(Model().FrameToPixel(frame), at.x());
    EXPECT_EQ(view->ZoomPaneText(), " 1:512");
}

TEST_F(OrvandoViewTest, RightClickPopsUpTheMainWindowsMenus) {
    Show(Staircase(kLong));
    QMenu markMenu, editPopup, editMenu;
    view->SetMenus(&markMenu, &editPopup, &editMenu);
    // Set by whichever menu is about to open. It is cleared before each action, so a leftover
    // value cannot pass for a new menu.
    QMenu* shown = nullptr;
    for (QMenu* menu : {&markMenu, &editPopup, &editMenu}) {
        menu->addAction("item");
        QObject::connect(menu, &QMenu::aboutToShow, [&shown, menu] {
            shown = menu;
            // aboutToShow comes before the menu is on screen, so closing it right there would be
            // too early. The zero timer closes it once events are processed again, which also ends
            // a menu that runs its own event loop.
            QTimer::singleShot(0, menu, &QMenu::close);
        });
    }
    struct Case {
        const char* what;
        std::function<void()> act;
        QMenu* menu;
    } const cases[] = {
        {"right click in the strip",
         [&] {
             // Row 30 is the last row of the strip and row 31 the first of the wave, so these two
             // cases pin the border between the menus.
             Mouse(QEvent::MouseButtonPress, {250, 30}, Qt::RightButton, Qt::RightButton);
         },
         &markMenu},
        {"right click on the wave",
         [&] {
             Mouse(QEvent::MouseButtonPress, {250, 31}, Qt::RightButton, Qt::RightButton);
         },
         &editPopup},
        {"Ctrl+E", [&] { view->OnCommand(cmdid::kEditMenuAtPointer); }, &editMenu},
    };
    for (const Case& c : cases) {
        shown = nullptr;
        c.act();
        EXPECT_EQ(shown, c.menu) << c.what;
    }
    // Both right clicks were at column 250, and this frame is still in place after the Ctrl+E
    // case.
    EXPECT_EQ(Model().ContextFrame(), F(250));

    // Right click with the left button held does nothing; without menus nothing opens.
    shown = nullptr;
    Mouse(QEvent::MouseButtonPress, {250, 100}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(shown, nullptr);
    view->SetMenus(nullptr, nullptr, nullptr);
    Mouse(QEvent::MouseButtonPress, {250, 100}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(shown, nullptr);
}

// ---- pictures ----

using OrvandoViewPaintTest = ViewFixture;

// At 16 frames per pixel column x shows frame 16 * x. The sine has a period of 441 frames, about
// 28 columns, and reaches 20000 * 85 / 32768 = 51 rows from the centre line at row 115.
TEST_F(OrvandoViewPaintTest, ZoomMaxDrawsTheSineThroughEverySixteenthFrame) {
    const std::string path = env.dir / "sine.wav";
    std::vector<int16_t> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = int16_t(20000 * std::sin(2 * std::numbers::pi * 100 * double(i) / 44100));
    WriteWave16(path, 1, 44100, sine);
    Show(path);
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomMax));
    ASSERT_EQ(Model().FramesPerPixel(), 16);

    const QImage& back = view->BackBuffer();
    const int h = WaveHeight();
    const QRgb line = Rgb(view->LineColor());
    // The ruler's dotted lines lie over the wave every 2756 frames (0.0625 s).
    auto rulerColumn = [](int x) { return x == 0 || x == 2756 / 16 || x == 2 * 2756 / 16; };
    int far = 0;
    for (int x = 0; x < kWidth; ++x) {
        if (rulerColumn(x)) continue;
        const int32_t v = sine[size_t(16 * x)];
        const int y = ValueY(0, 1, h, v);
        EXPECT_EQ(Rgb(back, x, y), line) << "column " << x << " y " << y;
        // A line, not a filled shape: the mirrored point is far from it.
        if (std::abs(v) > 10000) {
            ++far;
            EXPECT_NE(Rgb(back, x, ValueY(0, 1, h, -v)), line) << "column " << x;
        }
    }
    // Shows that the mirrored check really ran on many columns. Without it the test could pass
    // having checked nothing there.
    EXPECT_GT(far, 100);
}

TEST_F(OrvandoViewPaintTest, SelectionInvertsOnlyItsChannelsRows) {
    Show(Staircase(kLong));
    const int h = WaveHeight();
    // Row 115 in a wave area of 200 rows. It is the first row of the right half, so left and right
    // share no row.
    const int middle = (h - 30) / 2 + 30;
    struct Case {
        int32_t channel;
        int top, bottom;  // inverted rows
    } const cases[] = {
        {SelectionRange::kRight, middle, h},
        {SelectionRange::kLeft, 31, middle},
        {SelectionRange::kBoth, 31, h},
    };
    for (const Case& c : cases) {
        Selection().start = F(100);
        Selection().end = F(200);
        Selection().channel = c.channel;
        // The store was changed directly, so the view is told to paint. repaint does this before
        // it returns, unlike update.
        view->repaint();
        const QImage& back = view->BackBuffer();
        const QImage window = Window();
        // Both sides of each edge: the selection includes its start column 100 and leaves out its
        // end column 200.
        for (int x : {99, 100, 150, 199, 200}) {
            const bool inside = x >= 100 && x < 200;
            for (int y = 0; y < h; ++y) {
                const bool inverted = inside && y >= c.top && y < c.bottom;
                // Inverting flips the three colour bytes, and doing it twice gives the colour
                // back.
                const QRgb expected = inverted ? Rgb(back, x, y) ^ 0xFFFFFF : Rgb(back, x, y);
                ASSERT_EQ(Rgb(window, x, y), expected)
                    << "channel " << c.channel << " x " << x << " y " << y;
            }
        }
    }
}

TEST_F(OrvandoViewPaintTest, PlayCursorIsAnInvertedColumnThatFollowsThePlayer) {
    Show(Staircase(kLong));
    ScriptedPlayer player;
    player.playing = true;
    view->SetPlayer(&player);
    Selection().start = F(120);
    Selection().end = F(300);
    view->repaint();
    // One column outside the selection, two neighbours inside it and one further on. The step from
    // 150 to 151 shows that the old cursor is removed even when the new one is right beside it.
    for (int x : {100, 150, 151, 250}) {
        player.position = F(x);
        Post(cmd::kPlayTick);
        // The tick repainted only what moved; the window holds the whole picture.
        const QImage screen = Screen();
        ASSERT_FALSE(screen.isNull());
        // Comparing images also compares their formats, so both are brought to the same one first.
        ASSERT_EQ(screen.convertToFormat(QImage::Format_RGB32),
                  view->WindowPicture().convertToFormat(QImage::Format_RGB32))
            << x;
        // A copy of its own, since the view's buffer may be painted over later.
        const QImage back = view->BackBuffer().copy();
        const QImage window = Window();
        // Inside the selection the cursor inverts the selection back.
        const bool selected = x >= 120 && x < 300;
        for (int y = 0; y < WaveHeight(); ++y) {
            const QRgb plain = Rgb(back, x, y);
            // The cursor inverts from row 30 and the selection from row 31. Inside the selection
            // row 30 is therefore inverted once, while the rows below are inverted twice and look
            // plain.
            const bool once = (y >= 30) != (selected && y >= 31);
            EXPECT_EQ(Rgb(window, x, y), once ? plain ^ 0xFFFFFF : plain) << x << " " << y;
            // The neighbour to the left shows just the selection's inversion, if it lies in the
            // selection. For x = 151 it is the previous cursor column.
            const bool left = selected && x - 1 >= 120 && y >= 31;
            EXPECT_EQ(Rgb(window, x - 1, y),
                      left ? Rgb(back, x - 1, y) ^ 0xFFFFFF : Rgb(back, x - 1, y))
                << x << " " << y;
        }
    }
    const QImage window = Window();
    EXPECT_EQ(Rgb(window, 100, 120), Rgb(view->BackBuffer(), 100, 120)) << "the old one is gone";
    // Column 150 lies in the selection, so with the cursor gone from it a single inversion is
    // left.
    EXPECT_EQ(Rgb(window, 150, 120), Rgb(view->BackBuffer(), 150, 120) ^ 0xFFFFFF);
}

TEST_F(OrvandoViewPaintTest, BeyondTheEndIsGreyOrTheTiledBitmapAfterABlackLine) {
    Show(Staircase(kShort));
    const int h = WaveHeight();
    // Column 195 begins at frame 99840 and the wave ends at 100000, within that column. The black
    // line is drawn there and the background begins at 196.
    const int end = int(kShort / kFramesPerPixel);  // 195
    const QColor face = view->palette().color(QPalette::Button);
    {
        const QImage& back = view->BackBuffer();
        // (The label of the last tick may run across the line near the top.)
        for (int y = 0; y < h; ++y)
            if (y == 0 || y >= 20) {
                ASSERT_EQ(Rgb(back, end, y), 0u) << "end line, row " << y;
            }
        for (QPoint p : {QPoint(end + 1, 0), QPoint(250, 10), QPoint(399, 150), QPoint(300, 199)})
            EXPECT_EQ(Rgb(back, p.x(), p.y()), qRgb(200, 200, 200) & 0xFFFFFF)
                << p.x() << "," << p.y();
        // The ruler band stops at the end column.
        EXPECT_EQ(Rgb(back, end - 2, 0), Rgb(face));
        EXPECT_EQ(Rgb(back, end - 2, 29), Rgb(face));
    }

    // A bitmap is laid from the view's origin, whatever column the wave ends at.
    QImage tile(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x)
            tile.setPixel(x, y, qRgb(20 * x, 30 * y, 90));
    const std::string bitmap = env.dir / "tile.bmp";
    ASSERT_TRUE(tile.save(QString::fromStdString(bitmap), "BMP"));
    // The path takes effect when the posted settings command makes the view read the profile
    // again.
    env.profile->WriteString("Customize", "BackBmp", bitmap);
    Post(cmd::kDrawSettingsChanged);
    ASSERT_TRUE(view->Background().IsLoaded());
    const QImage& back = view->BackBuffer();
    for (int y : {0, 20, 27, 100, h - 1})
        for (int x = end + 1; x < kWidth; ++x)
            ASSERT_EQ(Rgb(back, x, y), Rgb(tile, x % 8, y % 6)) << x << "," << y;
    EXPECT_EQ(Rgb(back, end, 50), 0u);
}

TEST_F(OrvandoViewPaintTest, WithoutAWaveTheWholeAreaIsBackground) {
    // An empty path opens no file, but the zoom and the initial update are still applied.
    Show("");
    const QImage& back = view->BackBuffer();
    ASSERT_EQ(back.size(), QSize(kWidth, WaveHeight()));
    // The point in row 15 would be in the ruler band if there were a wave. Without one the band is
    // missing too.
    for (QPoint p : {QPoint(0, 0), QPoint(200, 15), QPoint(399, 199), QPoint(10, 120)})
        EXPECT_EQ(Rgb(back, p.x(), p.y()), qRgb(200, 200, 200) & 0xFFFFFF);
}

TEST_F(OrvandoViewPaintTest, ColourSettingsChangeOnlyTheWaveArea) {
    Show(Staircase(kLong));
    const int h = WaveHeight();
    const QColor face = view->palette().color(QPalette::Button);
    // Column 100 of the left channel reaches from the zero line up to the maximum of
    // frames 51200 … 51711; row 80 lies under the zero line, where only background is.
    const int top = ValueY(0, 2, h, StairLeft(F(101) - 1));
    const int zero = ValueY(0, 2, h, 0);
    // Halfway between the zero line and the peak, so that a row of rounding at either end does not
    // matter.
    const int onWave = (top + zero) / 2;
    struct Case {
        const char* what;
        QRgb back, line;
    } const cases[] = {
        {"defaults", 0xFFFFFF, qRgb(50, 100, 255) & 0xFFFFFF},
        {"black and green", 0x000000, 0x00FF00},
    };
    for (const Case& c : cases) {
        // The first case runs on an untouched profile. For the second the colours are written and
        // the view is told to read them.
        if (c.back != 0xFFFFFF) {
            env.profile->WriteInt("Customize", "ViewBackColor", 0);
            // Green and black are the same whichever of red and blue is in the low byte, so this
            // test does not depend on the byte order of stored colours.
            env.profile->WriteInt("Customize", "ViewLineColor", 0x00FF00);
            Post(cmd::kDrawSettingsChanged);
        }
        const QImage& back = view->BackBuffer();
        EXPECT_EQ(Rgb(back, 100, 80), c.back) << c.what;
        EXPECT_EQ(Rgb(back, 100, onWave), c.line) << c.what;
        EXPECT_EQ(Rgb(back, 100, 0), Rgb(face)) << c.what;
        EXPECT_EQ(Rgb(back, 300, 29), Rgb(face)) << c.what;
    }
}

// When the view scrolls by less than its width, part of the old picture can be moved and just the
// rest drawn. The result must match a picture drawn from scratch, pixel for pixel.
TEST_F(OrvandoViewPaintTest, ScrolledPictureEqualsAFullRedraw) {
    const std::string path = env.dir / "long.wav";
    WriteStaircase(path, 2000000);
    Show(path);
    // Thumb positions that scroll by less than the width at each zoom, both ways.
    struct Zoom {
        int32_t numerator, denominator;
        std::vector<int> tracks;
    } const zooms[] = {
        {16, 1, {700, 1400, 1500, 900, 3000}},
        {4, 1, {200, 400, 450, 300, 900}},
        {2, 4, {16, 32, 40, 20, 60}},
    };
    QScrollBar* bar = view->ScrollBar();
    for (const Zoom& zoom : zooms) {
        doc->Store().Zoom().numerator = zoom.numerator;
        doc->Store().Zoom().denominator = zoom.denominator;
        Post(cmd::kInitialUpdate);
        int moved = 0;
        for (int track : zoom.tracks) {
            const uint32_t before = Model().Scroll();
            // Moves the thumb as a drag would, and the value the bar ends up with has to agree
            // with the model's.
            bar->setSliderPosition(track);
            ASSERT_EQ(bar->value(), Model().Thumb());
            // The scroll distance in columns. It is widened to a signed type first, as some
            // positions lie to the left of the one before.
            const int64_t shift =
                (int64_t(Model().Scroll()) - before) * zoom.denominator / zoom.numerator;
            if (shift != 0 && std::abs(shift) < kWidth) ++moved;
            // Copied before the full redraw, which paints into the same buffer.
            const QImage scrolled = view->BackBuffer().copy();
            Model().RequestFullRedraw();
            view->repaint();
            ASSERT_EQ(scrolled, view->BackBuffer())
                << "N " << zoom.numerator << " D " << zoom.denominator << " thumb " << track;
        }
        // Without this the comparison could pass with each move being zero or a whole view wide,
        // where nothing is left to shift.
        EXPECT_GE(moved, 2) << "N " << zoom.numerator << ": the shifted path ran";
    }
}

TEST_F(OrvandoViewPaintTest, PeaksAppearAsTheScanFillsThem) {
    Show(Staircase(kLong));
    // The test plays the scan: the summary starts over and fills while the view shows it.
    PeakSummary& peaks = doc->Store().Peaks();
    // Marks the document as busy, as during a scan, before the summary is emptied, so the view
    // meets an unfinished summary in a document that says it is being worked on.
    doc->BusyFlag().store(1);
    peaks.Reset();
    Post(cmd::kInitialUpdate);
    const int h = WaveHeight();
    const QRgb line = Rgb(view->LineColor());
    // Tells whether the left channel's wave is drawn in a column, by looking halfway between the
    // zero line and the column's highest point.
    auto drawn = [&](int x) {
        const int top = ValueY(0, 2, h, StairLeft(F(x + 1) - 1));
        return Rgb(view->BackBuffer(), x, (top + ValueY(0, 2, h, 0)) / 2) == line;
    };
    EXPECT_FALSE(drawn(100));
    std::vector<StereoFrame> frames(kLong);
    for (uint32_t i = 0; i < kLong; ++i)
        frames[i] = {float(StairLeft(i)), float(StairRight(i))};
    // 150000 / 512 = 292.9, so column 100 is covered and column 350, which begins at frame 179200,
    // is not.
    peaks.Add(frames.data(), 150000);  // up to column 292
    // qWaitFor keeps processing events, so the view can refresh by itself. No command is posted
    // here, and after two seconds the check fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(100); }, 2000));
    EXPECT_FALSE(drawn(350));
    // Goes on from exactly where the first part stopped, because the summary takes frames in
    // sequence.
    peaks.Add(frames.data() + 150000, kLong - 150000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(350); }, 2000));
    // The test raised this flag itself, so it lowers it again before TearDown waits for jobs.
    doc->BusyFlag().store(0);
}

// ---- the skin bitmap ----

struct SkinBitmapTest : ::testing::Test {
    // Holds the bitmaps and the shape files saved beside them, so a test's files are kept apart
    // from those of others.
    TempDir dir;
    // Filled so that no two pixels are alike: red grows by 10 per column, green by 25 per row. A
    // wrong offset or size shows up as a wrong colour.
    QImage pattern{16, 8, QImage::Format_RGB32};

    void SetUp() override {
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, qRgb(10 * x, 25 * y, 200));
    }
    // Saves the pattern as it is now over the earlier file, which lets a test change the bitmap on
    // disk. BMP keeps the colours exactly. EXPECT is used because ASSERT cannot leave a function
    // that returns a value.
    std::string Saved() {
        const std::string path = dir / "skin.bmp";
        EXPECT_TRUE(pattern.save(QString::fromStdString(path), "BMP"));
        return path;
    }
};

TEST_F(SkinBitmapTest, TileCoversFromTheOriginAtOrRightOfTheStartColumn) {
    SkinBitmap bitmap;
    const std::string path = Saved();
    ASSERT_TRUE(bitmap.Load(path));
    EXPECT_EQ(bitmap.Width(), 16);
    EXPECT_EQ(bitmap.Height(), 8);
    EXPECT_EQ(bitmap.Path(), path);
    // A colour that is not in the pattern, whose blue is 200 throughout.
    const QRgb untouched = qRgb(1, 2, 3);
    struct Case {
        int right, bottom, startX;
    } const cases[] = {
        {40, 30, 0},  {40, 30, 21},  {40, 30, 16},
        {40, 20, 5},  {40, 30, -10}, {40, 30, 40},  // start at the right edge: nothing to draw
        {40, 30, 55},                               // start beyond it
        {40, 30, 39},
    };
    for (const Case& c : cases) {
        QImage target(40, 30, QImage::Format_RGB32);
        target.fill(untouched);
        {
            // The painter lives in its own block, so painting has ended before the pixels are
            // read.
            QPainter painter(&target);
            // True means that a bitmap is loaded, not that something was drawn: starts at 40 and
            // 55 leave the target untouched and still give true.
            EXPECT_TRUE(bitmap.Tile(painter, c.right, c.bottom, c.startX));
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool covered = x >= c.startX && x < c.right && y < c.bottom;
                // The tiles are counted from the origin and not from the start column. With a
                // start at 21 the first column drawn is 21 % 16 = 5 of the pattern.
                const QRgb expected = covered ? pattern.pixel(x % 16, y % 8) : untouched;
                ASSERT_EQ(target.pixel(x, y), expected)
                    << "start " << c.startX << " bottom " << c.bottom << " at " << x << "," << y;
            }
    }
}

TEST_F(SkinBitmapTest, NothingLoadedDrawsNothingAndTileSaysSo) {
    const std::string broken = dir / "broken.bmp";
    WriteAll(broken, "BM but not really a bitmap after that");
    struct Case {
        const char* what;
        std::string path;
    } const cases[] = {{"broken file", broken}, {"missing file", dir / "none.bmp"}};
    for (const Case& c : cases) {
        SkinBitmap bitmap;
        // A good bitmap is loaded first, so the failed load has something to clear.
        ASSERT_TRUE(bitmap.Load(Saved()));
        EXPECT_FALSE(bitmap.Load(c.path)) << c.what;
        EXPECT_FALSE(bitmap.IsLoaded()) << c.what << ": the previous bitmap is gone too";
        EXPECT_EQ(bitmap.Path(), "") << c.what;
        EXPECT_EQ(bitmap.Width(), 0) << c.what;

        QImage target(20, 20, QImage::Format_RGB32);
        target.fill(Qt::white);
        const QImage before = target.copy();
        {
            QPainter painter(&target);
            EXPECT_FALSE(bitmap.Tile(painter, 20, 20, 0)) << c.what;
            // With nothing loaded these two must leave the picture as it was. They have no result
            // to tell so, hence the comparison below.
            bitmap.Draw(painter, 0, 0);
            bitmap.DrawPart(painter, 5, 5, 0, 0, 0, 0);
        }
        EXPECT_EQ(target, before) << c.what;
    }
}

TEST_F(SkinBitmapTest, TheShapeLeavesOutTheKeyColourAndIsKeptBesideTheBitmap) {
    // A white frame around the pattern: the window is what lies inside it.
    for (int x = 0; x < pattern.width(); ++x) {
        pattern.setPixel(x, 0, qRgb(255, 255, 255));
        pattern.setPixel(x, pattern.height() - 1, qRgb(255, 255, 255));
    }
    for (int y = 0; y < pattern.height(); ++y) {
        pattern.setPixel(0, y, qRgb(255, 255, 255));
        pattern.setPixel(pattern.width() - 1, y, qRgb(255, 255, 255));
    }
    const std::string path = Saved();
    const std::string cache = dir / "skin.rgn";
    // The 16 by 8 pattern less one pixel on each side: 14 by 6, starting at (1, 1).
    const QRegion inside(1, 1, pattern.width() - 2, pattern.height() - 2);
    std::string error;
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(path));
    // Builds the shape from the pixels that do not have the key colour and keeps it in a file
    // named like the bitmap, with the ending rgn.
    ASSERT_TRUE(bitmap.BuildRegion(qRgb(255, 255, 255), false, false, &error)) << error;
    EXPECT_EQ(bitmap.Region(), inside);
    ASSERT_TRUE(FileExists(cache));

    // The next start takes the kept file, even when the bitmap has changed since.
    pattern.fill(qRgb(255, 255, 255));
    // The bitmap on disk is all white now and would give an empty shape. Getting the old one below
    // therefore proves that it came from the kept file, so a changed bitmap needs that file
    // removed to get a new shape.
    Saved();
    SkinBitmap again;
    ASSERT_TRUE(again.Load(path));
    ASSERT_TRUE(again.BuildRegion(qRgb(255, 255, 255), false, false, &error));
    EXPECT_EQ(again.Region(), inside);

    // A file cut short is built again from the pixels (all white now: no window) and rewritten.
    const std::string kept = ReadAll(cache);
    // One byte less is enough for the file to be refused.
    WriteAll(cache, kept.substr(0, kept.size() - 1));
    ASSERT_TRUE(again.BuildRegion(qRgb(255, 255, 255), false, false, &error));
    EXPECT_TRUE(again.Region().isEmpty());
    EXPECT_EQ(ReadAll(cache).size(), 36u);

    // The whole rectangle needs no file; the top-left pixel's colour may be the key.
    ASSERT_TRUE(again.BuildRegion(0, false, true, &error));
    EXPECT_EQ(again.Region(), QRegion(0, 0, pattern.width(), pattern.height()));
    // Without this the empty shape could come from the kept file, and the next check would say
    // nothing about the key colour.
    RemoveFile(cache);
    // The key passed in does not occur in the bitmap. The empty result comes from the top-left
    // pixel being white like the rest.
    ASSERT_TRUE(again.BuildRegion(qRgb(1, 2, 3), true, false, &error));
    EXPECT_TRUE(again.Region().isEmpty());
}

TEST_F(SkinBitmapTest, ScreensWithTwoDevicePixelsAPixelGetTheBitmapAtTwiceItsSize) {
    const std::string path = Saved();
    // Its twin: the same picture, each pixel's right half in another colour.
    QImage twice(pattern.size() * 2, QImage::Format_RGB32);
    for (int y = 0; y < twice.height(); ++y)
        for (int x = 0; x < twice.width(); ++x)
            twice.setPixel(x, y, x % 2 ? qRgb(0, 255, 0) : pattern.pixel(x / 2, y / 2));
    ASSERT_TRUE(twice.save(QString::fromStdString(dir / "skin@2x.bmp"), "BMP"));
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(path));
    // The size is still given in the plain bitmap's pixels, so layouts do not change with the
    // screen.
    EXPECT_EQ(bitmap.Width(), pattern.width());

    QImage plain(pattern.size(), QImage::Format_RGB32);
    QImage sharp(pattern.size() * 2, QImage::Format_RGB32);
    sharp.setDevicePixelRatio(2);
    // The same call on both targets: the device pixel ratio of the target decides which picture is
    // used.
    for (QImage* target : {&plain, &sharp}) {
        QPainter painter(target);
        bitmap.Draw(painter, 0, 0);
    }
    EXPECT_EQ(plain, pattern);
    sharp.setDevicePixelRatio(1);
    EXPECT_EQ(sharp, twice);

    // A twin of another size is not one.
    ASSERT_TRUE(pattern.save(QString::fromStdString(dir / "skin@2x.bmp"), "BMP"));
    ASSERT_TRUE(bitmap.Load(path));
    QImage again(pattern.size() * 2, QImage::Format_RGB32);
    again.setDevicePixelRatio(2);
    {
        QPainter painter(&again);
        bitmap.DrawPart(painter, 4, 4, 0, 0, 2, 2);
    }
    again.setDevicePixelRatio(1);
    // The part begins at source pixel (2, 2), which now covers a block of two by two device
    // pixels. Device pixel (1, 1) is still in that block, so the plain bitmap was enlarged.
    EXPECT_EQ(again.pixel(1, 1), pattern.pixel(2, 2));
}

TEST_F(SkinBitmapTest, AShapeThatCannotBeKeptIsStillUsedAndSaysWhy) {
    const std::string folder = dir / "skin/";
    ASSERT_TRUE(CreateFolder(folder));
    const std::string path = folder + "back.bmp";
    ASSERT_TRUE(pattern.save(QString::fromStdString(path), "BMP"));
    // A folder where the kept file would go.
    ASSERT_TRUE(CreateFolder(folder + "back.rgn"));
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(path));
    std::string error;
    // False here means that the shape could not be kept. The region is set all the same, so a
    // caller may go on with it and report the text. The key is the pattern's colour at column 1
    // and row 1: 10 * 1, 25 * 1, 200.
    EXPECT_FALSE(bitmap.BuildRegion(qRgb(10, 25, 200), false, false, &error));
    EXPECT_FALSE(error.empty());
    // Only the pixel (1, 1) has the key colour.
    EXPECT_EQ(bitmap.Region(),
              QRegion(0, 0, pattern.width(), pattern.height()) - QRegion(1, 1, 1, 1));
}

TEST_F(SkinBitmapTest, DrawAndDrawPartCopyTheirRectangles) {
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(Saved()));
    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        bitmap.Draw(painter, 2, 3);
        // The arguments are width and height, then the place in the target, then the place in the
        // bitmap. The part reaches (13, 7), the bitmap's last row.
        bitmap.DrawPart(painter, 4, 3, 30, 20, 10, 5);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(target.pixel(2 + x, 3 + y), pattern.pixel(x, y)) << x << "," << y;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(target.pixel(30 + x, 20 + y), pattern.pixel(10 + x, 5 + y)) << x << "," << y;
    // The first pixels to the right of and below the part are still black, so no more than 4 by 3
    // pixels were copied.
    EXPECT_EQ(target.pixel(34, 20), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(30, 23), qRgb(0, 0, 0));
    bitmap.Unload();
    EXPECT_FALSE(bitmap.IsLoaded());
    EXPECT_EQ(bitmap.Path(), "");
}

}  // namespace
}  // namespace orvando::test
