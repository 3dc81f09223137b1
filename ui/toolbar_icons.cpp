/*
 * Supplies icons for tool bar commands and for the program, taken from the style or painted in
 * code. The small drawing functions work on a 16 by 16 grid and know nothing of pixel sizes:
 * Drawn() scales the painter and calls them once for each pixmap. ToolbarIcon() chooses by command
 * id, and ProgramIcon() paints on a 64-unit grid of its own.
 */
#include "ui/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <cmath>
#include <functional>

#include "core/platform/command_ids.h"

namespace orvando {
namespace {

constexpr int kSize = 16;
const QColor kInk(40, 40, 40);
const QColor kWave(0, 150, 90);

// Renders the picture at 16 and 32 pixels, so that a double-scale screen gets a sharp one. The
// callback runs once per size with a new painter, so it must set its own pens and brushes and draw
// the same thing both times.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        draw(painter);
        // Painting must end before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(220, 235, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    p.setPen(QPen(kInk, 1.3));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (plus) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

void Lock(QPainter& p) {
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse. It
    // ends at y = 1.5 + 4 = 5.5, where the two side lines take over.
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
}

void Trace(QPainter& p) {
    p.setPen(QPen(kWave, 1.3));
    QPainterPath wave;
    wave.moveTo(1, 8);
    for (int x = 1; x <= 15; ++x)
        wave.lineTo(x, 8 - 4 * std::sin(x * 0.9));
    p.drawPath(wave);
    p.setPen(QPen(QColor(200, 30, 30), 1.5));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.setBrush(QColor(200, 30, 30));
    p.drawPolygon(QPolygonF({QPointF(10, 3), QPointF(14, 5), QPointF(10, 7)}));
}

void Spectrum(QPainter& p) {
    p.setPen(Qt::NoPen);
    const int heights[] = {6, 11, 13, 9, 7, 4};
    // Bars start 2.3 apart and are 1.8 wide, which leaves gaps of 0.5; the last one spans 13 to
    // 14.8. All stand on y = 15, and the hue falls from 120 (green) to 20 (orange).
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor::fromHsv(120 - i * 20, 200, 210));
        p.drawRect(QRectF(1.5 + i * 2.3, 15 - heights[i], 1.8, heights[i]));
    }
}

void Monitor(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(30, 30, 30));
    // Half-unit coordinates centre the one-unit pen on whole pixels, which keeps the frame crisp
    // at 16 pixels.
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 220, 80));
    p.drawRect(QRectF(2.5, 4.5, 9, 2.5));
    p.setBrush(QColor(240, 200, 60));
    p.drawRect(QRectF(2.5, 9, 6, 2.5));
}

void Spare(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(2.5 + i * 4, 7, 2, 2));
}

}  // namespace

QIcon ToolbarIcon(uint32_t command, const QStyle& style) {
    switch (command) {
        case cmdid::kNew:
            return style.standardIcon(QStyle::SP_FileIcon);
        case cmdid::kOpen:
            return style.standardIcon(QStyle::SP_DialogOpenButton);
        case cmdid::kSave:
            return style.standardIcon(QStyle::SP_DialogSaveButton);
        case cmdid::kSaveAs:
            // Capturing by reference works because Drawn() runs the callback before it returns.
            // The style's save picture is held to 13 by 13 units, and the arrow is drawn over the
            // lower right corner.
            return Drawn([&](QPainter& p) {
                style.standardIcon(QStyle::SP_DialogSaveButton).paint(&p, QRect(0, 0, 13, 13));
                p.setPen(QPen(kInk, 1.2));
                p.drawLine(QPointF(10, 15), QPointF(15, 10));
                p.drawLine(QPointF(11, 10), QPointF(15, 10));
                p.drawLine(QPointF(15, 10), QPointF(15, 14));
            });
        case cmdid::kUndo:
            return style.standardIcon(QStyle::SP_ArrowBack);
        case cmdid::kRedo:
            return style.standardIcon(QStyle::SP_ArrowForward);
        case cmdid::kZoomIn:
            return Drawn([](QPainter& p) { Magnifier(p, true); });
        case cmdid::kZoomOut:
            return Drawn([](QPainter& p) { Magnifier(p, false); });
        case cmdid::kSelectionLock:
            return Drawn(Lock);
        case cmdid::kAutoTrace:
            return Drawn(Trace);
        case cmdid::kUseVisual:
            return Drawn(Spectrum);
        case cmdid::kSystemMonitor:
            return Drawn(Monitor);
        // A command without a picture of its own gets three small rings, so a button is not left
        // blank.
        default:
            return Drawn(Spare);
    }
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The divisor must be a floating-point number, since integer division would give 0 for the
        // sizes below 64. At 16 pixels the scale is 0.25 and the 4-unit wave line becomes one
        // pixel wide.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(24, 32, 48));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        QPainterPath wave;
        for (int x = 8; x <= 56; ++x) {
            const double t = (x - 8) / 48.0;
            // Two sine periods under a half-sine envelope, so the wave starts and ends on the
            // middle line, y = 32. At x = 14, t is 0.125 and y is about 32 - 18 * 1 * 0.38 = 25.1.
            const double y = 32 - 18 * std::sin(t * 6.283 * 2) * std::sin(t * 3.1416);
            if (x == 8)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        p.setPen(QPen(QColor(60, 220, 140), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace orvando
