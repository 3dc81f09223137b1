#pragma once

#include <QImage>
#include <QRegion>
#include <string>

class QPainter;

namespace orvando {

// One bitmap of a skin, read from a file and ready to be copied or tiled: the view's
// background outside the wave, the skinned windows' artwork. Empty until a Load succeeds;
// every drawing operation does nothing while it is empty.
class SkinBitmap {
  public:
    // Forgets any previous bitmap, then reads `path`, and "NAME@2x.EXT" beside it when that
    // is twice the size (drawn where a pixel has more than one device pixel). A file Qt
    // cannot read as an image leaves the holder empty. True when loaded.
    bool Load(const std::string& path);
    void Unload();

    bool IsLoaded() const { return !image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // The file of the loaded bitmap; empty when nothing is loaded.
    const std::string& Path() const { return path_; }
    const QImage& Image() const { return image_; }

    // The whole bitmap with its top-left corner at (x, y).
    void Draw(QPainter& painter, int x, int y) const;
    // The width × height rectangle at (sourceX, sourceY) of the bitmap, copied to (x, y).
    void DrawPart(QPainter& painter, int width, int height, int x, int y, int sourceX,
                  int sourceY) const;
    // Covers (0, 0) … (right, bottom) with copies of the bitmap laid from the origin, so the
    // pattern stays put whatever piece is drawn; only what lies at or right of `startX` is
    // copied. False when nothing is loaded (the caller then fills instead); true otherwise,
    // also when there is nothing to draw.
    bool Tile(QPainter& painter, int right, int bottom, int startX) const;

    // The window shape of the bitmap, kept as Region(): with `wholeRectangle` its rectangle;
    // otherwise the region of the ".rgn" file beside the bitmap when it can be read, or else
    // the bitmap without the pixels of the key colour (with `keyFromTopLeft` the colour of the
    // top-left pixel), which is then written to that file for the next time. A file that
    // could not be written leaves the shape as built and gives false with the system's text
    // in *error. Nothing loaded gives an empty region.
    bool BuildRegion(QRgb key, bool keyFromTopLeft, bool wholeRectangle, std::string* error);
    const QRegion& Region() const { return region_; }

  private:
    // `source` of the bitmap onto `target` (the same size), from the sharp bitmap where the
    // painter's device has more than one device pixel a pixel.
    void Copy(QPainter& painter, const QRect& target, const QRect& source) const;

    QImage image_;
    QImage sharp_;  // twice the size, or null
    std::string path_;
    QRegion region_;
};

}  // namespace orvando
