#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/plugins/effects/kfx_library.h"

namespace orvando {
namespace {

using test::Frame;
using test::KfxLibrary;

constexpr double kPi = std::numbers::pi;
constexpr double kRate = 44100.0;

// Knob values: low-pass frequency and resonance, high-pass frequency, volume in dB.
struct Setting {
    double lowFreq, resonance, highFreq, volume;
};

// The filter as its description gives it: the coefficients from the knob values, and the
// transfer function low-pass z^-1 b0 / (1 - b1 z^-1 - b2 z^-2), then the scaled bilinear
// high-pass a * 2 (1 - z^-1) / ((th + 2) + (th - 2) z^-1), then the output gain.
struct Filter {
    double theta, b0, b1, b2, thetaH, a, gain;

    explicit Filter(Setting s) {
        const auto knob = [](double v, double low, double high) {
            return std::isnan(v) ? low : std::clamp(std::trunc(v), low, high);
        };
        const double l = knob(s.lowFreq, 1, 100), r = knob(s.resonance, 1, 100);
        const double h = knob(s.highFreq, 0, 100);
        theta = 2 * kPi * 55 * std::pow(2.0, l / 10) / kRate;
        thetaH = 2 * kPi * 55 * std::pow(2.0, h / 10) / kRate;
        a = 0.7 + 0.00125 * std::pow(h / 10, 4);
        const double zeta = std::pow((100 - r) / 100, 2);
        const double decay = std::exp(-zeta * theta / std::sqrt(1 - zeta * zeta));
        b1 = 2 * decay * std::cos(theta);
        b2 = -decay * decay;
        b0 = 1 - b1 - b2;
        gain = test::VolumeGain(s.volume);
    }

    std::complex<double> HighPass(double omega) const {
        const std::complex<double> z1 = std::polar(1.0, -omega);
        return 2.0 * (1.0 - z1) / ((thetaH + 2) + (thetaH - 2) * z1);
    }

    double Gain(double omega) const {
        const std::complex<double> z1 = std::polar(1.0, -omega);
        const std::complex<double> low = b0 * z1 / (1.0 - b1 * z1 - b2 * z1 * z1);
        return std::abs(low * HighPass(omega)) * a * gain;
    }
};

std::vector<double> Values(Setting s) {
    return {s.lowFreq, s.resonance, s.highFreq, s.volume};
}

double Omega(double hz) {
    return 2 * kPi * hz / kRate;
}

// Amplitude of the sinusoid of `omega` in `y`, by least squares (0 and pi: cosine alone).
double FitAmplitude(const std::vector<double>& y, double omega, int first = 0) {
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double n = first + static_cast<double>(i);
        const double c = std::cos(omega * n), s = std::sin(omega * n);
        cc += c * c, ss += s * s, cs += c * s, yc += y[i] * c, ys += y[i] * s;
    }
    if (ss < 1e-9 * cc) return std::abs(yc / cc);
    const double det = cc * ss - cs * cs;
    const double p = (yc * ss - ys * cs) / det, q = (ys * cc - yc * cs) / det;
    return std::hypot(p, q);
}

// Steady-state gain for a cosine of `omega` (0 is a constant, pi alternates) on both
// channels: the input runs for `settle` frames, then the output's amplitude is fitted over
// `window` frames.
double MeasureGain(KfxLibrary& kfx, double omega, int settle = 20000, int window = 20000) {
    const double amplitude = 1000;
    std::vector<double> y;
    for (int n = 0; n < settle + window; ++n) {
        const double x = amplitude * std::cos(omega * n);
        const Frame out = kfx.Process(x, x);
        if (out[0] != out[1]) ADD_FAILURE() << "channels differ at " << n;
        if (n >= settle) y.push_back(out[0]);
    }
    return FitAmplitude(y, omega, settle) / amplitude;
}

// The first output frame is zero whatever the input, since the low-pass works from the
// previous input; the second is an impulse's first trace: out = gain * a * 2 b0 x / (th + 2).
// Out-of-range knob values are truncated and clamped, the volume is not truncated.
TEST(BandlimitTest, ImpulseFirstFramesFollowTheCoefficients) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Setting cases[] = {
        {50, 30, 10, 0},     {50.9, 30.7, 10.99, 0},  // truncated: as above
        {50, 30, 10, 0.5},                            // volume not truncated: 34708 / 32768
        {0.5, 0, -3, -40},                            // clamped to 1, 1, 0
        {150, 250, 101, 40},                          // clamped to 100, 100, 100
        {nan, nan, nan, 0},                           // as the lowest values
        {100, 1, 0, -6},
    };
    for (const Setting& s : cases) {
        SCOPED_TRACE(testing::Message()
                     << s.lowFreq << " " << s.resonance << " " << s.highFreq << " " << s.volume);
        KfxLibrary kfx;
        ASSERT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
        kfx.Start(Values(s));
        const Frame first = kfx.Process(32768, -20000);
        EXPECT_EQ(first[0], 0.0);
        EXPECT_EQ(first[1], 0.0);
        const Frame second = kfx.Process(0, 0);
        const Filter f(s);
        const double trace = f.gain * f.a * 2 * f.b0 / (f.thetaH + 2);
        EXPECT_NEAR(second[0], 32768 * trace, 1e-9 * std::abs(32768 * trace));
        EXPECT_NEAR(second[1], -20000 * trace, 1e-9 * std::abs(20000 * trace));
    }
}

TEST(BandlimitTest, VolumeZeroIsNotQuiteUnity) {
    EXPECT_EQ(Filter({50, 30, 10, 0}).gain, 32767.0 / 32768.0);
    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
    // Low-pass fully open and fully damped: a pure one-frame delay, so at Nyquist only the
    // high-pass (unity there) scaled by a = 0.7 and the output gain remain.
    kfx.Start({100, 1, 0, 0});
    EXPECT_NEAR(MeasureGain(kfx, kPi), 0.7 * 32767 / 32768, 1e-9);
}

// With the low-pass a pure one-frame delay (frequency 100, resonance 1) the high-pass shows
// alone: nothing at 0 Hz, a at Nyquist, and 3 dB below a at its corner, where the bilinear
// map puts 55 * 2^(H / 10) Hz: omega = 2 atan(theta_h / 2).
TEST(BandlimitTest, HighPassBlocksDcAndIsThreeDecibelsDownAtItsCorner) {
    struct Case {
        double highFreq, a;
    };
    for (const Case& c :
         {Case{0, 0.7}, Case{10, 0.70125}, Case{40, 1.02}, Case{70, 3.70125}, Case{100, 13.2}}) {
        SCOPED_TRACE(c.highFreq);
        const double passband = c.a * 32767 / 32768;
        const double thetaH = 2 * kPi * 55 * std::pow(2.0, c.highFreq / 10) / kRate;
        struct Point {
            double omega, gain;
        };
        for (const Point& p : {Point{0, 0}, Point{kPi, passband},
                               Point{2 * std::atan(thetaH / 2), passband / std::sqrt(2.0)}}) {
            SCOPED_TRACE(p.omega);
            KfxLibrary kfx;
            ASSERT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
            kfx.Start({100, 1, c.highFreq, 0});
            EXPECT_NEAR(MeasureGain(kfx, p.omega), p.gain, 1e-7 * passband);
        }
    }
}

// Sines through both filters land on the transfer function at every frequency, corner
// frequencies and Nyquist included.
TEST(BandlimitTest, SineGainFollowsTheTransferFunction) {
    const Setting settings[] = {
        {50, 30, 10, 0},    // low-pass 1760 Hz, high-pass 110 Hz
        {70, 60, 0, -6},    // 7040 Hz with a resonant peak, 55 Hz
        {30, 1, 30, 6},     // both corners at 440 Hz, heavily damped
        {90, 80, 20, 0},    // low-pass corner above Nyquist
        {100, 50, 100, 0},  // theta beyond pi, high-pass corner beyond Nyquist
    };
    const double hertz[] = {0, 30, 55, 110, 440, 1000, 1760, 7040, 15000, 22050};
    for (const Setting& s : settings) {
        const Filter f(s);
        for (double hz : hertz) {
            SCOPED_TRACE(testing::Message() << s.lowFreq << " " << s.resonance << " " << s.highFreq
                                            << " at " << hz << " Hz");
            KfxLibrary kfx;
            ASSERT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
            kfx.Start(Values(s));
            const double expected = f.Gain(Omega(hz));
            EXPECT_NEAR(MeasureGain(kfx, Omega(hz)), expected, 1e-7 * expected + 1e-9);
        }
    }
}

// Resonance 100 leaves the low-pass undamped: an impulse x rings on at theta for ever with
// amplitude x b0 / sin(theta), which the high-pass then scales.
TEST(BandlimitTest, FullResonanceRingsWithoutDecay) {
    for (double lowFreq : {40.0, 60.0}) {
        SCOPED_TRACE(lowFreq);
        const Setting s{lowFreq, 100, 0, 0};
        const Filter f(s);
        ASSERT_EQ(f.b2, -1.0);
        KfxLibrary kfx;
        ASSERT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
        kfx.Start(Values(s));
        kfx.Process(1000, 0);
        const double ring =
            1000 * f.b0 / std::sin(f.theta) * f.a * std::abs(f.HighPass(f.theta)) * f.gain;
        // The same amplitude early and late in a long stretch of silence.
        for (int stretch = 0; stretch < 4; ++stretch) {
            for (int i = 0; i < 40000; ++i)
                kfx.Process(0, 0);
            std::vector<double> y;
            for (int i = 0; i < 2000; ++i)
                y.push_back(kfx.Process(0, 0)[0]);
            EXPECT_NEAR(FitAmplitude(y, f.theta), ring, 1e-6 * ring) << "stretch " << stretch;
        }
    }
}

TEST(BandlimitTest, ChannelsKeepTheirOwnMemories) {
    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
    kfx.Start({50, 90, 10, 0});
    double leftEnergy = 0;
    for (int n = 0; n < 5000; ++n) {
        const Frame out = kfx.Process(n < 100 ? 20000 * std::sin(n * 0.3) : 0, 0);
        EXPECT_EQ(out[1], 0.0) << n;
        leftEnergy += out[0] * out[0];
    }
    EXPECT_GT(leftEnergy, 1e6);
}

// Init recomputes but keeps the filter memories: silence after a loud preview still carries
// the decaying response into the run; from a fresh load, silence stays silent.
TEST(BandlimitTest, InitKeepsTheFilterMemories) {
    const std::vector<double> values{40, 90, 0, 0};
    auto silenceAfterInit = [&](bool preview) {
        KfxLibrary kfx;
        EXPECT_TRUE(kfx.Open("Kfx/Bandlimit.kfx"));
        kfx.Start(values);
        if (preview) {
            for (int n = 0; n < 3000; ++n)
                kfx.Process(20000 * std::sin(n * 0.05), 0);
        }
        kfx.SetParams(values);
        kfx.init();
        std::vector<double> out;
        for (int n = 0; n < 20000; ++n)
            out.push_back(kfx.Process(0, 0)[0]);
        return out;
    };
    const std::vector<double> fresh = silenceAfterInit(false);
    for (double v : fresh)
        ASSERT_EQ(v, 0.0);
    const std::vector<double> tail = silenceAfterInit(true);
    double early = 0, late = 0;
    for (int n = 0; n < 1000; ++n)
        early = std::max(early, std::abs(tail[n]));
    for (int n = 19000; n < 20000; ++n)
        late = std::max(late, std::abs(tail[n]));
    EXPECT_GT(early, 100.0);
    EXPECT_LT(late, early);
}

}  // namespace
}  // namespace orvando
