/*
 * Calls PlayMonitor's Tick directly, on a staircase wave and a scripted player, and checks which
 * meters, visual and view callback it reaches, in what order and with which samples. The recorders
 * and the view callback append to one shared list, so order across different receivers can be
 * compared as a single vector. Before each test the wave is written and opened, then Make builds
 * and wires the monitor. A test moves the player's position, ticks, and compares the recorded
 * blocks with values computed from the staircase.
 */
#include "view/play_monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/command_ids.h"
#include "core/wave/wave_file_reader.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/scripted_player.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "view/level_meter_feed.h"

namespace orvando::test {
namespace {

// Below the 30,000 frames after which the left staircase repeats, so each left value occurs once
// and a block read from the wrong place cannot match.
constexpr uint32_t kFrames = 20000;

// What reached a meter or the visual, in the order of the calls of all of them.
struct Calls {
    std::vector<std::string> order;
};

class RecordingMeter : public LevelMeterFeed {
  public:
    RecordingMeter(Calls& calls, const char* name, std::atomic<int32_t>& busy)
        : calls_(calls), name_(name), busy_(busy) {}
    std::vector<StereoFrame> frames;
    bool busyWhileFed = false;
    void Feed(const StereoFrame* block, uint32_t count) override {
        calls_.order.push_back(name_);
        // Copied, so the test can compare after Tick has returned without depending on how long
        // the block lives.
        frames.assign(block, block + count);
        // Read inside the call, because the counter is back at 0 once Tick returns.
        busyWhileFed = busy_.load() != 0;
    }

  private:
    Calls& calls_;
    const char* name_;
    std::atomic<int32_t>& busy_;
};

class RecordingVisual : public Visual {
  public:
    explicit RecordingVisual(Calls& calls) : calls_(calls) {}
    std::vector<StereoFrame> frames;
    Canvas* target = nullptr;
    void Draw(Canvas& to, const StereoFrame* block) override {
        calls_.order.push_back("draw");
        // No count is passed here, so the block is taken to hold kVisualFrames frames.
        frames.assign(block, block + kVisualFrames);
        target = &to;
    }

  private:
    Calls& calls_;
};

class PlayMonitorTest : public ::testing::Test {
  protected:
    TestEnv env;
    WaveFileReader reader;
    ScriptedPlayer player;
    // Declared before visual, whose initializer binds a reference to it. The monitor comes later
    // still, so it is destroyed before the reader, profile, player and visual it was given.
    Calls calls;
    RecordingCanvas window;
    RecordingVisual visual{calls};
    std::unique_ptr<PlayMonitor> monitor;
    std::unique_ptr<RecordingMeter> left, right;

    void SetUp() override {
        const std::string path = env.dir / "stairs.wav";
        WriteStaircase(path, kFrames);
        std::string error;
        ASSERT_TRUE(reader.Open(path, &error)) << error;
        Make();
    }
    // A monitor as the window makes it, on the settings as they are now.
    void Make() {
        monitor = std::make_unique<PlayMonitor>(reader, *env.profile, env.poster);
        // The meters keep a reference to this monitor's busy counter, so they are made after it
        // and made anew whenever Make replaces it.
        left = std::make_unique<RecordingMeter>(calls, "left", monitor->Ticker().Busy());
        right = std::make_unique<RecordingMeter>(calls, "right", monitor->Ticker().Busy());
        monitor->SetPlayer(&player);
        monitor->SetMeters(left.get(), right.get());
        monitor->SetVisual(&visual, &window);
        monitor->SetViewTick([this] { calls.order.push_back("view"); });
        // This also stores the setting, so a test starts with drawing on whatever the profile
        // held.
        monitor->SetDrawing(true);
    }
    // The staircase from `from` on, `have` frames of it and silence after them.
    static std::vector<StereoFrame> Expected(uint32_t from, uint32_t have) {
        // Starting from silence leaves the tail right: with have = 300, entries 0 to 299 are
        // overwritten and the rest stay 0. have must not exceed kVisualFrames, as the index is
        // unchecked.
        std::vector<StereoFrame> frames(kVisualFrames, StereoFrame{0.0f, 0.0f});
        for (uint32_t i = 0; i < have; ++i)
            frames[i] = {float(StairLeft(from + i)), float(StairRight(from + i))};
        return frames;
    }
    static void ExpectFrames(const std::vector<StereoFrame>& got,
                             const std::vector<StereoFrame>& want, const std::string& what) {
        // A failed ASSERT leaves only this helper, so the caller still compares the other
        // receivers.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].left, want[i].left) << what << " frame " << i;
            ASSERT_EQ(got[i].right, want[i].right) << what << " frame " << i;
        }
    }
};

// At the end of the wave the block is what is left, then silence.
TEST_F(PlayMonitorTest, TheBlockAtThePlayPositionReachesBothMetersAndTheVisual) {
    // The wave has 20,000 frames: 18,976 is the last position with a full block, 19,700 leaves 300
    // frames, and at 20,000 nothing is left, yet all four calls are still expected.
    const struct {
        uint32_t position;
        uint32_t have;
    } cases[] = {
        {0, 1024}, {5000, 1024}, {kFrames - 1024, 1024}, {kFrames - 300, 300}, {kFrames, 0}};
    for (const auto& c : cases) {
        const std::string what = "position " + std::to_string(c.position);
        calls.order.clear();
        player.position = c.position;
        monitor->Tick();
        EXPECT_EQ(calls.order, (std::vector<std::string>{"left", "right", "draw", "view"})) << what;
        const std::vector<StereoFrame> want = Expected(c.position, c.have);
        ExpectFrames(left->frames, want, what + " left meter");
        ExpectFrames(right->frames, want, what + " right meter");
        ExpectFrames(visual.frames, want, what + " visual");
        EXPECT_EQ(visual.target, &window) << what;
    }
}

TEST_F(PlayMonitorTest, TheTickIsBusyWhileItWorks) {
    player.position = 4000;
    monitor->Tick();
    EXPECT_TRUE(left->busyWhileFed);
    EXPECT_EQ(monitor->Ticker().Busy().load(), 0);
}

// Each condition is broken alone: first no player with the reader open, then a player with the
// reader closed. The list must lack "view" too, so the view callback is skipped as well.
TEST_F(PlayMonitorTest, WithoutAnOpenReaderOrAPlayerATickDoesNothing) {
    monitor->SetPlayer(nullptr);
    monitor->Tick();
    monitor->SetPlayer(&player);
    reader.Close();
    monitor->Tick();
    EXPECT_TRUE(calls.order.empty());
}

TEST_F(PlayMonitorTest, WithoutDrawingOrAVisualTheMetersAndTheViewStillRun) {
    monitor->SetDrawing(false);
    monitor->Tick();
    EXPECT_EQ(calls.order, (std::vector<std::string>{"left", "right", "view"}));
    monitor->SetDrawing(true);
    monitor->SetVisual(nullptr, nullptr);
    // Drawing is on again here, so only the missing visual can keep "draw" out; the missing left
    // meter must not stop the right one.
    monitor->SetMeters(nullptr, right.get());
    calls.order.clear();
    monitor->Tick();
    EXPECT_EQ(calls.order, (std::vector<std::string>{"right", "view"}));
}

TEST_F(PlayMonitorTest, TheDrawFlagIsTheSettingUse) {
    EXPECT_EQ(env.profile->GetInt("VisualDlg", "Use", -1), 1);
    monitor->SetDrawing(false);
    EXPECT_EQ(env.profile->GetInt("VisualDlg", "Use", -1), 0);
    Make();  // SetDrawing(true) again
    // Written after Make, whose SetDrawing(true) would put 1 back. The fresh monitors below get no
    // SetDrawing call, so Drawing() shows what the constructor took from the profile.
    env.profile->WriteInt("VisualDlg", "Use", 0);
    EXPECT_FALSE(PlayMonitor(reader, *env.profile, env.poster).Drawing());
    env.profile->WriteInt("VisualDlg", "Use", 1);
    EXPECT_TRUE(PlayMonitor(reader, *env.profile, env.poster).Drawing());
}

}  // namespace
}  // namespace orvando::test
