#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/plugins/effects/kfx_library.h"

namespace orvando {
namespace {

using test::Frame;
using test::KfxLibrary;

// The output volume of the effects is trunc(10^(dB / 20) * 32767) / 32768: 0 dB is
// 32767 / 32768, not 1. With ratio 1 the compressors reduce nothing, so their output is the
// input (Overpress: one attack later) times exactly that.
TEST(OutputVolumeTest, CompressorsScaleByTheTruncatedVolume) {
    struct Case {
        double db;
        int32_t gain32768;
    };
    const Case volumes[] = {{0, 32767}, {-40, 327},  {40, 3276700},
                            {6, 65378}, {-6, 16422}, {0.5, 34708}};
    struct Plugin {
        const char* file;
        std::vector<double> values;  // the volume goes last
        size_t delay;
    };
    const Plugin plugins[] = {{"Kfx/Compressor.kfx", {-20, 1, 10, 10, 0, 0}, 0},
                              {"Kfx/Overpress.kfx", {-20, 1, 1, 10}, 44}};
    for (const Plugin& p : plugins) {
        for (const Case& v : volumes) {
            SCOPED_TRACE(testing::Message() << p.file << " at " << v.db << " dB");
            KfxLibrary kfx;
            ASSERT_TRUE(kfx.Open(p.file));
            std::vector<double> values = p.values;
            values.push_back(v.db);
            kfx.Start(values);
            std::vector<Frame> input;
            for (int n = 0; n < 3000; ++n)
                input.push_back({30000.0 - 20 * n, 7.0 * n - 1000});
            const std::vector<Frame> output = kfx.Run(input);
            for (size_t n = p.delay; n < output.size(); ++n) {
                for (int c = 0; c < 2; ++c) {
                    ASSERT_EQ(output[n][c], input[n - p.delay][c] * (v.gain32768 / 32768.0))
                        << "frame " << n;
                }
            }
        }
    }
}

}  // namespace
}  // namespace orvando
