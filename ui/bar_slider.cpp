/*
 * Draws a slider and turns mouse and key input into steps of a BarSliderModel, which holds the
 * value, the drag and the thumb's column. Each input handler changes the model first, then asks
 * for a repaint and emits Scrolled, so a listener that calls GetValue() reads the new value.
 * SetValue repaints without emitting, so a value set by the program is not reported back as a
 * user's step.
 */
#include "ui/bar_slider.h"

#include <qdrawutil.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <cmath>

namespace orvando {

BarSlider::BarSlider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to cover every pixel: the two face
    // bands and the track together fill the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    model_.SetWidth(width());
}

void BarSlider::SetValue(double value) {
    model_.SetValue(value);
    update();
}

void BarSlider::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    model_.SetWidth(width());
}

void BarSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(QRect(0, 0, w, h / 4), face);
    // The heights are differences of the same rounded edges, so no row is missed: with h = 18 the
    // top band takes 4 rows, the track 9 and this band 5.
    p.fillRect(QRect(0, 3 * h / 4, w, h - 3 * h / 4), face);
    const int red = model_.TrackRed();
    const QRect track(0, h / 4, w, 3 * h / 4 - h / 4);
    // Red and green add up to 230, so TrackRed() must stay within 0 to 230 for a valid colour.
    p.fillRect(track, QColor(red, 230 - red, 20));
    qDrawShadePanel(&p, track, palette(), true, 1);
    const QRect thumb(model_.ThumbColumn(), 0, BarSliderModel::kThumbWidth, h);
    p.fillRect(thumb, face);
    qDrawShadePanel(&p, thumb, palette(), false, 1);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = thumb.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void BarSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    model_.Press(static_cast<int>(std::floor(event->position().x())));
    update();
    emit Scrolled(BarSliderModel::kThumbPosition);
}

void BarSlider::mouseMoveEvent(QMouseEvent* event) {
    // Rounds down, not toward zero: a drag just past the left edge, at -0.5, is column -1, while a
    // bare cast would make it 0.
    if (!model_.Move(static_cast<int>(std::floor(event->position().x())))) return;
    update();
    emit Scrolled(BarSliderModel::kThumbPosition);
}

void BarSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!model_.Release(static_cast<int>(std::floor(event->position().x())))) return;
    update();
    // The release's own step, then the end.
    emit Scrolled(BarSliderModel::kThumbPosition);
    emit Scrolled(BarSliderModel::kEndScroll);
}

// Sets value only when it returns true. The target is not limited here: Right at the maximum gives
// Maximum() + 1, which SetValue passes on to the model.
bool BarSlider::KeyTarget(int key, double* value) const {
    const double now = model_.GetValue();
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Down:
            *value = now - 1;
            return true;
        case Qt::Key_Right:
        case Qt::Key_Up:
            *value = now + 1;
            return true;
        case Qt::Key_PageDown:
            *value = now - kPageStep;
            return true;
        case Qt::Key_PageUp:
            *value = now + kPageStep;
            return true;
        case Qt::Key_Home:
            *value = model_.Minimum();
            return true;
        case Qt::Key_End:
            *value = model_.Maximum();
            return true;
        default:
            return false;
    }
}

bool BarSlider::event(QEvent* event) {
    // Home, End and Page Up/Down are the window's zoom keys too; the slider with the focus
    // takes them first, as a slider does. Every other key goes to the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        double ignored = 0;
        // Accepting the override makes Qt send the key to keyPressEvent instead of firing a
        // shortcut. The modifiers must be none at all, so keys marked with KeypadModifier are not
        // claimed either.
        if (key->modifiers() == Qt::NoModifier && KeyTarget(key->key(), &ignored)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void BarSlider::keyPressEvent(QKeyEvent* event) {
    double value = 0;
    if (event->modifiers() != Qt::NoModifier || !KeyTarget(event->key(), &value)) {
        QWidget::keyPressEvent(event);
        return;
    }
    SetValue(value);
    emit Scrolled(BarSliderModel::kThumbPosition);
}

void BarSlider::keyReleaseEvent(QKeyEvent* event) {
    double ignored = 0;
    // A held key sends repeated press and release pairs; skipping the repeats leaves one end
    // scroll, at the real release.
    if (event->isAutoRepeat() || event->modifiers() != Qt::NoModifier ||
        !KeyTarget(event->key(), &ignored)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    emit Scrolled(BarSliderModel::kEndScroll);
}

}  // namespace orvando
