#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/command_router.h"
#include "core/store/selection_range.h"
#include "view/view_host.h"

namespace orvando {

class COrvandoDoc;
class MarkList;
class Profile;
class SoundPlayer;
class WaveStore;
struct ZoomState;

// The waveform view without its window: the zoom rules, the mapping between pixel columns
// and frames, scrolling, the selection and mark interaction, auto trace, and what a paint
// draws where. The window (ui/) forwards its input here in wave-area coordinates, paints what
// the drawing functions give, and answers the ViewHost calls.
//
// Zoom, selection and marks are the document's (its WaveStore's); the model edits them. The
// scroll position S counts blocks of B frames. Frames per pixel are B × N ÷ D.
//
// User-interface thread only. While the document runs a job the worker owns the view
// reader, so the sample-mode waveform is not drawn then; the peak summary is read as far as
// it is filled.
class WaveViewModel : public CommandTarget {
  public:
    static constexpr int kStripHeight = 30;  // the mark and time strip at the top
    static constexpr int kScrollBarHeight = 15;
    static constexpr int32_t kThumbRange = 100000;
    static constexpr int kEdgeReach = 2;  // pixels around a selection edge that grab it
    static constexpr int kMarkReach = 7;  // pixels around a mark that grab it
    static constexpr int kMarkIconTop = 13;
    static constexpr int kMarkIconHalf = 7;  // the icon's left edge is at x − 7
    // Zoom In and Out keep what the user works on in view, as other editors' zoom keys do;
    // without it (the default) they zoom around the middle of the view only.
    static constexpr const char* kZoomKeepsSection = "Option";
    static constexpr const char* kZoomKeepsKey = "ZoomKeepsSelection";

    enum class Cursor { kArrow, kResize, kHand };
    enum class WaveMode { kSample, kSummary, kReduced };
    enum class ScrollAction { kLineLeft, kLineRight, kPageLeft, kPageRight, kTrack, kOther };
    enum class Key { kSpace, kShiftLeft, kShiftRight };

    WaveViewModel(COrvandoDoc& doc, Profile* settings, ViewHost& host);
    WaveViewModel(const WaveViewModel&) = delete;
    WaveViewModel& operator=(const WaveViewModel&) = delete;

    // The document's player; nullptr until there is one (position 0, never playing).
    void SetPlayer(SoundPlayer* player) { player_ = player; }

    // ---- life cycle and geometry ----
    // A new document or a loaded file: scroll to 0, forget the drag state, recompute V,
    // rebuild the reduced peaks, full redraw, status cleared.
    void InitialUpdate();
    // The window's client size: W = width, H = height − 15 (the scroll bar below). V stays.
    void Resize(int clientWidth, int clientHeight);
    // The wave changed (an edit, undo, the end of a scan): block size, V and reduced peaks
    // follow the new length; full redraw.
    void WaveChanged();
    // Setting Play/AutoTrace again (the settings-changed command); full redraw.
    void ReloadSettings();
    // Takes peak summary entries filled since the last call into the reduced peaks; true
    // when there were any (the caller then repaints in full). A scan fills while the view
    // draws.
    bool TakeNewPeaks();

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t Length() const;
    int Channels() const;
    bool HasWave() const { return Length() != 0; }

    // ---- mapping ----
    uint32_t PixelToFrame(int32_t x, bool clamp = false) const;
    int32_t FrameToPixel(uint32_t frame, bool clamp = false) const;
    // Scrolls so that `frame` is in the middle of the width.
    void CenterOn(uint32_t frame, bool redraw = true);
    // The zoom that shows [a, b) in about `width` pixels.
    void FitRange(uint32_t a, uint32_t b, int32_t width);
    int32_t FramesPerPixel() const;
    uint32_t VisibleSpan() const { return visible_; }
    uint32_t Scroll() const { return scroll_; }
    int32_t Thumb() const { return thumb_; }

    // ---- commands ----
    // The view's commands: those the command table gives the view.
    static bool Handles(uint32_t id);
    bool IsEnabled(uint32_t id) const;
    // Zoom In and Out at their ends, the marks' commands without a mark.
    bool OwnRule(uint32_t id) const override;
    bool IsChecked(uint32_t id) const override;
    // Runs a view command; false when it is not one or is disabled now.
    bool OnCommand(uint32_t id);
    bool Run(uint32_t id) override { return OnCommand(id); }

    // ---- input, in wave-area coordinates ----
    void OnScrollBar(ScrollAction action, int32_t trackPosition = 0);
    void MouseMove(int x, int y, bool leftHeld);
    void LeftDown(int x, int y, bool shift);
    void LeftUp();
    void DoubleClick(int x, int y);
    void RightClick(int x, int y, bool leftHeld);
    // The drag tick (every 35 ms while auto-scrolling) with the pointer's position now.
    void DragTick(int x, int y);
    // One wheel event over the wave area. `angle` is in eighths of a degree (120 a notch of
    // a mouse wheel, less from touchpads and fine wheels); `pixels` is what a touchpad gives
    // in screen pixels (0 when it gives none). Positive values are a roll up or a swipe
    // towards the start; `x` is the pointer's column.
    struct WheelTurn {
        int angle = 0;
        int pixels = 0;
        int x = 0;
        bool shift = false;
        bool ctrl = false;
    };
    // With Shift: Zoom In, or Zoom Out for a negative angle, per event. With Ctrl: zoom around
    // the frame under the pointer, a step per notch. Otherwise: scroll, a notch as far as a
    // scroll bar arrow, a touchpad pixel one column. Partial notches and part columns are
    // kept for the next event of the same kind.
    void Wheel(const WheelTurn& turn);
    // One zoom step that keeps the frame under column `x` there, as far as the view can
    // go: never before frame 0 nor past the last left edge (Move Last's). False at the end
    // of the zoom range or without a wave.
    bool ZoomAt(int x, bool in);
    void KeyPress(Key key);
    // The play monitor's tick (about every 26 ms while playing).
    void PlayTick();
    // A pop-up menu closed: the drag tick stops.
    void PopupClosed();

    // ---- interaction state ----
    Cursor CursorShape() const { return cursor_; }
    bool Selecting() const { return selecting_; }
    bool AutoScrolling() const { return autoScrolling_; }
    int EdgeHover() const { return edgeHover_; }
    uint32_t Anchor() const { return anchor_; }
    int HoveredMark() const { return hoveredMark_; }
    bool DraggingMark() const { return draggingMark_; }
    int MarkEdgeLink() const { return markEdgeLink_; }
    uint32_t ContextFrame() const { return contextFrame_; }
    bool AutoTrace() const { return autoTrace_; }

    // ---- painting ----
    // What one paint redraws of the back buffer. A full redraw repaints [0, W); otherwise
    // the buffer's content moves by `shift` pixels (positive: to the left) and [left, right)
    // is repainted; left = right when only marks, selection and cursor change.
    struct PaintPlan {
        bool noWave = false;  // only the background, over the whole area
        bool full = false;
        int shift = 0;
        int left = 0;
        int right = 0;
        int waveEnd = 0;   // the column where the wave ends (clamped to W)
        int cursorX = -1;  // the play cursor's column (may lie outside [0, W))
    };
    // Starts a paint: auto trace may move S first. EndPaint closes it.
    PaintPlan BeginPaint();
    void EndPaint();
    bool FullRedrawPending() const { return fullRedraw_; }
    void RequestFullRedraw() { fullRedraw_ = true; }

    WaveMode Mode() const;
    // Channel c's centre line and amplitude scale, and where a 16-bit value lies.
    int ChannelCentre(int channel) const;
    int ChannelScale() const;
    int SampleY(int channel, int32_t value) const;

    struct GridLine {
        enum Pen { kFat, kBoundary, kDot } pen;
        int y;
    };
    std::vector<GridLine> GridLines() const;

    // The time ruler: its step in frames, and the ticks [frame, column] across the width.
    uint32_t RulerStep() const;
    struct RulerTick {
        uint32_t frame;
        int x;
        std::string label;  // the compact time
    };
    std::vector<RulerTick> RulerTicks() const;

    // Peak modes: one vertical segment per column of [left, right) where the peaks exist.
    struct Segment {
        int x;
        int y1;
        int y2;
    };
    void PeakSegments(int channel, int left, int right, std::vector<Segment>* out) const;
    // Sample mode: the polyline from column left − 1 to right, one sample per column.
    // False (nothing drawn) while a job owns the view reader.
    struct Point {
        int x;
        int y;
    };
    bool SamplePolyline(int channel, int left, int right, std::vector<Point>* out);

    // Marks to draw: the column of each mark in [PixelToFrame(0), PixelToFrame(W)).
    struct MarkIcon {
        int index;
        int x;
        bool hovered;
    };
    std::vector<MarkIcon> VisibleMarks() const;
    // The inverted selection box: [left, right) × [top, bottom); empty when left = right.
    struct Box {
        int left, top, right, bottom;
    };
    Box SelectionBox() const;
    // The dragged mark's column for its guide line, or −1.
    int MarkGuideX() const;

    // ---- views of the document's records ----
    ZoomState& Zoom() const;
    SelectionRange& Selection() const;
    MarkList& Marks() const;
    uint32_t PlayPosition() const;

  private:
    WaveStore& Store() const;
    bool Playing() const;
    void ZoomChanged();
    void ZoomStep(bool in);
    // N and D one level finer or coarser (the caller checks the range).
    void StepZoomLevel(bool in);
    // What Zoom In and Out keep in view, as [first, last]: the play position while playing,
    // else the selection, else the caret (the empty selection's position).
    std::pair<uint32_t, uint32_t> ZoomFocus() const;
    // Whether any of [first, last] lies in the view now.
    bool ShowsAnyOf(uint32_t first, uint32_t last) const;
    // Blocks a scroll bar arrow moves.
    int64_t LineStepBlocks() const;
    // Moves the left edge by `blocks` (negative: towards the start) within the scroll range;
    // the blocks it moved (0 when it stood at that end already).
    int64_t ScrollByBlocks(int64_t blocks);
    void RebuildReducedPeaks();
    void RecomputeVisibleSpan();
    void MoveStep(int x, int y);
    void AutoScrollCheck(int x);
    void MarkDragStep(int x);
    void ApplyPlayRangeFromSelection();
    void StatusChanged();
    void Repaint();
    void SnapSelection(int channel);
    void MarkDoubleClick(int x);
    void ApplyAutoTrace();
    // The thumb and the scroll position on one scale: thumb 0 shows frame 0, the end of the
    // range the last left edge, a tenth of a screen past the end of the wave (as Move Last).
    int64_t LastLeftFrame() const;
    uint32_t ThumbToScroll(int32_t thumb) const;
    int32_t ScrollToThumb(uint32_t scroll) const;
    // The thumb to where the view is now.
    void UpdateThumb();

    COrvandoDoc& doc_;
    Profile* settings_;
    ViewHost& host_;
    SoundPlayer* player_ = nullptr;

    int width_ = 0;
    int height_ = 0;
    bool fullRedraw_ = true;
    bool selecting_ = false;
    bool autoTrace_ = false;
    bool autoScrolling_ = false;
    bool centredCursor_ = false;
    uint32_t visible_ = 0;
    int edgeHover_ = 0;
    int tickCountdown_ = 2;
    uint32_t anchor_ = 0;
    uint32_t cursorFrame_ = 0;
    uint32_t scroll_ = 0;
    uint32_t previousScroll_ = 0;
    int32_t thumb_ = 0;
    int hoveredMark_ = -1;
    int markEdgeLink_ = 0;
    uint32_t contextFrame_ = 0;
    bool draggingMark_ = false;
    Cursor cursor_ = Cursor::kArrow;
    SelectionRange selectionBeforePress_;

    // One (maximum, minimum) pair per column at N ≥ 16, per channel, from the peak summary.
    std::vector<int16_t> reduced_[2];
    uint32_t reducedFrom_ = 0;  // summary entries taken into the pairs so far
    uint32_t lastFilled_ = 0;   // summary entries filled at the last look
    int32_t reducedNumerator_ = 0;

    // Wheel input not yet turned into a move: blocks of scrolling, eighths of a degree of
    // zooming.
    double scrollRest_ = 0;
    int zoomRest_ = 0;
};

}  // namespace orvando
