// Sample Rate Convert with its new frames made on worker threads: any number of threads gives
// the same frames, kernel rows computed per phase give the frames of the blended table, and
// a cancelled run ends cleanly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/pipeline/runs.h"
#include "ops/rate_convert_stage.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class RateConvertPathTest : public StoreTest {
  protected:
    // A stereo float wave of two sines and a slow sweep, in 16-bit scale, at `rate`.
    void OpenFloatWave(const std::string& name, uint32_t rate, uint32_t frames) {
        std::vector<float> samples;
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate;
            const double a = 9000.0 * std::sin(2 * std::numbers::pi * 997.0 * t);
            const double b = 6000.0 * std::sin(2 * std::numbers::pi * 0.42 * rate * t + 0.5);
            const double c = 4000.0 * std::sin(2 * std::numbers::pi * 3000.0 * t * t);
            samples.push_back(static_cast<float>((a + b) / 32768.0));
            samples.push_back(static_cast<float>((c - b) / 32768.0));
        }
        WaveLayout shape;
        shape.formatTag = 3;
        shape.bits = 32;
        shape.rate = rate;
        userPath = env.dir / (name + ".wav");
        WriteAll(userPath, MakeWave(shape, EncodeFloat(samples)));
        MakeStore();
        Open(userPath);
    }
    // Converts and returns the frames of the result (floats in 16-bit scale).
    std::vector<StereoFrame> Convert(uint32_t target, uint32_t mostExactPhases,
                                     uint32_t* exactPhases, unsigned threads = 0) {
        RateConvertStage stage(env.folders, store->Format().GetRate(), target);
        stage.SetMostExactPhases(mostExactPhases);
        stage.SetThreads(threads);
        StartJob();
        EXPECT_TRUE(RunStage(*store, stage, target));
        *exactPhases = stage.ExactPhases();
        const std::string data = DataBytes(store->ViewReader().GetPath());
        std::vector<StereoFrame> frames(data.size() / sizeof(StereoFrame));
        if (!frames.empty()) std::memcpy(frames.data(), data.data(), frames.size() * 8);
        return frames;
    }
};

struct PathCase {
    uint32_t source, target, phases;
};

// Across several 65,536-frame blocks and filter chunks, both ways, with few phases and with
// so many that only the blended table is used by default.
TEST_F(RateConvertPathTest, ExactRowsMatchTheBlendedTableBelowMinus120Db) {
    env.InstallPlugin("Kfx/fx17.kfx");
    for (const PathCase c :
         {PathCase{44100, 48000, 160}, PathCase{48000, 44100, 147}, PathCase{44100, 96000, 320},
          PathCase{96000, 44100, 147}, PathCase{48000, 44101, 44101}}) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        const uint32_t frames = 200000;
        uint32_t phases = 0;
        OpenFloatWave("exact", c.source, frames);
        const std::vector<StereoFrame> exact = Convert(c.target, c.phases, &phases);
        EXPECT_EQ(phases, c.phases);
        OpenFloatWave("blended", c.source, frames);
        const std::vector<StereoFrame> blended = Convert(c.target, 0, &phases);
        EXPECT_EQ(phases, 0u);

        ASSERT_EQ(exact.size(), uint64_t(frames) * c.target / c.source);
        ASSERT_EQ(blended.size(), exact.size());
        double worst = 0.0;
        for (size_t n = 0; n < exact.size(); ++n) {
            worst = std::max<double>(worst, std::abs(exact[n].left - blended[n].left));
            worst = std::max<double>(worst, std::abs(exact[n].right - blended[n].right));
        }
        EXPECT_LT(worst, 32768.0 * 1e-6);
    }
}

// Across several source blocks and batches, with one thread, a few, and more than the parts
// of a batch: the same frames to the last bit.
TEST_F(RateConvertPathTest, AnyNumberOfThreadsMakesTheSameFrames) {
    env.InstallPlugin("Kfx/fx17.kfx");
    for (const PathCase c :
         {PathCase{44100, 48000, 160}, PathCase{96000, 22050, 147}, PathCase{48000, 44101, 0}}) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target));
        uint32_t phases = 0;
        OpenFloatWave("one", c.source, 200000);
        const std::vector<StereoFrame> one = Convert(c.target, 4096, &phases, 1);
        EXPECT_EQ(phases, c.phases);
        ASSERT_EQ(one.size(), uint64_t(200000) * c.target / c.source);
        for (const unsigned threads : {3u, 40u}) {
            OpenFloatWave("many" + std::to_string(threads), c.source, 200000);
            const std::vector<StereoFrame> many = Convert(c.target, 4096, &phases, threads);
            ASSERT_EQ(many.size(), one.size());
            for (size_t n = 0; n < one.size(); ++n) {
                ASSERT_EQ(many[n].left, one[n].left) << threads << " threads, frame " << n;
                ASSERT_EQ(many[n].right, one[n].right) << threads << " threads, frame " << n;
            }
        }
    }
}

TEST_F(RateConvertPathTest, CancellingWhileTheWorkersRunMakesNoVersion) {
    env.InstallPlugin("Kfx/fx17.kfx");
    for (const uint32_t target : {48000u, 22050u}) {
        OpenFloatWave("cancel" + std::to_string(target), 44100, 400000);
        MakeStoreCancellingAt(1);
        Open(userPath);
        RateConvertStage stage(env.folders, 44100, target);
        StartJob();
        RunStage(*store, stage, target);
        EXPECT_EQ(store->Current(), 0) << target;
        EXPECT_EQ(store->Format().GetRate(), 44100u);
    }
}

}  // namespace
