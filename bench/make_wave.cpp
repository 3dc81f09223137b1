// Writes a test wave of any length in constant memory: a sine under some noise, so that
// peaks are not flat and nothing compresses into a trivial case; or, with TONE_HZ, one pure
// tone at DBFS (default -6) in every channel, for the sample-rate conversion checks.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kChunkFrames = 65536;

void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// xorshift32: cheap, and the same file for the same arguments.
uint32_t Next(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

bool ParseUnsigned(const char* text, uint64_t* value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || end == text || *end) return false;
    *value = v;
    return true;
}

bool ParseDecibels(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (errno || end == text || *end || !(v <= 0.0) || v < -200.0) return false;
    *value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seconds = 0, bits = 0, channels = 0, rate = 0, toneHz = 0;
    double toneDb = -6.0;
    if (argc < 6 || argc > 8 || !ParseUnsigned(argv[2], &seconds) ||
        !ParseUnsigned(argv[3], &bits) || !ParseUnsigned(argv[4], &channels) ||
        !ParseUnsigned(argv[5], &rate) || (argc >= 7 && !ParseUnsigned(argv[6], &toneHz)) ||
        (argc == 8 && !ParseDecibels(argv[7], &toneDb))) {
        std::fprintf(stderr,
                     "usage: bench_make_wave OUT SECONDS BITS CHANNELS RATE [TONE_HZ [DBFS]]\n");
        return 2;
    }
    if ((bits != 8 && bits != 16 && bits != 24) || (channels != 1 && channels != 2) || rate == 0 ||
        rate > 768000) {
        std::fprintf(stderr, "bench_make_wave: bits 8, 16 or 24; channels 1 or 2; a sane rate\n");
        return 2;
    }
    if (argc >= 7 && (toneHz == 0 || 2 * toneHz >= rate)) {
        std::fprintf(stderr, "bench_make_wave: the tone must lie between 0 and half the rate\n");
        return 2;
    }
    const bool tone = argc >= 7;
    const uint64_t frames = seconds * rate;
    const uint64_t blockAlign = channels * bits / 8;
    const uint64_t dataBytes = frames * blockAlign;
    if (dataBytes + 36 > 0xFFFFFFFFull) {
        std::fprintf(stderr, "bench_make_wave: more than a wave file can hold (4 GB)\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "bench_make_wave: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }

    uint8_t header[44];
    std::memcpy(header, "RIFF", 4);
    Put32(header + 4, uint32_t(36 + dataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);  // integer PCM
    Put16(header + 22, uint32_t(channels));
    Put32(header + 24, uint32_t(rate));
    Put32(header + 28, uint32_t(rate * blockAlign));
    Put16(header + 32, uint32_t(blockAlign));
    Put16(header + 34, uint32_t(bits));
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, uint32_t(dataBytes));
    bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;

    std::vector<uint8_t> chunk(kChunkFrames * blockAlign);
    uint32_t noise = 0x9E3779B9u;
    // 441 Hz left, 882 Hz right: whole cycles per second, so one second of sine is a table
    // (its size follows the rate, never the length). A tone has whole cycles per second too.
    std::vector<float> sine(rate * channels);
    const double toneAmplitude = std::pow(10.0, toneDb / 20.0);
    for (uint64_t f = 0; f < rate; ++f)
        for (uint64_t c = 0; c < channels; ++c) {
            if (tone) {
                // Whole cycles taken modulo the rate keep the phase exact at high tones.
                const double cycles = double((toneHz * f) % rate) / double(rate);
                sine[f * channels + c] =
                    float(toneAmplitude * std::sin(2.0 * std::numbers::pi * cycles));
            } else {
                sine[f * channels + c] =
                    float(0.6 * std::sin(2.0 * std::numbers::pi * 441.0 * double(c + 1) *
                                         double(f) / double(rate)));
            }
        }
    const float full = bits == 8 ? 127.0f : bits == 16 ? 32767.0f : 8388607.0f;
    for (uint64_t done = 0; ok && done < frames;) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kChunkFrames, frames - done));
        uint8_t* p = chunk.data();
        for (uint32_t i = 0; i < n; ++i) {
            const float* s = &sine[((done + i) % rate) * channels];
            for (uint64_t c = 0; c < channels; ++c) {
                int32_t v = 0;
                if (tone) {
                    // Triangular dither of one step: the rounding error becomes a flat floor
                    // far below any alias instead of harmonics of the tone.
                    const float a = float(Next(noise) >> 8) * (1.0f / 16777216.0f);
                    const float b = float(Next(noise) >> 8) * (1.0f / 16777216.0f);
                    // Held to the range: a tone at 0 dBFS plus dither would wrap around.
                    v = int32_t(std::clamp<double>(std::lrint(double(s[c]) * full + double(a - b)),
                                                   -full - 1.0, full));
                } else {
                    const float noiseValue = float(Next(noise) >> 8) * (2.0f / 16777216.0f) - 1.0f;
                    v = int32_t(std::lrint((s[c] + 0.2f * noiseValue) * full));
                }
                if (bits == 8) {
                    *p++ = uint8_t(v + 128);
                } else if (bits == 16) {
                    Put16(p, uint32_t(v));
                    p += 2;
                } else {
                    Put16(p, uint32_t(v));
                    p[2] = uint8_t(uint32_t(v) >> 16);
                    p += 3;
                }
            }
        }
        ok = std::fwrite(chunk.data(), blockAlign, n, out) == n;
        done += n;
    }
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "bench_make_wave: cannot write %s: %s\n", argv[1],
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
