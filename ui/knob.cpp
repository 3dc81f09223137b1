#include "ui/knob.h"

#include <locale.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <cstdlib>
#include <string>

#include "effects/knob_value.h"

namespace orvando {
namespace {

// From this far below the centre on, clicks neither turn nor centre the knob.
constexpr double kTextTop = 21.0;
// A double click from here down opens the entry field.
constexpr double kEntryClickTop = 50.0;
constexpr QRect kEntryRect{2, 53, 46, 17};
constexpr int kEntryMaxLength = 9;
constexpr int kTextPixelSize = 11;

bool OnDial(QPointF point) {
    const double dx = point.x() - Knob::kCentre.x();
    const double dy = point.y() - Knob::kCentre.y();
    return dx * dx + dy * dy <= Knob::kDialRadius * Knob::kDialRadius;
}

bool AboveText(QPointF point) {
    return point.y() - Knob::kCentre.y() < kTextTop;
}

// Where the direction `angle` (0 up, clockwise positive) meets the circle of `radius`.
QPointF AtAngle(double angle, double radius) {
    return Knob::kCentre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

// The leading decimal number of `text` as the C library reads it, else 0. Read in the "C"
// locale: the application takes LC_NUMERIC from the environment, where the decimal point
// may be a comma, but the typed number always uses a point.
double LeadingNumber(const QString& text) {
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const std::string bytes = text.toStdString();
    return strtod_l(bytes.c_str(), nullptr, c);
}

QFont TextFont(const QFont& base) {
    QFont font(base);
    font.setPixelSize(kTextPixelSize);
    return font;
}

// A raised, shaded disc with a bevelled rim, and marks at both ends of the turn.
void PaintFace(QPainter& painter) {
    painter.setPen(QPen(QColor(90, 90, 90), 1.5, Qt::SolidLine, Qt::RoundCap));
    for (double end : {KnobValue::kMinAngle, KnobValue::kMaxAngle})
        painter.drawLine(AtAngle(end, 21.5), AtAngle(end, 24.0));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawEllipse(Knob::kCentre + QPointF(0.6, 1.0), Knob::kDialRadius, Knob::kDialRadius);

    const QPointF topLeft = Knob::kCentre - QPointF(14, 14);
    const QPointF bottomRight = Knob::kCentre + QPointF(14, 14);
    QLinearGradient rim(topLeft, bottomRight);
    rim.setColorAt(0, QColor(250, 250, 250));
    rim.setColorAt(1, QColor(110, 110, 110));
    painter.setPen(QPen(QColor(70, 70, 70), 1.0));
    painter.setBrush(rim);
    const double rimRadius = Knob::kDialRadius - 0.5;
    painter.drawEllipse(Knob::kCentre, rimRadius, rimRadius);

    QRadialGradient cap(Knob::kCentre, 16.0, Knob::kCentre - QPointF(5, 6));
    cap.setColorAt(0, QColor(246, 246, 246));
    cap.setColorAt(1, QColor(170, 170, 170));
    painter.setPen(QPen(QColor(130, 130, 130), 0.75));
    painter.setBrush(cap);
    painter.drawEllipse(Knob::kCentre, 17.25, 17.25);
}

}  // namespace

Knob::Knob(KnobValue& value, QWidget* parent) : QWidget(parent), value_(value) {
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Knob::~Knob() {
    // The field is deleted with the knob's children, after the knob itself is gone: its
    // focus loss must not come back here.
    if (entry_) entry_->removeEventFilter(this);
}

void Knob::Turn(double step) {
    value_.Turn(step);
    update();
    emit Changed();
}

void Knob::Refresh() {
    update();
}

void Knob::AngleFrom(QPointF point) {
    value_.SetAngle(std::atan2(point.x() - kCentre.x(), -(point.y() - kCentre.y())));
    update();
    emit Changed();
}

void Knob::paintEvent(QPaintEvent*) {
    // Vectors only, so that the face stays sharp at any device pixel ratio.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    PaintFace(painter);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kIndicatorColor));
    const QPointF dot = AtAngle(value_.Angle(), kDotDistance);
    painter.drawEllipse(dot, kDotSize / 2, kDotSize / 2);

    painter.setFont(TextFont(font()));
    painter.setPen(QColor(kTextColor));
    painter.drawText(kTextRect, Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(value_.DisplayText()));
}

void Knob::mousePressEvent(QMouseEvent* event) {
    const QPointF point = event->position();
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        if (OnDial(point)) {
            AngleFrom(point);
            // Qt keeps sending the moves and the release here while the button is held,
            // outside the knob too: the press is the capture.
            dragging_ = true;
        } else if (AboveText(point)) {
            Turn(-kClickStep);
        }
    } else if (event->button() == Qt::RightButton) {
        if (OnDial(point)) {
            CloseEntry(true);
            value_.SetAngle(0.0);
            update();
            emit Changed();
        } else if (AboveText(point)) {
            Turn(kClickStep);
        }
    }
    event->accept();
}

void Knob::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) AngleFrom(event->position());
}

void Knob::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    if (OnDial(event->position())) AngleFrom(event->position());
}

void Knob::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives as this event only: elsewhere it acts as
    // a press, so that quick clicks beside the dial each turn the knob.
    if (event->button() == Qt::LeftButton && event->position().y() >= kEntryClickTop && !entry_) {
        OpenEntry();
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void Knob::hideEvent(QHideEvent* event) {
    // A hidden knob gets no release: the drag ends here.
    dragging_ = false;
    QWidget::hideEvent(event);
}

void Knob::OpenEntry() {
    entry_ = new QLineEdit(this);
    entry_->setGeometry(kEntryRect);
    entry_->setFont(TextFont(font()));
    entry_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry_->setMaxLength(kEntryMaxLength);
    entry_->installEventFilter(this);
    entry_->show();
    entry_->setFocus(Qt::MouseFocusReason);
}

void Knob::CloseEntry(bool commit) {
    if (!entry_) return;
    QLineEdit* entry = entry_;
    entry_ = nullptr;
    entry->removeEventFilter(this);
    const QString text = entry->text();
    // A field closed because the user clicked elsewhere leaves the focus there.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == entry) setFocus(Qt::OtherFocusReason);
    entry->hide();
    // Later: this may run inside the field's own event handling.
    entry->deleteLater();
    if (!commit) return;
    value_.SetValue(LeadingNumber(text));
    update();
    emit Changed();
}

bool Knob::eventFilter(QObject* watched, QEvent* event) {
    if (watched != entry_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        // Taken here, so that Enter does not also press the dialog's default button and
        // Escape does not close the dialog.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            CloseEntry(key != Qt::Key_Escape);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The field's own context menu takes the focus only for a moment.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) CloseEntry(true);
    }
    return false;
}

}  // namespace orvando
