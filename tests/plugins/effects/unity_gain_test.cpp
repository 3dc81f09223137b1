// At rest both compressors multiply by the output volume alone: every sample comes out as the
// one product the volume gives it, to the bit, whatever its value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/plugins/effects/kfx_library.h"

namespace orvando {
namespace {

using test::Frame;
using test::KfxLibrary;
using test::VolumeGain;

// Samples that a product with a stray factor would change: signed zero, subnormals, values
// with every mantissa bit in use. All stay below a 0 dB threshold, so no gain is reduced.
std::vector<Frame> AwkwardSamples(size_t n) {
    const double values[] = {-0.0,          4.9e-324, -1e-310,           0.1, -30000.0, 1e-300,
                             32767.0 / 3.0, -1.0,     12345.678901234567};
    std::vector<Frame> frames;
    for (size_t i = 0; i < n; ++i)
        frames.push_back({values[i % 9], values[(i * 4 + 3) % 9]});
    return frames;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(UnityGainTest, AtRestOnlyTheVolumeApplies) {
    struct Case {
        const char* file;
        std::vector<double> knobs;  // threshold 0 dB, ratio 4; then the volume
        size_t delay;               // Overpress looks ahead by its attack
    };
    for (double volume : {0.0, -7.3, 12.0}) {
        const Case cases[] = {
            {"Kfx/Compressor.kfx", {0, 4, 10, 100, 0, 0, volume}, 0},
            {"Kfx/Compressor.kfx", {0, 4, 10, 100, 30, 5, volume}, 0},  // link, post load
            {"Kfx/Overpress.kfx", {0, 4, 1, 100, volume}, 44},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.file << ", " << c.knobs.size() << " knobs, " << volume << " dB");
            KfxLibrary kfx;
            ASSERT_TRUE(kfx.Open(c.file));
            kfx.Start(c.knobs);
            const std::vector<Frame> input = AwkwardSamples(3000);
            const std::vector<Frame> output = kfx.Run(input);
            const double gain = VolumeGain(volume);
            for (size_t n = 0; n < output.size(); ++n) {
                for (int ch = 0; ch < 2; ++ch) {
                    const double expected = n < c.delay ? 0.0 : input[n - c.delay][ch] * gain;
                    ASSERT_TRUE(SameBits(output[n][ch], expected))
                        << "frame " << n << " channel " << ch << ": " << output[n][ch]
                        << ", expected " << expected;
                }
            }
        }
    }
}

}  // namespace
}  // namespace orvando
