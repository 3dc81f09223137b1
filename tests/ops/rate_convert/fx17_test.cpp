// The plug-in fx17.kfx on its own: a version-2 library whose effect is the steep low-pass
// that sample-rate conversion runs at the higher rate, measured by its impulse response.

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <numbers>
#include <vector>

#include "effects/effect_library.h"
#include "effects/plugin_files.h"
#include "sdk/frame_effect.h"
#include "tests/support/test_env.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Evaluates the Fourier sum of the response at a single frequency, so `hz` need not fall on an FFT
// bin. The floor of 1e-30 turns a sum of exactly zero into -600 dB instead of minus infinity.
double GainDb(const std::vector<double>& response, double hz, double rate) {
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < response.size(); ++n)
        sum += response[n] * std::polar(1.0, -2.0 * std::numbers::pi * hz / rate * double(n));
    return 20.0 * std::log10(std::max(std::abs(sum), 1e-30));
}

// Each test gets a freshly loaded library and its effect. The usual path is Configure, which sets
// the parameters and empties the filter, then Response or single ProcessFrame calls. Response has
// to follow Configure directly, because frames still in the filter would add to the impulse.
class Fx17Test : public ::testing::Test {
  protected:
    void SetUp() override {
        env.InstallPlugin("Kfx/fx17.kfx");
        ASSERT_TRUE(library.Load("fx17.kfx"));
        effect = library.Create();
        ASSERT_NE(effect, nullptr);
    }
    // Sets the effect up the way sample-rate conversion does.
    void Configure(double rate, double cutoff, double on = 1.99, double highPass = 0.0) {
        effect->option.sampleRate = static_cast<int32_t>(rate);
        // The order is that of the plug-in's parameters: index 0 switches the filter (1.99 on,
        // 0.99 off), index 1 selects the high-pass and index 2 is the cutoff in hertz.
        const double values[] = {on, highPass, cutoff, 1.0, 0.0, 0.0, 0.0, 100.0, 1.0, 0.0};
        std::copy(std::begin(values), std::end(values), effect->paramValues);
        // ApplyParams comes after the sample rate and the values are in place, and Start then
        // drops frames left from an earlier configuration. The tests that loop over cases rely on
        // this, as they reuse one effect.
        effect->ApplyParams();
        effect->Start();
    }
    // The left channel's response to a unit impulse; the right one gets its negation.
    std::vector<double> Response(size_t frames) {
        std::vector<double> response;
        for (size_t n = 0; n < frames; ++n) {
            StereoFrame f{n == 0 ? 1.0f : 0.0f, n == 0 ? -1.0f : 0.0f};
            effect->ProcessFrame(&f);
            // The right input is the negated left one, so exact equality shows that both channels
            // pass through the same taps. It is an EXPECT because ASSERT macros cannot be used in
            // a function that returns a value.
            EXPECT_EQ(f.right, -f.left) << n;
            response.push_back(f.left);
        }
        return response;
    }

    // `env` is declared before `library`, which is built from env.folders and must be destroyed
    // first.
    TestEnv env;
    EffectLibrary library{env.folders};
    FrameEffect* effect = nullptr;
};

TEST_F(Fx17Test, IsAVersionTwoPlugin) {
    EXPECT_EQ(ProbeVersion(env.folders, "fx17.kfx"), 2);
    // A second Create hands back the same effect instead of another instance.
    EXPECT_EQ(library.Create(), effect);
}

TEST_F(Fx17Test, PassesTheBandAndStopsAboveTheLowerNyquistFrequency) {
    struct Case {
        double higher, lower;
    };
    for (const Case c : {Case{48000, 44100}, Case{88200, 44100}, Case{96000, 44100},
                         Case{96000, 88200}, Case{88200, 48000}}) {
        SCOPED_TRACE(std::to_string(c.higher) + " / " + std::to_string(c.lower));
        // For a lower rate of 44100 the cutoff is 20947.5 Hz, and full attenuation is required
        // from 22050 Hz on. The slope between the two is left unchecked.
        const double cutoff = c.lower * 0.475;
        Configure(c.higher, cutoff);
        const uint32_t delay = effect->latencyFrames;
        // A symmetric filter that delays by d frames has 2d + 1 taps with the centre at index d,
        // so this length captures the whole response.
        const std::vector<double> response = Response(2 * delay + 1);
        // Linear phase: symmetric about the delay, and nothing after the last tap.
        for (uint32_t n = 0; n < delay; ++n)
            ASSERT_EQ(response[n], response[2 * delay - n]) << n;
        // The impulse has passed the last tap by now, so a silent frame must give exactly 0, not
        // just a small value.
        StereoFrame after{0.0f, 0.0f};
        effect->ProcessFrame(&after);
        EXPECT_EQ(after.left, 0.0f);

        for (double hz : {0.0, 1000.0, cutoff * 0.5, cutoff})
            EXPECT_NEAR(GainDb(response, hz, c.higher), 0.0, 0.001) << hz << " Hz";
        // From the lower rate's Nyquist frequency up to the higher one's.
        for (double hz = c.lower / 2; hz <= c.higher / 2; hz += 37.0)
            ASSERT_LT(GainDb(response, hz, c.higher), -99.0) << hz << " Hz";
    }
}

TEST_F(Fx17Test, HighPassIsTheComplement) {
    Configure(48000, 10000, 1.99, 1.0);
    // The tap count stays odd. A symmetric filter with an even number of taps always has a zero at
    // the Nyquist frequency and could not pass the 24000 Hz checked below.
    const std::vector<double> response = Response(2 * effect->latencyFrames + 1);
    EXPECT_LT(GainDb(response, 0.0, 48000), -99.0);
    EXPECT_LT(GainDb(response, 5000.0, 48000), -99.0);
    EXPECT_NEAR(GainDb(response, 12000.0, 48000), 0.0, 0.001);
    EXPECT_NEAR(GainDb(response, 24000.0, 48000), 0.0, 0.001);
}

TEST_F(Fx17Test, OffOrACutoffAtNyquistPassesFramesUnchanged) {
    struct Case {
        double on, cutoff;
    };
    // At 48000 Hz the Nyquist frequency is 24000, so the cases cover the switch being off, a
    // cutoff on that limit, one beyond it, and a cutoff of 0. In each the latency is 0 and the
    // very first frame comes straight out.
    for (const Case c :
         {Case{0.99, 20000}, Case{1.99, 24000}, Case{1.99, 30000}, Case{1.99, 0.0}}) {
        Configure(48000, c.cutoff, c.on);
        EXPECT_EQ(effect->latencyFrames, 0u);
        StereoFrame f{1234.5f, -99.0f};
        effect->ProcessFrame(&f);
        EXPECT_EQ(f.left, 1234.5f) << c.on << " " << c.cutoff;
        EXPECT_EQ(f.right, -99.0f);
    }
}

TEST_F(Fx17Test, StartForgetsEarlierFramesAndKnobMovesKeepThem) {
    Configure(44100, 10000);
    for (int n = 0; n < 50; ++n) {
        StereoFrame f{30000.0f, 30000.0f};
        effect->ProcessFrame(&f);
    }
    // A knob move that keeps the length: the frames in the filter stay.
    effect->paramValues[3] = 0.5;
    effect->ApplyParams();
    StereoFrame held{0.0f, 0.0f};
    // The input is silent, so anything but 0 here can only come from the 50 loud frames still held
    // in the filter.
    effect->ProcessFrame(&held);
    EXPECT_NE(held.left, 0.0f);
    effect->Start();
    StereoFrame fresh{0.0f, 0.0f};
    effect->ProcessFrame(&fresh);
    EXPECT_EQ(fresh.left, 0.0f);
}

TEST_F(Fx17Test, DescribesItsParameters) {
    effect->option.language = 0;
    effect->DescribeParams();
    // Describing twice must not append the parameters again: the count below stays at 4.
    effect->DescribeParams();
    EXPECT_EQ(effect->name, "Steep LPF");
    ASSERT_EQ(effect->paramCount, 4);
    EXPECT_EQ(effect->params[0].name, "Filter");
    EXPECT_EQ(effect->params[2].name, "Cutoff");
    EXPECT_EQ(effect->params[2].type, 4u);
}

}  // namespace
