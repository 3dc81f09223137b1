#pragma once

#include <cstddef>
#include <cstdint>

#include "sdk/stereo_frame.h"

namespace orvando {

// How the samples of a file are stored.
enum class SampleEncoding {
    UInt8,      // 8-bit, offset 128
    Int16,      // 16-bit signed
    Int24,      // 24-bit signed, three bytes little-endian
    Float16,    // 32-bit floats already in 16-bit scale (the program's own 32-bit files)
    FloatUnit,  // IEEE floats with 1.0 = full scale (format tag 3 and extensible float)
    Int32,      // 32-bit signed integers (extensible PCM)
};

// Bytes of one sample of the encoding.
uint32_t BytesPerSample(SampleEncoding encoding);

// The encoding EncodeFrames writes for `bits`.
inline SampleEncoding OutputEncoding(uint32_t bits) {
    switch (bits) {
        case 8: return SampleEncoding::UInt8;
        case 16: return SampleEncoding::Int16;
        case 24: return SampleEncoding::Int24;
        default: return SampleEncoding::Float16;
    }
}

// Turns `frames` frames of file samples into StereoFrames (a mono sample goes to both sides).
void DecodeFrames(SampleEncoding encoding, uint32_t channels, const uint8_t* in, StereoFrame* out,
                  size_t frames);

// Turns frames into file samples of the given bits (8, 16, 24 or 32) and channels. Every
// conversion to integers truncates toward zero and then clips; a mono sample is the average
// of both sides; 32-bit output is the float itself in 16-bit scale.
void EncodeFrames(uint32_t bits, uint32_t channels, const StereoFrame* in, uint8_t* out,
                  size_t frames);

}  // namespace orvando
