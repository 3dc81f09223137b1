#include "ui/skin_bitmap.h"

#include <QImageReader>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <vector>

#include "view/window_region.h"

namespace orvando {

bool SkinBitmap::Load(const std::string& path) {
    Unload();
    QImageReader reader(QString::fromStdString(path));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return false;
    // Copies ignore any alpha a bitmap file may carry, as a plain block copy does; one
    // opaque format also keeps every copy on Qt's fast path.
    image_ = image.convertToFormat(QImage::Format_RGB32);
    image_.setDevicePixelRatio(1);
    path_ = path;
    // "back@2x.bmp" beside "back.bmp", at twice its size, is what screens with two device
    // pixels a pixel show; sizes, places and shapes stay those of the plain bitmap.
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        QImageReader twice(QString::fromStdString(path.substr(0, dot) + "@2x" + path.substr(dot)));
        twice.setDecideFormatFromContent(true);
        const QImage sharp = twice.read();
        if (sharp.size() == image_.size() * 2) sharp_ = sharp.convertToFormat(QImage::Format_RGB32);
    }
    return true;
}

void SkinBitmap::Copy(QPainter& painter, const QRect& target, const QRect& source) const {
    const QPaintDevice* device = painter.device();
    if (!sharp_.isNull() && device && device->devicePixelRatio() > 1.0) {
        const QRect twice(source.topLeft() * 2, source.size() * 2);
        painter.drawImage(target, sharp_, twice);
    } else {
        painter.drawImage(target.topLeft(), image_, source);
    }
}

void SkinBitmap::Unload() {
    image_ = QImage();
    sharp_ = QImage();
    path_.clear();
    region_ = QRegion();
}

bool SkinBitmap::BuildRegion(QRgb key, bool keyFromTopLeft, bool wholeRectangle,
                             std::string* error) {
    region_ = QRegion();
    if (!IsLoaded()) return true;
    const int width = image_.width();
    const int height = image_.height();
    if (wholeRectangle) {
        region_ = QRegion(0, 0, width, height);
        return true;
    }
    const std::string cache = WindowRegion::CachePathFor(path_);
    std::optional<WindowRegion> shape = WindowRegion::Load(cache);
    bool kept = true;
    if (!shape) {
        const QRgb colour = (keyFromTopLeft ? image_.pixel(0, 0) : key) & RGB_MASK;
        std::vector<uint8_t> keyPixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
            for (int x = 0; x < width; ++x)
                keyPixels[size_t(y) * size_t(width) + size_t(x)] = (line[x] & RGB_MASK) == colour;
        }
        shape = WindowRegion::WithoutKeyPixels(width, height, keyPixels);
        kept = shape->Save(cache, error);
    }
    // The rectangles come in bands of rows, left to right, as a region keeps them.
    std::vector<QRect> rects;
    rects.reserve(shape->Rects().size());
    for (const WindowRegion::Rect& r : shape->Rects())
        rects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    region_.setRects(rects.data(), static_cast<int>(rects.size()));
    return kept;
}

void SkinBitmap::Draw(QPainter& painter, int x, int y) const {
    if (IsLoaded()) Copy(painter, QRect(x, y, Width(), Height()), image_.rect());
}

void SkinBitmap::DrawPart(QPainter& painter, int width, int height, int x, int y, int sourceX,
                          int sourceY) const {
    if (!IsLoaded() || width <= 0 || height <= 0) return;
    Copy(painter, QRect(x, y, width, height), QRect(sourceX, sourceY, width, height));
}

bool SkinBitmap::Tile(QPainter& painter, int right, int bottom, int startX) const {
    if (!IsLoaded()) return false;
    const int w = Width();
    const int h = Height();
    if (startX >= right || w <= 0 || h <= 0) return true;
    // The first column of tiles that reaches startX; a negative startX starts at tile 0.
    const int firstColumn = startX > 0 ? startX / w : 0;
    for (int top = 0; top < bottom; top += h) {
        const int rows = std::min(h, bottom - top);
        for (int left = firstColumn * w; left < right; left += w) {
            const int skip = std::max(0, startX - left);
            Copy(painter, QRect(left + skip, top, w - skip, rows), QRect(skip, 0, w - skip, rows));
        }
    }
    return true;
}

}  // namespace orvando
