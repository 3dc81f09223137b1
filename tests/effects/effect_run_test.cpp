// Effects loaded from real plug-in files, run over a wave with RunEffect: what an effect
// command does after its dialog, with frames known by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/pipeline/runs.h"
#include "effects/effect_loader.h"
#include "sdk/block_processing.h"
#include "tests/core/pipeline/run_fixture.h"
#include "tests/effects/plugin_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class EffectRunTest : public StoreTest {};

TEST_F(EffectRunTest, VersionOnePluginProcessesEveryFrameOfTheWave) {
    InstallTestPlugin(env, "v1_full.kfx", "fx01.kfx");
    OpenStaircase(70000);  // two blocks
    std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(env.services(), "fx01.kfx");
    ASSERT_NE(holder, nullptr);
    holder->Effect().paramValues[0] = 100;
    StartJob();

    RunEffect(*store, holder->Effect(), EffectScope::WholeWave());

    ASSERT_EQ(store->Current(), 1);
    // Left: the staircase plus parameter 0; right: frames since Init, clipped at 32767.
    EXPECT_TRUE(StereoFramesAre(Version(1), 70000, [](uint32_t i) {
        return std::pair{StairLeft(i) + 100, int(std::min<uint32_t>(i, 32767))};
    }));
}

TEST_F(EffectRunTest, VersionTwoPluginRunsWithTheSelectionOnly) {
#ifdef ORVANDO_CHECKS_VPTR
    // The sanitizer cannot look into an object without run-time type information.
    const char* const plugins[] = {"v2_gain.kfx"};
#else
    const char* const plugins[] = {"v2_gain.kfx", "v2_gain_no_rtti.kfx"};
#endif
    for (const char* plugin : plugins) {
        SCOPED_TRACE(plugin);
        InstallTestPlugin(env, plugin, "fx02.kfx");
        OpenStaircase(1000);
        Select(100, 200, SelectionRange::kLeft);
        std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(env.services(), "fx02.kfx");
        ASSERT_NE(holder, nullptr);
        holder->Effect().paramValues[0] = 0.5;
        StartJob();

        RunEffect(*store, holder->Effect(), EffectScope::Of(store->Selection()));

        ASSERT_EQ(store->Current(), 1);
        EXPECT_TRUE(StereoFramesAre(Version(1), 1000, [](uint32_t i) {
            if (i < 100 || i >= 200) return Stair(i);
            return std::pair{StairLeft(i) / 2, int(StairRight(i))};
        }));
    }
}

// Hands an effect its frames one by one, as a host without the block entry point does.
class FrameByFrame : public FrameEffect {
  public:
    explicit FrameByFrame(FrameEffect& effect) : effect_(effect) {}
    void Start() override { effect_.Start(); }
    void ApplyParams() override { effect_.ApplyParams(); }
    void ProcessFrame(StereoFrame* frame) override { effect_.ProcessFrame(frame); }

  private:
    FrameEffect& effect_;
};

// The Compressor over a wave of loud and quiet passages through the run's block path gives
// the very bytes that frame-by-frame calls give.
TEST_F(EffectRunTest, CompressorBlocksWriteTheSameWaveAsFrameByFrameCalls) {
    env.InstallPlugin("Kfx/Compressor.kfx");
    const uint32_t frames = 150000;  // three blocks
    std::vector<int16_t> samples;
    for (uint32_t n = 0; n < frames; ++n) {
        const double swell = std::sin(n * 2 * M_PI / 23000.0);
        samples.push_back(static_cast<int16_t>(30000 * swell * swell * std::sin(n * 0.05)));
        samples.push_back(static_cast<int16_t>(20000 * std::fabs(swell) * std::sin(n * 0.011)));
    }
    WriteWave16(userPath, 2, 44100, samples);
    const double knobs[7] = {-18, 6, 5, 60, 20, 10, 2};

    std::string results[2];
    for (int blocks = 0; blocks < 2; ++blocks) {
        SCOPED_TRACE(blocks ? "blocks" : "frame by frame");
        MakeStore();
        Open(userPath);
        // A fresh load each time: the detector's memory outlives Init.
        std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(env.services(), "Compressor.kfx");
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(dynamic_cast<BlockEffect*>(&holder->Effect()), nullptr);
        for (int i = 0; i < 7; ++i)
            holder->Effect().paramValues[i] = knobs[i];
        FrameByFrame single(holder->Effect());
        StartJob();
        RunEffect(*store, blocks ? holder->Effect() : single, EffectScope::WholeWave());
        ASSERT_EQ(store->Current(), 1);
        results[blocks] = DataBytes(Version(1));
        store.reset();
    }
    ASSERT_EQ(results[0].size(), size_t(frames) * 4);
    EXPECT_NE(results[0], DataBytes(userPath));
    EXPECT_TRUE(results[1] == results[0]);
}

}  // namespace
