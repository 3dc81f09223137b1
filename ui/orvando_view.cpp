/*
 * Puts a WaveViewModel on the screen: Qt's input, timer and posted-command events become calls to
 * the model, and the model's paint plan becomes pixels. Painting passes through two images. Render
 * brings back_ up to date with the waveform, grid and ruler, UpdateFrame copies it into frame_ and
 * lays the selection, cursor, marks and guide over it, and paintEvent copies frame_ to the window.
 * RepaintNow runs this for changes the model knows of, while paintEvent runs it itself when the
 * system asks. Handlers that pass input to the model finish with FollowCursorShape, since the
 * model decides the mouse cursor.
 */
#include "ui/orvando_view.h"

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/orvando_doc.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/store/wave_store.h"
#include "ui/qt_poster.h"
#include "view/time_format.h"

namespace orvando {
namespace {

// Height of the ruler band at the top. The wave area starts at this row, and the inverted overlays
// begin below it too.
constexpr int kStrip = WaveViewModel::kStripHeight;
constexpr int kMarkIconSize = 16;
const QColor kGrey(200, 200, 200);
const QColor kBoundaryColor(100, 100, 100);

// The helpers that write pixels directly store this value into RGB32 images, whose unused top byte
// is to be 0xFF.
uint32_t Pixel(const QColor& colour) {
    return colour.rgb() | 0xFF000000u;
}

}  // namespace

COrvandoView::COrvandoView(COrvandoDoc& doc, Profile& settings, const Folders& folders,
                           QtPoster& poster, QWidget* parent)
    : QWidget(parent),
      doc_(doc),
      settings_(settings),
      folders_(folders),
      poster_(poster),
      model_(doc, &settings, *this) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the model could not
    // change the cursor shape as the mouse passes over things.
    setMouseTracking(true);
    // A paint draws what changed over what the window shows already; the scroll bar covers
    // the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);

    scrollBar_ = new QScrollBar(Qt::Horizontal, this);
    // The range is fixed whatever the length of the wave or the zoom; the model expresses its
    // position in these units.
    scrollBar_->setRange(0, WaveViewModel::kThumbRange);
    // A click on the bar leaves the keyboard focus where it was, so the view's keys go on working.
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, &COrvandoView::ScrollBarAction);
    scrollBar_->installEventFilter(this);

    dragTick_.setInterval(kDragTickMs);
    connect(&dragTick_, &QTimer::timeout, this, &COrvandoView::DragTickNow);
    peakPoll_.setInterval(kPeakPollMs);
    connect(&peakPoll_, &QTimer::timeout, this, &COrvandoView::PollPeaks);

    // The ruler's labels are in a Japanese proportional gothic; any Japanese sans face will do.
    rulerFont_.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                            QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
    rulerFont_.setStyleHint(QFont::SansSerif);
    rulerFont_.setPointSize(10);

    ReloadDrawingSettings();
    BuildMarkIcons();
    // Registered last, when the colours, font and icons that a posted command's repaint needs are
    // ready.
    poster_.Register(Target::View, this);
}

COrvandoView::~COrvandoView() {
    // Takes back the pointer given in the constructor, so that the poster does not keep one to a
    // destroyed widget.
    poster_.Register(Target::View, nullptr);
}

void COrvandoView::SetMenus(QMenu* markMenu, QMenu* editPopup, QMenu* editMenu) {
    // Only the pointers are kept, so the menus have to live as long as they can be opened from
    // here. A null one is allowed: PopUp then shows nothing.
    markMenu_ = markMenu;
    editPopup_ = editPopup;
    editMenu_ = editMenu;
}

bool COrvandoView::OnCommand(uint32_t id) {
    // False tells the caller that the command is not one of the view's. For one that is, the
    // result is the model's own.
    if (!WaveViewModel::Handles(id)) return false;
    const bool done = model_.OnCommand(id);
    FollowCursorShape();
    return done;
}

QString COrvandoView::ZoomPaneText() const {
    if (!model_.HasWave()) return QString();
    // At 256 frames per pixel this reads " 1:256". Without a wave the pane is empty.
    return QString::asprintf(" 1:%d", model_.FramesPerPixel());
}

QString COrvandoView::ChannelPaneText() const {
    if (!model_.HasWave()) return QString();
    // Shows which channel the selection is on; a selection that is neither left nor right alone
    // gives C.
    switch (model_.Selection().channel) {
        case SelectionRange::kLeft:
            return QStringLiteral(" L ");
        case SelectionRange::kRight:
            return QStringLiteral(" R ");
        default:
            return QStringLiteral(" C ");
    }
}

QColor COrvandoView::FromColorRef(uint32_t value) {
    // Red is in the lowest byte, the reverse of QRgb. The value 0x00FF8000 gives red 0, green 128
    // and blue 255.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// ---- posted commands and settings ----

bool COrvandoView::event(QEvent* event) {
    // The cast below is valid only for events of this type; everything else goes on to QWidget,
    // which distributes it to the handlers further down.
    if (event->type() == PostedCommandEvent::EventType()) {
        OnPostedCommand(static_cast<PostedCommandEvent*>(event)->id);
        return true;
    }
    return QWidget::event(event);
}

void COrvandoView::OnPostedCommand(uint32_t id) {
    switch (id) {
        case cmd::kPlayTick:
            model_.PlayTick();
            break;
        case cmd::kDragTick:
            DragTickNow();
            break;
        case cmd::kDrawSettingsChanged:
            ReloadDrawingSettings();
            model_.ReloadSettings();
            model_.RequestFullRedraw();
            RepaintNow();
            break;
        case cmd::kWaveChanged:
            // The model takes in the new wave before the repaint, because Render asks it for the
            // size, the plan and the lines to draw.
            model_.WaveChanged();
            RepaintNow();
            break;
        case cmd::kInitialUpdate:
            model_.InitialUpdate();
            RepaintNow();
            break;
        default:
            // Commands the model does not handle go to the router, if one is set; otherwise they
            // are dropped.
            if (WaveViewModel::Handles(id))
                model_.OnCommand(id);
            else if (router_)
                router_(id);
            break;
    }
    // A command may have begun a job that fills the peaks, so the polling is considered after each
    // one.
    WatchPeaks();
    FollowCursorShape();
}

void COrvandoView::ReloadDrawingSettings() {
    // Reads one colour with the given default. The settings hold signed integers, so the value is
    // cast on the way in and out, and the bits stay the same.
    auto colour = [&](const char* key, uint32_t fallback) {
        return FromColorRef(uint32_t(settings_.GetInt(kSection, key, int(fallback))));
    };
    backColor_ = colour("ViewBackColor", kDefaultBackColor);
    lineColor_ = colour("ViewLineColor", kDefaultLineColor);
    fatColor_ = colour("ViewFatColor", kDefaultFatColor);
    dotColor_ = colour("ViewDotColor", kDefaultDotColor);
    // A key that is absent gives the default picture in the program folder. An empty name unloads
    // the picture, and wherever Tile reports false the painting code fills with grey.
    const std::string bitmap =
        settings_.GetString(kSection, "BackBmp", folders_.program + kDefaultBackBmp);
    if (bitmap.empty())
        background_.Unload();
    else
        background_.Load(folders_.InProgram(bitmap));
    // The colours are already painted into the back buffer, so only a full redraw brings the new
    // ones in.
    model_.RequestFullRedraw();
}

// ---- timers and the scroll bar ----

void COrvandoView::StartDragTick() {
    // Starting a running QTimer begins its interval again, so repeated calls during a drag could
    // put the tick off for ever.
    if (!dragTick_.isActive()) dragTick_.start();
}

void COrvandoView::StopDragTick() {
    dragTick_.stop();
}

void COrvandoView::DragTickNow() {
    // Asks for the pointer's position, as no mouse event comes while it is held still. It may lie
    // outside the view, so the coordinates can be negative or beyond its size.
    const QPoint at = mapFromGlobal(QCursor::pos());
    model_.DragTick(at.x(), at.y());
    FollowCursorShape();
}

// A scan (or a run's writer) fills the summary while the view shows it: new entries are
// taken in as they come. The last entry of a wave with an odd number of blocks is never
// filled, so the job's end, not the count, ends the polling.
bool COrvandoView::PeaksFilling() const {
    const PeakSummary& peaks = doc_.Store().Peaks();
    return doc_.IsBusy() && peaks.Filled() < peaks.Entries();
}

void COrvandoView::WatchPeaks() {
    // Called after each posted command and each Render, so a running poll is left alone and its
    // interval is not restarted.
    if (PeaksFilling() && !peakPoll_.isActive()) peakPoll_.start();
}

void COrvandoView::PollPeaks() {
    // Read before the new entries are taken. If the job ends between the two steps, the timer runs
    // once more and picks up the last entries; the other order could stop it with some of them
    // undrawn.
    const bool filling = PeaksFilling();
    if (model_.TakeNewPeaks()) {
        model_.RequestFullRedraw();
        RepaintNow();
    }
    if (!filling) peakPoll_.stop();
}

void COrvandoView::ScrollBarAction(int action) {
    using Action = WaveViewModel::ScrollAction;
    // Qt emits actionTriggered after moving the slider position but before changing the value,
    // which leaves room to put the model's position in its place.
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            model_.OnScrollBar(Action::kLineLeft);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            model_.OnScrollBar(Action::kLineRight);
            break;
        case QAbstractSlider::SliderPageStepSub:
            model_.OnScrollBar(Action::kPageLeft);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            model_.OnScrollBar(Action::kPageRight);
            break;
        case QAbstractSlider::SliderMove:
            // The position and not the value, because the value still holds where the thumb was
            // before this move.
            model_.OnScrollBar(Action::kTrack, scrollBar_->sliderPosition());
            break;
        default:
            model_.OnScrollBar(Action::kOther);
            break;
    }
    // The model owns the thumb: whatever the scroll bar did on its own is replaced.
    ThumbChanged(model_.Thumb());
}

void COrvandoView::ThumbChanged(int32_t thumb) {
    // setValue also sets the slider position, so Qt has nothing of its own left to apply after the
    // action. The blocker keeps the change from being announced as if the user had made it.
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(thumb);
}

// ---- the other host calls ----

void COrvandoView::PopUp(QMenu* menu) {
    // exec returns only when the menu is closed. The model is told of the closing even if there
    // was no menu, so it is not left waiting for one.
    if (menu) menu->exec(QCursor::pos());
    model_.PopupClosed();
}

void COrvandoView::OpenMarkMenu() {
    PopUp(markMenu_);
}
void COrvandoView::OpenEditPopup() {
    PopUp(editPopup_);
}
void COrvandoView::OpenEditMenu() {
    PopUp(editMenu_);
}

void COrvandoView::PostToView(uint32_t id) {
    // The command returns through event() and OnPostedCommand instead of being run here, in the
    // middle of the model's call.
    poster_.Post(Target::View, id, 0);
}

void COrvandoView::ShowMarkDrag(int index, uint32_t frame) {
    // A negative index ends the drag, and the empty text clears the display. Otherwise mark 2
    // reads "2: " followed by its position as a time at the wave's rate.
    if (index < 0) {
        emit MarkDragText(QString());
        return;
    }
    emit MarkDragText(QString::asprintf("%d: ", index) +
                      QString::fromStdString(WritePosition(frame, PositionFormat::kTime,
                                                           doc_.Store().Format().GetRate())));
}

bool COrvandoView::EffectDialogOpen() const {
    return doc_.DialogOpenFlag().load() != 0;
}

bool COrvandoView::AskSelection(SelectionDialogValues* values) {
    // Without an asker the answer is false and the values are left untouched.
    return asker_ ? asker_(values) : false;
}

// ---- input ----

void COrvandoView::FollowCursorShape() {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (model_.CursorShape()) {
        case WaveViewModel::Cursor::kResize:
            shape = Qt::SizeHorCursor;
            break;
        case WaveViewModel::Cursor::kHand:
            shape = Qt::PointingHandCursor;
            break;
        case WaveViewModel::Cursor::kArrow:
            break;
    }
    // The handlers call this on every mouse move, so the cursor is set only when its shape really
    // changes.
    if (cursor().shape() != shape) setCursor(shape);
}

void COrvandoView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The right click also reports whether the left button is held, so that the model can tell a
    // click during a drag from a plain one.
    if (event->button() == Qt::LeftButton)
        model_.LeftDown(at.x(), at.y(), event->modifiers() & Qt::ShiftModifier);
    else if (event->button() == Qt::RightButton)
        model_.RightClick(at.x(), at.y(), event->buttons() & Qt::LeftButton);
    FollowCursorShape();
}

void COrvandoView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    model_.MouseMove(at.x(), at.y(), event->buttons() & Qt::LeftButton);
    FollowCursorShape();
}

void COrvandoView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) model_.LeftUp();
    FollowCursorShape();
}

void COrvandoView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Qt sends a double click in place of the second press. For the right button it is therefore
    // passed on as another click; otherwise every second quick right click would be lost.
    if (event->button() == Qt::LeftButton)
        model_.DoubleClick(at.x(), at.y());
    else if (event->button() == Qt::RightButton)
        model_.RightClick(at.x(), at.y(), event->buttons() & Qt::LeftButton);
    FollowCursorShape();
}

void COrvandoView::wheelEvent(QWheelEvent* event) {
    // Whichever axis moved more is the turn: a sideways swipe scrolls as a roll does, and some
    // platforms turn a wheel with Shift held into a sideways one.
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    // An angle of (-120, 0) without pixels compares 120 with 0 and takes the x values. When both
    // sides are equal the turn counts as vertical.
    const bool sideways =
        std::abs(angle.x()) + std::abs(pixels.x()) > std::abs(angle.y()) + std::abs(pixels.y());
    WaveViewModel::WheelTurn turn;
    turn.angle = sideways ? angle.x() : angle.y();
    turn.pixels = sideways ? pixels.x() : pixels.y();
    turn.x = qRound(event->position().x());
    turn.shift = event->modifiers() & Qt::ShiftModifier;
    turn.ctrl = event->modifiers() & Qt::ControlModifier;
    // Some wheel events carry no movement, such as those that mark the beginning or end of a
    // gesture; the model does not get them.
    if (turn.angle != 0 || turn.pixels != 0) model_.Wheel(turn);
    event->accept();
    FollowCursorShape();
}

bool COrvandoView::eventFilter(QObject* watched, QEvent* event) {
    // On its own the bar would move its thumb by a few of its 100,000 units a notch.
    if (watched == scrollBar_ && event->type() == QEvent::Wheel) {
        // The event's position is relative to the bar, but only its x is used, and the bar starts
        // at the view's left edge, so x means the same in both.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void COrvandoView::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is removed so that Shift with an arrow on the number pad still equals Shift
    // alone. Keys not matched below go to QWidget, which lets the parent have them.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Space && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        model_.KeyPress(WaveViewModel::Key::kSpace);
    else if (event->key() == Qt::Key_Left && modifiers == Qt::ShiftModifier)
        model_.KeyPress(WaveViewModel::Key::kShiftLeft);
    else if (event->key() == Qt::Key_Right && modifiers == Qt::ShiftModifier)
        model_.KeyPress(WaveViewModel::Key::kShiftRight);
    else
        return QWidget::keyPressEvent(event);
    FollowCursorShape();
}

void COrvandoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int bar = WaveViewModel::kScrollBarHeight;
    // The bar takes the full width along the bottom edge. The model gets the whole widget's size,
    // and Render then takes the size of the images from the model.
    scrollBar_->setGeometry(0, height() - bar, width(), bar);
    model_.Resize(width(), height());
}

// ---- painting ----

// A paint the model asks for shows only what changed: a play tick moves one column.
void COrvandoView::RepaintNow() {
    const QRegion changed = Render();
    // While the window may differ from frame_, the changed region alone is not enough and the
    // whole picture is sent.
    const QRegion dirty = windowDoubt_ ? QRegion(frame_.rect()) : changed;
    if (dirty.isEmpty()) return;
    // repaint calls paintEvent before it returns. The flag tells it that frame_ is up to date, so
    // the model's plan is not fetched a second time.
    rendered_ = true;
    repaint(dirty);
    rendered_ = false;
    // A hidden widget is not painted by repaint, so the doubt is kept until a paint could reach
    // the window.
    if (isVisible()) windowDoubt_ = false;
}

void COrvandoView::paintEvent(QPaintEvent* event) {
    if (!rendered_) {
        // A paint the system asks for (an exposure, a grab into a picture): the model
        // paints first. What it changed outside this event's region is drawn by another
        // paint, and the next paint of the model's covers the whole area, because a grab
        // draws into a picture, not into the window.
        const QRegion changed = Render();
        // Qt clips this paint to the event's region. Changes outside it are already in frame_ and
        // would not be reported again, so a further paint is requested for them.
        const QRegion rest = changed - event->region();
        if (!rest.isEmpty()) update(rest);
        if (!changed.isEmpty()) windowDoubt_ = true;
    }
    QPainter painter(this);
    // Copies only the pieces asked for, each from the same place in frame_, as both have the same
    // origin.
    for (const QRect& piece : event->region())
        painter.drawImage(piece.topLeft(), frame_, piece);
    emit Painted();
}

QRegion COrvandoView::Render() {
    const int w = model_.Width();
    const int h = model_.Height();
    // On a new size the old pixels are dropped, and the full redraw is requested before BeginPaint
    // so that the plan already covers it. A width or height of zero leaves a null image, and
    // nothing is painted.
    if (back_.width() != w || back_.height() != h) {
        back_ = w > 0 && h > 0 ? QImage(w, h, QImage::Format_RGB32) : QImage();
        if (!back_.isNull()) back_.fill(Qt::white);
        model_.RequestFullRedraw();
    }
    const WaveViewModel::PaintPlan plan = model_.BeginPaint();
    QRegion changed;
    if (!back_.isNull()) {
        if (plan.noWave) {
            PaintNoWave();
        } else if (plan.full) {
            PaintStrip(0, w, plan.waveEnd);
        } else {
            // The shift comes first: it moves the columns that stay valid, and the strip then
            // fills those it uncovered. In the reverse order the new strip would be moved away.
            if (plan.shift != 0) ShiftBackBuffer(plan.shift);
            if (plan.left < plan.right) PaintStrip(plan.left, plan.right, plan.waveEnd);
        }
        // False when just the cursor, selection, marks or guide moved. The back buffer is then
        // untouched, and UpdateFrame can correct a few places instead of copying everything.
        const bool repainted =
            plan.noWave || plan.full || plan.shift != 0 || plan.left < plan.right;
        changed = UpdateFrame(plan.noWave ? -1 : plan.cursorX, repainted);
    }
    // Closes the BeginPaint above, also when there was no image to paint on.
    model_.EndPaint();
    WatchPeaks();
    return changed;
}

void COrvandoView::PaintNoWave() {
    QPainter painter(&back_);
    if (!background_.Tile(painter, back_.width(), back_.height(), 0))
        painter.fillRect(back_.rect(), kGrey);
}

void COrvandoView::PaintStrip(int left, int right, int waveEnd) {
    const int w = back_.width();
    const int h = back_.height();
    // The strip is cut at the wave's end. With a width of 800, a wave ending at 500 and a strip
    // from 480 to 560, the wave is painted in 480 to 499 and the pattern covers everything from
    // 500.
    const int end = std::clamp(waveEnd, 0, w);
    left = std::clamp(left, 0, end);
    right = std::clamp(right, left, end);
    const bool outside = end == 0 || end != w;
    {
        // The painter is limited to this block, so it has finished before the helpers below write
        // to the same image directly.
        QPainter painter(&back_);
        if (left < right && h > kStrip)
            painter.fillRect(QRect(left, kStrip, right - left, h - kStrip), backColor_);
        // The pattern beyond the wave's end is laid from the origin, so it never moves with
        // the wave: after a shift it is laid again.
        if (outside && !background_.Tile(painter, w, h, end))
            painter.fillRect(QRect(end, 0, w - end, h), kGrey);
    }
    // A black line on the first column after the wave, drawn after the pattern, which would
    // otherwise cover it.
    if (outside) VerticalSpan(end, 0, h - 1, 0xFF000000u);

    for (const WaveViewModel::GridLine& line : model_.GridLines()) {
        switch (line.pen) {
            case WaveViewModel::GridLine::kFat:
                HorizontalLine(line.y, left, right, Pixel(fatColor_));
                break;
            case WaveViewModel::GridLine::kBoundary:
                // Two rows thick, the given row and the one above it.
                HorizontalLine(line.y - 1, left, right, Pixel(kBoundaryColor));
                HorizontalLine(line.y, left, right, Pixel(kBoundaryColor));
                break;
            case WaveViewModel::GridLine::kDot:
                HorizontalLine(line.y, left, right, Pixel(dotColor_));
                break;
        }
    }
    // The waveform goes over the grid lines. The ruler comes last because its dotted columns run
    // over the whole height, across the wave.
    PaintWaveform(left, right);
    PaintRuler(end);
}

void COrvandoView::PaintWaveform(int left, int right) {
    if (left >= right) return;
    const uint32_t colour = Pixel(lineColor_);
    for (int channel = 0; channel < model_.Channels(); ++channel) {
        if (model_.Mode() == WaveViewModel::WaveMode::kSample) {
            // points_ and segments_ are members so that their memory is reused from one strip to
            // the next.
            if (!model_.SamplePolyline(channel, left, right, &points_)) continue;
            // The line enters the strip from the column before it, which already shows it.
            const int clipLeft = std::max(left - 1, 0);
            for (size_t i = 1; i < points_.size(); ++i)
                Line(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y, clipLeft,
                     right, colour);
        } else {
            model_.PeakSegments(channel, left, right, &segments_);
            for (const WaveViewModel::Segment& segment : segments_)
                VerticalSpan(segment.x, segment.y1, segment.y2, colour);
        }
    }
}

// The whole band is redrawn with any strip: labels reach beyond their own tick's column.
void COrvandoView::PaintRuler(int waveEnd) {
    const int w = back_.width();
    const int h = back_.height();
    const uint32_t face = Pixel(palette().color(QPalette::Button));
    // The band is filled first, which wipes the old labels before the ticks and texts are drawn
    // again. It ends with the wave, and the pattern beyond stays visible.
    for (int y = 0; y < std::min(kStrip, h); ++y)
        HorizontalLine(y, 0, waveEnd, face);
    const std::vector<WaveViewModel::RulerTick> ticks = model_.RulerTicks();
    const uint32_t dots = Pixel(dotColor_);
    for (const WaveViewModel::RulerTick& tick : ticks)
        DottedColumn(tick.x, 0, h, dots);

    // Opened only after the direct writes above are done.
    QPainter painter(&back_);
    painter.setFont(rulerFont_);
    painter.setPen(palette().color(QPalette::Shadow));
    // drawText takes the baseline, so the font's ascent is added to keep the letters one pixel
    // below the top edge.
    const int baseline = 1 + QFontMetrics(rulerFont_).ascent();
    for (const WaveViewModel::RulerTick& tick : ticks) {
        // The label starts four pixels right of its tick; one that would begin beyond the right
        // edge is left out.
        if (tick.x + 4 >= w) continue;
        painter.drawText(QPoint(tick.x + 4, baseline), QString::fromStdString(tick.label));
    }
}

void COrvandoView::ShiftBackBuffer(int shift) {
    const int w = back_.width();
    // When the shift is as wide as the picture, no column survives and there is nothing to move.
    if (shift == 0 || std::abs(shift) >= w) return;
    uchar* bits = back_.bits();
    const qsizetype stride = back_.bytesPerLine();
    // With a width of 800 and a shift of 1, 799 pixels or 3196 bytes are kept in each row. A
    // positive shift moves the picture to the left, and the last column holds its old pixels until
    // the strip is painted.
    const size_t kept = size_t(w - std::abs(shift)) * sizeof(uint32_t);
    const size_t moved = size_t(std::abs(shift)) * sizeof(uint32_t);
    for (int y = 0; y < back_.height(); ++y) {
        uchar* row = bits + y * stride;
        if (shift > 0)
            std::memmove(row, row + moved, kept);
        else
            std::memmove(row + moved, row, kept);
    }
}

void COrvandoView::HorizontalLine(int y, int left, int right, uint32_t colour) {
    // The columns are half-open, left included and right not, so neighbouring strips neither
    // overlap nor leave a gap.
    if (y < 0 || y >= back_.height()) return;
    left = std::max(left, 0);
    right = std::min(right, back_.width());
    if (left >= right) return;
    auto* row = reinterpret_cast<uint32_t*>(back_.scanLine(y));
    std::fill(row + left, row + right, colour);
}

void COrvandoView::VerticalSpan(int x, int y1, int y2, uint32_t colour) {
    if (x < 0 || x >= back_.width()) return;
    // Both ends belong to the span and may come in either order; equal ends draw one pixel.
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, back_.height() - 1);
    if (y1 > y2) return;
    // Counted in pixels, so that adding it to the pointer goes down exactly one row, including any
    // padding.
    const qsizetype stride = back_.bytesPerLine() / qsizetype(sizeof(uint32_t));
    uint32_t* p = reinterpret_cast<uint32_t*>(back_.bits()) + y1 * stride + x;
    for (int y = y1; y <= y2; ++y, p += stride)
        *p = colour;
}

void COrvandoView::DottedColumn(int x, int top, int bottom, uint32_t colour) {
    if (x < 0 || x >= back_.width()) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, back_.height());
    const qsizetype stride = back_.bytesPerLine() / qsizetype(sizeof(uint32_t));
    uint32_t* column = reinterpret_cast<uint32_t*>(back_.bits()) + x;
    // Even rows, counted from the top of the area, so that a strip repaint continues the
    // pattern of the columns beside it.
    for (int y = top + (top & 1); y < bottom; y += 2)
        column[y * stride] = colour;
}

// Bresenham's line with both ends, limited to the columns [clipLeft, clipRight).
void COrvandoView::Line(int x0, int y0, int x1, int y1, int clipLeft, int clipRight,
                        uint32_t colour) {
    const int w = back_.width();
    const int h = back_.height();
    clipLeft = std::max(clipLeft, 0);
    clipRight = std::min(clipRight, w);
    if (clipLeft >= clipRight) return;
    const qsizetype stride = back_.bytesPerLine() / qsizetype(sizeof(uint32_t));
    uint32_t* bits = reinterpret_cast<uint32_t*>(back_.bits());
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // From (0,0) to (4,2), dx is 4, dy is -2 and the error starts at 2. The loop draws (0,0),
    // (1,1), (2,1), (3,2) and (4,2), stepping x each time and y when twice the error is no more
    // than dx.
    int error = dx + dy;
    for (;;) {
        // Pixels outside are skipped but the walk still follows the full line. Cutting the end
        // points instead would change the slope, and a strip would not match its neighbours.
        if (x0 >= clipLeft && x0 < clipRight && y0 >= 0 && y0 < h) bits[y0 * stride + x0] = colour;
        if (x0 == x1 && y0 == y1) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// The selection and the cursor are inverted, the marks and the guide drawn, in the window's
// picture only, so the back buffer never has them to take out again; between paints that
// leave the buffer alone only what moved is redrawn, which keeps the play tick cheap.
QRegion COrvandoView::UpdateFrame(int cursorX, bool backChanged) {
    const int h = frame_.height();
    // A negative position means that the overlay is not there; its rectangle is empty and adds
    // nothing to the region.
    const auto column = [&](int x) { return x < 0 ? QRect() : QRect(x, kStrip, 1, h - kStrip); };
    const auto icon = [](const WaveViewModel::MarkIcon& mark) {
        return QRect(mark.x - WaveViewModel::kMarkIconHalf, WaveViewModel::kMarkIconTop,
                     kMarkIconSize, kMarkIconSize);
    };
    const auto boxRect = [](const WaveViewModel::Box& box) {
        return QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
    };
    QRegion changed;
    // A changed back buffer makes everything in frame_ stale. It is copied whole, and an empty
    // shown_ then has all the overlays drawn afresh.
    if (backChanged || !frameValid_ || frame_.size() != back_.size()) {
        if (frame_.size() != back_.size()) frame_ = QImage(back_.size(), back_.format());
        // One copy is enough because size and format are the same, and so is the row length.
        std::memcpy(frame_.bits(), back_.constBits(), size_t(back_.sizeInBytes()));
        frameValid_ = true;
        shown_ = Overlays();
        changed = QRegion(frame_.rect());
    } else {
        // Off with the opaque overlays; the inverted ones are toggled below.
        if (shown_.guide >= 0) {
            // Runs while shown_ still describes the picture, since the pixels are rebuilt with the
            // old box and cursor. The changes below then start from a consistent state.
            RestoreColumn(shown_.guide);
            changed += column(shown_.guide);
        }
        for (const WaveViewModel::MarkIcon& mark : shown_.marks) {
            // An icon near the edge can stick out. For a mark at column 3 it spans -4 to 11, so
            // only columns 0 to 11 are restored.
            const QRect area = icon(mark).intersected(frame_.rect());
            changed += area;
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::memcpy(frame_.scanLine(y) + area.left() * 4,
                            back_.constScanLine(y) + area.left() * 4, size_t(area.width()) * 4);
        }
    }

    Overlays wanted = WantedOverlays(cursorX);
    const WaveViewModel::Box& was = shown_.box;
    const WaveViewModel::Box& now = wanted.box;
    if (was.left != now.left || was.right != now.right || was.top != now.top ||
        was.bottom != now.bottom) {
        // Inverting the old box takes it away, and inverting the new one puts it in. Growing from
        // 100–200 to 100–250 flips the shared part twice and leaves it as it was.
        XorBox(was);
        XorBox(now);
        changed += boxRect(was);
        changed += boxRect(now);
    }
    if (shown_.cursor != wanted.cursor) {
        XorColumn(shown_.cursor);
        XorColumn(wanted.cursor);
        changed += column(shown_.cursor);
        changed += column(wanted.cursor);
    }
    if (!wanted.marks.empty()) {
        QPainter painter(&frame_);
        for (const WaveViewModel::MarkIcon& mark : wanted.marks) {
            painter.drawImage(icon(mark).topLeft(), mark.hovered ? hoveredMarkIcon_ : markIcon_);
            changed += icon(mark);
        }
    }
    // Drawn last and in a plain colour, so inverting cannot remove it. That is why the next pass
    // rebuilds its column with RestoreColumn.
    if (wanted.guide >= 0) {
        const qsizetype stride = frame_.bytesPerLine() / qsizetype(sizeof(uint32_t));
        uint32_t* pixels = reinterpret_cast<uint32_t*>(frame_.bits()) + wanted.guide;
        const uint32_t dots = Pixel(dotColor_);
        for (int y = kStrip; y < h; y += 2)
            pixels[y * stride] = dots;
        changed += column(wanted.guide);
    }
    // Has to match what frame_ now holds: the next pass removes overlays by this record, and a
    // wrong one would leave inverted pixels behind.
    shown_ = std::move(wanted);
    return changed.intersected(frame_.rect());
}

COrvandoView::Overlays COrvandoView::WantedOverlays(int cursorX) const {
    Overlays wanted;
    if (!model_.HasWave()) return wanted;
    const int w = frame_.width();
    const int h = frame_.height();
    // The box may reach beyond the window. At a width of 800, -50 to 200 becomes 0 to 200, while
    // 900 to 950 becomes 800 to 800 and is dropped as empty. XorBox counts on this, as it checks
    // no edges.
    WaveViewModel::Box box = model_.SelectionBox();
    box.left = std::clamp(box.left, 0, w);
    box.right = std::clamp(box.right, box.left, w);
    box.top = std::clamp(box.top, kStrip, h);
    box.bottom = std::clamp(box.bottom, box.top, h);
    if (box.left < box.right && box.top < box.bottom) wanted.box = box;
    if (cursorX >= 0 && cursorX < w && h > kStrip) wanted.cursor = cursorX;
    wanted.marks = model_.VisibleMarks();
    const int guide = model_.MarkGuideX();
    if (guide >= 0 && guide < w) wanted.guide = guide;
    return wanted;
}

void COrvandoView::XorBox(const WaveViewModel::Box& box) {
    if (box.left >= box.right) return;
    for (int y = box.top; y < box.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(frame_.scanLine(y));
        // The mask flips the three colours and leaves the top byte alone, so a second pass with
        // the same box gives the earlier pixels back.
        for (int x = box.left; x < box.right; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

void COrvandoView::XorColumn(int x) {
    // Both the old and the new cursor are passed in without a test, and either may be absent. An
    // absent one is negative and does nothing.
    if (x < 0) return;
    const qsizetype stride = frame_.bytesPerLine() / qsizetype(sizeof(uint32_t));
    uint32_t* column = reinterpret_cast<uint32_t*>(frame_.bits()) + x;
    for (int y = kStrip; y < frame_.height(); ++y)
        column[y * stride] ^= 0x00FFFFFFu;
}

void COrvandoView::RestoreColumn(int x) {
    const WaveViewModel::Box& box = shown_.box;
    const bool inBox = box.left < box.right && x >= box.left && x < box.right;
    for (int y = kStrip; y < frame_.height(); ++y) {
        uint32_t pixel = reinterpret_cast<const uint32_t*>(back_.constScanLine(y))[x];
        // The two inversions are applied separately, as on the screen: where the cursor stands
        // inside the selection they cancel, and the pixel is the back buffer's own.
        if (inBox && y >= box.top && y < box.bottom) pixel ^= 0x00FFFFFFu;
        if (x == shown_.cursor) pixel ^= 0x00FFFFFFu;
        reinterpret_cast<uint32_t*>(frame_.scanLine(y))[x] = pixel;
    }
}

// The mark: a pointed flag whose tip and stem stand on the mark's own column (x − 7 is the
// icon's left edge).
void COrvandoView::BuildMarkIcons() {
    // Needs an alpha channel, unlike the two window images, because the area around the flag has
    // to stay transparent.
    markIcon_ = QImage(kMarkIconSize, kMarkIconSize, QImage::Format_ARGB32_Premultiplied);
    markIcon_.fill(Qt::transparent);
    {
        QPainter painter(&markIcon_);
        const QPolygon head({QPoint(1, 0), QPoint(13, 0), QPoint(7, 7)});
        painter.setPen(QColor(90, 40, 0));
        painter.setBrush(QColor(255, 150, 0));
        painter.drawPolygon(head);
        // The stem runs from the tip to the last row, on column 7 of the icon.
        painter.drawLine(7, 7, 7, kMarkIconSize - 1);
    }
    const QColor highlight = palette().color(QPalette::Highlight);
    hoveredMarkIcon_ = markIcon_;
    for (int y = 0; y < kMarkIconSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(hoveredMarkIcon_.scanLine(y));
        for (int x = 0; x < kMarkIconSize; ++x) {
            // Transparent pixels are left out, since qRgb gives an opaque colour and would turn
            // the icon into a filled square.
            if (qAlpha(row[x]) == 0) continue;
            // The average of the icon and the highlight colour. Orange (255, 150, 0) with a
            // highlight of (0, 120, 215) becomes (127, 135, 107).
            row[x] =
                qRgb((qRed(row[x]) + highlight.red()) / 2, (qGreen(row[x]) + highlight.green()) / 2,
                     (qBlue(row[x]) + highlight.blue()) / 2);
        }
    }
}

}  // namespace orvando
