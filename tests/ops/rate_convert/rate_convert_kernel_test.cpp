// The polyphase kernel of Sample Rate Convert on its own: each phase's row, as the filter it
// applies to the source frames around a new frame, measured in the frequency domain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "ops/rate_convert_kernel.h"

using namespace orvando;

namespace {

struct Pair {
    uint32_t source, target;
};

std::string Name(const Pair& p) {
    return std::to_string(p.source) + " -> " + std::to_string(p.target);
}

// A row's response at `cycles` per source frame, as seen from the new frame's own position
// (`fraction` past the source frame it follows): 1 for a frame the kernel passes unchanged.
std::complex<double> Response(const std::vector<float>& row, int half, double fraction,
                              double cycles) {
    std::complex<double> sum = 0.0;
    for (size_t t = 0; t < row.size(); ++t) {
        const double d = double(t) - half + 1 - fraction;
        sum += double(row[t]) * std::polar(1.0, -2.0 * std::numbers::pi * cycles * d);
    }
    return sum;
}

// The rows to look at: all of them when there are few, else a spread of them.
std::vector<uint32_t> SomeRows(const RateConvertKernel& kernel) {
    std::vector<uint32_t> rows;
    const uint32_t den = kernel.Denominator();
    const uint32_t stride = std::max<uint32_t>(1, den / 97);
    for (uint32_t r = 0; r < den; r += stride)
        rows.push_back(r);
    rows.push_back(den - 1);
    return rows;
}

// Up, down, by two, far down, and a pair whose phases are too many for rows of their own.
const Pair kPairs[] = {{44100, 48000}, {48000, 44100}, {22050, 44100},
                       {96000, 11025}, {44100, 96000}, {48000, 44101}};

TEST(RateConvertKernelTest, EveryPhasePassesTheBandFlatAndInStepWithItsPosition) {
    for (const Pair p : kPairs) {
        SCOPED_TRACE(Name(p));
        RateConvertKernel kernel;
        kernel.Design(p.source, p.target, 4096);
        const double lower = std::min(p.source, p.target);
        const double passEdge = RateConvertKernel::kPassEdge * lower / p.source;
        double worst = 0.0;
        for (const uint32_t r : SomeRows(kernel)) {
            const std::vector<float> row = kernel.Weights(r);
            ASSERT_EQ(row.size(), size_t(2 * kernel.HalfWidth()));
            const double fraction = double(r) / kernel.Denominator();
            // A constant level comes out as it went in.
            double sum = 0.0;
            for (float w : row)
                sum += w;
            ASSERT_NEAR(sum, 1.0, 1e-6) << "row " << r;
            for (int k = 0; k <= 64; ++k) {
                const double cycles = passEdge * k / 64;
                worst = std::max(
                    worst, std::abs(Response(row, kernel.HalfWidth(), fraction, cycles) - 1.0));
            }
        }
        // Within 0.0001 dB and as far from the ideal delay: every phase makes the same
        // frame of the band, so no phase-wise pattern puts images into it.
        EXPECT_LT(worst, 1e-5);
    }
}

TEST(RateConvertKernelTest, ConvertingDownNothingAboveTheNewNyquistFrequencyGetsThrough) {
    for (const Pair p : kPairs) {
        if (p.source < p.target) continue;
        SCOPED_TRACE(Name(p));
        RateConvertKernel kernel;
        kernel.Design(p.source, p.target, 4096);
        // From half the new rate up to half the source rate, in cycles per source frame.
        const double from = 0.5 * p.target / p.source;
        double worstDb = -400.0;
        for (const uint32_t r : SomeRows(kernel)) {
            const std::vector<float> row = kernel.Weights(r);
            const double fraction = double(r) / kernel.Denominator();
            for (int k = 0; k <= 200; ++k) {
                const double cycles = from + (0.5 - from) * k / 200;
                const double gain = std::abs(Response(row, kernel.HalfWidth(), fraction, cycles));
                worstDb = std::max(worstDb, 20.0 * std::log10(std::max(gain, 1e-30)));
            }
        }
        EXPECT_LT(worstDb, -105.0);
    }
}

// Each phase gets a row of its own while there are few phases and the rows stay small; a
// long kernel with thousands of phases (far down to an odd rate) blends from the table
// instead, whose size follows the kernel's smoothness, not the phase count.
TEST(RateConvertKernelTest, RowsOfTheirOwnOnlyWhileTheyStaySmall) {
    struct Case {
        uint32_t source, target, exactPhases;
    };
    for (const Case c : {Case{44100, 48000, 160}, Case{48000, 44100, 147}, Case{96000, 11025, 147},
                         Case{96000, 11031, 0}, Case{48000, 44101, 0}}) {
        RateConvertKernel kernel;
        kernel.Design(c.source, c.target, 4096);
        EXPECT_EQ(kernel.ExactPhases(), c.exactPhases) << c.source << " -> " << c.target;
    }
    RateConvertKernel unlimited;
    unlimited.Design(96000, 11031, 4096, UINT64_MAX);
    EXPECT_EQ(unlimited.ExactPhases(), 3677u);
}

}  // namespace
