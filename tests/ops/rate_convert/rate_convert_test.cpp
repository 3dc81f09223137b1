// Sample Rate Convert: the stage's lengths and refusals, and whole
// conversions through RunStage with the real fx17.kfx, measured in the frequency domain.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/pipeline/runs.h"
#include "ops/rate_convert_params.h"
#include "ops/rate_convert_stage.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr double kPi = std::numbers::pi;

double Db(double ratio) {
    return 20.0 * std::log10(std::max(ratio, 1e-30));
}

// ---- RateConvertParams --------------------------------------------------------------------

TEST(RateConvertParamsTest, DescribesOneRateKnobInEitherLanguage) {
    RateConvertParams params;
    params.option.language = 1;
    params.DescribeParams();
    params.DescribeParams();  // the dialog may ask again
    EXPECT_EQ(params.name, "Sampling Convert");
    EXPECT_EQ(params.japaneseName, "サンプリング周波数変換");
    ASSERT_EQ(params.paramCount, 1);
    EXPECT_EQ(params.params[0].name, "ｻﾝﾌﾟﾘﾝｸﾞ 周波数");
    EXPECT_EQ(params.params[0].type, 34u);

    params.option.language = 0;
    params.DescribeParams();
    EXPECT_EQ(params.japaneseName, "");
    ASSERT_EQ(params.paramCount, 1);
    EXPECT_EQ(params.params[0].name, "Freq");
}

// ---- RateConvertStage: lengths and refusals -----------------------------------------------

struct LengthCase {
    uint32_t source, target, frames, total;
    bool filterFirst;
    double step;
};

TEST(RateConvertStageTest, AnnouncesTruncatedLengthAndFiltersAtTheHigherRate) {
    const Folders folders;
    for (const LengthCase c : {
             LengthCase{44100, 22050, 10001, 5000, true, 2.0},
             LengthCase{22050, 44100, 10001, 20002, false, 0.5},
             LengthCase{44100, 48000, 44101, 48001, false, 44100.0 / 48000},
             LengthCase{48000, 44100, 48000, 44100, true, 48000.0 / 44100},
             LengthCase{96000, 11025, 1000, 114, true, 96000.0 / 11025},
             LengthCase{44100, 48000, 0, 0, false, 44100.0 / 48000},
         }) {
        RateConvertStage stage(folders, c.source, c.target);
        uint32_t length = c.frames;
        stage.AdjustLength(&length);
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        EXPECT_EQ(length, c.total);
        EXPECT_EQ(stage.Total(), c.total);
        EXPECT_EQ(stage.FilterFirst(), c.filterFirst);
        EXPECT_DOUBLE_EQ(stage.Step(), c.step);
        EXPECT_EQ(stage.HigherRate(), std::max(c.source, c.target));
        EXPECT_EQ(stage.LowerRate(), std::min(c.source, c.target));
        EXPECT_DOUBLE_EQ(stage.Cutoff(),
                         std::min(c.source, c.target) * 0.5 / std::max(c.source, c.target));
    }
}

TEST(RateConvertStageTest, ResultTooLongForAWaveFileIsLeftForTheWriterToRefuse) {
    RateConvertStage stage(Folders{}, 11025, 96000);
    uint32_t length = 0x40000000;
    stage.AdjustLength(&length);
    EXPECT_EQ(length, 0xFFFFFFFFu);
}

class RateConvertRunTest : public StoreTest {
  protected:
    // A stereo float wave whose frame i is (left(i), right(i)) in 16-bit scale.
    void OpenFloatWave(uint32_t rate, uint32_t frames,
                       const std::function<std::pair<double, double>(uint32_t)>& fn) {
        std::vector<float> samples;
        samples.reserve(size_t(frames) * 2);
        for (uint32_t i = 0; i < frames; ++i) {
            const auto [l, r] = fn(i);
            samples.push_back(static_cast<float>(l / 32768.0));
            samples.push_back(static_cast<float>(r / 32768.0));
        }
        WaveLayout shape;
        shape.formatTag = 3;
        shape.bits = 32;
        shape.rate = rate;
        // EncodeFloat copies from an empty vector's null data (UBSan).
        WriteAll(userPath, MakeWave(shape, samples.empty() ? std::string() : EncodeFloat(samples)));
        Open(userPath);
    }

    // The frames of a 32-bit result: floats in 16-bit scale after the 44-byte header.
    static std::vector<StereoFrame> FloatFrames(const std::string& path) {
        const std::string data = DataBytes(path);
        std::vector<StereoFrame> frames(data.size() / sizeof(StereoFrame));
        if (!frames.empty()) std::memcpy(frames.data(), data.data(), frames.size() * 8);
        return frames;
    }

    bool Convert(uint32_t target) {
        RateConvertStage stage(env.folders, store->Format().GetRate(), target);
        StartJob();
        return RunStage(*store, stage, target);
    }
};

TEST_F(RateConvertRunTest, EqualRatesAreRefusedAndNoVersionIsMade) {
    env.InstallPlugin("Kfx/fx17.kfx");
    OpenStaircase(1000);
    EXPECT_FALSE(Convert(44100));
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Format().GetLength(), 1000u);
    EXPECT_FALSE(std::filesystem::exists(Version(1)));
}

TEST_F(RateConvertRunTest, WithoutTheFilterPluginNothingIsConverted) {
    OpenStaircase(1000);
    EXPECT_FALSE(Convert(22050));
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Format().GetLength(), 1000u);
    EXPECT_EQ(store->Format().GetRate(), 44100u);
}

TEST_F(RateConvertRunTest, HalvingTheRateKeepsEverySecondFrameOfASlowSignal) {
    env.InstallPlugin("Kfx/fx17.kfx");
    // 441 Hz: far below both filters' edges, so filtering leaves it as it is.
    const auto sine = [](double t) { return 10000.0 * std::sin(2 * kPi * 441.0 * t); };
    OpenFloatWave(44100, 20001, [&](uint32_t i) {
        return std::pair{sine(i / 44100.0), -sine(i / 44100.0)};
    });

    ASSERT_TRUE(Convert(22050));

    EXPECT_EQ(store->Format().GetRate(), 22050u);
    EXPECT_EQ(ReadHeader(Version(1)).rate, 22050u);
    const std::vector<StereoFrame> out = FloatFrames(Version(1));
    ASSERT_EQ(out.size(), 10000u);
    // Output frame j is input frame 2j: in step, nothing shifted by the filters' delay.
    for (uint32_t j = 100; j < 9900; ++j) {
        ASSERT_NEAR(out[j].left, sine(2.0 * j / 44100.0), 1.0) << j;
        ASSERT_NEAR(out[j].right, -sine(2.0 * j / 44100.0), 1.0) << j;
    }
}

TEST_F(RateConvertRunTest, MarksKeepTheirFrameNumbers) {
    env.InstallPlugin("Kfx/fx17.kfx");
    OpenStaircase(4000);
    SetMarks({10, 1999, 3999});
    ASSERT_TRUE(Convert(22050));
    EXPECT_EQ(Marks(), (std::vector<uint32_t>{10, 1999, 3999}));
}

// The driver keeps handing out empty blocks until the announced length is written, so
// every length has to come out exactly, down to no frames at all.
TEST_F(RateConvertRunTest, TinyWavesComeOutAtExactlyTheirNewLength) {
    env.InstallPlugin("Kfx/fx17.kfx");
    struct Case {
        uint32_t target, frames, total;
    };
    for (const Case c : {Case{22050, 0, 0}, Case{22050, 1, 0}, Case{22050, 3, 1}, Case{88200, 1, 2},
                         Case{96000, 3, 6}, Case{48000, 2, 2}, Case{11025, 9, 2}}) {
        MakeStore();
        // A file of its own each time, so that no peak cache of the last one applies.
        userPath =
            env.dir / ("tiny" + std::to_string(c.target) + "_" + std::to_string(c.frames) + ".wav");
        OpenFloatWave(44100, c.frames, [](uint32_t i) { return std::pair{1000.0 * (i + 1), 0.0}; });
        ASSERT_TRUE(Convert(c.target)) << c.target << " " << c.frames;
        EXPECT_EQ(store->Format().GetLength(), c.total) << c.target << " " << c.frames;
        EXPECT_EQ(FloatFrames(store->ViewReader().GetPath()).size(), c.total);
    }
}

// An impulse on the first, a middle and the last source frame, each on a source frame that a
// new frame lies on exactly: each comes out centred on that new frame, the first and the last
// as the halves of the middle one, to the bit. So nothing is shifted by the filter, the
// start is not cut, and the end keeps its last frames (the stream is silent beyond both).
// Converting down, the new frame of the last source frame is one past the new length, and
// the frames before it still carry that impulse's half.
TEST_F(RateConvertRunTest, ImpulsesOnTheFirstAndLastFramesComeOutCentredLikeOneInTheMiddle) {
    env.InstallPlugin("Kfx/fx17.kfx");
    struct Case {
        uint32_t source, target;
        uint32_t sourceUnit, newUnit;  // source frame k × sourceUnit is new frame k × newUnit
    };
    for (const Case c : {Case{44100, 22050, 2, 1}, Case{22050, 44100, 1, 2},
                         Case{44100, 48000, 147, 160}, Case{48000, 44100, 160, 147}}) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        const uint32_t units = 2 * ((2000 + c.sourceUnit - 1) / c.sourceUnit);
        const uint32_t last = c.sourceUnit * units;
        const uint32_t middle = last / 2;
        MakeStore();
        userPath = env.dir / ("impulses" + std::to_string(c.target) + ".wav");
        OpenFloatWave(c.source, last + 1, [&](uint32_t i) {
            const double v = i == 0 || i == middle || i == last ? 20000.0 : 0.0;
            return std::pair{v, -v};
        });
        ASSERT_TRUE(Convert(c.target));
        const std::vector<StereoFrame> out = FloatFrames(store->ViewReader().GetPath());
        ASSERT_EQ(out.size(), uint64_t(last + 1) * c.target / c.source);
        const uint32_t newLast = c.newUnit * units;
        const uint32_t newMiddle = newLast / 2;
        ASSERT_GE(out.size(), c.source > c.target ? newLast : newLast + 1);

        // The middle impulse peaks on its own new frame.
        const uint32_t reach = 400;  // beyond the kernel's, far less than the impulses' spacing
        for (uint32_t n = newMiddle - reach; n <= newMiddle + reach; ++n) {
            if (n == newMiddle) continue;
            ASSERT_LT(std::abs(out[n].left), out[newMiddle].left) << n;
        }
        // A sinc midway between the band edges, 0.4875 of the lower rate, has this peak.
        const double lower = std::min(c.source, c.target);
        EXPECT_NEAR(out[newMiddle].left, 20000.0 * 0.975 * lower / c.source, 20.0);
        for (uint32_t m = 0; m <= reach; ++m) {
            ASSERT_EQ(out[m].left, out[newMiddle + m].left) << m;
            ASSERT_EQ(out[m].right, -out[m].left) << m;
            if (newLast - m < out.size()) {
                ASSERT_EQ(out[newLast - m].left, out[newMiddle - m].left) << m;
            }
        }
        // Beyond the last impulse's new frame only its own tail remains.
        for (size_t n = newLast + 1; n < out.size(); ++n)
            EXPECT_EQ(out[n].left, out[newMiddle + (n - newLast)].left) << n;
    }
}

struct SlowSineCase {
    uint32_t source, target, frames;
};
void PrintTo(const SlowSineCase& c, std::ostream* os) {
    *os << c.source << " to " << c.target;
}

class SlowSineCases : public RateConvertRunTest,
                      public ::testing::WithParamInterface<SlowSineCase> {};

// A 1 kHz sine comes out as the same sine at the new rate, in place, to the last frames, and
// across the 65536-frame blocks of the source.
TEST_P(SlowSineCases, SineKeepsItsTimingAndLevelToTheEnd) {
    const SlowSineCase c = GetParam();
    env.InstallPlugin("Kfx/fx17.kfx");
    const auto sine = [](double t) { return 8000.0 * std::sin(2 * kPi * 1000.0 * t + 0.3); };
    OpenFloatWave(c.source, c.frames, [&](uint32_t i) {
        const double t = double(i) / c.source;
        return std::pair{sine(t), 0.5 * sine(t)};
    });

    ASSERT_TRUE(Convert(c.target));

    const uint32_t total = static_cast<uint32_t>(uint64_t(c.frames) * c.target / c.source);
    const std::vector<StereoFrame> out = FloatFrames(Version(1));
    ASSERT_EQ(out.size(), total);
    EXPECT_EQ(store->Format().GetLength(), total);
    // The ends ring where the sine starts and stops abruptly; everything else matches.
    const uint32_t edge = c.target / 100;
    double worst = 0.0;
    uint32_t worstAt = 0;
    for (uint32_t j = edge; j + edge < total; ++j) {
        const double t = double(j) / c.target;
        const double error =
            std::max(std::abs(out[j].left - sine(t)), std::abs(out[j].right - 0.5 * sine(t)));
        if (error > worst) worst = error, worstAt = j;
    }
    EXPECT_LT(worst, 8000.0 * 1e-3) << "at frame " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(Rates, SlowSineCases,
                         ::testing::Values(SlowSineCase{44100, 48000, 150000},
                                           SlowSineCase{48000, 44100, 150000},
                                           SlowSineCase{22050, 44100, 70000},
                                           SlowSineCase{96000, 44100, 200000},
                                           SlowSineCase{44100, 96000, 70000}));

// ---- Aliases ------------------------------------------------------------------------------

// In-place radix-2 FFT; size a power of two.
void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> a = x[i + k];
                const std::complex<double> b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
}

constexpr size_t kFftSize = 32768;
// Bins on each side of a tone that belong to the window's main lobe.
constexpr int kLobeBins = 16;

struct Levels {
    double wantedDb = -400;  // the tone's own level (when there is one)
    double otherDb = -400;   // the strongest bin outside the tone's main lobe
    double otherHz = 0;
};

// The spectrum of `signal` (kFftSize samples) under a Kaiser window (beta 20, whose side
// lobes lie far below what is measured), in dB relative to a sine of `amplitude`.
Levels Measure(const std::vector<double>& signal, double rate, double amplitude, double wantedHz) {
    std::vector<std::complex<double>> x(kFftSize);
    double windowSum = 0.0;
    const double i0 = std::cyl_bessel_i(0.0, 20.0);
    for (size_t n = 0; n < kFftSize; ++n) {
        const double r = 2.0 * n / (kFftSize - 1) - 1.0;
        const double w = std::cyl_bessel_i(0.0, 20.0 * std::sqrt(std::max(0.0, 1 - r * r))) / i0;
        windowSum += w;
        x[n] = signal[n] * w;
    }
    Fft(x);
    const double full = amplitude * windowSum / 2.0;
    const double wantedBin = wantedHz * kFftSize / rate;
    Levels levels;
    for (size_t k = 0; k <= kFftSize / 2; ++k) {
        const double db = Db(std::abs(x[k]) / full);
        if (wantedHz > 0 && std::abs(double(k) - wantedBin) <= kLobeBins) {
            levels.wantedDb = std::max(levels.wantedDb, db);
        } else if (db > levels.otherDb) {
            levels.otherDb = db;
            levels.otherHz = k * rate / kFftSize;
        }
    }
    return levels;
}

TEST(AliasMeasureTest, APureSineShowsNothingOutsideItsMainLobe) {
    const double rate = 48000, hz = 19876.5, amplitude = 16384;
    std::vector<double> signal(kFftSize);
    for (size_t n = 0; n < kFftSize; ++n)
        signal[n] = amplitude * std::sin(2 * kPi * hz * n / rate + 1.0);
    const Levels levels = Measure(signal, rate, amplitude, hz);
    EXPECT_NEAR(levels.wantedDb, 0.0, 0.1);
    EXPECT_LT(levels.otherDb, -140.0) << levels.otherHz << " Hz";
}

struct AliasCase {
    uint32_t source, target;
    double hz;     // the sine converted
    bool removed;  // above the lower rate's Nyquist frequency: nothing may remain
};
void PrintTo(const AliasCase& c, std::ostream* os) {
    *os << c.source << " to " << c.target << ", " << c.hz << " Hz";
}

class AliasCases : public RateConvertRunTest, public ::testing::WithParamInterface<AliasCase> {};

// Everything but the wanted sine stays 110 dB below it: images of the source and aliases of
// what lies above the new Nyquist frequency.
TEST_P(AliasCases, EverythingButTheWantedSineStaysBelowMinus110Db) {
    const AliasCase c = GetParam();
    env.InstallPlugin("Kfx/fx17.kfx");
    const double amplitude = 16384;
    const uint32_t margin = 4096;
    const uint32_t frames =
        static_cast<uint32_t>((kFftSize + 2.0 * margin) * c.source / c.target + 64);
    OpenFloatWave(c.source, frames, [&](uint32_t i) {
        const double v = amplitude * std::sin(2 * kPi * c.hz * i / c.source + 0.7);
        return std::pair{v, v};
    });

    ASSERT_TRUE(Convert(c.target));

    const std::vector<StereoFrame> out = FloatFrames(Version(1));
    ASSERT_GE(out.size(), kFftSize + 2 * margin);
    std::vector<double> left(kFftSize);
    for (size_t n = 0; n < kFftSize; ++n)
        left[n] = out[margin + n].left;
    const Levels levels = Measure(left, c.target, amplitude, c.removed ? 0.0 : c.hz);
    RecordProperty("wantedDb", std::to_string(levels.wantedDb));
    RecordProperty("otherDb", std::to_string(levels.otherDb));
    std::cout << "[ levels   ] " << c.source << " -> " << c.target << " at " << c.hz
              << " Hz: wanted " << levels.wantedDb << " dB, worst other " << levels.otherDb
              << " dB at " << levels.otherHz << " Hz\n";
    EXPECT_LT(levels.otherDb, -110.0) << "at " << levels.otherHz << " Hz";
    // The top of the band passes at its level (the window's scalloping takes up to 0.5 dB).
    if (!c.removed) {
        EXPECT_GT(levels.wantedDb, -0.6);
    }
}

std::vector<AliasCase> AllRatePairs() {
    const uint32_t rates[] = {44100, 48000, 88200, 96000};
    std::vector<AliasCase> cases;
    for (uint32_t source : rates) {
        for (uint32_t target : rates) {
            if (source == target) continue;
            const double lower = std::min(source, target);
            const double higher = std::max(source, target);
            // Near the top of the band that both rates carry.
            cases.push_back({source, target, 0.45 * lower, false});
            // Between the two Nyquist frequencies: only the higher rate can hold it.
            if (source > target) cases.push_back({source, target, (lower + higher) / 4, true});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pairs, AliasCases, ::testing::ValuesIn(AllRatePairs()),
                         [](const auto& info) {
                             return std::to_string(info.param.source) + "to" +
                                    std::to_string(info.param.target) +
                                    (info.param.removed ? "Above" : "Top");
                         });

}  // namespace
