#include "ops/anti_alias_fir.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvando {

double AntiAliasFir::BesselI0(double x) {
    double sum = 0.0;
    double root = 1.0;  // (x / 2)^m / m!
    for (int m = 0;; ++m) {
        if (m > 0) root *= (x / 2.0) / m;
        const double term = root * root;
        sum += term;
        if (term <= 1e-10) break;
    }
    return sum;
}

void AntiAliasFir::Start() {
    constexpr double kBeta = 8.0;
    const double pi = std::numbers::pi;
    const double i0Beta = BesselI0(kBeta);
    for (int k = 0; k < kTaps; ++k) {
        const int n = k - kHalfTaps;
        const double sinc = n == 0 ? 2.0 * cutoff : std::sin(2.0 * pi * cutoff * n) / (pi * n);
        const double r = double(k) / kHalfTaps - 1.0;
        const double window = BesselI0(kBeta * std::sqrt(1.0 - r * r)) / i0Beta;
        taps_[k] = static_cast<float>(sinc * window);
    }
    for (int k = 0; k < 2 * kTaps; ++k)
        left_[k] = right_[k] = 0.0f;
    index_ = 0;
}

float AntiAliasFir::Filter(float* line, float sample) {
    line[index_] = line[index_ + kTaps] = sample;
    // ago[d] is the sample of d frames ago; the centre is 16 frames back.
    const float* now = line + index_ + kTaps;
    const auto ago = [now](int d) { return now[-d]; };
    float sum = taps_[kHalfTaps] * ago(kHalfTaps);
    for (int j = 1; j <= kHalfTaps; ++j)
        sum += taps_[kHalfTaps + j] * (ago(kHalfTaps + j) + ago(kHalfTaps - j));
    return sum;
}

void AntiAliasFir::ProcessFrame(StereoFrame* frame) {
    frame->left = Filter(left_, frame->left);
    frame->right = Filter(right_, frame->right);
    index_ = index_ + 1 == kTaps ? 0 : index_ + 1;
}

void AntiAliasFir::FilterChunk(float* x, uint32_t count) const {
    // x[0 … 31] precede the new samples x[32 …]; output i is centred on x[i + 16]. Tap by
    // tap over all outputs, so each output's sum is formed in the order Filter forms it.
    float y[kChunk];
    const float centre = taps_[kHalfTaps];
    for (uint32_t i = 0; i < count; ++i)
        y[i] = centre * x[i + kHalfTaps];
    for (int j = 1; j <= kHalfTaps; ++j) {
        const float tap = taps_[kHalfTaps + j];
        const float* before = x + kHalfTaps - j;
        const float* after = x + kHalfTaps + j;
        for (uint32_t i = 0; i < count; ++i)
            y[i] += tap * (before[i] + after[i]);
    }
    for (uint32_t i = 0; i < count; ++i)
        x[2 * kHalfTaps + i] = y[i];
}

void AntiAliasFir::ProcessBlock(StereoFrame* frames, uint32_t count) {
    constexpr int kHistory = 2 * kHalfTaps;
    float left[kHistory + kChunk];
    float right[kHistory + kChunk];
    for (uint32_t start = 0; start < count; start += kChunk) {
        const uint32_t n = std::min(kChunk, count - start);
        StereoFrame* block = frames + start;
        // The 32 samples before the next one are contiguous in the doubled lines.
        std::copy_n(left_ + index_ + 1, kHistory, left);
        std::copy_n(right_ + index_ + 1, kHistory, right);
        for (uint32_t i = 0; i < n; ++i) {
            left[kHistory + i] = block[i].left;
            right[kHistory + i] = block[i].right;
        }
        // The lines take the newest samples, where ProcessFrame would have left them.
        const uint32_t kept = std::min<uint32_t>(n, kTaps);
        index_ = static_cast<int>((index_ + n - kept) % kTaps);
        for (uint32_t i = n - kept; i < n; ++i) {
            left_[index_] = left_[index_ + kTaps] = left[kHistory + i];
            right_[index_] = right_[index_ + kTaps] = right[kHistory + i];
            index_ = index_ + 1 == kTaps ? 0 : index_ + 1;
        }
        FilterChunk(left, n);
        FilterChunk(right, n);
        for (uint32_t i = 0; i < n; ++i)
            block[i] = StereoFrame{left[kHistory + i], right[kHistory + i]};
    }
}

}  // namespace orvando
