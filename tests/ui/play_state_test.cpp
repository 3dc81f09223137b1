#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>

#include "app/command_ids.h"
#include "audio/null_output.h"
#include "audio/wave_player.h"
#include "core/platform/profile.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/play_control_bar.h"
#include "ui/time_display.h"

using namespace orvando;
using namespace orvando::test;

namespace {

struct PlayStateTest : FrameFixture {
    NullOutputSystem output;

    // The play bar's indicator, by the word its tool tip gives the state.
    QString State() const { return frame->PlayBar()->Indicator()->toolTip(); }
    void Run(uint32_t id) {
        frame->RunCommand(id);
        QCoreApplication::sendPostedEvents(frame.get());
    }
    // A post to the window, and what handling it posted in turn.
    void PostTwice(uint32_t id) {
        Post(id);
        QCoreApplication::sendPostedEvents(frame.get());
    }
};

// The play bar's indicator shows what the player does, whichever way it was told: the menus,
// the preview's posted loop play and stop, the end of the wave, a new document.
TEST_F(PlayStateTest, TheIndicatorFollowsThePlayer) {
    env.profile->WriteInt("Play", "OpenSoonPlay", 0);
    env.profile->WriteInt("Play", "BufSize", 10);
    Start(&output);
    WriteStaircase(env.dir / "w.wav", 20000);
    Open(env.dir / "w.wav");
    EXPECT_EQ(State(), "Stopped");

    Run(cmdid::kPlay);
    EXPECT_EQ(State(), "Playing");
    Run(cmdid::kPlayLoop);
    EXPECT_EQ(State(), "Loop playing");
    Run(cmdid::kStop);
    EXPECT_EQ(State(), "Stopped");
    PostTwice(cmd::kLoopPlaySelection);
    EXPECT_EQ(State(), "Loop playing");
    PostTwice(cmd::kStopPlay);
    EXPECT_EQ(State(), "Stopped");

    // Played to the end on the card's clock: the feeder's stop arrives through the window.
    Run(cmdid::kPlayAll);
    EXPECT_EQ(State(), "Playing");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (State() != "Stopped" && std::chrono::steady_clock::now() < deadline) {
        output.WaitForQueue(WavePlayer::kBuffers, std::chrono::milliseconds(100));
        output.Advance(441);
        QCoreApplication::sendPostedEvents(frame.get());
        QCoreApplication::sendPostedEvents(frame.get());
    }
    EXPECT_EQ(State(), "Stopped");
    EXPECT_FALSE(Doc().Player()->IsPlaying());

    Run(cmdid::kNew);
    Settle();
    EXPECT_EQ(State(), "");
    EXPECT_EQ(frame->PlayBar()->Indicator()->State(), WavePlayer::kNoFile);
}

// Undo replaces the wave: the player lets go of the old one and takes the other, stopped.
TEST_F(PlayStateTest, TheIndicatorSaysStoppedOnceUndoHasGivenTheWaveBack) {
    env.profile->WriteInt("Play", "OpenSoonPlay", 0);
    Start(&output);
    WriteStaircase(env.dir / "w.wav", 20000);
    Open(env.dir / "w.wav");
    Run(cmdid::kSelectAll);
    Run(cmdid::kFadeOut);
    Settle();
    Run(cmdid::kUndo);
    Settle();
    EXPECT_EQ(State(), "Stopped");
}

}  // namespace
