#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/wave/wave_file_reader.h"
#include "effects/effect_dialog_model.h"
#include "sdk/frame_effect.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {
namespace {

// Counts the frames that saw another gain than their block began with: parameters that
// changed while a block was being processed.
struct WatchedEffect : FrameEffect {
    std::atomic<int> overlaps{0};
    std::atomic<int> frames{0};
    // Written by ApplyParams, read by ProcessFrame: what the preview lock keeps apart.
    volatile float gain = 1.0f;
    float blockGain = 1.0f;
    WatchedEffect() {
        name = "Watched";
        AddParam("Gain", 0);
    }
    void Start() override {}
    void SetPosition(uint32_t) override { blockGain = gain; }
    void ProcessFrame(StereoFrame* frame) override {
        if (gain != blockGain) overlaps.fetch_add(1, std::memory_order_relaxed);
        frame->left *= gain;
        frames.fetch_add(1, std::memory_order_relaxed);
    }
    void ApplyParams() override { gain = float(paramValues[0] / 50.0); }
};

TEST(EffectPreviewTest, KnobChangesNeverOverlapAPreviewBlock) {
    TestEnv env;
    const std::string wave = env.dir / "loop.wav";
    WriteStaircase(wave, 100000);
    WaveFileReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(wave, &error)) << error;

    WatchedEffect effect;
    reader.SetPreview(&effect, WaveFileReader::kBoth, nullptr);
    EffectDialogModel model(effect, env.profile.get(), env.folders, nullptr, &reader, {});
    model.Open();

    // The playback thread: blocks of 2205 frames; the block ends when ReadForPlay returns.
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        std::vector<int16_t> block(2205 * 2);
        uint32_t position = 0;
        while (!stop.load()) {
            reader.ReadForPlay(position, 2205, block.data());
            position = (position + 2205) % 90000;
        }
    });
    // Knob changes for as long as the feeder needs for a few hundred blocks.
    for (int i = 0; effect.frames.load() < 2205 * 300; ++i) {
        model.Knob(0).SetAngle((i % 40) * 0.1 - 2.0);
        model.KnobsChanged();
    }
    stop.store(true);
    feeder.join();
    reader.SetPreview(nullptr, WaveFileReader::kBoth, nullptr);
    EXPECT_EQ(effect.overlaps.load(), 0);
}

}  // namespace
}  // namespace orvando::test
