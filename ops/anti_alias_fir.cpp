#include "ops/anti_alias_fir.h"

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
    index_ = (index_ + 1) % kTaps;
}

}  // namespace orvando
