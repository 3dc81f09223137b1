#pragma once

// A Canvas over a plain array of 0xRRGGBB pixels, so that tests can look at what a visual
// plug-in draws without Qt. Lines are Bresenham lines with both ends drawn; a pen of width w
// puts a w × w square on each point (from w / 2 left and above it); a dotted pen draws every
// second point of a line, from its first. Text is not rendered: each call is recorded with its
// place and font, and is painted over by a fill or a copy that covers its corner (a corner
// outside the canvas counts at the nearest pixel inside).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sdk/canvas.h"

namespace orvando::test {

class PixelCanvas : public Canvas {
  public:
    struct TextCall {
        int32_t x = 0, y = 0;
        std::string text, family;
        int32_t points = 0;
        uint32_t colour = 0;
    };

    PixelCanvas(int32_t width, int32_t height)
        : width_(std::max(width, 0)),
          height_(std::max(height, 0)),
          pixels_(static_cast<size_t>(width_) * height_, 0) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The pixel at (x, y); 0 outside.
    uint32_t At(int32_t x, int32_t y) const { return Inside(x, y) ? pixels_[Index(x, y)] : 0; }
    const std::vector<TextCall>& Texts() const { return texts_; }

    std::unique_ptr<Canvas> NewOffscreen(int32_t width, int32_t height) override {
        return std::make_unique<PixelCanvas>(width, height);
    }

    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) override {
        for (int32_t row = std::max(y, 0); row < std::min(y + height, height_); ++row)
            for (int32_t column = std::max(x, 0); column < std::min(x + width, width_); ++column)
                pixels_[Index(column, row)] = colour;
        DropTexts(x, y, width, height);
    }

    void SetPen(const CanvasPen& pen) override { pen_ = pen; }
    void MoveTo(int32_t x, int32_t y) override {
        x_ = x;
        y_ = y;
    }

    void LineTo(int32_t x, int32_t y) override {
        const int32_t dx = std::abs(x - x_), dy = -std::abs(y - y_);
        const int32_t sx = x_ < x ? 1 : -1, sy = y_ < y ? 1 : -1;
        int32_t error = dx + dy;
        for (int32_t px = x_, py = y_, step = 0;; ++step) {
            if (!pen_.dotted || step % 2 == 0) Dot(px, py);
            if (px == x && py == y) break;
            const int32_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                px += sx;
            }
            if (twice <= dx) {
                error += dx;
                py += sy;
            }
        }
        MoveTo(x, y);
    }

    void Text(int32_t x, int32_t y, const char* text, const char* family, int32_t points,
              uint32_t colour) override {
        texts_.push_back({x, y, text, family, points, colour});
    }

    void Image(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
               uint32_t transparent) override {
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                const uint32_t pixel = pixels[static_cast<size_t>(row) * width + column];
                if (pixel != transparent) Plot(x + column, y + row, pixel);
            }
    }

    // The source must be a PixelCanvas too.
    void Copy(Canvas& source, int32_t width, int32_t height) override {
        const auto& from = dynamic_cast<const PixelCanvas&>(source);
        width = std::min({width, width_, from.width_});
        height = std::min({height, height_, from.height_});
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column)
                pixels_[Index(column, row)] = from.pixels_[from.Index(column, row)];
        DropTexts(0, 0, width, height);
        for (const TextCall& call : from.texts_)
            if (from.Covers(0, 0, width, height, call)) texts_.push_back(call);
    }

  private:
    bool Inside(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width_ + x; }
    void Plot(int32_t x, int32_t y, uint32_t colour) {
        if (Inside(x, y)) pixels_[Index(x, y)] = colour;
    }
    void Dot(int32_t x, int32_t y) {
        const int32_t from = pen_.width / 2;
        for (int32_t row = 0; row < pen_.width; ++row)
            for (int32_t column = 0; column < pen_.width; ++column)
                Plot(x - from + column, y - from + row, pen_.colour);
    }
    // Whether the rectangle covers the corner of a text, a corner outside taken at the nearest
    // pixel inside.
    bool Covers(int32_t x, int32_t y, int32_t width, int32_t height, const TextCall& call) const {
        const int32_t cx = std::clamp(call.x, 0, std::max(width_ - 1, 0));
        const int32_t cy = std::clamp(call.y, 0, std::max(height_ - 1, 0));
        return cx >= x && cy >= y && cx < x + width && cy < y + height;
    }
    void DropTexts(int32_t x, int32_t y, int32_t width, int32_t height) {
        std::erase_if(texts_,
                      [&](const TextCall& call) { return Covers(x, y, width, height, call); });
    }

    int32_t width_, height_;
    std::vector<uint32_t> pixels_;
    std::vector<TextCall> texts_;
    CanvasPen pen_;
    int32_t x_ = 0, y_ = 0;
};

}  // namespace orvando::test
