#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/wave/sample_codec.h"

namespace orvando {

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatFloat = 3;
inline constexpr uint16_t kFormatExtensible = 0xFFFE;

// The first 16 bytes of a "fmt " chunk, plus the extra size the program always takes as 0.
struct WaveFormatBlock {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// What ReadWaveHeader finds in a file.
struct WaveHeader {
    WaveFormatBlock format;
    // Format tag 1, or a float or extensible format whose samples the program can read.
    bool readable = false;
    SampleEncoding encoding = SampleEncoding::Int16;
    uint64_t dataOffset = 0;  // byte position of the first sample
    uint32_t frames = 0;      // whole frames the file really holds
};

// Reads `bytes` at `offset` into `buffer`, returning how many were read.
using ByteSource = std::function<size_t(uint64_t offset, void* buffer, size_t bytes)>;

// Finds the fmt and data chunks of a RIFF WAVE stream of `size` bytes. Chunks are found by
// identifier anywhere in the RIFF body (odd-sized chunks are followed by a pad byte); only the
// first 16 bytes of "fmt " count. With wantData the format must be readable and the data
// chunk must be there; the frame count is what the stream holds, whatever the chunk claims.
bool ParseWaveHeader(const ByteSource& source, uint64_t size, bool wantData, WaveHeader* header);

// The same on a file.
bool ReadWaveHeader(const std::string& path, WaveHeader* header, bool wantData);

// A wave the program reads directly (integer PCM or float), so no conversion is needed first.
bool IsPcmWave(const std::string& path);

// The 44-byte header the program writes: format tag 1, sizes for `frames` frames.
std::array<uint8_t, 44> MakeWaveHeader(uint32_t rate, uint32_t bits, uint32_t channels,
                                       uint32_t frames);

}  // namespace orvando
