// ".rgn" files on arbitrary bytes: a bad file is refused, a good one reads back as written;
// and every shape built from key pixels is a region its own file gives back.
#include <cstdlib>
#include <vector>

#include "tests/fuzz/fuzz_file.h"
#include "view/window_region.h"

using namespace orvando;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto region = WindowRegion::FromFileBytes(data, size)) {
        const std::vector<uint8_t> bytes = region->FileBytes();
        if (WindowRegion::FromFileBytes(bytes.data(), bytes.size()) != region) std::abort();
    }
    if (WindowRegion::Load(FuzzInputFile(data, size)) != WindowRegion::FromFileBytes(data, size))
        std::abort();

    // The bytes as a mask: the first gives the width, each later bit a pixel.
    if (size < 2) return 0;
    const int32_t width = 1 + data[0] % 64;
    std::vector<uint8_t> key;
    for (size_t i = 1; i < size; ++i)
        for (int b = 0; b < 8; ++b)
            key.push_back((data[i] >> b) & 1);
    const auto height = static_cast<int32_t>(key.size() / size_t(width));
    const WindowRegion shape = WindowRegion::WithoutKeyPixels(width, height, key);
    const std::vector<uint8_t> bytes = shape.FileBytes();
    if (WindowRegion::FromFileBytes(bytes.data(), bytes.size()) != shape) std::abort();
    return 0;
}
