// Effects loaded from real plug-in files, run over a wave with RunEffect: what an effect
// command does after its dialog, with frames known by hand.

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "effects/effect_loader.h"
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

}  // namespace
