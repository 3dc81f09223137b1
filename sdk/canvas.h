#pragma once

#include <cstdint>
#include <memory>

namespace orvando {

// A pen for lines: a colour 0xRRGGBB, a width in pixels, solid or dotted.
struct CanvasPen {
    uint32_t colour = 0;
    int32_t width = 1;
    bool dotted = false;
};

// A drawing surface as a visual plug-in sees it. The host implements it (over QPainter in the
// editor); plug-ins draw through it alone and need no graphics library. Colours are 0xRRGGBB.
// Coordinates are pixels from the top-left corner; drawing outside the surface is clipped.
// Called on the user-interface thread only.
class Canvas {
  public:
    virtual ~Canvas() = default;
    // An off-screen surface of `width` × `height` pixels like this one, black. The caller owns it.
    virtual std::unique_ptr<Canvas> NewOffscreen(int32_t width, int32_t height) = 0;
    virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) = 0;
    // Lines from a current point, as a pen draws: MoveTo sets the point, LineTo draws to the
    // new point (both ends included) and makes it current.
    virtual void SetPen(const CanvasPen& pen) = 0;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // UTF-8 text with its top-left corner at (x, y), in a font family at a size in points, on
    // a transparent background.
    virtual void Text(int32_t x, int32_t y, const char* text, const char* family, int32_t points,
                      uint32_t colour) = 0;
    // `width` × `height` pixels, row by row, 0xRRGGBB each, with the top-left corner at (x, y);
    // pixels equal to `transparent` are left out.
    virtual void Image(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                       uint32_t transparent) = 0;
    // Copies the top-left `width` × `height` pixels of `source` to the same place here.
    virtual void Copy(Canvas& source, int32_t width, int32_t height) = 0;
};

}  // namespace orvando
