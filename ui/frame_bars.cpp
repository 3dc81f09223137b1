#include "ui/frame_bars.h"

#include <QFont>
#include <QPainter>

namespace orvando {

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
    const int w = width();
    const int h = height();
    const bool stereo = channels_ >= 2;

    // Red at the top fading to black at the bottom, inside a two-pixel margin.
    for (int i = 2; i <= h - 3; ++i)
        painter.fillRect(2, i, w - 3, 1, QColor(255 - (255 * i) / h, 0, 0));

    // Each letter sits at the middle of its channel's band; the bands end 46 pixels above the
    // bottom so that the last label still fits.
    painter.setFont(QFont(QStringLiteral("Arial"), 19));
    auto letter = [&](int y, const QColor& colour, const QString& text) {
        painter.setPen(colour);
        painter.drawText(QRect(5, y, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    };
    if (stereo) {
        letter((4 * h - 184) / 16 + 17, kLeftLetter, QStringLiteral("L"));
        letter(((3 * h - 138) * 4) / 16 + 17, kRightLetter, QStringLiteral("R"));
    } else {
        letter((4 * h - 184) / 8 + 17, kMonoLetter, QStringLiteral("C"));
    }

    // The levels of the grid lines at full, three-quarter, half and quarter amplitude and
    // at the zero line, top to bottom through each channel.
    static const char* const kLevels[] = {"-0.0",  "-2.5", "-6.0", "-12.0", "-Inf",
                                          "-12.0", "-6.0", "-2.5", "-0.0"};
    constexpr int kPerChannel = 8;
    const int steps = stereo ? 2 * kPerChannel : kPerChannel;
    painter.setFont(QFont(QStringLiteral("Arial"), 7));
    painter.setPen(kLabel);
    for (int i = 0; i <= steps; ++i) {
        const int y = ((h - 46) * i) / steps;
        // The line between the channels is labelled once, as the left one's bottom.
        const char* text = kLevels[i <= kPerChannel ? i : i - kPerChannel];
        painter.drawText(QRect(0, y + 24, w - 3, 20), Qt::AlignRight | Qt::AlignTop,
                         QString::fromLatin1(text));
    }
}

}  // namespace orvando
