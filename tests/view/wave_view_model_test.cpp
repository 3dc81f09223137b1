#include "view/wave_view_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/app/document_fixture.h"
#include "tests/support/scripted_player.h"

namespace orvando::test {
namespace {

// Records what the model asks of its window.
struct RecordingHost : ViewHost {
    int repaints = 0;
    int statusChanges = 0;
    int playBarClears = 0;
    int statusChangesAtClear = -1;
    bool dragTick = false;
    int32_t thumb = -1;
    int markMenus = 0;
    int editPopups = 0;
    std::vector<uint32_t> posted;
    int markDragIndex = -1;
    uint32_t markDragFrame = 0;
    bool effectDialog = false;
    std::optional<SelectionDialogValues> answer;
    SelectionDialogValues asked;

    void RepaintNow() override { ++repaints; }
    void StatusChanged() override { ++statusChanges; }
    void StartDragTick() override { dragTick = true; }
    void StopDragTick() override { dragTick = false; }
    void ThumbChanged(int32_t value) override { thumb = value; }
    void OpenMarkMenu() override { ++markMenus; }
    void OpenEditPopup() override { ++editPopups; }
    void OpenEditMenu() override {}
    void PostToView(uint32_t id) override { posted.push_back(id); }
    void RefreshPlayBar() override {}
    void ClearPlayBar() override {
        ++playBarClears;
        statusChangesAtClear = statusChanges;
    }
    void ShowMarkDrag(int index, uint32_t frame) override {
        markDragIndex = index;
        markDragFrame = frame;
    }
    bool EffectDialogOpen() const override { return effectDialog; }
    bool AskSelection(SelectionDialogValues* values) override {
        asked = *values;
        if (!answer) return false;
        *values = *answer;
        return true;
    }
};

constexpr int kWidth = 800;
constexpr int kClientHeight = 515;  // a wave area 500 pixels high

struct ViewModelTest : DocumentTest {
    RecordingHost host;
    ScriptedPlayer player;
    std::unique_ptr<WaveViewModel> view;

    void MakeView() {
        view = std::make_unique<WaveViewModel>(*doc, env.profile.get(), host);
        view->SetPlayer(&player);
        view->Resize(kWidth, kClientHeight);
        view->InitialUpdate();
    }
    void Open(uint32_t frames) {
        OpenStaircase(frames);
        MakeView();
    }
    // What a double click sends: a press and a release, then the double click and a release.
    void DoubleClick(int x, int y) {
        view->LeftDown(x, y, false);
        view->LeftUp();
        view->DoubleClick(x, y);
        view->LeftUp();
    }
    void Drag(int x0, int y0, int x1, int y1, bool shift = false) {
        view->MouseMove(x0, y0, false);
        view->LeftDown(x0, y0, shift);
        view->MouseMove(x1, y1, true);
        if (view->AutoScrolling()) view->DragTick(x1, y1);
        view->LeftUp();
    }
    SelectionRange& Sel() { return doc->Store().Selection(); }
    ZoomState& Zoom() { return doc->Store().Zoom(); }
};

// Every initial update blanks the play bar's displays before it reports the selection that
// fills them again.
TEST_F(ViewModelTest, TheInitialUpdateClearsThePlayBarBeforeReportingTheSelection) {
    Open(44100);
    EXPECT_EQ(host.playBarClears, 1);
    const int before = host.statusChanges;
    view->InitialUpdate();
    EXPECT_EQ(host.playBarClears, 2);
    EXPECT_EQ(host.statusChangesAtClear, before);
    EXPECT_EQ(host.statusChanges, before + 1);
}

TEST_F(ViewModelTest, ZoomStepsRunFromTheFinestToTheCoarsestLevelAndStopThere) {
    Open(44100);
    ASSERT_EQ(view->FramesPerPixel(), 512);
    std::vector<int32_t> in;
    while (view->IsEnabled(cmdid::kZoomIn)) {
        ASSERT_TRUE(view->OnCommand(cmdid::kZoomIn));
        in.push_back(view->FramesPerPixel());
    }
    EXPECT_EQ(in, (std::vector<int32_t>{256, 128, 64, 32, 16}));
    EXPECT_EQ(Zoom().denominator, 4);
    EXPECT_FALSE(view->OnCommand(cmdid::kZoomIn));

    ASSERT_TRUE(view->OnCommand(cmdid::kZoomMin));
    EXPECT_EQ(view->FramesPerPixel(), 32768);
    EXPECT_FALSE(view->IsEnabled(cmdid::kZoomOut));
    EXPECT_EQ(view->VisibleSpan(), uint32_t(kWidth) * 32768);
}

TEST_F(ViewModelTest, FitRangeChoosesTheLevelThatShowsTheRange) {
    Open(1000);
    struct Case {
        uint32_t frames;
        int32_t width;
        int32_t numerator, denominator;
    } cases[] = {
        {1000000, 800, 64, 1},  // k = 15,625: 15,625 ÷ 32 < 800
        {20000, 800, 2, 2},     // k = 312: 2k ≤ 800 < 4k
        {40000, 800, 2, 1},     // k = 625: 2k > 800
        {0, 800, 2, 4},         // nothing to show: the finest level
        {3000, 800, 2, 4},      // k = 46: even 8k is narrower than the view
        {4000000000u, 800, 1024, 1},
    };
    for (const Case& c : cases) {
        view->FitRange(0, c.frames, c.width);
        EXPECT_EQ(Zoom().numerator, c.numerator) << c.frames;
        EXPECT_EQ(Zoom().denominator, c.denominator) << c.frames;
    }
}

TEST_F(ViewModelTest, ColumnsAndFramesMapBothWaysWithTheScroll) {
    Open(1000000);
    EXPECT_EQ(view->PixelToFrame(0), 0u);
    EXPECT_EQ(view->PixelToFrame(10), 5120u);
    EXPECT_EQ(view->FrameToPixel(5120), 10);
    EXPECT_EQ(view->PixelToFrame(5000, true), 1000000u);  // beyond the end: the length
    EXPECT_EQ(view->FrameToPixel(1000000, true), kWidth);
    view->CenterOn(600000);
    // The left edge is 600,000 − V ÷ 2 in whole blocks of 32 frames.
    EXPECT_EQ(view->Scroll(), (600000u - 409600u / 2) / 32);
    EXPECT_EQ(view->FrameToPixel(600000), 400);
    EXPECT_EQ(view->FrameToPixel(0, true), 0);
    EXPECT_LT(view->FrameToPixel(0), 0);
    // The thumb's range spans the left edges from 0 to a tenth of V past the last screen.
    EXPECT_EQ(host.thumb, int32_t(std::lround((600000.0 - 204800) * 100000 /
                                              (409600 / 10 + 1000000 - 409600))));
}

TEST_F(ViewModelTest, ADragSelectsTheChannelByItsHeight) {
    Open(44100);
    struct Case {
        int y;
        int32_t channel;
    } cases[] = {{31, SelectionRange::kLeft},   {107, SelectionRange::kLeft},
                 {108, SelectionRange::kBoth},  {420, SelectionRange::kBoth},
                 {421, SelectionRange::kRight}, {499, SelectionRange::kRight}};
    for (const Case& c : cases) {
        Select(0, 0);  // no edge near the press
        Drag(10, c.y, 50, c.y);
        EXPECT_EQ(Sel().channel, c.channel) << c.y;
        EXPECT_EQ(Sel().start, 10u * 512);
        EXPECT_EQ(Sel().end, 50u * 512);
    }
    // Right to left ends ordered.
    Drag(60, 200, 20, 200);
    EXPECT_EQ(Sel().start, 20u * 512);
    EXPECT_EQ(Sel().end, 60u * 512);
    // The play range follows: from the press to the end, then the selection.
    EXPECT_EQ(player.Range(), std::make_pair(20u * 512, 60u * 512));
}

TEST_F(ViewModelTest, AMonoWaveIsAlwaysSelectedOnBothChannels) {
    WriteWave16(env.dir / "mono.wav", 1, 44100, std::vector<int16_t>(44100, 100));
    ASSERT_TRUE(doc->Files().OpenPath(env.dir / "mono.wav"));
    Settle();
    MakeView();
    Drag(10, 40, 50, 40);
    EXPECT_EQ(Sel().channel, SelectionRange::kBoth);
    EXPECT_EQ(view->SelectionBox().top, 31);
    EXPECT_EQ(view->SelectionBox().bottom, 500);
}

TEST_F(ViewModelTest, ASelectionEdgeIsGrabbedWithinTwoPixels) {
    Open(1000000);
    Select(100 * 512, 200 * 512);
    view->MouseMove(202, 300, false);
    EXPECT_EQ(view->EdgeHover(), 2);
    EXPECT_EQ(view->CursorShape(), WaveViewModel::Cursor::kResize);
    view->MouseMove(203, 300, false);
    EXPECT_EQ(view->EdgeHover(), 0);
    EXPECT_EQ(view->CursorShape(), WaveViewModel::Cursor::kArrow);
    view->MouseMove(98, 300, false);
    EXPECT_EQ(view->EdgeHover(), 1);

    // Dragging the start edge moves the start; the end stays.
    Drag(99, 300, 120, 300);
    EXPECT_EQ(Sel().start, 120u * 512);
    EXPECT_EQ(Sel().end, 200u * 512);
    // Dragging the end edge past the start turns the range around.
    Drag(200, 300, 50, 300);
    EXPECT_EQ(Sel().start, 50u * 512);
    EXPECT_EQ(Sel().end, 120u * 512);
}

TEST_F(ViewModelTest, ShiftExtendsFromTheAnchorOfTheLastFreshSelection) {
    Open(44100);
    Drag(40, 300, 60, 300);
    Drag(80, 300, 80, 300, true);
    EXPECT_EQ(Sel().start, 40u * 512);
    EXPECT_EQ(Sel().end, 80u * 512);
    Drag(10, 300, 10, 300, true);
    EXPECT_EQ(Sel().start, 10u * 512);
    EXPECT_EQ(Sel().end, 40u * 512);
    // Shift+Right moves the moving edge a column further.
    view->KeyPress(WaveViewModel::Key::kShiftRight);
    EXPECT_EQ(Sel().start, 11u * 512);
    EXPECT_EQ(Sel().end, 40u * 512);
    EXPECT_FALSE(host.dragTick);
}

TEST_F(ViewModelTest, ALockedSelectionChangesOnlyThroughInitialize) {
    Open(44100);
    Select(1000, 2000, SelectionRange::kLeft);
    ASSERT_TRUE(view->OnCommand(cmdid::kSelectionLock));
    EXPECT_TRUE(view->IsChecked(cmdid::kSelectionLock));
    view->OnCommand(cmdid::kSelectAll);
    view->OnCommand(cmdid::kReleaseSelection);
    Drag(10, 300, 50, 300);
    view->OnCommand(cmdid::kSnapBoth);
    EXPECT_EQ(Sel().start, 1000u);
    EXPECT_EQ(Sel().end, 2000u);
    EXPECT_EQ(Sel().channel, SelectionRange::kLeft);
    view->OnCommand(cmdid::kInitializeSelection);
    EXPECT_EQ(Sel().start, 0u);
    EXPECT_EQ(Sel().end, 0u);
    EXPECT_EQ(Sel().channel, SelectionRange::kBoth);
}

TEST_F(ViewModelTest, DraggingPastTheEdgeScrollsOnTheDragTick) {
    Open(2000000);
    view->LeftDown(700, 300, false);
    EXPECT_TRUE(host.dragTick);
    const uint32_t before = view->Scroll();
    view->DragTick(kWidth + 50, 300);
    EXPECT_GT(view->Scroll(), before);
    // The end follows the pointer beyond the right edge.
    EXPECT_EQ(Sel().end, view->PixelToFrame(kWidth + 50));
    const uint32_t scrolled = view->Scroll();
    view->DragTick(-50, 300);
    EXPECT_LT(view->Scroll(), scrolled);
    view->LeftUp();
    EXPECT_FALSE(host.dragTick);
    EXPECT_FALSE(view->AutoScrolling());
}

TEST_F(ViewModelTest, ScrollBarMovesTheViewInWholeZoomSteps) {
    Open(2000000);
    view->OnScrollBar(WaveViewModel::ScrollAction::kTrack, 50000);
    const uint32_t visible = view->VisibleSpan();
    const uint32_t expected =
        uint32_t(double(visible / 10 + (2000000 - visible)) * 50000 * 0.00001 / 32) / 16 * 16;
    EXPECT_EQ(view->Scroll(), expected);
    EXPECT_EQ(view->Thumb(), 50000);
    view->OnScrollBar(WaveViewModel::ScrollAction::kLineRight);
    EXPECT_GT(view->Thumb(), 50000);
    EXPECT_EQ((view->Scroll() - expected) % 16, 0u) << "whole columns";
    view->OnScrollBar(WaveViewModel::ScrollAction::kTrack, 100000);
    const uint32_t atEnd = (visible / 10 + 2000000 - visible) / 32;
    EXPECT_EQ(view->Scroll(), atEnd / 16 * 16);
    // The trough goes on to the last left edge and no further.
    for (int i = 0; i < 2; ++i) {
        view->OnScrollBar(WaveViewModel::ScrollAction::kPageRight);
        EXPECT_EQ(view->Thumb(), 100000);
        EXPECT_EQ(view->Scroll(), atEnd);
    }
    view->OnCommand(cmdid::kMoveFirst);
    EXPECT_EQ(view->Scroll(), 0u);
    view->OnCommand(cmdid::kMoveLast);
    EXPECT_EQ(view->Scroll(), (visible / 10 + 2000000 - visible) / 32);
}

// The arrows move the view by a small part of what it shows and the trough by what it shows,
// both the way clicked, wherever the view came from (a zoom centres it); the thumb always
// says where the view is, so that taking the thumb where it is moves nothing.
TEST_F(ViewModelTest, ArrowsAndTroughMoveTheWayClickedOnTheThumbsScale) {
    using Action = WaveViewModel::ScrollAction;
    const struct {
        uint32_t length;
        int32_t framesPerPixel;
    } cases[] = {
        {441000, 128},   // ten seconds, zoomed in after Home
        {2000000, 512},  // the zoom a new document starts at
        {2000000, 16},   // Zoom Max
        {100000, 16},    // a short wave wider than the view
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << " at 1:" << c.framesPerPixel);
        Open(c.length);
        view->OnCommand(cmdid::kZoomNormal);
        while (view->FramesPerPixel() > c.framesPerPixel)
            view->OnCommand(cmdid::kZoomIn);
        while (view->FramesPerPixel() < c.framesPerPixel)
            view->OnCommand(cmdid::kZoomOut);
        ASSERT_EQ(view->FramesPerPixel(), c.framesPerPixel);
        ASSERT_GT(c.length, view->VisibleSpan());
        const int64_t visible = view->VisibleSpan();
        auto frame = [&] { return int64_t(view->Scroll()) * 32; };
        // Tracking lands on whole zoom steps, and the thumb has 100000 places.
        const int64_t slack = 32 * view->Zoom().numerator + c.length / 100000 + 1;
        auto onTheThumb = [&](const char* after) {
            const int64_t here = frame();
            view->OnScrollBar(Action::kTrack, view->Thumb());
            EXPECT_LE(std::llabs(frame() - here), slack) << "taking the thumb after " << after;
        };
        view->CenterOn(c.length / 3);

        const int64_t start = frame();
        const int32_t thumb = view->Thumb();
        view->OnScrollBar(Action::kLineRight);
        EXPECT_GT(frame(), start);
        EXPECT_LE(frame() - start, visible / 4) << "a small part of the view";
        EXPECT_GE(view->Thumb(), thumb);
        onTheThumb("the right arrow");
        const int64_t stepped = frame();
        view->OnScrollBar(Action::kLineLeft);
        EXPECT_LT(frame(), stepped);
        EXPECT_LE(view->Thumb(), thumb + 1);
        onTheThumb("the left arrow");

        const int64_t before = frame();
        view->OnScrollBar(Action::kPageRight);
        EXPECT_NEAR(double(frame() - before), double(visible), double(slack)) << "a page";
        EXPECT_GT(view->Thumb(), thumb);
        onTheThumb("the trough");
        const int64_t paged = frame();
        view->OnScrollBar(Action::kPageLeft);
        EXPECT_NEAR(double(paged - frame()), double(visible), double(slack)) << "a page back";
        onTheThumb("the trough on the left");
    }
}

// At either end the arrows and the trough stop the view; Move First and Move Last put the
// thumb at the ends of its range, where tracking puts the view as they do.
TEST_F(ViewModelTest, TheEndsOfTheScrollRangeStopTheView) {
    using Action = WaveViewModel::ScrollAction;
    Open(2000000);
    view->OnCommand(cmdid::kMoveFirst);
    view->OnScrollBar(Action::kLineLeft);
    EXPECT_EQ(view->Scroll(), 0u);
    EXPECT_EQ(view->Thumb(), 0);
    EXPECT_EQ(host.thumb, 0);

    view->OnCommand(cmdid::kMoveLast);
    const uint32_t last = view->Scroll();
    EXPECT_EQ(view->Thumb(), WaveViewModel::kThumbRange);
    EXPECT_EQ(host.thumb, WaveViewModel::kThumbRange);
    for (Action action : {Action::kLineRight, Action::kPageRight}) {
        view->OnScrollBar(action);
        EXPECT_EQ(view->Scroll(), last);
        EXPECT_EQ(view->Thumb(), WaveViewModel::kThumbRange);
    }
    // A page left from the end and back comes to the end again.
    view->OnScrollBar(Action::kPageLeft);
    EXPECT_LT(view->Thumb(), WaveViewModel::kThumbRange);
    view->OnScrollBar(Action::kPageRight);
    EXPECT_EQ(view->Scroll(), last);
    EXPECT_EQ(view->Thumb(), WaveViewModel::kThumbRange);
    view->OnScrollBar(Action::kTrack, WaveViewModel::kThumbRange);
    EXPECT_LE(last - view->Scroll(), 16u) << "tracking to the end shows what Move Last does";

    // Centred on the end the view is past the thumb's range: the right arrow leaves it
    // there rather than moving it back, the left arrow moves it left.
    view->CenterOn(2000000);
    const uint32_t past = view->Scroll();
    ASSERT_GT(past, last);
    EXPECT_EQ(view->Thumb(), WaveViewModel::kThumbRange);
    view->OnScrollBar(Action::kLineRight);
    EXPECT_EQ(view->Scroll(), past);
    view->OnScrollBar(Action::kLineLeft);
    EXPECT_LT(view->Scroll(), past);
}

// Zoom Max keeps the left edge; the thumb moves to it on the new zoom's scale.
TEST_F(ViewModelTest, TheThumbFollowsAZoomThatKeepsTheView) {
    Open(2000000);
    view->CenterOn(700000);
    const uint32_t scroll = view->Scroll();
    view->OnCommand(cmdid::kZoomMax);
    ASSERT_EQ(view->Scroll(), scroll);
    EXPECT_EQ(host.thumb, view->Thumb());
    view->OnScrollBar(WaveViewModel::ScrollAction::kTrack, view->Thumb());
    EXPECT_LE(std::llabs(int64_t(view->Scroll()) - int64_t(scroll)), 2) << "within a zoom step";
}

TEST_F(ViewModelTest, MarksAreHoveredDraggedAndSelectBetweenThem) {
    Open(1000000);
    MarkList& marks = doc->Store().Marks();
    marks.Add(100 * 512);
    marks.Add(104 * 512);  // within 7 pixels of the first: the later one wins
    marks.Add(300 * 512);
    view->MouseMove(102, 10, false);
    EXPECT_EQ(view->HoveredMark(), 1);
    EXPECT_EQ(view->CursorShape(), WaveViewModel::Cursor::kHand);

    // A double click left of the first mark selects from 0; between marks, that segment; a
    // second double click collapses it.
    DoubleClick(50, 10);
    EXPECT_EQ(Sel().start, 0u);
    EXPECT_EQ(Sel().end, 100u * 512);
    DoubleClick(200, 10);
    EXPECT_EQ(Sel().start, 104u * 512);
    EXPECT_EQ(Sel().end, 300u * 512);
    DoubleClick(200, 10);
    EXPECT_EQ(Sel().start, 104u * 512);
    EXPECT_EQ(Sel().end, 104u * 512);
    DoubleClick(400, 10);
    EXPECT_EQ(Sel().end, 1000000u);

    // Dragging the mark on the selection start takes the start along.
    Select(300 * 512, 400 * 512);
    view->MouseMove(300, 10, false);
    ASSERT_EQ(view->HoveredMark(), 2);
    view->LeftDown(300, 10, false);
    EXPECT_EQ(view->MarkEdgeLink(), 1);
    view->MouseMove(350, 10, true);
    EXPECT_EQ(host.markDragIndex, 2);
    EXPECT_EQ(view->MarkGuideX(), 350);
    view->LeftUp();
    EXPECT_EQ(marks.GetAt(2), 350u * 512);
    EXPECT_EQ(Sel().start, 350u * 512);
    EXPECT_EQ(host.markDragIndex, -1);

    // With the setting off the selection stays.
    env.profile->WriteInt("Option", "SetSelWithMark", 0);
    view->MouseMove(350, 10, false);
    view->LeftDown(350, 10, false);
    EXPECT_EQ(view->MarkEdgeLink(), 0);
    view->MouseMove(380, 10, true);
    view->LeftUp();
    EXPECT_EQ(Sel().start, 350u * 512);
    EXPECT_EQ(marks.GetAt(2), 380u * 512);
}

TEST_F(ViewModelTest, MarkCommandsFollowTheirRules) {
    Open(1000000);
    MarkList& marks = doc->Store().Marks();
    EXPECT_FALSE(view->IsEnabled(cmdid::kDeleteAllMarks));
    view->RightClick(123, 20, false);
    EXPECT_EQ(host.markMenus, 1);
    ASSERT_TRUE(view->OnCommand(cmdid::kAddMark));
    ASSERT_TRUE(view->OnCommand(cmdid::kAddMark));  // twice at one place: two entries
    EXPECT_EQ(marks.Positions(), (std::vector<uint32_t>{123 * 512, 123 * 512}));
    Select(1175, 5000);
    ASSERT_TRUE(view->OnCommand(cmdid::kAddMarkForSelection));
    player.position = 777777;
    ASSERT_TRUE(view->OnCommand(cmdid::kAddMarkForPlayPos));
    EXPECT_EQ(marks.Positions(), (std::vector<uint32_t>{1175, 5000, 123 * 512, 123 * 512, 777777}));
    EXPECT_FALSE(view->IsEnabled(cmdid::kDeleteMark));
    view->MouseMove(view->FrameToPixel(5000), 5, false);
    ASSERT_TRUE(view->OnCommand(cmdid::kDeleteMark));
    EXPECT_EQ(marks.GetCount(), 4u);
    ASSERT_TRUE(view->OnCommand(cmdid::kQuantizeMarks));
    EXPECT_EQ(marks.GetAt(0), 588u);
    ASSERT_TRUE(view->OnCommand(cmdid::kDeleteAllMarks));
    EXPECT_EQ(marks.GetCount(), 0u);
    view->RightClick(123, 200, false);
    EXPECT_EQ(host.editPopups, 1);
    view->RightClick(123, 200, true);  // while the left button is held: nothing
    EXPECT_EQ(host.editPopups, 1);
}

TEST_F(ViewModelTest, SnapToZeroFindsTheNearestCrossingOnTheChosenChannel) {
    // Left crosses zero at 5,000; right at 5,003; both averaged cross near 5,001.
    std::vector<int16_t> samples;
    for (int i = 0; i < 10000; ++i) {
        samples.push_back(int16_t(i < 5000 ? 1000 : -1000));
        samples.push_back(int16_t(i < 5003 ? 3000 : -3000));
    }
    WriteWave16(env.dir / "cross.wav", 2, 44100, samples);
    ASSERT_TRUE(doc->Files().OpenPath(env.dir / "cross.wav"));
    Settle();
    MakeView();
    struct Case {
        uint32_t command;
        uint32_t expected;
    } cases[] = {{cmdid::kSnapLeft, 5000}, {cmdid::kSnapRight, 5003}, {cmdid::kSnapBoth, 5003}};
    for (const Case& c : cases) {
        Select(4400, 5900);
        ASSERT_TRUE(view->OnCommand(c.command));
        EXPECT_EQ(Sel().start, c.expected) << c.command;
        EXPECT_EQ(Sel().end, c.expected) << c.command;
    }
    // Far from any crossing nothing moves; near the end the silence past it counts.
    Select(1000, 9500);
    view->OnCommand(cmdid::kSnapLeft);
    EXPECT_EQ(Sel().start, 1000u);
    EXPECT_EQ(Sel().end, 10000u);
}

TEST_F(ViewModelTest, DoubleClicksInTheWavePlayOrInsertSilence) {
    Open(44100);  // 86 columns
    player.playing = true;
    view->DoubleClick(40, 300);
    EXPECT_EQ(player.stops, 1);
    EXPECT_EQ(player.Range(), std::make_pair(40u * 512, 44100u));
    view->DoubleClick(300, 300);
    EXPECT_EQ(host.posted, (std::vector<uint32_t>{cmdid::kPlay, cmdid::kBothEndsSilenceInsert}));
    host.effectDialog = true;
    view->DoubleClick(40, 300);
    EXPECT_EQ(host.posted.size(), 2u);
}

TEST_F(ViewModelTest, AutoTraceKeepsTheCursorInTheMiddleUntilTheEndComesIntoView) {
    Open(2000000);
    ASSERT_TRUE(view->OnCommand(cmdid::kAutoTrace));
    EXPECT_EQ(env.profile->GetInt("Play", "AutoTrace", 0), 1);
    player.playing = true;
    player.position = 1000000;
    WaveViewModel::PaintPlan plan = view->BeginPaint();
    view->EndPaint();
    EXPECT_EQ(plan.cursorX, kWidth / 2);
    EXPECT_NEAR(double(view->PixelToFrame(kWidth / 2)), 1000000.0, 512 * 16);
    player.position = 1999000;  // the end is in view: the wave stops scrolling
    plan = view->BeginPaint();
    view->EndPaint();
    EXPECT_NE(plan.cursorX, kWidth / 2);
    EXPECT_EQ(view->Scroll(), 2000000u / 32 - 2 * (kWidth / 2 * 16));
    EXPECT_EQ(plan.cursorX, view->FrameToPixel(1999000));
}

TEST_F(ViewModelTest, AutoTraceOnAShortWaveKeepsTheViewAtTheStart) {
    Open(44100);
    view->OnCommand(cmdid::kAutoTrace);
    player.playing = true;
    player.position = 30000;
    const WaveViewModel::PaintPlan plan = view->BeginPaint();
    view->EndPaint();
    EXPECT_EQ(view->Scroll(), 0u);
    EXPECT_EQ(plan.cursorX, 30000 / 512);
}

TEST_F(ViewModelTest, APaintRedrawsOnlyTheStripAScrollUncovers) {
    Open(2000000);
    view->BeginPaint();
    view->EndPaint();
    EXPECT_FALSE(view->FullRedrawPending());
    view->CenterOn(view->PixelToFrame(kWidth / 2 + 80), false);  // 80 columns right
    WaveViewModel::PaintPlan plan = view->BeginPaint();
    view->EndPaint();
    EXPECT_FALSE(plan.full);
    EXPECT_EQ(plan.shift, 80);
    EXPECT_EQ(plan.left, kWidth - 80);
    EXPECT_EQ(plan.right, kWidth);
    plan = view->BeginPaint();  // a play tick: nothing moves
    view->EndPaint();
    EXPECT_EQ(plan.left, plan.right);
    view->CenterOn(0, false);  // back again: the strip on the left
    plan = view->BeginPaint();
    view->EndPaint();
    EXPECT_EQ(plan.shift, -80);
    EXPECT_EQ(plan.left, 0);
    EXPECT_EQ(plan.right, 80);
    view->CenterOn(1500000, false);  // further than a width: all of it
    EXPECT_TRUE(view->BeginPaint().full);
}

TEST_F(ViewModelTest, TheRulerStepFollowsTheZoomAndTheRate) {
    Open(44100);
    EXPECT_EQ(view->RulerStep(), 88200u);  // 2 s at 512 frames per pixel
    std::vector<WaveViewModel::RulerTick> ticks = view->RulerTicks();
    ASSERT_EQ(ticks.size(), 1u);  // the wave is one second long
    EXPECT_EQ(ticks[0].label, "0.00s");
    view->OnCommand(cmdid::kZoomMin);
    EXPECT_EQ(view->RulerStep(), 5292000u);  // 120 s
    view->OnCommand(cmdid::kZoomMax);
    EXPECT_EQ(view->RulerStep(), 2756u);  // 16 frames per pixel: a tick every 172 columns
}

TEST_F(ViewModelTest, ReducedPeaksHoldTheExtremesOfEachColumn) {
    Open(1000000);
    // The staircase: left = i mod 30000, right = −left. Column 10 covers frames 5120 … 5631.
    std::vector<WaveViewModel::Segment> segments;
    view->PeakSegments(0, 10, 11, &segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].y1, view->SampleY(0, 5631));
    EXPECT_EQ(segments[0].y2, view->SampleY(0, 0));
    view->PeakSegments(1, 10, 11, &segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].y1, view->SampleY(1, 0));
    EXPECT_EQ(segments[0].y2, view->SampleY(1, -5631));
    view->PeakSegments(0, 0, kWidth, &segments);
    EXPECT_EQ(segments.size(), size_t(kWidth));
    // Columns past the end have none.
    view->OnCommand(cmdid::kZoomMin);
    view->PeakSegments(0, 0, kWidth, &segments);
    EXPECT_EQ(segments.size(), size_t(1000000 / 32768));
    // The summary itself at 64 frames per pixel.
    view->OnCommand(cmdid::kZoomMax);
    for (int i = 0; i < 2; ++i)
        view->OnCommand(cmdid::kZoomOut);
    view->OnCommand(cmdid::kMoveFirst);
    ASSERT_EQ(view->Mode(), WaveViewModel::WaveMode::kSummary);
    view->PeakSegments(0, 100, 101, &segments);  // frames 6400 … 6463
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].y1, view->SampleY(0, 6463));
    EXPECT_EQ(segments[0].y2, view->SampleY(0, 0));
    // At 256 frames per pixel a column holds four spans of the summary, and shows them all:
    // a peak in the last one is not lost.
    view->OnCommand(cmdid::kZoomOut);
    view->OnCommand(cmdid::kZoomOut);
    view->OnCommand(cmdid::kMoveFirst);
    ASSERT_EQ(view->Mode(), WaveViewModel::WaveMode::kSummary);
    view->PeakSegments(0, 100, 102, &segments);  // frames 25600 … 26111
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].y1, view->SampleY(0, 25855));
    EXPECT_EQ(segments[1].y1, view->SampleY(0, 26111));
    view->PeakSegments(1, 100, 101, &segments);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].y2, view->SampleY(1, -25855));
}

TEST_F(ViewModelTest, GridAndChannelsDivideTheWaveArea) {
    Open(44100);
    EXPECT_EQ(view->ChannelCentre(0), 147);  // (470 ÷ 2) ÷ 2 + 30
    EXPECT_EQ(view->ChannelCentre(1), 382);  // (3 × 470 ÷ 2) ÷ 2 + 30
    EXPECT_EQ(view->ChannelScale(), 117);
    EXPECT_EQ(view->SampleY(0, 32767), 147 - 116);
    EXPECT_EQ(view->SampleY(0, -32768), 147 + 117);
    int fat = 0, boundary = 0, dot = 0;
    for (const WaveViewModel::GridLine& line : view->GridLines()) {
        fat += line.pen == WaveViewModel::GridLine::kFat;
        dot += line.pen == WaveViewModel::GridLine::kDot;
        if (line.pen == WaveViewModel::GridLine::kBoundary) {
            ++boundary;
            EXPECT_EQ(line.y, 265);
        }
    }
    EXPECT_EQ(fat, 7);
    EXPECT_EQ(boundary, 1);
    EXPECT_EQ(dot, 8);
    // A right-channel selection inverts the lower half only, never the strip.
    Select(0, 10000, SelectionRange::kRight);
    EXPECT_EQ(view->SelectionBox().top, 265);
    Select(0, 10000, SelectionRange::kLeft);
    EXPECT_EQ(view->SelectionBox().top, 31);
    EXPECT_EQ(view->SelectionBox().bottom, 265);
}

TEST_F(ViewModelTest, SetSelectionTakesTheDialogsValues) {
    Open(44100);
    Select(100, 200, SelectionRange::kLeft);
    host.answer = SelectionDialogValues{44100, 44100, 9000, 3000, SelectionRange::kRight};
    ASSERT_TRUE(view->OnCommand(cmdid::kSetSelection));
    EXPECT_EQ(host.asked.start, 100u);
    EXPECT_EQ(host.asked.total, 44100u);
    EXPECT_EQ(Sel().start, 3000u);
    EXPECT_EQ(Sel().end, 9000u);
    EXPECT_EQ(Sel().channel, SelectionRange::kRight);
    host.answer.reset();  // Cancel
    view->OnCommand(cmdid::kSetSelection);
    EXPECT_EQ(Sel().start, 3000u);
}

// ---- the wheel ----

WaveViewModel::WheelTurn Roll(int angle, int pixels = 0) {
    WaveViewModel::WheelTurn turn;
    turn.angle = angle;
    turn.pixels = pixels;
    return turn;
}
WaveViewModel::WheelTurn ShiftRoll(int angle) {
    WaveViewModel::WheelTurn turn = Roll(angle);
    turn.shift = true;
    return turn;
}
WaveViewModel::WheelTurn CtrlRoll(int angle, int x) {
    WaveViewModel::WheelTurn turn = Roll(angle);
    turn.ctrl = true;
    turn.x = x;
    return turn;
}

TEST_F(ViewModelTest, ShiftWheelZoomsAndThePlainWheelDoesNot) {
    Open(44100);
    view->Wheel(Roll(120));
    EXPECT_EQ(view->FramesPerPixel(), 512);
    view->Wheel(ShiftRoll(120));
    EXPECT_EQ(view->FramesPerPixel(), 256);
    view->Wheel(ShiftRoll(-120));
    view->Wheel(ShiftRoll(-120));
    EXPECT_EQ(view->FramesPerPixel(), 1024);
}

// 1,000,000 frames at 512 frames per pixel in 800 columns: V = 409,600, so an arrow (and a
// notch) is a tenth of it, 1,280 blocks; the last left edge is V ÷ 10 + 1,000,000 − V.
constexpr uint32_t kLongWave = 1000000;
constexpr uint32_t kNotchBlocks = 1280;
constexpr uint32_t kLastLeftBlocks = (409600 / 10 + kLongWave - 409600) / 32;

TEST_F(ViewModelTest, ThePlainWheelScrollsANotchAsFarAsAScrollBarArrow) {
    Open(kLongWave);
    view->CenterOn(kLongWave / 2);
    const uint32_t middle = view->Scroll();
    view->OnScrollBar(WaveViewModel::ScrollAction::kLineRight);
    ASSERT_EQ(view->Scroll(), middle + kNotchBlocks);
    view->CenterOn(kLongWave / 2);

    view->Wheel(Roll(-120));  // rolled down: on towards the end
    EXPECT_EQ(view->Scroll(), middle + kNotchBlocks);
    EXPECT_EQ(host.thumb, view->Thumb());
    view->Wheel(Roll(240));  // rolled up two notches: back towards the start
    EXPECT_EQ(view->Scroll(), middle - kNotchBlocks);
    EXPECT_EQ(view->FramesPerPixel(), 512);  // scrolling only
}

// Touchpads and fine wheels send parts of a notch, and pixels: none of it is lost.
TEST_F(ViewModelTest, PartsOfANotchAndTouchpadPixelsAddUp) {
    Open(kLongWave);
    view->CenterOn(kLongWave / 2);
    const uint32_t middle = view->Scroll();
    for (int i = 0; i < 7; ++i)
        view->Wheel(Roll(-15));
    EXPECT_EQ(view->Scroll(), middle + 7 * kNotchBlocks / 8);
    view->Wheel(Roll(-15));
    EXPECT_EQ(view->Scroll(), middle + kNotchBlocks);

    // Pixels move whole columns: 16 blocks each at this level.
    view->CenterOn(kLongWave / 2);
    view->Wheel(Roll(-24, -10));
    EXPECT_EQ(view->Scroll(), middle + 10 * 16);
    EXPECT_EQ(view->FrameToPixel(kLongWave / 2), 400 - 10);

    // At the finest level a column is half a block: the first pixel waits for the second.
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomMax));
    view->CenterOn(kLongWave / 2);
    const uint32_t fine = view->Scroll();
    view->Wheel(Roll(-3, -1));
    EXPECT_EQ(view->Scroll(), fine);
    view->Wheel(Roll(-3, -1));
    EXPECT_EQ(view->Scroll(), fine + 1);
}

TEST_F(ViewModelTest, AWheelStepAtEitherEndOfTheScrollRangeGoesNoFurther) {
    Open(kLongWave);
    // At the start, rolling up stays there and saves nothing up against the way back.
    for (int i = 0; i < 3; ++i)
        view->Wheel(Roll(120));
    EXPECT_EQ(view->Scroll(), 0u);
    EXPECT_EQ(host.thumb, 0);
    view->Wheel(Roll(-120));
    EXPECT_EQ(view->Scroll(), kNotchBlocks);

    ASSERT_TRUE(view->OnCommand(cmdid::kMoveLast));
    ASSERT_EQ(view->Scroll(), kLastLeftBlocks);
    for (int i = 0; i < 3; ++i)
        view->Wheel(Roll(-120, -200));
    EXPECT_EQ(view->Scroll(), kLastLeftBlocks);
    EXPECT_EQ(host.thumb, WaveViewModel::kThumbRange);
    view->Wheel(Roll(120));
    EXPECT_EQ(view->Scroll(), kLastLeftBlocks - kNotchBlocks);

    // A wave that fits in the view does not scroll at all.
    Open(44100);
    view->Wheel(Roll(-120));
    EXPECT_EQ(view->Scroll(), 0u);
}

// Ctrl+wheel zooms around the frame under the pointer: it stays at the pointer's column
// unless that would show the view before frame 0 or past the last left edge.
TEST_F(ViewModelTest, CtrlWheelZoomsAroundTheFrameUnderThePointer) {
    Open(kLongWave);
    struct Case {
        const char* where;
        uint32_t centre;  // where the view is centred first (0: left at the start)
        int x;
        int angle;
        int32_t framesPerPixel;
        bool pinned;  // the frame stays at column x
    } const cases[] = {
        {"start, in", 0, 100, 120, 256, true},
        {"start, out", 0, 100, -120, 1024, false},  // would need frames before 0
        {"middle, in", kLongWave / 2, 300, 120, 256, true},
        {"middle, out", kLongWave / 2, 300, -120, 1024, true},
        {"middle, two notches in", kLongWave / 2, 650, 240, 128, true},
        // The view shows a tenth of a screen past the end: the wave ends at column 720.
        {"end, in", kLongWave, 719, 120, 256, true},
        {"end, out", kLongWave, 719, -120, 1024, false},  // would pass the last left edge
    };
    for (const Case& c : cases) {
        Zoom().numerator = 16;
        Zoom().denominator = 1;
        view->InitialUpdate();
        if (c.centre == kLongWave)
            view->OnCommand(cmdid::kMoveLast);
        else if (c.centre != 0)
            view->CenterOn(c.centre);
        const uint32_t frame = view->PixelToFrame(c.x);
        view->Wheel(CtrlRoll(c.angle, c.x));
        EXPECT_EQ(view->FramesPerPixel(), c.framesPerPixel) << c.where;
        if (c.pinned) {
            EXPECT_EQ(view->FrameToPixel(frame), c.x) << c.where;
            EXPECT_LE(view->PixelToFrame(c.x), frame) << c.where;
            EXPECT_GT(view->PixelToFrame(c.x) + 32, frame) << c.where;
        }
    }
    // Zooming out at the start keeps frame 0 at the left edge; at the end the view stops at
    // the last left edge, a tenth of a screen past the wave's end.
    Zoom().numerator = 16;
    view->InitialUpdate();
    view->Wheel(CtrlRoll(-120, 100));
    EXPECT_EQ(view->Scroll(), 0u);
    Zoom().numerator = 16;
    view->InitialUpdate();
    view->OnCommand(cmdid::kMoveLast);
    view->Wheel(CtrlRoll(-120, 719));
    ASSERT_EQ(view->VisibleSpan(), 819200u);
    EXPECT_EQ(view->Scroll(), (819200u / 10 + kLongWave - 819200u) / 32);
}

TEST_F(ViewModelTest, CtrlWheelZoomsAStepPerWholeNotchAndStopsAtTheEnds) {
    Open(kLongWave);
    view->CenterOn(kLongWave / 2);
    for (int i = 0; i < 7; ++i)
        view->Wheel(CtrlRoll(15, 400));
    EXPECT_EQ(view->FramesPerPixel(), 512);
    view->Wheel(CtrlRoll(15, 400));
    EXPECT_EQ(view->FramesPerPixel(), 256);
    // Turning back starts afresh: half a notch out after half a notch in is still nothing,
    // the other half of it zooms out.
    view->Wheel(CtrlRoll(60, 400));
    view->Wheel(CtrlRoll(-60, 400));
    EXPECT_EQ(view->FramesPerPixel(), 256);
    view->Wheel(CtrlRoll(-60, 400));
    EXPECT_EQ(view->FramesPerPixel(), 512);
    // Rolling on at the finest level saves nothing up for the way back.
    for (int i = 0; i < 10; ++i)
        view->Wheel(CtrlRoll(120, 400));
    EXPECT_EQ(view->FramesPerPixel(), 16);
    view->Wheel(CtrlRoll(-120, 400));
    EXPECT_EQ(view->FramesPerPixel(), 32);
}

// With setting Option/ZoomKeepsSelection, Zoom In and Out keep in view what the user works
// on; without it they zoom around the middle of the view.
TEST_F(ViewModelTest, ZoomKeysKeepTheSelectionThePlayPositionOrTheCaretInView) {
    Open(kLongWave);
    struct Case {
        const char* what;
        bool keep;
        uint32_t start, end;  // the selection
        bool playing;
        uint32_t position;
        uint32_t command;
        bool shownAfter;  // the focus is in view after the step
    } const cases[] = {
        {"selection near the left edge", true, 1000, 30000, false, 0, cmdid::kZoomIn, true},
        {"without the setting", false, 1000, 30000, false, 0, cmdid::kZoomIn, false},
        {"caret near the right edge", true, 400000, 400000, false, 0, cmdid::kZoomIn, true},
        {"play position, not the selection", true, 1000, 2000, true, 390000, cmdid::kZoomIn, true},
        {"zoom out keeps it too", true, 1000, 30000, false, 0, cmdid::kZoomOut, true},
    };
    for (const Case& c : cases) {
        env.profile->WriteInt("Option", "ZoomKeepsSelection", c.keep ? 1 : 0);
        Zoom().numerator = 16;
        Zoom().denominator = 1;
        view->InitialUpdate();
        view->CenterOn(200000);  // the view shows frames 0 … 409,599, its middle at 204,800
        Select(c.start, c.end);
        player.playing = c.playing;
        player.position = c.position;
        ASSERT_TRUE(view->OnCommand(c.command)) << c.what;
        const uint32_t first = c.playing ? c.position : c.start;
        const uint32_t last = c.playing ? c.position : std::max(c.start, c.end - 1);
        const bool shown = first >= view->PixelToFrame(0) && last < view->PixelToFrame(kWidth);
        EXPECT_EQ(shown, c.shownAfter) << c.what;
    }
    player.playing = false;
    auto reset = [&] {
        Zoom().numerator = 16;
        view->InitialUpdate();
        view->CenterOn(200000);
    };
    // When the middle stays on the selection, the step is the plain one: centred on the middle.
    reset();
    Select(150000, 250000);
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomIn));
    EXPECT_EQ(view->FrameToPixel(204800), 400);
    // A selection that was not in view does not pull the view to it.
    reset();
    Select(900000, 950000);
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomIn));
    EXPECT_EQ(view->FrameToPixel(204800), 400);
    // A selection wider than the view keeps a part of it in view.
    reset();
    Select(260000, 700000);
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomIn));
    ASSERT_TRUE(view->OnCommand(cmdid::kZoomIn));
    EXPECT_LT(view->PixelToFrame(0), 700000u);
    EXPECT_GE(view->PixelToFrame(kWidth), 260000u);
}

TEST_F(ViewModelTest, WithoutAWaveTheCommandsThatNeedOneAreOff) {
    MakeView();
    for (uint32_t id : {cmdid::kZoomSelection, cmdid::kSetSelection, cmdid::kAddMark,
                        cmdid::kSnapBoth, cmdid::kDeleteAllMarks})
        EXPECT_FALSE(view->IsEnabled(id)) << id;
    EXPECT_TRUE(view->BeginPaint().noWave);
    view->LeftDown(10, 300, false);
    EXPECT_FALSE(view->Selecting());
}

}  // namespace
}  // namespace orvando::test
