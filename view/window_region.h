#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvando {

// The shape of a skinned window: a set of rectangles in bands of rows, as region data is
// stored in a ".rgn" file beside the skin's bitmap (so the pixels need not be scanned again at
// the next start). The file holds N, the size of the region data that follows, then the data:
// a 32-byte header (its size 32, type 1 for rectangles, the count, the rectangles' size in
// bytes and the bounding rectangle) and the rectangles, each left, top, right, bottom
// (exclusive), every number a little-endian 32-bit integer.
class WindowRegion {
  public:
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    // The whole rectangle (0, 0) … (width, height).
    static WindowRegion Rectangle(int32_t width, int32_t height);
    // The rectangle (0, 0) … (width, height) without the pixels whose `key` byte (row after
    // row, width bytes each) is set. Rows with the same runs of pixels are one band.
    static WindowRegion WithoutKeyPixels(int32_t width, int32_t height,
                                         const std::vector<uint8_t>& key);

    const std::vector<Rect>& Rects() const { return rects_; }
    // The smallest rectangle holding every rectangle; all zero when there is none.
    Rect Bound() const;
    bool operator==(const WindowRegion&) const = default;

    // The bytes of a ".rgn" file.
    std::vector<uint8_t> FileBytes() const;
    // The region of a ".rgn" file's bytes; nothing when they are shorter than their size
    // field or are no rectangle region in bands (a wrong header, a count the data cannot
    // hold, an empty rectangle, rectangles out of their order or overlapping).
    static std::optional<WindowRegion> FromFileBytes(const uint8_t* data, size_t size);

    // "/skin/back.rgn" for "/skin/back.bmp": where the region of a bitmap is kept.
    static std::string CachePathFor(const std::string& bitmapPath);
    // The region kept in `path`; nothing when the file is missing, unreadable or refused as
    // FromFileBytes refuses.
    static std::optional<WindowRegion> Load(const std::string& path);
    // Writes (creates or overwrites) the file; false with the system's text in *error.
    bool Save(const std::string& path, std::string* error) const;

  private:
    std::vector<Rect> rects_;
};

}  // namespace orvando
