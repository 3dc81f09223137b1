/*
 * Turns zoom, scroll position, mouse, wheel and keys into what the wave window shows and selects.
 * Zoom, selection and marks live in the document's store, while the scroll position and the state
 * of a drag are kept here. Input changes these, then moves the thumb, reports the status and asks
 * the host to repaint; BeginPaint says which columns to draw and EndPaint records what was drawn.
 * A change of zoom has to go through ZoomChanged, because the visible span and the reduced peaks
 * are derived from it.
 */
#include "view/wave_view_model.h"

#include <algorithm>
#include <cstdlib>

#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/orvando_doc.h"
#include "audio/sound_player.h"
#include "core/platform/profile.h"
#include "core/store/wave_store.h"
#include "view/time_format.h"

namespace orvando {
namespace {

// A column covers block × numerator / denominator frames. The levels run from 1024/1 by halves
// down to 2/1, then 2/2 and 2/4; with a block of 256 that is 262,144 down to 128 frames a column.
constexpr int32_t kMaxNumerator = 1024;
constexpr int32_t kMaxDenominator = 4;
constexpr const char* kPlaySection = "Play";
constexpr const char* kAutoTraceKey = "AutoTrace";
constexpr int kNotch = 120;  // a mouse wheel's notch in eighths of a degree

// Used for block counts as well as frames: a negative result of the 64-bit arithmetic becomes 0
// and one beyond 32 bits becomes the largest value, instead of wrapping.
uint32_t ClampFrame(int64_t frame) {
    return static_cast<uint32_t>(std::clamp<int64_t>(frame, 0, UINT32_MAX));
}

}  // namespace

WaveViewModel::WaveViewModel(COrvandoDoc& doc, Profile* settings, ViewHost& host)
    : doc_(doc), settings_(settings), host_(host) {
    autoTrace_ = settings_ && settings_->GetInt(kPlaySection, kAutoTraceKey, 0) != 0;
}

// ---- records ----

WaveStore& WaveViewModel::Store() const {
    return doc_.Store();
}
ZoomState& WaveViewModel::Zoom() const {
    return Store().Zoom();
}
SelectionRange& WaveViewModel::Selection() const {
    return Store().Selection();
}
MarkList& WaveViewModel::Marks() const {
    return Store().Marks();
}
uint32_t WaveViewModel::Length() const {
    return Store().Format().GetLength();
}

int WaveViewModel::Channels() const {
    // Any count other than 1 is treated as stereo, so the layout below can divide by the result.
    return Store().Format().GetChannels() == 1 ? 1 : 2;
}

uint32_t WaveViewModel::PlayPosition() const {
    return player_ ? player_->GetPosition() : 0;
}

bool WaveViewModel::Playing() const {
    return player_ && player_->IsPlaying();
}

// ---- life cycle ----

void WaveViewModel::InitialUpdate() {
    scroll_ = 0;
    previousScroll_ = 0;
    anchor_ = 0;
    cursorFrame_ = 0;
    fullRedraw_ = true;
    if (autoScrolling_) host_.StopDragTick();
    autoScrolling_ = false;
    selecting_ = false;
    draggingMark_ = false;
    edgeHover_ = 0;
    hoveredMark_ = -1;
    markEdgeLink_ = 0;
    // This also recomputes the visible span, which the thumb's position depends on, so it comes
    // before UpdateThumb.
    RebuildReducedPeaks();
    UpdateThumb();
    // Blank first: the status report then fills the selection displays for a loaded wave.
    host_.ClearPlayBar();
    host_.StatusChanged();
}

void WaveViewModel::Resize(int clientWidth, int clientHeight) {
    width_ = std::max(0, clientWidth);
    height_ = std::max(0, clientHeight - kScrollBarHeight);
    // The visible span follows the width, so that centring and auto-scrolling stay right
    // after the window is resized.
    RecomputeVisibleSpan();
    UpdateThumb();
    fullRedraw_ = true;
}

void WaveViewModel::WaveChanged() {
    // The block size comes first: the peaks, the visible span and the thumb below are computed
    // from it. The selection is cut to the new length before the status is reported, so the
    // displays do not show frames that are gone.
    Store().RecomputeZoomBlock();
    Selection().start = std::min(Selection().start, Length());
    Selection().end = std::min(Selection().end, Length());
    RebuildReducedPeaks();
    UpdateThumb();
    fullRedraw_ = true;
    host_.StatusChanged();
}

void WaveViewModel::ReloadSettings() {
    autoTrace_ = settings_ && settings_->GetInt(kPlaySection, kAutoTraceKey, 0) != 0;
    fullRedraw_ = true;
}

// ---- mapping ----

int32_t WaveViewModel::FramesPerPixel() const {
    const ZoomState& zoom = Zoom();
    return zoom.block * zoom.numerator / zoom.denominator;
}

// The scroll position counts blocks, not frames or columns. With block 256, zoom 4/1 and scroll
// 10, column 5 is 4 × 256 × 5 + 10 × 256 = frame 7680. Without `clamp` the result may lie past the
// end of the wave, which auto-scrolling relies on; a position before the start is frame 0 either
// way.
uint32_t WaveViewModel::PixelToFrame(int32_t x, bool clamp) const {
    const ZoomState& zoom = Zoom();
    const int64_t frame =
        int64_t(zoom.numerator) * zoom.block * x / zoom.denominator + int64_t(scroll_) * zoom.block;
    if (frame < 0) return 0;
    if (clamp && frame > int64_t(Length())) return Length();
    return ClampFrame(frame);
}

// The reverse of PixelToFrame: with block 256, zoom 4/1 and scroll 10, frame 7680 is 30 blocks, 20
// of them right of the left edge, hence column 5. Unclamped results may be negative or beyond the
// width, so that callers can tell that a frame is out of view; clamped ones run from 0 to the
// width itself.
int32_t WaveViewModel::FrameToPixel(uint32_t frame, bool clamp) const {
    const ZoomState& zoom = Zoom();
    const int64_t scaled = int64_t(zoom.denominator) * frame / zoom.block;
    int64_t x = (scaled - int64_t(scroll_) * zoom.denominator) / zoom.numerator;
    if (clamp) x = std::clamp<int64_t>(x, 0, width_);
    return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

void WaveViewModel::CenterOn(uint32_t frame, bool redraw) {
    // A frame in the first half screen leaves the view at the start. There is no limit at the
    // other end: centring on the last frame shows half a screen of emptiness, which ScrollByBlocks
    // then tolerates.
    const int64_t v = int64_t(frame) - int64_t(visible_ / 2);
    scroll_ = v >= 0 ? static_cast<uint32_t>(v / Zoom().block) : 0;
    UpdateThumb();
    if (redraw) {
        fullRedraw_ = true;
        Repaint();
    }
}

// Picks the finest level at which the range from a to b fits `width` columns, or the coarsest
// level when none does. It needs a ≤ b, since the difference is unsigned. It changes the zoom
// alone; the caller follows with ZoomChanged and a CenterOn.
void WaveViewModel::FitRange(uint32_t a, uint32_t b, int32_t width) {
    ZoomState& zoom = Zoom();
    // The columns the range takes at zoom 2/1, the level between the two searches below.
    const uint32_t k = ((b - a) / uint32_t(zoom.block)) / 2;
    const uint32_t w = static_cast<uint32_t>(std::max(width, 0));
    if (k >= w) {
        // Doubles the numerator until the range fits. For 4000 blocks k is 2000; at a width of
        // 800, k / 2 = 1000 is too wide and k / 4 = 500 fits, so the numerator is 8. A width of 0
        // fits nothing and ends at the coarsest level.
        for (uint32_t m = 2;; m *= 2) {
            zoom.denominator = 1;
            if (k / m < w) {
                zoom.numerator = int32_t(2 * m);
                return;
            }
            zoom.numerator = int32_t(2 * m);
            if (2 * m >= uint32_t(kMaxNumerator)) {
                zoom.numerator = kMaxNumerator;
                return;
            }
        }
    }
    zoom.numerator = 2;
    zoom.denominator = kMaxDenominator;
    // The range already fits at 2/1, so the denominator grows while it still does. With k = 300
    // and 800 columns, 600 fits and 1200 does not, so m stops at 4 and the denominator is 2. A
    // very short range keeps the finest level set above.
    for (uint32_t m = 2; m <= 8; m *= 2)
        if (uint64_t(m) * k > w) {
            zoom.denominator = int32_t(m / 2);
            return;
        }
}

void WaveViewModel::RecomputeVisibleSpan() {
    const ZoomState& zoom = Zoom();
    // Computed in floating point and capped, because a wide window at the coarsest zoom can span
    // more frames than 32 bits hold.
    const double span = double(width_) * zoom.numerator * zoom.block / zoom.denominator;
    visible_ = static_cast<uint32_t>(std::min(span, double(UINT32_MAX)));
}

// ---- zoom ----

void WaveViewModel::ZoomChanged() {
    fullRedraw_ = true;
    scrollRest_ = 0;  // a part column of the old level means nothing at the new one
    // Besides replacing pairs made for the old numerator, this updates the visible span.
    // UpdateThumb below and the centring that callers do afterwards need the new span.
    RebuildReducedPeaks();
    UpdateThumb();  // the thumb's scale follows V
    host_.StatusChanged();
}

// Moves one level along 1024/1 … 2/1, 2/2, 2/4 and does not check the ends. Callers test IsEnabled
// first; a step beyond either end would leave the range that OwnRule describes.
void WaveViewModel::StepZoomLevel(bool in) {
    ZoomState& zoom = Zoom();
    if (in) {
        if (zoom.numerator == 2)
            zoom.denominator *= 2;
        else
            zoom.numerator /= 2;
    } else {
        if (zoom.denominator == 1)
            zoom.numerator *= 2;
        else
            zoom.denominator /= 2;
    }
}

// The frames a zoom step should keep in view, both ends included. During playback that is the play
// position. Otherwise it is the selection, whose end is exclusive: 1000 to 5000 gives 1000 and
// 4999, while an empty selection gives its one frame twice.
std::pair<uint32_t, uint32_t> WaveViewModel::ZoomFocus() const {
    if (Playing()) return {PlayPosition(), PlayPosition()};
    const SelectionRange& selection = Selection();
    const uint32_t first = std::min(selection.start, selection.end);
    const uint32_t last = std::max(selection.start, selection.end);
    return {first, first == last ? last : last - 1};
}

bool WaveViewModel::ShowsAnyOf(uint32_t first, uint32_t last) const {
    // The frame of column width_ is the first one beyond the view, hence < on the right and >= on
    // the left.
    return width_ > 0 && first < PixelToFrame(width_) && last >= PixelToFrame(0);
}

void WaveViewModel::ZoomStep(bool in) {
    // The centre, the focus and whether it is visible are all taken before the level changes,
    // because PixelToFrame answers by the new zoom afterwards. A short wave may end left of the
    // middle column; its own middle is used then.
    uint32_t centre = PixelToFrame(width_ / 2);
    if (centre > Length()) centre = Length() / 2;
    const bool keep = settings_ && settings_->GetInt(kZoomKeepsSection, kZoomKeepsKey, 0) != 0;
    const auto [first, last] = ZoomFocus();
    // Only what was in view is kept there: a selection scrolled away does not pull the view.
    const bool kept = keep && HasWave() && ShowsAnyOf(first, last);
    StepZoomLevel(in);
    ZoomChanged();
    CenterOn(centre, false);
    if (kept) {
        const uint32_t left = PixelToFrame(0), right = PixelToFrame(width_);
        // The last frame is inclusive, so a span equal to the visible count would be one frame too
        // many, hence the strict comparison.
        if (uint64_t(last) - first < visible_) {
            // It fits: all of it is shown, centred when centring on the middle cut it.
            if (first < left || last >= right)
                CenterOn(uint32_t((uint64_t(first) + last) / 2), false);
        } else if (!ShowsAnyOf(first, last)) {
            // Wider than the view: its end nearer the middle comes into the middle.
            CenterOn(last < left ? last : first, false);
        }
    }
    fullRedraw_ = true;
    Repaint();
}

bool WaveViewModel::ZoomAt(int x, bool in) {
    if (!HasWave() || !IsEnabled(in ? cmdid::kZoomIn : cmdid::kZoomOut)) return false;
    // The frame under the pointer is read at the old level, and the new left edge is that frame
    // less the pointer's distance at the new level. With block 256 and scroll 0, column 100 at 4/1
    // is frame 102,400; at 2/1 the distance is 51,200, so the view starts at frame 51,200, which
    // is scroll 200. Near the ends of the wave the clamp wins and the frame leaves the pointer.
    const int64_t frame = PixelToFrame(x);
    StepZoomLevel(in);
    ZoomChanged();
    const ZoomState& zoom = Zoom();
    const int64_t left = frame - int64_t(zoom.numerator) * zoom.block * x / zoom.denominator;
    // Rounded down, so the frame is at the pointer's column or just right of its start.
    const int64_t edge = std::clamp<int64_t>(left, 0, std::max<int64_t>(LastLeftFrame(), 0));
    scroll_ = ClampFrame(edge / zoom.block);
    UpdateThumb();
    fullRedraw_ = true;
    Repaint();
    return true;
}

// ---- reduced peaks ----

void WaveViewModel::RebuildReducedPeaks() {
    reduced_[0].clear();
    reduced_[1].clear();
    reducedFrom_ = 0;
    lastFilled_ = 0;
    const ZoomState& zoom = Zoom();
    reducedNumerator_ = zoom.numerator;
    RecomputeVisibleSpan();
    // Must agree with the limit in Mode: below 16 the summary is read directly at painting and the
    // pairs stay empty.
    if (zoom.numerator < 16) return;
    // The summary has one entry a block, and each run of `numerator` entries becomes one maximum
    // and one minimum. 100,000 entries at numerator 16 give 12,500 values, or 6250 pairs. Values
    // not yet computed are 0 and show as a flat line.
    const uint32_t entries = Length() / uint32_t(zoom.block);
    const uint32_t count = (entries * 2) / uint32_t(zoom.numerator);
    reduced_[0].assign(count, 0);
    reduced_[1].assign(count, 0);
    TakeNewPeaks();
}

// Carries the reduced peaks on from where the last call stopped, so it can be called again while
// the summary is still filling. The result tells whether the summary's filled count changed since
// the last call, even if too few entries came to complete a pair.
bool WaveViewModel::TakeNewPeaks() {
    const PeakSummary& peaks = Store().Peaks();
    const uint32_t filled = peaks.Filled();
    const bool grew = filled != lastFilled_;
    lastFilled_ = filled;
    if (reduced_[0].empty()) return grew;
    const uint32_t n = uint32_t(reducedNumerator_);
    const uint32_t pairs = uint32_t(reduced_[0].size()) / 2;
    // Leaves before the buffers are allocated when not one whole pair can be made.
    if (reducedFrom_ / n >= pairs || reducedFrom_ + n > filled) return grew;
    // One pair per column: the extremes of N summary entries, taken in chunks.
    constexpr uint32_t kChunkPairs = 256;
    std::vector<int16_t> left(kChunkPairs * n), right(kChunkPairs * n);
    while (reducedFrom_ / n < pairs && reducedFrom_ + n <= filled) {
        const uint32_t firstPair = reducedFrom_ / n;
        const uint32_t wanted =
            std::min({kChunkPairs, pairs - firstPair, (filled - reducedFrom_) / n});
        const uint32_t got = peaks.CopyEntries(reducedFrom_, wanted * n, left.data(), right.data());
        // A short copy is dropped without advancing reducedFrom_, so a later call reads the same
        // entries again.
        if (got < wanted * n) break;
        for (uint32_t p = 0; p < wanted; ++p) {
            for (int c = 0; c < 2; ++c) {
                const int16_t* source = (c == 0 ? left.data() : right.data()) + p * n;
                // Maxima are at least 0 and minima at most 0, so starting both at 0 and comparing
                // each entry sorts them without looking at even and odd positions.
                int16_t maximum = 0, minimum = 0;
                for (uint32_t i = 0; i < n; ++i) {
                    if (source[i] > maximum)
                        maximum = source[i];
                    else if (source[i] < minimum)
                        minimum = source[i];
                }
                reduced_[c][2 * (firstPair + p)] = maximum;
                reduced_[c][2 * (firstPair + p) + 1] = minimum;
            }
        }
        reducedFrom_ += wanted * n;
    }
    return grew;
}

// ---- commands ----

bool WaveViewModel::Handles(uint32_t id) {
    const CommandInfo* info = FindCommand(id);
    return info && info->owner == CommandOwner::View;
}

bool WaveViewModel::IsEnabled(uint32_t id) const {
    // Handles has to come first: it makes sure that the record exists before the pointer is
    // dereferenced.
    return Handles(id) && RecordEnabled(*FindCommand(id), doc_, *this);
}

bool WaveViewModel::OwnRule(uint32_t id) const {
    const ZoomState& zoom = Zoom();
    // The index may outlive its mark when the list shrinks, so it is compared with the count as
    // well.
    const bool markHovered = hoveredMark_ >= 0 && size_t(hoveredMark_) < Marks().GetCount();
    switch (id) {
        case cmdid::kZoomIn:
            return !(zoom.numerator <= 2 && zoom.denominator >= kMaxDenominator);
        case cmdid::kZoomOut:
            return zoom.numerator < kMaxNumerator;
        case cmdid::kDeleteAllMarks:
        case cmdid::kQuantizeMarks:
            return Marks().GetCount() != 0;
        // Zero Cross by Mark snaps, so its record needs an idle document as well.
        case cmdid::kDeleteMark:
        case cmdid::kZeroCrossByMark:
            return markHovered;
        default:
            return true;
    }
}

bool WaveViewModel::IsChecked(uint32_t id) const {
    if (id == cmdid::kSelectionLock) return Selection().lock != 0;
    if (id == cmdid::kAutoTrace) return autoTrace_;
    return false;
}

bool WaveViewModel::OnCommand(uint32_t id) {
    // The view takes its commands before the document, so an open effect dialog, which
    // makes the document swallow its own, leaves the view usable.
    if (!IsEnabled(id)) return false;
    SelectionRange& selection = Selection();
    const bool locked = selection.lock != 0;
    const uint32_t length = Length();
    ZoomState& zoom = Zoom();
    switch (id) {
        case cmdid::kZoomIn:
        case cmdid::kZoomOut:
            ZoomStep(id == cmdid::kZoomIn);
            break;
        case cmdid::kZoomSelection:
            // Leaving by `break` still returns true: the command counts as handled even when there
            // was nothing to do.
            if (length == 0 || selection.IsEmpty()) break;
            FitRange(selection.start, selection.end, width_);
            ZoomChanged();
            CenterOn(uint32_t((uint64_t(selection.start) + selection.end) / 2));
            break;
        case cmdid::kZoomNormal:
            if (length == 0) break;
            FitRange(0, length, width_);
            ZoomChanged();
            CenterOn(0);
            break;
        case cmdid::kZoomMax:
            // The scroll position is in blocks, which do not change with the level, so the left
            // edge stays where it is.
            zoom.numerator = 2;
            zoom.denominator = kMaxDenominator;
            ZoomChanged();
            Repaint();
            break;
        case cmdid::kZoomMin:
            zoom.numerator = kMaxNumerator;
            zoom.denominator = 1;
            ZoomChanged();
            CenterOn(0);
            break;
        case cmdid::kMoveFirst:
            scroll_ = 0;
            UpdateThumb();
            fullRedraw_ = true;
            Repaint();
            break;
        case cmdid::kMoveLast:
            // When the whole wave fits, the last left edge is 0 and the scroll position is left
            // alone.
            if (LastLeftFrame() > 0) {
                scroll_ = ClampFrame(LastLeftFrame() / zoom.block);
                UpdateThumb();
            }
            fullRedraw_ = true;
            Repaint();
            break;
        case cmdid::kMoveLeftSelection:
            CenterOn(selection.start);
            break;
        case cmdid::kMoveRightSelection:
            CenterOn(selection.end);
            break;
        case cmdid::kSelectAll:
            if (!selection.SelectAll(length)) break;
            StatusChanged();
            Repaint();
            break;
        case cmdid::kReleaseSelection:
            if (!selection.Release()) break;
            StatusChanged();
            fullRedraw_ = true;
            Repaint();
            break;
        case cmdid::kInitializeSelection:
            selection.start = 0;
            selection.end = 0;
            selection.channel = SelectionRange::kBoth;
            StatusChanged();
            CenterOn(0);
            break;
        case cmdid::kSelectionLock:
            selection.lock = locked ? 0 : 1;
            break;
        case cmdid::kSetSelection: {
            SelectionDialogValues values;
            values.rate = Store().Format().GetRate();
            values.total = length;
            values.start = selection.start;
            values.end = selection.end;
            values.channel = selection.channel;
            // The lock is tested after the dialog, so a locked selection can be looked at there
            // but OK does not change it.
            if (!host_.AskSelection(&values) || selection.lock != 0) break;
            selection.start = std::min(values.start, length);
            selection.end = std::min(values.end, length);
            selection.Normalize();
            selection.channel = std::clamp<int32_t>(values.channel, 0, 2);
            StatusChanged();
            fullRedraw_ = true;
            Repaint();
            break;
        }
        case cmdid::kSnapLeft:
            SnapSelection(SelectionRange::kLeft);
            break;
        case cmdid::kSnapBoth:
            SnapSelection(SelectionRange::kBoth);
            break;
        case cmdid::kSnapRight:
            SnapSelection(SelectionRange::kRight);
            break;
        case cmdid::kAutoTrace:
            autoTrace_ = !autoTrace_;
            if (settings_) settings_->WriteInt(kPlaySection, kAutoTraceKey, autoTrace_ ? 1 : 0);
            break;
        case cmdid::kEditMenuAtPointer:
            host_.OpenEditMenu();
            break;
        case cmdid::kAddMark:
            // The frame was stored by the right click that opened the mark menu; the wave may have
            // become shorter since.
            Marks().Add(std::min(contextFrame_, length));
            Repaint();
            break;
        case cmdid::kAddMarkForSelection:
            Marks().Add(selection.start);
            Marks().Add(selection.end);
            Repaint();
            break;
        case cmdid::kAddMarkForPlayPos:
            Marks().Add(std::min(PlayPosition(), length));
            Repaint();
            break;
        case cmdid::kDeleteMark:
            Marks().RemoveAt(size_t(hoveredMark_));
            // After the removal the index would name the following mark, or none.
            hoveredMark_ = -1;
            Repaint();
            break;
        case cmdid::kDeleteAllMarks:
            Marks().Clear();
            hoveredMark_ = -1;
            Repaint();
            break;
        case cmdid::kZeroCrossByMark: {
            const size_t index = size_t(hoveredMark_);
            Marks().SetAt(
                index,
                std::min(Store().SnapToZero(Marks().GetAt(index), SelectionRange::kBoth), length));
            Repaint();
            break;
        }
        case cmdid::kQuantizeMarks:
            Marks().Quantize();
            Repaint();
            break;
        default:
            return false;
    }
    return true;
}

void WaveViewModel::SnapSelection(int channel) {
    SelectionRange& selection = Selection();
    if (selection.lock != 0) return;
    // Each edge looks for its own zero crossing in the given channel; the result is kept within
    // the wave.
    selection.start = std::min(Store().SnapToZero(selection.start, channel), Length());
    selection.end = std::min(Store().SnapToZero(selection.end, channel), Length());
    StatusChanged();
    fullRedraw_ = true;
    Repaint();
}

void WaveViewModel::StatusChanged() {
    host_.StatusChanged();
}

void WaveViewModel::Repaint() {
    host_.RepaintNow();
}

// ---- scrolling ----

int64_t WaveViewModel::LastLeftFrame() const {
    // A tenth of a screen past the end stays in view.
    const int64_t rest = int64_t(Length()) - int64_t(visible_);
    // With 1,000,000 frames and 100,000 visible this is 900,000 + 10,000 = 910,000. A wave that
    // fits the view gives 0, which callers must not divide by.
    return rest > 0 ? int64_t(visible_ / 10) + rest : 0;
}

uint32_t WaveViewModel::ThumbToScroll(int32_t thumb) const {
    const ZoomState& zoom = Zoom();
    // With a last left edge of 910,000, block 256 and numerator 8, a thumb at half its range is
    // frame 455,000, which is block 1777, rounded down to 1776.
    const int64_t frame = LastLeftFrame() * std::clamp(thumb, 0, kThumbRange) / kThumbRange;
    // Whole zoom steps, so that the reduced peaks keep their columns.
    const uint32_t blocks = ClampFrame(frame / zoom.block);
    return blocks / uint32_t(zoom.numerator) * uint32_t(zoom.numerator);
}

int32_t WaveViewModel::ScrollToThumb(uint32_t scroll) const {
    const int64_t last = LastLeftFrame();
    // Nothing can be scrolled, and the division below would be by zero.
    if (last <= 0) return 0;
    const int64_t frame = int64_t(scroll) * Zoom().block;
    return static_cast<int32_t>(
        std::clamp<int64_t>((frame * kThumbRange + last / 2) / last, 0, kThumbRange));
}

// Has to run after a change of the scroll position, the visible span or the length, since the
// thumb is derived from all three.
void WaveViewModel::UpdateThumb() {
    thumb_ = ScrollToThumb(scroll_);
    host_.ThumbChanged(thumb_);
}

int64_t WaveViewModel::LineStepBlocks() const {
    // A tenth of the view in whole zoom steps.
    const int64_t step = Zoom().numerator;
    // With 100,000 visible frames and block 256 a tenth is 39 blocks, which becomes 36 at
    // numerator 4. A tiny view still moves by one step.
    return std::max<int64_t>(step, int64_t(visible_ / 10) / Zoom().block / step * step);
}

int64_t WaveViewModel::ScrollByBlocks(int64_t blocks) {
    // No further than either end; a view centred past the last left edge is not moved back by
    // a move to the right.
    const int64_t current = scroll_;
    const int64_t last = std::max(LastLeftFrame() / Zoom().block, current);
    const int64_t target = std::clamp<int64_t>(current + blocks, 0, last);
    if (target == current) return 0;
    scroll_ = static_cast<uint32_t>(target);
    Repaint();
    UpdateThumb();
    // The distance really moved, which may be less than asked for. OnScrollBar takes 0 as being at
    // an end, and Wheel drops its saved remainder when the move fell short.
    return target - current;
}

void WaveViewModel::OnScrollBar(ScrollAction action, int32_t trackPosition) {
    const int64_t step = Zoom().numerator;  // blocks of one zoom step
    // An arrow moves a tenth of the view, the trough the whole view, in whole zoom steps.
    const int64_t line = LineStepBlocks();
    const int64_t page = std::max<int64_t>(step, int64_t(visible_) / Zoom().block / step * step);
    int64_t move = 0;
    switch (action) {
        case ScrollAction::kLineLeft:
            move = -line;
            break;
        case ScrollAction::kLineRight:
            move = line;
            break;
        case ScrollAction::kPageLeft:
            move = -page;
            break;
        case ScrollAction::kPageRight:
            move = page;
            break;
        case ScrollAction::kTrack:
            // While the thumb is dragged it keeps the exact tracked position. Deriving it from the
            // rounded scroll position would make it jump away from the pointer.
            thumb_ = std::clamp(trackPosition, 0, kThumbRange);
            scroll_ = ThumbToScroll(thumb_);
            host_.ThumbChanged(thumb_);
            Repaint();
            return;
        case ScrollAction::kOther:
            host_.ThumbChanged(thumb_);
            return;
    }
    // At an end only the thumb is put back.
    if (ScrollByBlocks(move) == 0) UpdateThumb();
}

// ---- mouse and keys ----

void WaveViewModel::MouseMove(int x, int y, bool leftHeld) {
    if (leftHeld) {
        if (draggingMark_) {
            // Once auto-scrolling has begun, DragTick makes the steps at its own pace and mouse
            // moves no longer do.
            if (!autoScrolling_) MarkDragStep(x);
        } else if (selecting_) {
            cursor_ = Cursor::kResize;
            if (!autoScrolling_) MoveStep(x, y);
        }
        return;
    }
    if (y < kStripHeight) {
        edgeHover_ = 0;
        const int before = hoveredMark_;
        hoveredMark_ =
            Marks().FindInRange(PixelToFrame(x - kMarkReach), PixelToFrame(x + kMarkReach));
        cursor_ = hoveredMark_ >= 0 ? Cursor::kHand : Cursor::kArrow;
        if (before != hoveredMark_) Repaint();
        return;
    }
    if (hoveredMark_ >= 0) {
        hoveredMark_ = -1;
        Repaint();
    }
    if (y == kStripHeight || !HasWave()) {
        edgeHover_ = 0;
        cursor_ = Cursor::kArrow;
        return;
    }
    const SelectionRange& selection = Selection();
    // The end is tested first: with an empty selection both edges share a column, and a press
    // there then keeps the start and moves the end.
    if (std::abs(x - FrameToPixel(selection.end)) <= kEdgeReach) {
        edgeHover_ = 2;
        cursor_ = Cursor::kResize;
    } else if (std::abs(x - FrameToPixel(selection.start)) <= kEdgeReach) {
        edgeHover_ = 1;
        cursor_ = Cursor::kResize;
    } else {
        edgeHover_ = 0;
        cursor_ = Cursor::kArrow;
    }
}

void WaveViewModel::LeftDown(int x, int y, bool shift) {
    if (y < kStripHeight && hoveredMark_ >= 0 && size_t(hoveredMark_) < Marks().GetCount()) {
        draggingMark_ = true;
        markEdgeLink_ = 0;
        // A mark lying exactly on an edge of the selection takes that edge along while it is
        // dragged, unless the setting turns this off. If both edges are there, the start is the
        // linked one.
        if (!settings_ || settings_->GetInt("Option", "SetSelWithMark", 1) != 0) {
            const uint32_t mark = Marks().GetAt(size_t(hoveredMark_));
            if (mark == Selection().start)
                markEdgeLink_ = 1;
            else if (mark == Selection().end)
                markEdgeLink_ = 2;
        }
        cursor_ = Cursor::kHand;
        return;
    }
    if (!HasWave()) return;
    SelectionRange& selection = Selection();
    // The first press of a double click changes the selection; the double click compares
    // with what was selected before it.
    selectionBeforePress_ = selection;
    const bool locked = selection.lock != 0;
    // Each case fixes the start as the point that stays put, and MoveStep then moves the end to
    // the pointer. Shift goes back to the last anchor, so the selection is extended from there.
    if (shift) {
        if (!locked) selection.start = anchor_;
    } else if (edgeHover_ == 1) {
        // Grabbing the start edge swaps the roles: for 1000 to 5000 dragged to 2000, the start
        // becomes 5000 and the end 2000, and LeftUp puts them in order as 2000 to 5000.
        if (!locked) selection.start = selection.end;
    } else if (edgeHover_ != 2) {
        anchor_ = PixelToFrame(x, true);
        if (!locked) selection.start = anchor_;
    }
    edgeHover_ = 0;
    if (player_ && !host_.EffectDialogOpen()) player_->SetRange(selection.start, Length());
    MoveStep(x, y);
    selecting_ = true;
    hoveredMark_ = -1;
    cursor_ = Cursor::kResize;
}

void WaveViewModel::MoveStep(int x, int y) {
    // Scrolls first, because the pointer's frame below depends on the scroll position.
    AutoScrollCheck(x);
    SelectionRange& selection = Selection();
    if (selection.lock == 0) {
        selection.end = PixelToFrame(x);
        // Both edges stay within the wave but may be in reverse order during a drag; LeftUp and
        // KeyPress put them right.
        selection.start = std::min(selection.start, Length());
        selection.end = std::min(selection.end, Length());
        cursorFrame_ = selection.end;
        if (Channels() == 1) {
            selection.channel = SelectionRange::kBoth;
        } else {
            const int h = height_;
            // The top sixth of the wave area selects the left channel, the bottom sixth the right
            // one, and everything else both. KeyPress passes a y of 0, which falls outside the top
            // band and so selects both.
            if (y > kStripHeight && y < (h - kStripHeight) / 6 + kStripHeight)
                selection.channel = SelectionRange::kLeft;
            else if (y >= (h - kStripHeight) * 5 / 6 + kStripHeight)
                selection.channel = SelectionRange::kRight;
            else
                selection.channel = SelectionRange::kBoth;
        }
    }
    StatusChanged();
    // A looping playback follows the selection while it is still being dragged.
    if (player_ && player_->Loops()) ApplyPlayRangeFromSelection();
    // During playback the repaint is left to PlayTick.
    if (!Playing()) Repaint();
}

void WaveViewModel::AutoScrollCheck(int x) {
    const uint32_t length = Length();
    if (length < visible_ || x == 0) return;
    const ZoomState& zoom = Zoom();
    // Limited to a tenth of a screen past the end, so dragging right stops at the same edge as
    // LastLeftFrame.
    const int64_t frame = std::min<int64_t>(PixelToFrame(x), int64_t(visible_ / 10) + length);
    // The further out the pointer, the larger the step: ten columns past the right edge at zoom
    // 4/1 move the view by 40 blocks each time.
    if (x > width_)
        scroll_ = ClampFrame((frame - int64_t(visible_)) / zoom.block);
    else if (x < 0)
        scroll_ = ClampFrame(frame / zoom.block);
    // Reached with the pointer inside the view as well, so the tick starts at the first such step
    // of a drag whenever the wave is at least as long as the view.
    if (!autoScrolling_) host_.StartDragTick();
    autoScrolling_ = true;
    // While playback is traced, ApplyAutoTrace sets the scroll position and the thumb itself.
    if (!(Playing() && autoTrace_)) UpdateThumb();
}

void WaveViewModel::DragTick(int x, int y) {
    // A tick that arrives after the drag has ended stops the timer and changes nothing.
    if (!autoScrolling_) {
        host_.StopDragTick();
        return;
    }
    if (draggingMark_)
        MarkDragStep(x);
    else if (selecting_)
        MoveStep(x, y);
}

void WaveViewModel::MarkDragStep(int x) {
    AutoScrollCheck(x);
    if (hoveredMark_ < 0 || size_t(hoveredMark_) >= Marks().GetCount()) return;
    const uint32_t frame = std::min(PixelToFrame(std::max(x, 0)), Length());
    SelectionRange& selection = Selection();
    if (selection.lock == 0) {
        if (markEdgeLink_ == 1) selection.start = frame;
        if (markEdgeLink_ == 2) selection.end = frame;
        if (markEdgeLink_ != 0) StatusChanged();
    }
    // The mark keeps its place in the list even when it passes its neighbours, so hoveredMark_
    // still names it until LeftUp sorts the list again.
    Marks().SetAt(size_t(hoveredMark_), frame);
    cursor_ = Cursor::kHand;
    host_.ShowMarkDrag(hoveredMark_, frame);
    if (!Playing()) Repaint();
}

void WaveViewModel::LeftUp() {
    if (selecting_) {
        Selection().Normalize();
        selecting_ = false;
        edgeHover_ = 0;
        host_.RefreshPlayBar();
        // An empty selection, as after a plain click, leaves the play range as the press and the
        // drag set it.
        if (!Selection().IsEmpty()) ApplyPlayRangeFromSelection();
        StatusChanged();
    }
    if (draggingMark_) {
        // Sorting may give the mark another index, so the hover is dropped and not carried over.
        hoveredMark_ = -1;
        draggingMark_ = false;
        markEdgeLink_ = 0;
        Marks().Resort();
        // An edge linked to the mark may have been pulled past the other one.
        Selection().Normalize();
        host_.ShowMarkDrag(-1, 0);
        Repaint();
    }
    if (autoScrolling_) host_.StopDragTick();
    autoScrolling_ = false;
}

void WaveViewModel::ApplyPlayRangeFromSelection() {
    if (!player_) return;
    const SelectionRange& selection = Selection();
    if (selection.start != selection.end)
        player_->SetRange(selection.start, selection.end);
    else
        player_->SetRange(0, Length());
}

void WaveViewModel::DoubleClick(int x, int y) {
    if (!HasWave()) return;
    if (y <= kStripHeight) {
        MarkDoubleClick(x);
        return;
    }
    if (x <= 0 || x >= width_) return;
    // Left of the wave's end a double click plays from the clicked frame to the end; in the empty
    // space behind it, it asks for silence to be inserted.
    if (x < FrameToPixel(Length())) {
        if (host_.EffectDialogOpen()) return;
        if (player_) {
            player_->Stop();
            player_->SetRange(PixelToFrame(x), Length());
        }
        host_.PostToView(cmdid::kPlay);
    } else {
        host_.PostToView(cmdid::kBothEndsSilenceInsert);
    }
}

void WaveViewModel::MarkDoubleClick(int x) {
    uint32_t previous = 0, next = 0;
    Marks().Neighbours(PixelToFrame(x), &previous, &next);
    // After the last mark the section runs to the end of the wave.
    if (next == MarkList::kNone) next = Length();
    SelectionRange& selection = Selection();
    if (selection.lock == 0) {
        const SelectionRange& before = selectionBeforePress_;
        // Double-clicking a section that was already selected empties the selection at the
        // section's start. With marks at 1000 and 5000, the first double click between them
        // selects 1000 to 5000 and the second leaves 1000 to 1000.
        if (before.start == previous && before.end == next) {
            selection.start = previous;
            selection.end = previous;
        } else {
            selection.start = previous;
            selection.end = next;
        }
        selection.Normalize();
        selection.channel = SelectionRange::kBoth;
        StatusChanged();
    }
    Repaint();
}

void WaveViewModel::RightClick(int x, int y, bool leftHeld) {
    if (leftHeld) return;
    if (y < kStripHeight + 1) {
        // Kept for the Add Mark command, which runs later from the menu and no longer knows the
        // pointer's place.
        contextFrame_ = PixelToFrame(x, true);
        host_.OpenMarkMenu();
    } else {
        host_.OpenEditPopup();
    }
}

void WaveViewModel::PopupClosed() {
    if (autoScrolling_) host_.StopDragTick();
    autoScrolling_ = false;
}

void WaveViewModel::Wheel(const WheelTurn& turn) {
    if (turn.shift) {
        // One level an event, however large the turn; the part notches below are saved up for Ctrl
        // alone.
        if (turn.angle != 0) OnCommand(turn.angle < 0 ? cmdid::kZoomOut : cmdid::kZoomIn);
        return;
    }
    if (!HasWave()) return;
    if (turn.ctrl) {
        if (turn.angle == 0) return;
        // More than the whole zoom range in one event is as good as the whole range.
        const int angle = std::clamp(turn.angle, -kNotch * 16, kNotch * 16);
        // A turn the other way starts afresh, so that it answers at its first notch.
        if ((angle < 0) != (zoomRest_ < 0)) zoomRest_ = 0;
        // Small turns add up: three events of 50 make 150, which is one step with 30 left for the
        // next.
        zoomRest_ += angle;
        while (std::abs(zoomRest_) >= kNotch) {
            const bool in = zoomRest_ > 0;
            zoomRest_ -= in ? kNotch : -kNotch;
            if (!ZoomAt(turn.x, in)) {
                zoomRest_ = 0;  // at the end of the range nothing is saved up
                break;
            }
        }
        return;
    }
    const ZoomState& zoom = Zoom();
    const double blocksPerColumn = double(zoom.numerator) / zoom.denominator;
    // A touchpad's pixels are exact; its angle is only an estimate of them.
    if (turn.pixels != 0)
        scrollRest_ += turn.pixels * blocksPerColumn;
    else
        scrollRest_ += double(turn.angle) * double(LineStepBlocks()) / kNotch;
    // Whole columns (a block at the finest levels), so the picture moves by whole columns.
    const int64_t quantum = std::max<int64_t>(1, zoom.numerator / zoom.denominator);
    // Rounded towards zero, so both directions behave alike. At zoom 8/1 a sum of 19.5 blocks
    // moves 16 and keeps 3.5 for the next event.
    const int64_t whole = int64_t(scrollRest_ / double(quantum)) * quantum;
    if (whole == 0) return;
    scrollRest_ -= double(whole);
    // Up and towards the start both move the view back.
    if (ScrollByBlocks(-whole) != -whole) scrollRest_ = 0;
}

void WaveViewModel::KeyPress(Key key) {
    if (key == Key::kSpace) {
        // Playing is true only with a player attached, so the pointer can be used here.
        if (Playing())
            player_->Stop();
        else
            host_.PostToView(cmdid::kPlay);
        return;
    }
    if (!HasWave()) return;
    // The keys move the edge the last drag or key moved, one pixel at a time.
    SelectionRange& selection = Selection();
    if (selection.lock != 0) return;
    // Restores the fixed edge and the moving one, which Normalize may have swapped. With anchor
    // 5000 and cursor 3000 the selection reads 3000 to 5000, yet the right key must shrink it from
    // the left.
    selection.start = anchor_;
    selection.end = cursorFrame_;
    const int step = key == Key::kShiftLeft ? -1 : 1;
    // The clamp brings a cursor that is out of view to the nearest edge of the window; the step
    // beyond that edge makes AutoScrollCheck scroll.
    MoveStep(FrameToPixel(cursorFrame_, true) + step, 0);
    selection.Normalize();
    // No button is held, so nothing would end an auto-scroll the step started.
    if (autoScrolling_) host_.StopDragTick();
    autoScrolling_ = false;
}

void WaveViewModel::PlayTick() {
    Repaint();
    // The countdown is reloaded with 2, so the play bar is refreshed at every second tick while
    // the wave is repainted at each one.
    if (--tickCountdown_ < 1) {
        host_.RefreshPlayBar();
        tickCountdown_ = 2;
    }
}

// ---- painting ----

void WaveViewModel::ApplyAutoTrace() {
    centredCursor_ = false;
    if (!autoTrace_ || !Playing() || !HasWave()) return;
    const ZoomState& zoom = Zoom();
    const uint32_t position = PlayPosition();
    const int64_t block = position / uint32_t(zoom.block);
    const int64_t total = Length() / uint32_t(zoom.block);
    const int64_t half = int64_t(width_ / 2) * zoom.numerator / zoom.denominator;
    // The view stays at the start until the play position reaches the middle, then follows it, and
    // stops when the end of the wave has come into view.
    if (Length() <= visible_ || block < half) {
        scroll_ = 0;
    } else if (block > total - half) {
        scroll_ = ClampFrame(total - 2 * half);
    } else {
        // The play position is rounded down to whole zoom steps, so successive pictures differ by
        // whole columns. At zoom 16/1 and width 800, block 10,007 becomes 10,000 and, less the
        // half screen of 6400, the scroll position is 3600.
        scroll_ = ClampFrame(block / zoom.numerator * zoom.numerator - half);
        centredCursor_ = true;
    }
    UpdateThumb();
}

WaveViewModel::PaintPlan WaveViewModel::BeginPaint() {
    PaintPlan plan;
    if (!HasWave()) {
        plan.noWave = true;
        plan.full = true;
        plan.right = width_;
        return plan;
    }
    // Auto trace may move the view, so it runs before the distance since the last picture is
    // measured.
    ApplyAutoTrace();
    const ZoomState& zoom = Zoom();
    // Scaled by the denominator to stay in whole numbers. At zoom 8/1 a move from scroll 100 to
    // 140 is 5 columns: the old picture is shifted and the last 5 columns are drawn. A move to 143
    // leaves a remainder and redraws everything.
    const int64_t moved = (int64_t(scroll_) - int64_t(previousScroll_)) * zoom.denominator;
    const int64_t shift = moved / zoom.numerator;
    // A move by part of a column cannot be copied; it is drawn anew.
    if (moved % zoom.numerator != 0 || std::llabs(shift) >= width_) fullRedraw_ = true;
    if (fullRedraw_) {
        plan.full = true;
        plan.left = 0;
        plan.right = width_;
    } else if (shift > 0) {
        plan.shift = int(shift);
        plan.left = width_ - int(shift);
        plan.right = width_;
    } else if (shift < 0) {
        plan.shift = int(shift);
        plan.left = 0;
        plan.right = int(-shift);
    }
    plan.waveEnd = FrameToPixel(Length(), true);
    // A traced cursor is put exactly in the middle, because the rounded scroll position would
    // otherwise make it waver by a column.
    plan.cursorX = centredCursor_ ? width_ / 2 : FrameToPixel(PlayPosition());
    return plan;
}

void WaveViewModel::EndPaint() {
    // Call this once the plan from BeginPaint has been drawn. The next shift is measured from the
    // position stored here, so recording it without drawing would leave stale columns on the
    // screen.
    fullRedraw_ = false;
    previousScroll_ = scroll_;
}

WaveViewModel::WaveMode WaveViewModel::Mode() const {
    const ZoomState& zoom = Zoom();
    // From 2/2 on a column covers one block or less, too little for the summary's maximum and
    // minimum pair, which spans two blocks; samples are read instead.
    if (zoom.denominator >= 2) return WaveMode::kSample;
    if (zoom.numerator >= 16) return WaveMode::kReduced;
    return WaveMode::kSummary;
}

int WaveViewModel::ChannelCentre(int channel) const {
    // For a wave area of 600 rows in stereo the centres lie 150 and 450 rows below the strip, and
    // ChannelScale is 150, so the two channels meet without overlapping.
    return ((2 * channel + 1) * (height_ - kStripHeight) / 2) / Channels() + kStripHeight;
}

int WaveViewModel::ChannelScale() const {
    return ((height_ - kStripHeight) / 2) / Channels();
}

int WaveViewModel::SampleY(int channel, int32_t value) const {
    // Rows grow downwards, so a positive sample is subtracted from the centre; the product is
    // formed in 64 bits.
    return ChannelCentre(channel) - int(int64_t(value) * ChannelScale() / kFullScale);
}

std::vector<WaveViewModel::GridLine> WaveViewModel::GridLines() const {
    std::vector<GridLine> lines;
    const int nch = Channels();
    const int area = height_ - kStripHeight;
    // The line at half the height is left out here and added below as the boundary.
    for (int i = 0; i < 4 * nch; ++i)
        if (i != 2 * nch) lines.push_back({GridLine::kFat, i * area / (4 * nch) + kStripHeight});
    lines.push_back({GridLine::kBoundary, area / 2 + kStripHeight});
    for (int i = 0; i < 4 * nch; ++i)
        lines.push_back({GridLine::kDot, ((2 * i + 1) * area / 2) / (4 * nch) + kStripHeight});
    return lines;
}

uint32_t WaveViewModel::RulerStep() const {
    const uint32_t rate = Store().Format().GetRate();
    if (rate == 0) return 0;
    const ZoomState& zoom = Zoom();
    // With block 256, u is the ruler step in whole seconds: 8 at zoom 8/1. Above 10 it is rounded
    // down to tens, so 1024/1 gives 1020 seconds. Smaller steps are computed in frames to keep
    // fractions: 2/4 gives half a second.
    const uint64_t c = uint64_t(zoom.block) / 16;
    const uint64_t u = ((c * uint64_t(zoom.numerator)) / uint64_t(zoom.denominator)) / 16;
    uint64_t step = u > 10
                        ? (u / 10) * rate * 10
                        : (c * rate * uint64_t(zoom.numerator) / uint64_t(zoom.denominator)) >> 4;
    // Brings the spacing at other rates near that at 44,100 Hz: at 22,050 Hz the step is doubled,
    // at 96,000 Hz it is halved. In the second branch the rate is above 44,100, so the divisor is
    // at least 1.
    const double q = 44100.0 / rate;
    if (q >= 1)
        step *= uint64_t(q);
    else
        step /= rate / 44100;
    return static_cast<uint32_t>(std::min<uint64_t>(step, UINT32_MAX));
}

std::vector<WaveViewModel::RulerTick> WaveViewModel::RulerTicks() const {
    std::vector<RulerTick> ticks;
    const uint32_t step = RulerStep();
    if (step == 0 || !HasWave()) return ticks;
    const uint32_t rate = Store().Format().GetRate();
    // Begins with the tick at or before the left edge, whose label may reach into the view.
    for (uint64_t k = PixelToFrame(0) / step; k <= PixelToFrame(width_, true) / step; ++k) {
        const uint32_t frame = uint32_t(k * step);
        TimeValue time;
        time.Set(frame, rate);
        ticks.push_back({frame, FrameToPixel(frame), time.Format(TimeValue::kCompact)});
    }
    return ticks;
}

void WaveViewModel::PeakSegments(int channel, int left, int right,
                                 std::vector<Segment>* out) const {
    out->clear();
    left = std::max(left, 0);
    if (right <= left || channel < 0 || channel > 1) return;
    const ZoomState& zoom = Zoom();
    const int64_t n = zoom.numerator, d = zoom.denominator;
    if (Mode() == WaveMode::kReduced) {
        const std::vector<int16_t>& pairs = reduced_[channel];
        if (pairs.empty()) return;
        for (int x = left; x < right; ++x) {
            const uint64_t k = uint64_t((n * x) / d + scroll_) * 2 / uint64_t(n);
            if (k + 1 >= pairs.size()) break;
            out->push_back({x, SampleY(channel, pairs[k]), SampleY(channel, pairs[k + 1])});
        }
        return;
    }
    if (Mode() != WaveMode::kSummary) return;
    // The summary's entries for these columns, as far as they are filled.
    const uint64_t first = uint64_t((n * left) / d + scroll_);
    const uint64_t last = uint64_t((n * right) / d + scroll_);  // one past the last column's
    const PeakSummary& peaks = Store().Peaks();
    // The summary has not been filled this far yet; without this test the unsigned difference
    // below would wrap.
    if (first >= peaks.Filled()) return;
    const uint32_t wanted = uint32_t(std::min<uint64_t>(last, peaks.Filled()) - first);
    std::vector<int16_t> mine(wanted);
    const uint32_t got =
        peaks.CopyEntries(uint32_t(first), wanted, channel == 0 ? mine.data() : nullptr,
                          channel == 1 ? mine.data() : nullptr);
    // Entries alternate a span's maximum (even index) and minimum (odd index); a column shows
    // the extremes of all the spans it covers, so a peak in any of them is seen. (Maxima are
    // never below 0 nor minima above it.)
    for (int x = left; x < right; ++x) {
        const uint64_t k = uint64_t((n * x) / d + scroll_) - first;
        if (k + 1 >= got) break;
        const uint64_t end = std::min<uint64_t>(k + uint64_t(n), got);
        int16_t maximum = 0, minimum = 0;
        for (uint64_t i = k; i < end; ++i) {
            // The parity counts from the start of the summary, not of this buffer: when the view
            // begins at entry 7, the first value copied is a minimum.
            if ((first + i) % 2 == 0)
                maximum = std::max(maximum, mine[i]);
            else
                minimum = std::min(minimum, mine[i]);
        }
        out->push_back({x, SampleY(channel, maximum), SampleY(channel, minimum)});
    }
}

bool WaveViewModel::SamplePolyline(int channel, int left, int right, std::vector<Point>* out) {
    out->clear();
    if (doc_.IsBusy() || channel < 0 || channel > 1) return false;
    WaveFileReader& reader = Store().ViewReader();
    if (!reader.IsOpen()) return false;
    // One point more on either side, so that the line runs on through the edges of the strip being
    // redrawn.
    for (int x = std::max(left, 0) - 1; x <= right; ++x) {
        uint32_t count = 2;
        const StereoFrame* frames = reader.ReadFrames(PixelToFrame(x), &count);
        // Past the end of the wave no frame is read and the line stays at the centre.
        float sample = 0;
        if (count > 0) sample = channel == 0 ? frames[0].left : frames[0].right;
        out->push_back({x, SampleY(channel, static_cast<int32_t>(sample))});
    }
    return true;
}

std::vector<WaveViewModel::MarkIcon> WaveViewModel::VisibleMarks() const {
    std::vector<MarkIcon> icons;
    const MarkList& marks = Marks();
    const uint32_t from = PixelToFrame(0);
    const uint32_t to = PixelToFrame(width_);
    for (size_t i = 0; i < marks.GetCount(); ++i) {
        const uint32_t mark = marks.GetAt(i);
        // A dragged mark may be out of order until it is dropped.
        if (mark < from || mark >= to) {
            // A sorted list allows stopping at the first mark beyond the right edge.
            if (mark >= to && !draggingMark_) break;
            continue;
        }
        icons.push_back({int(i), FrameToPixel(mark), int(i) == hoveredMark_});
    }
    return icons;
}

WaveViewModel::Box WaveViewModel::SelectionBox() const {
    const SelectionRange& selection = Selection();
    Box box;
    box.left = FrameToPixel(selection.start, true);
    box.right = FrameToPixel(selection.end, true);
    // During a drag the end may lie left of the start.
    if (box.left > box.right) std::swap(box.left, box.right);
    const int middle = (height_ - kStripHeight) / 2 + kStripHeight;
    box.top = kStripHeight + 1;
    box.bottom = height_;
    if (Channels() == 2 && selection.channel == SelectionRange::kLeft) box.bottom = middle;
    if (Channels() == 2 && selection.channel == SelectionRange::kRight) box.top = middle;
    return box;
}

int WaveViewModel::MarkGuideX() const {
    // −1 tells the painter that there is no guide line to draw.
    if (!draggingMark_ || hoveredMark_ < 0 || size_t(hoveredMark_) >= Marks().GetCount()) return -1;
    return FrameToPixel(Marks().GetAt(size_t(hoveredMark_)));
}

}  // namespace orvando
