#include "ui/frame_bars.h"

#include <QPainter>

namespace orvando {

LevelMeterBar::LevelMeterBar(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(24);
}

void LevelMeterBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
}

AmplitudeScaleBar::AmplitudeScaleBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void AmplitudeScaleBar::SetChannels(int channels) {
    if (channels == channels_) return;
    channels_ = channels;
    update();
}

void AmplitudeScaleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (channels_ < 1) return;
    // One band per channel, a tick at its zero line.
    const int bands = channels_ >= 2 ? 2 : 1;
    painter.setPen(QPen(kCentreLine, 2));
    for (int band = 0; band < bands; ++band) {
        const int y = height() * (2 * band + 1) / (2 * bands);
        painter.drawLine(kWidth / 2, y, kWidth, y);
    }
}

}  // namespace orvando

namespace orvando {

EmptyViewArea::EmptyViewArea(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 120);
}

void EmptyViewArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    painted_ = true;
    emit Painted();
}

}  // namespace orvando
