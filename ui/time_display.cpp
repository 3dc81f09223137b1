/*
 * Shows a play position as text on a painted face, in a small form and in a larger one with a
 * second line and a state icon. Setters store the new content and ask for a repaint when what is
 * seen changes. A resize picks the fonts through the virtual FitFonts, and painting lays edges and
 * face before the virtual DrawContents, so the larger display replaces just those two steps.
 */
#include "ui/time_display.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/transport_icons.h"
#include "view/play_bar_model.h"

namespace orvando {
namespace {

// The widest text a display shows, for fitting its font.
const QString kSampleTime = QStringLiteral("00:00:00.000");
const QString kSampleSecondLine = QStringLiteral("99: 00:00:00.000");
constexpr double kLeastPoints = 5.0;

}  // namespace

const QColor TimeDisplay::kEdge(100, 200, 0);
const QColor TimeDisplay::kFace(160, 255, 0);
const QColor TimeDisplay::kText(25, 225, 0);
const QColor TimeDisplay::kShadow(10, 100, 0);

TimeDisplay::TimeDisplay(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background first, so paintEvent has to cover every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TimeDisplay::SetTime(uint32_t frames, uint32_t rate) {
    // Stored before the text is compared: at 44100 Hz about 44 frames share one millisecond, and
    // Value() must follow each of them though the text stays the same.
    value_ = frames;
    const QString text = QString::fromStdString(DisplayTime(frames, rate));
    if (text == text_) return;
    text_ = text;
    update();
}

void TimeDisplay::ClearText() {
    if (text_.isEmpty()) return;
    text_.clear();
    update();
}

void TimeDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitFonts();
}

QFont TimeDisplay::FittedFont(int numerator, const QString& sample, const QSize& room) const {
    QFont font(QStringLiteral("Arial"));
    // A system without Arial takes its sans font; the metrics below follow whichever it is.
    font.setStyleHint(QFont::SansSerif);
    double points = DisplayFontTenths(numerator, width()) / 10.0;
    if (points < kLeastPoints) points = kLeastPoints;
    // Steps down half a point at a time until the sample fits. The floor ends the loop and is
    // returned even when the sample is still too large: from 5.3 the next try is 5.0, not 4.8, and
    // that is final.
    for (;;) {
        font.setPointSizeF(points);
        const QFontMetrics metrics(font);
        if (points <= kLeastPoints || (metrics.horizontalAdvance(sample) <= room.width() &&
                                       metrics.ascent() <= room.height()))
            return font;
        points = std::max(kLeastPoints, points - 0.5);
    }
}

void TimeDisplay::FitFonts() {
    font_ = FittedFont(kTimeFontNumerator, kSampleTime, QSize(width() - 8, height() - 2));
}

void TimeDisplay::DrawShadowed(QPainter& p, const QFont& font, QPoint at, const QString& text) {
    p.setFont(font);
    // drawText places the baseline, while `at` is the top of the text, hence the added ascent.
    const int ascent = QFontMetrics(font).ascent();
    // The light text a little right and below, the dark one over it.
    p.setPen(kText);
    p.drawText(at + QPoint(2, 1 + ascent), text);
    p.setPen(kShadow);
    p.drawText(at + QPoint(0, ascent), text);
}

void TimeDisplay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(QRect(0, 0, w, 2), kEdge);
    p.fillRect(QRect(0, 0, 2, h), kEdge);
    p.fillRect(QRect(2, 2, w - 2, h - 2), kFace);
    DrawContents(p);
}

void TimeDisplay::DrawContents(QPainter& p) {
    if (!text_.isEmpty()) DrawShadowed(p, font_, QPoint(4, 0), text_);
}

// ---- the indicator ----

PlayStateIndicator::PlayStateIndicator(QWidget* parent) : TimeDisplay(parent) {}

void PlayStateIndicator::SetState(int state) {
    if (state == state_) return;
    state_ = state;
    const std::string_view word = PlayStateName(state);
    const QString name = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    setToolTip(name);
    setAccessibleDescription(name);
    update();
}

void PlayStateIndicator::SetSecondLine(const QString& text) {
    if (text == secondLine_) return;
    secondLine_ = text;
    update();
}

void PlayStateIndicator::FitFonts() {
    // The first line above the second's place at 36, clear of the icon's corner.
    font_ = FittedFont(kIndicatorFontNumerator, kSampleTime, QSize(width() - 12, 33));
    secondFont_ =
        FittedFont(kSecondLineFontNumerator, kSampleSecondLine, QSize(width() - 32, height() - 37));
}

void PlayStateIndicator::DrawContents(QPainter& p) {
    if (!Text().isEmpty()) DrawShadowed(p, font_, QPoint(8, 1), Text());
    if (!secondLine_.isEmpty()) DrawShadowed(p, secondFont_, QPoint(8, 36), secondLine_);
    if (state_ != 255) PaintStateIcon(p, QRectF(width() - 20, height() - 20, 16, 16), state_);
}

}  // namespace orvando
