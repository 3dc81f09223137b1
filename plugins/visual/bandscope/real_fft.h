#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace orvando {

// The forward transform of 1024 real values, in place, as the spectrum analyser reads it:
// element 0 = Σ x[j], element 1 = Σ x[j]·(−1)^j and, for k = 1 … 511,
// element 2k = Σ x[j]·cos(2πjk/1024), element 2k+1 = Σ x[j]·sin(2πjk/1024).
// The 1024 values are taken as 512 complex ones (even samples real, odd imaginary), run through
// a 512-point complex transform and split into the spectrum of the real sequence. The tables
// are built once; a transform allocates nothing.
class RealFft {
  public:
    static constexpr int kSize = 1024;

    RealFft() {
        for (int m = 0; m < kHalf; ++m) {
            const double angle = 2.0 * std::numbers::pi * m / kSize;
            cos_[m] = std::cos(angle);
            sin_[m] = std::sin(angle);
            int reversed = 0;
            for (int bit = 1, from = m; bit < kHalf; bit <<= 1, from >>= 1)
                reversed = (reversed << 1) | (from & 1);
            reversed_[m] = static_cast<uint16_t>(reversed);
        }
    }

    void Transform(double* data) const {
        ComplexTransform(data);
        // Z[0] holds the sums of the even and of the odd samples.
        const double even = data[0], odd = data[1];
        data[0] = even + odd;
        data[1] = even - odd;
        // X[k] = E + W^k·O and X[512 − k] = conj(E − W^k·O), with E and O the transforms of the
        // even and the odd samples taken from Z[k] and conj(Z[512 − k]).
        for (int k = 1; k <= kHalf / 2; ++k) {
            double* a = data + 2 * k;
            double* b = data + 2 * (kHalf - k);
            const double er = 0.5 * (a[0] + b[0]), ei = 0.5 * (a[1] - b[1]);
            const double orr = 0.5 * (a[1] + b[1]), oi = -0.5 * (a[0] - b[0]);
            const double c = cos_[k], s = sin_[k];
            const double wr = c * orr + s * oi, wi = c * oi - s * orr;
            // The sine sums carry the opposite sign of the imaginary parts.
            a[0] = er + wr;
            a[1] = -(ei + wi);
            b[0] = er - wr;
            b[1] = ei - wi;
        }
    }

  private:
    static constexpr int kHalf = kSize / 2;

    // The 512-point forward transform (e^(−2πi·nk/512)) of the interleaved complex values.
    void ComplexTransform(double* z) const {
        for (int i = 0; i < kHalf; ++i) {
            const int j = reversed_[i];
            if (i < j) {
                std::swap(z[2 * i], z[2 * j]);
                std::swap(z[2 * i + 1], z[2 * j + 1]);
            }
        }
        for (int length = 2; length <= kHalf; length <<= 1) {
            const int half = length / 2, stride = 2 * (kHalf / length);
            for (int start = 0; start < kHalf; start += length) {
                for (int j = 0; j < half; ++j) {
                    const double c = cos_[j * stride], s = sin_[j * stride];
                    double* p = z + 2 * (start + j);
                    double* q = p + 2 * half;
                    const double tr = c * q[0] + s * q[1], ti = c * q[1] - s * q[0];
                    q[0] = p[0] - tr;
                    q[1] = p[1] - ti;
                    p[0] += tr;
                    p[1] += ti;
                }
            }
        }
    }

    // cos and sin of 2πm/1024 for m < 512, and the 9-bit reversal of each index below 512.
    std::array<double, kHalf> cos_{};
    std::array<double, kHalf> sin_{};
    std::array<uint16_t, kHalf> reversed_{};
};

}  // namespace orvando
