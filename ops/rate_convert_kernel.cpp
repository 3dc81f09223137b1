#include "ops/rate_convert_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

#include "sdk/block_processing.h"
#include "sdk/kaiser_window.h"

namespace orvando {
namespace {

// Eight floats: one AVX register, or two SSE ones on a processor without AVX2. The sums
// are formed in the same order either way, so every processor makes the same frames.
using Vec8 = float __attribute__((vector_size(32)));

// Vectors go to and from the helpers by address: a 32-byte vector passed by value would
// take a calling convention that the build without AVX does not have.
inline void Load(Vec8* v, const float* p) {
    std::memcpy(v, p, sizeof *v);
}

inline float Sum(const Vec8& v) {
    return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}

// Weights are read 32 at a time: four sums per channel keep the additions in flight.
constexpr int kTapGroup = 32;

struct Walk {
    const float* rows;
    uint32_t exactPhases;  // rows holds one row per phase; 0: a table to blend
    uint32_t tablePhases;
    uint32_t numerator;
    uint32_t denominator;
    int half;
    int taps;
};

ORVANDO_BLOCK_KERNEL void MakeFrames(const Walk& walk, uint64_t first, uint32_t count,
                                     const float* left, const float* right, int64_t sourceStart,
                                     StereoFrame* out) {
    const uint64_t position = first * walk.numerator;
    int64_t frame = static_cast<int64_t>(position / walk.denominator);
    uint32_t remainder = static_cast<uint32_t>(position % walk.denominator);
    const int64_t stepFrames = walk.numerator / walk.denominator;
    const uint32_t stepRemainder = walk.numerator % walk.denominator;
    const int taps = walk.taps;
    std::vector<float> blended(walk.exactPhases > 0 ? 0 : size_t(taps));
    for (uint32_t n = 0; n < count; ++n) {
        const float* c;
        if (walk.exactPhases > 0) {
            c = walk.rows + size_t(remainder) * taps;
        } else {
            const double phase = double(remainder) * walk.tablePhases / walk.denominator;
            const uint32_t p = std::min(static_cast<uint32_t>(phase), walk.tablePhases - 1);
            const float w = static_cast<float>(phase - p);
            const float* lower = walk.rows + size_t(p) * taps;
            const float* upper = lower + taps;
            for (int t = 0; t < taps; ++t)
                blended[t] = lower[t] + w * (upper[t] - lower[t]);
            c = blended.data();
        }
        const size_t at = static_cast<size_t>(frame - walk.half + 1 - sourceStart);
        const float* l = left + at;
        const float* r = right + at;
        Vec8 l0{}, l1{}, l2{}, l3{}, r0{}, r1{}, r2{}, r3{};
        for (int k = 0; k < taps; k += kTapGroup) {
            Vec8 c0, c1, c2, c3, x;
            Load(&c0, c + k);
            Load(&c1, c + k + 8);
            Load(&c2, c + k + 16);
            Load(&c3, c + k + 24);
            Load(&x, l + k);
            l0 += c0 * x;
            Load(&x, l + k + 8);
            l1 += c1 * x;
            Load(&x, l + k + 16);
            l2 += c2 * x;
            Load(&x, l + k + 24);
            l3 += c3 * x;
            Load(&x, r + k);
            r0 += c0 * x;
            Load(&x, r + k + 8);
            r1 += c1 * x;
            Load(&x, r + k + 16);
            r2 += c2 * x;
            Load(&x, r + k + 24);
            r3 += c3 * x;
        }
        out[n] = StereoFrame{Sum((l0 + l1) + (l2 + l3)), Sum((r0 + r1) + (r2 + r3))};
        frame += stepFrames;
        remainder += stepRemainder;
        if (remainder >= walk.denominator) {
            remainder -= walk.denominator;
            ++frame;
        }
    }
}

}  // namespace

void RateConvertKernel::Design(uint32_t sourceRate, uint32_t targetRate, uint32_t mostExactPhases,
                               uint64_t mostExactWeights) {
    const double lower = std::min(sourceRate, targetRate);
    // Band edges in cycles per source frame.
    const double pass = kPassEdge * lower / sourceRate;
    const double stop = 0.5 * lower / sourceRate;
    cutoff_ = (pass + stop) / 2.0;
    // Kaiser's estimates of the window and the length for the stop-band attenuation.
    beta_ = 0.1102 * (kStopBandDb - 8.7);
    const double width = 2.0 * std::numbers::pi * (stop - pass);
    const double length = std::ceil((kStopBandDb - 7.95) / (2.285 * width)) + 1.0;
    taps_ = static_cast<int>(std::ceil(length / kTapGroup)) * kTapGroup;
    half_ = taps_ / 2;

    const uint32_t common = std::gcd(sourceRate, targetRate);
    numerator_ = sourceRate / common;
    denominator_ = targetRate / common;
    exactPhases_ = denominator_ <= mostExactPhases &&
                           uint64_t(denominator_) * uint64_t(taps_) <= mostExactWeights
                       ? denominator_
                       : 0;
    if (exactPhases_ > 0) {
        tablePhases_ = 0;
        rows_.assign(size_t(exactPhases_) * taps_, 0.0f);
        for (uint32_t r = 0; r < exactPhases_; ++r)
            FillRow(double(r) / exactPhases_, rows_.data() + size_t(r) * taps_);
    } else {
        tablePhases_ =
            std::max<uint32_t>(64, static_cast<uint32_t>(std::ceil(kTablePhases * 2.0 * cutoff_)));
        // Row P is row 0 moved on by a source frame, for blending the last phases.
        rows_.assign(size_t(tablePhases_ + 1) * taps_, 0.0f);
        for (uint32_t p = 0; p <= tablePhases_; ++p)
            FillRow(double(p) / tablePhases_, rows_.data() + size_t(p) * taps_);
    }
}

double RateConvertKernel::Weight(double d) const {
    if (std::abs(d) >= half_) return 0.0;
    const double x = 2.0 * cutoff_ * d;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    return 2.0 * cutoff_ * sinc * KaiserWindow(beta_, d / half_);
}

void RateConvertKernel::FillRow(double fraction, float* row) const {
    // Each row sums to 1, so that every phase passes a constant level exactly: a phase-wise
    // ripple of the gain would put images of the lowest frequencies into the result.
    std::vector<double> weights(taps_);
    double sum = 0.0;
    for (int t = 0; t < taps_; ++t) {
        weights[t] = Weight((t - half_ + 1) - fraction);
        sum += weights[t];
    }
    for (int t = 0; t < taps_; ++t)
        row[t] = static_cast<float>(weights[t] / sum);
}

std::vector<float> RateConvertKernel::Weights(uint32_t remainder) const {
    std::vector<float> row(taps_);
    if (exactPhases_ > 0) {
        std::copy_n(rows_.data() + size_t(remainder % exactPhases_) * taps_, taps_, row.begin());
    } else {
        FillRow(double(remainder) / denominator_, row.data());
    }
    return row;
}

void RateConvertKernel::Make(uint64_t first, uint32_t count, const float* left, const float* right,
                             int64_t sourceStart, StereoFrame* out) const {
    const Walk walk{rows_.data(), exactPhases_, tablePhases_, numerator_,
                    denominator_, half_,        taps_};
    MakeFrames(walk, first, count, left, right, sourceStart, out);
}

}  // namespace orvando
