#pragma once

#include <cstdint>

namespace orvando {

// The zoom of a document: frames per pixel = block × numerator ÷ denominator.
struct ZoomState {
    int32_t block = 32;       // frames per peak block, set from the wave's length
    int32_t numerator = 16;   // a power of two from 2 to 1024
    int32_t denominator = 1;  // 1, 2 or 4; above 1 only when the numerator is 2

    // 32 for waves shorter than 16,777,216 frames, doubled for each further doubling of the
    // length, so that a peak summary stays below about a million entries per channel.
    static int32_t BlockFor(uint32_t length) {
        int32_t block = 32;
        for (uint32_t v = length >> 24; v > 0; v >>= 1)
            block *= 2;
        return block;
    }
};

}  // namespace orvando
