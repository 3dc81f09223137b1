/*
 * Turns canvas calls into pixels of one RGB32 image, opening the painter at the first call that
 * needs it. The pen, the font and the current point live in members, so they outlast a closed
 * painter. Code that touches the image itself, to read, replace or write pixels, ends the painter
 * first; the next drawing call reopens it. With an empty image, drawing calls do nothing.
 */
#include "ui/painter_canvas.h"

#include <algorithm>

namespace orvando {
namespace {

// Takes 0xRRGGBB and ignores the top byte: 0xFF8000 gives red 255, green 128, blue 0. The view's
// colour settings use the opposite byte order.
QColor FromRgb(uint32_t colour) {
    return QColor(int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF));
}

}  // namespace

PainterCanvas::PainterCanvas(int32_t width, int32_t height) {
    Resize(width, height);
    SetPen(CanvasPen{});
}

PainterCanvas::~PainterCanvas() {
    EndPainting();
}

const QImage& PainterCanvas::Image() {
    EndPainting();
    return image_;
}

// The painter ends first because it must not stay open on an image being replaced. The pen, font
// and current point carry over.
void PainterCanvas::Resize(int32_t width, int32_t height) {
    EndPainting();
    image_ = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
    image_.fill(Qt::black);
}

QPainter* PainterCanvas::Painter() {
    if (image_.isNull()) return nullptr;
    // begin() resets a painter to its defaults, so the remembered pen and font are set again.
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        painter_.setPen(pen_);
        painter_.setFont(font_);
    }
    return &painter_;
}

void PainterCanvas::EndPainting() {
    if (painter_.isActive()) painter_.end();
}

std::unique_ptr<Canvas> PainterCanvas::NewOffscreen(int32_t width, int32_t height) {
    return std::make_unique<PainterCanvas>(width, height);
}

void PainterCanvas::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    if (QPainter* painter = Painter()) painter->fillRect(x, y, width, height, FromRgb(colour));
}

void PainterCanvas::SetPen(const CanvasPen& pen) {
    // A square cap covers a line's last point; a dotted line keeps its dots short.
    // One pixel wide is Qt's cosmetic pen (width 0), its fast path for thin lines.
    pen_ = QPen(FromRgb(pen.colour), pen.width > 1 ? pen.width : 0,
                pen.dotted ? Qt::DotLine : Qt::SolidLine, pen.dotted ? Qt::FlatCap : Qt::SquareCap);
    if (painter_.isActive()) painter_.setPen(pen_);
}

void PainterCanvas::MoveTo(int32_t x, int32_t y) {
    current_ = QPoint(x, y);
}

void PainterCanvas::LineTo(int32_t x, int32_t y) {
    const QPoint to(x, y);
    if (QPainter* painter = Painter()) painter->drawLine(current_, to);
    // The point moves on even when nothing was drawn, so successive calls make a joined line.
    current_ = to;
}

void PainterCanvas::Text(int32_t x, int32_t y, const char* text, const char* family, int32_t points,
                         uint32_t colour) {
    QPainter* painter = Painter();
    if (!painter || !text) return;
    // A picture writes the same few labels every time: keep the font between them.
    const QString wanted = QString::fromUtf8(family ? family : "");
    if (wanted != fontFamily_ || points != fontPoints_) {
        fontFamily_ = wanted;
        fontPoints_ = points;
        font_ = QFont(wanted);
        if (points > 0) font_.setPointSize(points);
        painter->setFont(font_);
    }
    // The text colour replaces the pen only for this label; without the reset below, later lines
    // would take it.
    painter->setPen(FromRgb(colour));
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->drawText(QRect(x, y, image_.width(), image_.height()), Qt::AlignLeft | Qt::AlignTop,
                      QString::fromUtf8(text));
    painter->setPen(pen_);
}

void PainterCanvas::Image(int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint32_t* pixels, uint32_t transparent) {
    if (!pixels || image_.isNull()) return;
    EndPainting();
    // Straight into the pixels: no image to make for a picture drawn on every tick.
    const int left = std::max(x, 0);
    const int right = std::min(x + width, image_.width());
    for (int row = std::max(y, 0); row < std::min(y + height, image_.height()); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(row));
        // Source rows are `width` pixels long even when clipped: with x = -3, column 0 reads
        // source pixel 3.
        const uint32_t* source = pixels + size_t(row - y) * size_t(width);
        for (int column = left; column < right; ++column) {
            const uint32_t pixel = source[column - x] & 0xFFFFFF;
            // The top byte is ignored in the comparison, then written as 0xFF, which RGB32
            // expects.
            if (pixel != (transparent & 0xFFFFFF)) line[column] = 0xFF000000u | pixel;
        }
    }
}

void PainterCanvas::Copy(Canvas& source, int32_t width, int32_t height) {
    auto* from = dynamic_cast<PainterCanvas*>(&source);
    if (!from || from == this) return;
    const QImage& pixels = from->Image();
    if (QPainter* painter = Painter()) {
        // Source mode replaces pixels instead of blending; the painter stays open, so the normal
        // mode must return afterwards.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(QPoint(0, 0), pixels, QRect(0, 0, width, height));
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

}  // namespace orvando
