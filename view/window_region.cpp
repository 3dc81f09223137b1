/*
 * Builds a window's shape as a list of rectangles and packs it into, or reads it back from, the
 * bytes of its cache file. One builder gives a plain rectangle; the other scans a mask row by row
 * and lets equal neighbouring rows share rectangles. Save writes what FileBytes packs, while Load
 * reads a whole file and hands it to FromFileBytes, which refuses rectangles that break the band
 * order the scan produces.
 */
#include "view/window_region.h"

#include <algorithm>
#include <filesystem>

#include "core/platform/file.h"
#include "core/platform/file_system.h"

namespace orvando {

namespace {

constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kRectangles = 1;
constexpr uint32_t kRectSize = 16;
// Far more than any skin needs; a larger file is taken for damaged, not read into memory.
constexpr uint64_t kLargestFile = 64u << 20;

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The top byte is widened to unsigned first: as an int, a value of 128 or more shifted by 24 would
// reach the sign bit.
uint32_t Get32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

void PutRect(std::vector<uint8_t>* out, const WindowRegion::Rect& r) {
    Put32(out, static_cast<uint32_t>(r.left));
    Put32(out, static_cast<uint32_t>(r.top));
    Put32(out, static_cast<uint32_t>(r.right));
    Put32(out, static_cast<uint32_t>(r.bottom));
}

WindowRegion::Rect GetRect(const uint8_t* p) {
    return {static_cast<int32_t>(Get32(p)), static_cast<int32_t>(Get32(p + 4)),
            static_cast<int32_t>(Get32(p + 8)), static_cast<int32_t>(Get32(p + 12))};
}

}  // namespace

WindowRegion WindowRegion::Rectangle(int32_t width, int32_t height) {
    WindowRegion region;
    // A zero or negative side leaves the region empty, so no empty rectangle is ever stored.
    if (width > 0 && height > 0) region.rects_.push_back({0, 0, width, height});
    return region;
}

WindowRegion WindowRegion::WithoutKeyPixels(int32_t width, int32_t height,
                                            const std::vector<uint8_t>& key) {
    WindowRegion region;
    // Widening before multiplying keeps the product from overflowing 32 bits. A mask longer than
    // needed is accepted and its tail ignored.
    if (width <= 0 || height <= 0 || key.size() < size_t(width) * size_t(height)) return region;
    // The runs of the band being built ([left, right) pairs) and where its rectangles begin.
    std::vector<int32_t> band, row;
    size_t bandStart = 0;
    for (int32_t y = 0; y < height; ++y) {
        row.clear();
        const uint8_t* line = key.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width;) {
            // Set bytes are skipped, then clear ones form a run: the row 1 0 0 1 0 gives the pairs
            // 1, 3 and 4, 5.
            while (x < width && line[x])
                ++x;
            if (x == width) break;
            const int32_t left = x;
            while (x < width && !line[x])
                ++x;
            row.push_back(left);
            row.push_back(x);
        }
        // A row like the one above makes the band one row taller.
        if (!band.empty() && row == band && region.rects_.back().bottom == y) {
            for (size_t i = bandStart; i < region.rects_.size(); ++i)
                region.rects_[i].bottom = y + 1;
            continue;
        }
        // A row without runs also comes here and empties the band, so equal rows on both sides of
        // a gap stay separate bands.
        band = row;
        bandStart = region.rects_.size();
        for (size_t i = 0; i < row.size(); i += 2)
            region.rects_.push_back({row[i], y, row[i + 1], y + 1});
    }
    return region;
}

WindowRegion::Rect WindowRegion::Bound() const {
    if (rects_.empty()) return {};
    // Starting from a real rectangle matters: an all-zero start would drag left and top to 0 for a
    // shape that begins at 10.
    Rect bound = rects_.front();
    for (const Rect& r : rects_) {
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    return bound;
}

std::vector<uint8_t> WindowRegion::FileBytes() const {
    const auto count = static_cast<uint32_t>(rects_.size());
    std::vector<uint8_t> out;
    out.reserve(4 + kHeaderSize + size_t(kRectSize) * count);
    // The leading size leaves out its own four bytes: two rectangles give 32 + 32 = 64 in a file
    // of 68 bytes.
    Put32(&out, kHeaderSize + kRectSize * count);
    Put32(&out, kHeaderSize);
    Put32(&out, kRectangles);
    Put32(&out, count);
    Put32(&out, kRectSize * count);
    PutRect(&out, Bound());
    for (const Rect& r : rects_)
        PutRect(&out, r);
    return out;
}

std::optional<WindowRegion> WindowRegion::FromFileBytes(const uint8_t* data, size_t size) {
    if (size < 4) return std::nullopt;
    const uint32_t n = Get32(data);
    // The length check above keeps size - 4 from wrapping, and the lower limit does the same for n
    // - kHeaderSize below.
    if (n > size - 4 || n < kHeaderSize) return std::nullopt;
    const uint8_t* header = data + 4;
    const uint32_t count = Get32(header + 8);
    // The product is taken in 64 bits because a count of 2^28 times 16 would wrap to 0 in 32 and
    // pass. This also limits the reserve below.
    if (Get32(header) != kHeaderSize || Get32(header + 4) != kRectangles ||
        uint64_t(count) * kRectSize > n - kHeaderSize)
        return std::nullopt;
    WindowRegion region;
    region.rects_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const Rect r = GetRect(header + kHeaderSize + size_t(i) * kRectSize);
        if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
        // Bands of rows from the top, each one's rectangles from the left, none overlapping.
        if (!region.rects_.empty()) {
            const Rect& last = region.rects_.back();
            // After a rectangle with columns 0 to 10 and rows 0 to 5, the next either keeps those
            // rows and starts at column 10 or later, or has its top at 5 or below.
            const bool sameBand =
                r.top == last.top && r.bottom == last.bottom && r.left >= last.right;
            if (!sameBand && r.top < last.bottom) return std::nullopt;
        }
        region.rects_.push_back(r);
    }
    return region;
}

std::string WindowRegion::CachePathFor(const std::string& bitmapPath) {
    return std::filesystem::path(bitmapPath).replace_extension(".rgn").string();
}

std::optional<WindowRegion> WindowRegion::Load(const std::string& path) {
    const std::optional<uint64_t> size = FileSize(path);
    if (!size || *size > kLargestFile || !UnopenableFileText(path).empty()) return std::nullopt;
    File file;
    if (!file.Open(path, File::Mode::Read)) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(*size));
    // A short read counts as failure, so a partly filled buffer is never parsed.
    if (file.ReadAt(0, bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    return FromFileBytes(bytes.data(), bytes.size());
}

bool WindowRegion::Save(const std::string& path, std::string* error) const {
    const std::vector<uint8_t> bytes = FileBytes();
    File file;
    if (file.Open(path, File::Mode::CreateWrite) && file.Append(bytes.data(), bytes.size()))
        return true;
    if (error) *error = file.Error();
    return false;
}

}  // namespace orvando
