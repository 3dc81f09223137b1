#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvando::test {

// Builds wave files byte by byte, independently of the code under test, so that tests can
// make any header: odd chunks, short fmt chunks, extensible formats, lying sizes.
struct WaveLayout {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint16_t fmtSize = 16;  // 18 and 40 add the extension fields
    std::string formType = "WAVE";
    uint16_t extensibleSubFormat = 1;  // with formatTag 0xFFFE: 1 PCM, 3 IEEE float
    std::vector<std::pair<std::string, std::string>> chunksBeforeData;  // id, body
    int64_t dataSizeOverride = -1;  // written into the data chunk size when >= 0
};

// The raw sample bytes for the given samples (interleaved, in the file's own encoding).
std::string EncodeInt16(const std::vector<int16_t>& samples);
std::string EncodeFloat(const std::vector<float>& samples);
std::string EncodeInt24(const std::vector<int32_t>& samples);

// The whole file: RIFF header, fmt chunk, the extra chunks, then data with `sampleBytes`.
std::string MakeWave(const WaveLayout& shape, const std::string& sampleBytes);

// Writes a 16-bit wave whose every sample is known: left = f(i), right = g(i).
void WriteWave16(const std::string& path, uint16_t channels, uint32_t rate,
                 const std::vector<int16_t>& interleaved);
// A stereo 16-bit staircase of `frames` frames: left = i mod 30000, right = -(i mod 30000).
void WriteStaircase(const std::string& path, uint32_t frames, uint32_t rate = 44100);
// Left and right of frame i of the staircase.
int16_t StairLeft(uint32_t i);
int16_t StairRight(uint32_t i);

// Little-endian fields of file bytes.
uint32_t Le32(const std::string& bytes, size_t at);
uint16_t Le16(const std::string& bytes, size_t at);

// Reads back the samples of a 16-bit wave with a 44-byte header (interleaved).
std::vector<int16_t> ReadWave16(const std::string& path);

}  // namespace orvando::test
