// The analyser's transform gives the sums it stands for, element by element.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "plugins/visual/bandscope/real_fft.h"

namespace orvando {
namespace {

TEST(RealFft, GivesTheCosineAndSineSumsOfEveryBin) {
    constexpr int n = RealFft::kSize;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> input(n);
    for (double& x : input)
        x = value(random);

    std::vector<double> expected(n, 0.0);
    for (int j = 0; j < n; ++j) {
        expected[0] += input[j];
        expected[1] += j % 2 ? -input[j] : input[j];
        for (int k = 1; k < n / 2; ++k) {
            const double angle = 2.0 * std::numbers::pi * ((static_cast<long>(j) * k) % n) / n;
            expected[2 * k] += input[j] * std::cos(angle);
            expected[2 * k + 1] += input[j] * std::sin(angle);
        }
    }

    const RealFft fft;
    // Twice over the same tables: a transform leaves nothing behind for the next one.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> data = input;
        fft.Transform(data.data());
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(data[i], expected[i], 1e-9) << i;
    }
}

}  // namespace
}  // namespace orvando
