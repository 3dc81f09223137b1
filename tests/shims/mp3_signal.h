#pragma once

// Signals for MP3 round trips and the measures that compare them afterwards, shared by the
// library tests and the conversion tests.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace orvando::test {

// Two tones a channel (the right channel's differ from the left's), well inside the band an
// MP3 at 32 kbit/s still keeps, about -10 dBFS in all. Interleaved.
inline std::vector<int16_t> TwoTones(uint32_t frames, uint16_t channels, uint32_t rate) {
    std::vector<int16_t> samples(size_t(frames) * channels);
    const double pi = 3.14159265358979323846;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        for (uint16_t c = 0; c < channels; ++c) {
            const double a = c == 0 ? 440.0 : 660.0;
            const double b = c == 0 ? 1234.0 : 987.0;
            samples[size_t(i) * channels + c] = static_cast<int16_t>(
                7000.0 * std::sin(2 * pi * a * t) + 3000.0 * std::sin(2 * pi * b * t));
        }
    }
    return samples;
}

// The correlation of one channel of two interleaved signals of equal length: 1 when one is
// the other scaled, about 0.999 for an MP3 at 128 kbit/s aligned with its source.
inline double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b,
                          uint16_t channels, uint16_t channel) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = channel; i < a.size() && i < b.size(); i += channels) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// The fields of an MPEG audio frame header at the start of `bytes` (no ID3 tag before it).
struct FrameHeader {
    bool valid = false;
    bool mpeg1 = false;
    int layer = 0;
    int kbps = 0;
    int mode = 0;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int rate = 0;
};

inline FrameHeader FirstFrameHeader(const std::string& bytes) {
    FrameHeader header;
    if (bytes.size() < 4) return header;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0) return header;
    const int version = (b(1) >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    header.mpeg1 = version == 3;
    header.layer = 4 - ((b(1) >> 1) & 3);
    const int index = b(2) >> 4;
    static const int kMpeg1Layer3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
    static const int kMpeg2Layer3[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                         64, 80, 96, 112, 128, 144, 160, 0};
    header.kbps = header.mpeg1 ? kMpeg1Layer3[index] : kMpeg2Layer3[index];
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int rateIndex = (b(2) >> 2) & 3;
    header.rate = rateIndex < 3 ? kRates[version][rateIndex] : 0;
    header.mode = b(3) >> 6;
    header.valid = header.layer == 3 && header.kbps > 0 && header.rate > 0;
    return header;
}

}  // namespace orvando::test
