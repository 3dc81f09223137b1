/*
 * Draws the transport buttons' pictures and the play-state pictures as vector shapes.
 * TransportIcon wraps a known command in an icon engine, which keeps just the command number and
 * draws afresh at each size Qt asks for, through InDesign for the scale and DrawCommand for the
 * shapes. PaintStateIcon works apart from the engine, straight on the caller's painter and in a 16
 * × 16 design square instead of 32 × 32. Both paths restore the painter they are given.
 */
#include "ui/transport_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

#include "core/platform/command_ids.h"

namespace orvando {
namespace {

const QColor kInk(30, 40, 50);
const QColor kRecordRed(215, 30, 30);
const QColor kPlayGreen(20, 150, 60);
const QColor kRegionBlue(40, 90, 200);

// Drawing in a 32 × 32 design square, scaled to the box.
void InDesign(QPainter& p, const QRectF& box) {
    // Moving comes before scaling, so the box's corner is taken in the painter's own units. A 64 ×
    // 64 box gives a scale of 2, and the design point (16, 16) lands 32 units in from the corner.
    // The change stays on the painter until the caller restores it.
    p.translate(box.topLeft());
    p.scale(box.width() / 32.0, box.height() / 32.0);
}

// Points right, with the tip halfway down: Triangle(9, 6, 26, 26) has its tip at (26, 16).
QPainterPath Triangle(double left, double top, double right, double bottom) {
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right, (top + bottom) / 2);
    path.lineTo(left, bottom);
    path.closeSubpath();
    return path;
}

void DrawCommand(QPainter& p, uint32_t command, QIcon::Mode mode) {
    const bool off = mode == QIcon::Disabled;
    // Every colour below goes through this, so a disabled picture is one flat grey; a colour set
    // directly would stay lit.
    auto colour = [off](const QColor& c) { return off ? QColor(150, 150, 150) : c; };
    // Pen widths are design units and grow with the box: 1.2 becomes 2.4 at 64 × 64.
    p.setPen(QPen(colour(kInk), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (command) {
        case cmdid::kRecord:
            p.setBrush(colour(kRecordRed));
            p.drawEllipse(QRectF(7, 7, 18, 18));
            break;
        case cmdid::kPlay:
            p.setBrush(colour(kPlayGreen));
            p.drawPath(Triangle(9, 6, 26, 26));
            break;
        case cmdid::kStop:
            p.setBrush(colour(kInk));
            p.drawRect(QRectF(8, 8, 16, 16));
            break;
        case cmdid::kPlayAll:
            // From the start: a bar, then the triangle.
            p.setBrush(colour(kInk));
            p.drawRect(QRectF(6, 7, 3.5, 18));
            p.setBrush(colour(kPlayGreen));
            p.drawPath(Triangle(12, 7, 27, 25));
            break;
        case cmdid::kPlayLoop: {
            // An arrow circling round a small triangle.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour(kPlayGreen), 2.6, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. The arc starts at 100° and runs 300° to 400°, which is 40°, leaving a gap
            // of 60° at the top.
            p.drawArc(QRectF(5, 5, 22, 22), 100 * 16, 300 * 16);
            p.setPen(QPen(colour(kInk), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(colour(kPlayGreen));
            QPainterPath head;
            // The arc ends at 40° above the right; the head points on round the circle.
            head.moveTo(10.5, 1.5);
            head.lineTo(17.5, 5.2);
            head.lineTo(10.8, 9.8);
            head.closeSubpath();
            p.drawPath(head);
            p.setBrush(colour(kInk));
            p.drawPath(Triangle(13, 11, 21, 21));
            break;
        }
        case cmdid::kPlayRegion:
            // The triangle between the brackets of a region.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour(kRegionBlue), 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.drawPolyline(
                QPolygonF({QPointF(8, 6), QPointF(4, 6), QPointF(4, 26), QPointF(8, 26)}));
            p.drawPolyline(
                QPolygonF({QPointF(24, 6), QPointF(28, 6), QPointF(28, 26), QPointF(24, 26)}));
            // Back to the thin dark outline, or the triangle would be drawn with the brackets'
            // wide blue pen.
            p.setPen(QPen(colour(kInk), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(colour(kPlayGreen));
            p.drawPath(Triangle(11, 9, 23, 23));
            break;
        default:
            break;
    }
}

// Paints its picture at the size and pixel ratio asked, so it stays sharp on any screen.
class TransportIconEngine : public QIconEngine {
  public:
    explicit TransportIconEngine(uint32_t command) : command_(command) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // The painter belongs to the caller, who may go on drawing with it, so the scale, pen,
        // brush and hint set here are undone afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        InDesign(*painter, QRectF(rect));
        DrawCommand(*painter, command_, mode);
        painter->restore();
    }
    // Asked for the device pixels it will cover (the icon then sets the pixel ratio).
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        // A new pixmap's content is undefined; without this the area round the shapes would show
        // garbage.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }
    // Each engine has one owning icon, so a copy needs its own; the command is all there is to
    // carry over.
    QIconEngine* clone() const override { return new TransportIconEngine(command_); }
    QString key() const override { return QStringLiteral("orvando-transport"); }

  private:
    uint32_t command_;
};

}  // namespace

QIcon TransportIcon(uint32_t command) {
    switch (command) {
        case cmdid::kRecord:
        case cmdid::kPlay:
        case cmdid::kStop:
        case cmdid::kPlayAll:
        case cmdid::kPlayLoop:
        case cmdid::kPlayRegion:
            // QIcon takes ownership of the engine and deletes it.
            return QIcon(new TransportIconEngine(command));
        default:
            return QIcon();
    }
}

void PaintStateIcon(QPainter& p, const QRectF& box, int state) {
    // Leaves before save(), so the indicator's 255 for no file leaves the painter untouched.
    if (state < 0 || state > 3) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(box.width() / 16.0, box.height() / 16.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 100, 0));
    switch (state) {
        case 0:
            p.drawPath(Triangle(4, 2, 14, 14));
            break;
        case 1:
            p.drawRect(QRectF(3, 3, 10, 10));
            break;
        case 2:
            // Two bars of 3.5 with a gap of 3 between them, from 3 to 13 across, the same extent
            // as the stop square.
            p.drawRect(QRectF(3, 3, 3.5, 10));
            p.drawRect(QRectF(9.5, 3, 3.5, 10));
            break;
        case 3: {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(10, 100, 0), 1.8, Qt::SolidLine, Qt::FlatCap));
            // From 100° through 290° to 30°, a gap of 70°. The flat cap ends the line exactly at
            // those angles.
            p.drawArc(QRectF(1.5, 1.5, 13, 13), 100 * 16, 290 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(10, 100, 0));
            QPainterPath head;
            head.moveTo(4.5, 0);
            head.lineTo(9, 2);
            head.lineTo(5, 5);
            head.closeSubpath();
            // The pen is off again by now, so head and triangle are filled without an outline.
            p.drawPath(head);
            p.drawPath(Triangle(6, 5, 11.5, 11));
            break;
        }
        default:
            break;
    }
    p.restore();
}

}  // namespace orvando
