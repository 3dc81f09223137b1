#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QString>
#include <memory>

#include "sdk/canvas.h"

namespace orvando {

// The drawing surface visual plug-ins draw through: a QImage painted with one QPainter that
// stays open between calls (a picture is a thousand short lines) and is ended whenever the
// image is read. User-interface thread only.
class PainterCanvas : public Canvas {
  public:
    // Black, `width` × `height` pixels (none when either is not positive).
    PainterCanvas(int32_t width, int32_t height);
    ~PainterCanvas() override;

    // The pixels drawn so far.
    const QImage& Image();
    // A new black image of another size.
    void Resize(int32_t width, int32_t height);

    std::unique_ptr<Canvas> NewOffscreen(int32_t width, int32_t height) override;
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) override;
    void SetPen(const CanvasPen& pen) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Text(int32_t x, int32_t y, const char* text, const char* family, int32_t points,
              uint32_t colour) override;
    void Image(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
               uint32_t transparent) override;
    void Copy(Canvas& source, int32_t width, int32_t height) override;

  private:
    // The open painter, or nullptr for an empty image.
    QPainter* Painter();
    void EndPainting();

    QImage image_;
    QPainter painter_;
    QPen pen_;
    QPoint current_;
    QFont font_;
    QString fontFamily_;
    int32_t fontPoints_ = 0;
};

}  // namespace orvando
