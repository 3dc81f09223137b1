#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/command_router.h"
#include "audio/null_output.h"
#include "audio/wave_player.h"
#include "core/platform/profile.h"
#include "sdk/frame_effect.h"
#include "tests/app/document_fixture.h"

using namespace orvando;
using namespace orvando::test;
using namespace orvando::cmdid;

namespace {

constexpr auto kWait = std::chrono::seconds(5);

// A document whose player plays through the null card, 441-frame buffers; opens do not
// start playback unless a test says so.
struct DocumentPlayTest : DocumentTest {
    NullOutputSystem output;

    void SetUp() override {
        env.profile->WriteInt("Play", "BufSize", 10);
        env.profile->WriteInt("Play", "OpenSoonPlay", 0);
        MakeDocument(&output);
    }
    WavePlayer& Player() { return *doc->Player(); }

    // A command as the window's router runs it, the play commands included.
    bool Run(uint32_t id) {
        CommandRouter router(*doc);
        router.SetTarget(CommandOwner::Player, doc->PlayerCommands());
        const bool ran = router.Run(id);
        Settle();
        return ran;
    }

    // Plays `frames` frames of the card, a buffer at a time once the feeder has filled it,
    // and hands the window what was posted meanwhile.
    void Advance(uint32_t frames) {
        while (frames > 0 && Player().IsPlaying()) {
            ASSERT_TRUE(output.WaitForQueue(WavePlayer::kBuffers, kWait));
            const uint32_t n = std::min(frames, Player().BufferFrames());
            output.Advance(n);
            frames -= n;
            ASSERT_TRUE(output.WaitForQueue(WavePlayer::kBuffers, kWait));
            Settle();
        }
        // As the play monitor's tick does.
        Player().GetPosition();
    }

    std::vector<int> PlayedLefts() const {
        const std::vector<int16_t> played = output.Played();
        std::vector<int> lefts;
        for (size_t i = 0; i < played.size(); i += 2)
            lefts.push_back(played[i]);
        return lefts;
    }

    bool Delivered(uint32_t id) const {
        for (const PostedCommand& post : delivered)
            if (post.id == id) return true;
        return false;
    }
};

TEST_F(DocumentPlayTest, AnEditWhilePlayingStopsItAndKeepsTheRange) {
    OpenStaircase(20000);
    EXPECT_TRUE(Run(kPlay));
    Advance(2000);
    Select(15000, 20000);
    EXPECT_TRUE(Run(kDelete));
    EXPECT_EQ(Length(), 15000u);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_FALSE(output.IsOpen());
    EXPECT_TRUE(Player().IsAttached());
    EXPECT_EQ(Player().Start(), 2000u);
    EXPECT_EQ(Player().End(), 20000u);
}

// An edit keeps the range of an attached player, which may now reach past the new end:
// playback still ends at the wave's end.
TEST_F(DocumentPlayTest, AfterAnEditThatShortensTheWavePlaybackStillEnds) {
    OpenStaircase(20000);
    Select(10000, 20000);
    EXPECT_TRUE(Run(kDelete));
    ASSERT_EQ(Length(), 10000u);
    ASSERT_EQ(Player().End(), 20000u);
    EXPECT_TRUE(Run(kPlay));
    Advance(20000);
    EXPECT_TRUE(Delivered(cmd::kStopPlay));
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Player().Start(), 10000u);
}

TEST_F(DocumentPlayTest, UndoAndOpenReattachWithTheWholeWave) {
    OpenStaircase(20000);
    Select(1000, 5000);
    delivered.clear();
    EXPECT_TRUE(Run(kTakePlayRegion));
    EXPECT_EQ(Player().Start(), 1000u);
    EXPECT_EQ(Player().End(), 5000u);
    EXPECT_TRUE(Delivered(cmd::kWaveChanged));  // the view shows the new range
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_TRUE(Run(kPlayRegion));
    Select(0, 2000);
    EXPECT_TRUE(Run(kDelete));
    EXPECT_TRUE(Run(kUndo));
    EXPECT_EQ(Length(), 20000u);
    EXPECT_TRUE(Player().IsAttached());
    EXPECT_EQ(Player().Start(), 0u);
    EXPECT_EQ(Player().End(), 20000u);

    Select(1000, 5000);
    EXPECT_TRUE(Run(kPlayLoop));
    EXPECT_TRUE(Player().Loops());
    doc->SetModifiedFlag(false);
    OpenStaircase(12000, "other.wav");
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Player().Start(), 0u);
    EXPECT_EQ(Player().End(), 12000u);
}

TEST_F(DocumentPlayTest, AnOpenPlaysWhenTheSettingSaysSo) {
    for (int setting : {1, 0}) {
        env.profile->WriteInt("Play", "OpenSoonPlay", setting);
        OpenStaircase(20000, "take" + std::to_string(setting) + ".wav");
        EXPECT_EQ(Player().IsPlaying(), setting != 0);
        EXPECT_EQ(Player().Start(), 0u);
        Run(kStop);
    }
    EXPECT_EQ(output.Opens(), 1);
}

// Play All plays from the start to the wave's end whatever the range was, and the end of
// the wave stops it.
TEST_F(DocumentPlayTest, PlayAllPlaysToTheEndAndThenStops) {
    OpenStaircase(6000);
    Select(1000, 3000);
    EXPECT_TRUE(Run(kTakePlayRegion));
    EXPECT_TRUE(Run(kPlayAll));
    EXPECT_EQ(Player().Start(), 0u);
    Advance(5000);
    EXPECT_FALSE(Delivered(cmd::kStopPlay));
    Advance(4000);
    EXPECT_TRUE(Delivered(cmd::kStopPlay));
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Player().Start(), 6000u);
    const std::vector<int> lefts = PlayedLefts();
    ASSERT_GE(lefts.size(), 6000u);
    for (uint32_t i = 0; i < 6000; ++i)
        ASSERT_EQ(lefts[i], StairLeft(i)) << i;
}

// A Play All the card refused leaves no trace: the next playback of a region still ends at
// the region's end.
TEST_F(DocumentPlayTest, ARefusedPlayAllLeavesTheNextPlaybackItsOwnEnd) {
    OpenStaircase(20000);
    NullOutputSystem::Faults busy;
    busy.openError = "The device is busy.";
    output.SetFaults(busy);
    EXPECT_TRUE(Run(kPlayAll));
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(StopMessages(), std::vector<std::string>{"The device is busy."});
    output.SetFaults({});
    Select(1000, 5000);
    delivered.clear();
    EXPECT_TRUE(Run(kPlayRegion));
    Advance(6000);
    EXPECT_TRUE(Delivered(cmd::kStopPlay));
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_GE(Player().Start(), 5000u);
}

// Doubles the left side only: a frame heard through it is plainly processed.
class LeftDoubler : public FrameEffect {
  public:
    void Start() override {}
    void ProcessFrame(StereoFrame* f) override { f->left *= 2; }
};

// The effect dialog's preview: the posted 156 loop-plays the selection through the effect
// hooked into the play reader, and the posted 157 ends it.
TEST_F(DocumentPlayTest, ThePreviewIsHeardThroughTheEffect) {
    OpenStaircase(20000);
    LeftDoubler effect;
    doc->Store().PlayReader().SetPreview(&effect, WaveFileReader::kBoth, nullptr);
    Select(2000, 6000);
    doc->DeliverToMainWindow({Target::MainWindow, cmd::kLoopPlaySelection, 0});
    EXPECT_TRUE(Player().Loops());
    Advance(6000);
    const std::vector<int16_t> played = output.Played();
    ASSERT_GE(played.size(), 2u * 6000);
    for (uint32_t i = 0; i < 4000; ++i) {
        ASSERT_EQ(played[2 * i], int16_t(2 * StairLeft(2000 + i))) << i;
        ASSERT_EQ(played[2 * i + 1], StairRight(2000 + i)) << i;
    }
    doc->DeliverToMainWindow({Target::MainWindow, cmd::kStopPlay, 0});
    EXPECT_FALSE(Player().IsPlaying());
    doc->Store().PlayReader().SetPreview(nullptr, WaveFileReader::kBoth, nullptr);
}

TEST_F(DocumentPlayTest, ThePlayCommandsRunThroughTheRouterWhileTheDocumentHasAPlayer) {
    CommandRouter router(*doc);
    router.SetTarget(CommandOwner::Player, doc->PlayerCommands());
    // Play and Play Region are enabled without a wave and do nothing.
    EXPECT_TRUE(router.Run(kPlay));
    EXPECT_TRUE(router.Run(kPlayRegion));
    EXPECT_FALSE(router.IsEnabled(kPlayLoop));
    EXPECT_EQ(output.Opens(), 0);
    OpenStaircase(20000);
    EXPECT_TRUE(router.Run(kPlay));
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_TRUE(router.Run(kStop));
    EXPECT_FALSE(Player().IsPlaying());

    // A document made without sound has no player and no play commands.
    MakeDocument();
    EXPECT_EQ(doc->Player(), nullptr);
    EXPECT_EQ(doc->PlayerCommands(), nullptr);
    OpenStaircase(20000);
    doc->DeliverToMainWindow({Target::MainWindow, cmd::kLoopPlaySelection, 0});
    EXPECT_EQ(output.Opens(), 1);
}

}  // namespace
