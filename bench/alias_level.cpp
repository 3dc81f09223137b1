// Measures how far everything but one tone lies below it in a wave: `bench_alias_level WAVE HZ`
// prints `spurious_db=<x>` (the strongest other component relative to the tone, in dB) for
// 65,536 frames from the middle of the left channel. A Kaiser window (beta 14) keeps its own
// leakage far below the -90 dB that resampling is judged against. It also prints
// `peak_dbfs=<y>`, the strongest component of all in dB of a full-scale sine, for a tone that
// must be gone (above half the wave's rate, where spurious_db has no tone to refer to).
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/wave/wave_file_reader.h"
#include "sdk/kaiser_window.h"

namespace {

constexpr size_t kSize = 65536;

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_alias_level WAVE HZ\n");
        return 2;
    }
    orvando::WaveFileReader reader;
    std::string error;
    if (!reader.Open(argv[1], &error)) {
        std::fprintf(stderr, "bench_alias_level: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const double tone = std::atof(argv[2]);
    const double rate = reader.GetFormat().rate;
    if (reader.GetFrames() < kSize + 2) {
        std::fprintf(stderr, "bench_alias_level: the wave is too short\n");
        return 1;
    }
    std::vector<std::complex<double>> spectrum(kSize);
    const double beta = 14.0;
    double windowSum = 0.0;
    uint32_t position = reader.GetFrames() / 2 - kSize / 2;
    for (size_t i = 0; i < kSize;) {
        uint32_t count = static_cast<uint32_t>(std::min<size_t>(kSize - i, 65536));
        const orvando::StereoFrame* f = reader.ReadFrames(position, &count);
        for (uint32_t k = 0; k < count; ++k, ++i) {
            const double x = 2.0 * double(i) / double(kSize - 1) - 1.0;
            const double w = orvando::KaiserWindow(beta, x);
            windowSum += w;
            spectrum[i] = f[k].left * w;
        }
        position += count;
    }
    Fft(spectrum);
    const size_t toneBin = static_cast<size_t>(std::lround(tone / rate * double(kSize)));
    const size_t guard = 24;  // the main lobe of the window
    double toneLevel = 0.0, spurious = 0.0, peak = 0.0;
    size_t spuriousBin = 0, peakBin = 0;
    for (size_t b = guard + 1; b < kSize / 2; ++b) {
        const double m = std::abs(spectrum[b]);
        if (m > peak) {
            peak = m;
            peakBin = b;
        }
        if (b + guard >= toneBin && b <= toneBin + guard) {
            toneLevel = std::max(toneLevel, m);
        } else if (m > spurious) {
            spurious = m;
            spuriousBin = b;
        }
    }
    // A sine of amplitude A gives A / 2 times the window's sum at its bin; full scale 32768.
    const double peakDbfs =
        std::max(-200.0, 20.0 * std::log10(std::max(2.0 * peak / (windowSum * 32768.0), 1e-30)));
    if (toneBin + guard < kSize / 2) {
        const double db = 20.0 * std::log10(std::max(spurious, 1e-30) / std::max(toneLevel, 1e-30));
        std::printf("spurious_db=%.1f at_hz=%.0f", db, double(spuriousBin) * rate / double(kSize));
    } else {
        std::printf("spurious_db=n/a at_hz=n/a");  // the tone lies above half the rate
    }
    std::printf(" peak_dbfs=%.1f peak_hz=%.0f\n", peakDbfs, double(peakBin) * rate / double(kSize));
    return 0;
}
