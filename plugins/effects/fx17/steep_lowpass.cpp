#include "plugins/effects/fx17/steep_lowpass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sdk/kaiser_window.h"

namespace orvando {
namespace {

using Vec4 = float __attribute__((vector_size(16)));

Vec4 Load(const float* p) {
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

SteepLowpass::SteepLowpass() {
    DescribeParams();
}

void SteepLowpass::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Steep LPF";
    japaneseName = japanese ? "急峻ローパス" : "";
    paramCount = 0;
    AddParam("Filter", 31);
    AddParam("HPF", 31);
    AddParam(japanese ? "カットオフ" : "Cutoff", 4);
    AddParam(japanese ? "ゲイン" : "Gain", 29);
}

void SteepLowpass::Design() {
    const double rate = option.sampleRate;
    const double pass = paramValues[2];
    on_ = std::trunc(paramValues[0]) >= 1.0 && rate > 0.0 && pass > 0.0 && pass < rate / 2.0;
    gain_ = static_cast<float>(paramValues[3]);
    if (!on_) {
        taps_.clear();
        pairedTaps_.clear();
        latencyFrames = 0;
        return;
    }
    const double stop = std::min(pass / kEdgeRatio, rate / 2.0);
    const double pi = std::numbers::pi;
    // Kaiser's estimates of the window and the length for the stop-band attenuation.
    const double beta = 0.1102 * (kStopBandDb - 8.7);
    const double width = 2.0 * pi * (stop - pass) / rate;
    size_t count = static_cast<size_t>(std::ceil((kStopBandDb - 8.0) / (2.285 * width))) + 1;
    count = std::min(count | 1, kMaxTaps);             // odd: the delay is a whole number of frames
    const double centre = (pass + stop) / 2.0 / rate;  // cycles per frame
    const double half = (count - 1) / 2.0;
    std::vector<double> h(count);
    double sum = 0.0;
    for (size_t k = 0; k < count; ++k) {
        const double n = k - half;
        const double sinc = n == 0.0 ? 2.0 * centre : std::sin(2.0 * pi * centre * n) / (pi * n);
        const double r = n / half;
        h[k] = sinc * KaiserWindow(beta, r);
        sum += h[k];
    }
    const bool highPass = std::trunc(paramValues[1]) >= 1.0;
    // Unity gain at 0 Hz (low-pass) or at half the rate (the complement).
    taps_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const double low = h[k] / sum;
        taps_[k] = static_cast<float>(highPass ? (k == count / 2 ? 1.0 : 0.0) - low : low);
    }
    pairedTaps_.resize(2 * (count / 2));
    for (size_t k = 0; k < count / 2; ++k)
        pairedTaps_[2 * k] = pairedTaps_[2 * k + 1] = taps_[k];
    latencyFrames = static_cast<uint32_t>(count / 2);
}

void SteepLowpass::Clear() {
    forward_.assign(4 * taps_.size(), 0.0f);
    backward_.assign(4 * taps_.size(), 0.0f);
    position_ = 0;
}

void SteepLowpass::Start() {
    Design();
    Clear();
}

void SteepLowpass::ApplyParams() {
    const size_t before = taps_.size();
    Design();
    if (taps_.size() != before || forward_.size() != 4 * taps_.size()) Clear();
}

void SteepLowpass::ProcessFrame(StereoFrame* frame) {
    const size_t n = taps_.size();
    if (!on_ || n == 0) return;
    float* slot = forward_.data() + 2 * position_;
    slot[0] = slot[2 * n] = frame->left;
    slot[1] = slot[2 * n + 1] = frame->right;
    float* mirror = backward_.data() + 2 * (n - 1 - position_);
    mirror[0] = mirror[2 * n] = frame->left;
    mirror[1] = mirror[2 * n + 1] = frame->right;
    // Frame k of the oldest-first window and frame k of the newest-first one lie equally far
    // from the centre, so they share tap k.
    const float* oldest = slot + 2;
    const float* newest = mirror;
    const float* taps = pairedTaps_.data();
    // Each vector holds two frames (left, right, left, right); four sums keep several
    // vector additions in flight.
    const size_t values = 2 * (n / 2);
    const float centre = taps_[n / 2];
    const float newLeft = frame->left;
    const float newRight = frame->right;
    float left = centre * oldest[values];
    float right = centre * oldest[values + 1];
    size_t k = 0;
    // The new frame pairs with the oldest one here, from registers: loading it back as part
    // of a vector would wait for the stores above.
    if (values > 0) {
        left += taps[0] * (oldest[0] + newLeft);
        right += taps[1] * (oldest[1] + newRight);
        k = 2;
    }
    Vec4 s0{}, s1{}, s2{}, s3{};
    for (; k + 16 <= values; k += 16) {
        s0 += Load(taps + k) * (Load(oldest + k) + Load(newest + k));
        s1 += Load(taps + k + 4) * (Load(oldest + k + 4) + Load(newest + k + 4));
        s2 += Load(taps + k + 8) * (Load(oldest + k + 8) + Load(newest + k + 8));
        s3 += Load(taps + k + 12) * (Load(oldest + k + 12) + Load(newest + k + 12));
    }
    for (; k + 4 <= values; k += 4)
        s0 += Load(taps + k) * (Load(oldest + k) + Load(newest + k));
    const Vec4 sum = (s0 + s1) + (s2 + s3);
    left += sum[0] + sum[2];
    right += sum[1] + sum[3];
    if (k < values) {
        left += taps[k] * (oldest[k] + newest[k]);
        right += taps[k + 1] * (oldest[k + 1] + newest[k + 1]);
    }
    frame->left = gain_ * left;
    frame->right = gain_ * right;
    position_ = position_ + 1 == n ? 0 : position_ + 1;
}

}  // namespace orvando
