// The play bar's model driving the real player over the null card, whose clock the test
// moves a buffer at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "audio/null_output.h"
#include "audio/wave_player.h"
#include "core/wave/wave_file_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "view/play_bar_model.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr auto kWait = std::chrono::seconds(5);

struct PlayBarModelTest : ::testing::Test {
    TestEnv env;
    NullOutputSystem output;
    WaveFileReader reader;
    std::unique_ptr<WavePlayer> player;
    PlayBarModel bar;

    void SetUp() override { env.profile->WriteInt("Play", "BufSize", 10); }
    void TearDown() override { player.reset(); }

    // A staircase wave (left = frame index mod 30,000) in a player bound to it.
    void Load(uint32_t frames) {
        WriteStaircase(env.dir / "w.wav", frames);
        ASSERT_TRUE(reader.Open(env.dir / "w.wav", nullptr));
        player = std::make_unique<WavePlayer>(output, reader, env.services());
        player->Attach();
        player->SetRange(0, frames);
        bar.SetPlayer(player.get());
    }
    void Advance(uint32_t frames) {
        while (frames > 0) {
            ASSERT_TRUE(output.WaitForQueue(WavePlayer::kBuffers, kWait));
            const uint32_t n = std::min(frames, player->BufferFrames());
            output.Advance(n);
            frames -= n;
        }
    }
    int FirstPlayedLeft() const {
        const std::vector<int16_t> played = output.Played();
        return played.empty() ? -1 : played.front();
    }
};

// "3" is no speed and changes nothing; "0.5" runs the card at half the file's rate, and a
// running playback goes on at the new rate.
TEST_F(PlayBarModelTest, OnlyASpeedTextChangesTheSpeedAtTheDevice) {
    Load(200000);
    player->Play();
    Advance(4410);
    EXPECT_EQ(output.OpenRate(), 44100u);
    // Read as the bar's tick reads it: a stop resumes from the position last read.
    EXPECT_EQ(bar.PlayPosition()->position, 4410u);

    EXPECT_TRUE(bar.ApplySpeedText("0.5"));
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(output.OpenRate(), 22050u);
    EXPECT_EQ(player->Start(), 4410u);  // on from where it was
    const int opens = output.Opens();

    for (const char* text : {"3", "0", "-1", "abc", ""}) {
        EXPECT_FALSE(bar.ApplySpeedText(text)) << text;
        EXPECT_EQ(player->Speed(), 0.5) << text;
    }
    EXPECT_EQ(output.Opens(), opens);  // nothing restarted
    player->Stop();

    // Stopped, the speed waits for the next start.
    EXPECT_TRUE(bar.ApplySpeedText("1.25"));
    EXPECT_FALSE(player->IsPlaying());
    player->Play();
    EXPECT_EQ(output.OpenRate(), 55125u);
}

// Released at 50 on a wave of 1,000,000 frames: from 500,000 to the end, whether it was
// stopped or playing from elsewhere.
TEST_F(PlayBarModelTest, ReleasingThePositionSliderPlaysFromItsPercentToTheEnd) {
    Load(1000000);
    player->SetRange(100000, 200000);
    for (bool playingBefore : {false, true}) {
        if (playingBefore) {
            player->SetRange(100000, 200000);
            player->Play();
            Advance(2000);
        }
        output.ClearPlayed();
        ASSERT_TRUE(bar.PlayFromSlider(50.0));
        EXPECT_TRUE(player->IsPlaying()) << playingBefore;
        EXPECT_EQ(player->Start(), 500000u) << playingBefore;
        EXPECT_EQ(player->End(), 1000000u) << playingBefore;
        Advance(441);
        EXPECT_EQ(FirstPlayedLeft(), StairLeft(500000)) << playingBefore;
        EXPECT_EQ(player->GetPosition(), 500441u) << playingBefore;
        player->Stop();
    }
    // A fraction of a percent plays from the whole percent below it.
    ASSERT_TRUE(bar.PlayFromSlider(37.9));
    EXPECT_EQ(player->Start(), 370000u);
    player->Stop();
}

TEST_F(PlayBarModelTest, WithoutAWaveTheBarLeavesThePlayerAlone) {
    EXPECT_FALSE(bar.PlayFromSlider(50.0));  // no player at all
    EXPECT_FALSE(bar.PlayPosition().has_value());
    Load(20000);
    player->Detach();
    EXPECT_FALSE(bar.PlayFromSlider(50.0));
    EXPECT_FALSE(bar.PlayPosition().has_value());
    EXPECT_EQ(output.Opens(), 0);
}

// The volume goes to the card as the same gain on both channels; the slider starts from the
// card's left gain.
TEST_F(PlayBarModelTest, TheVolumeSliderSetsBothChannelsOfTheCard) {
    Load(20000);
    struct Case {
        double value;
        uint32_t gain;
        double back;
    } cases[] = {{100.0, 65535, 100.0}, {1.0, 655, 0.0}, {50.0, 32767, 49.0}, {0.0, 0, 0.0}};
    for (const Case& c : cases) {
        bar.ApplyVolume(c.value);  // stopped: the card is opened for it
        EXPECT_EQ(output.VolumeOf(output.LastDeviceMade()), c.gain | (c.gain << 16)) << c.value;
        EXPECT_EQ(bar.CurrentVolumeValue(), c.back) << c.value;
    }
    EXPECT_FALSE(output.IsOpen());

    // While playing it goes to the open card, and what is played carries it.
    player->Play();
    bar.ApplyVolume(100.0);
    EXPECT_EQ(output.VolumeOf(output.LastDeviceMade()), 0xFFFFFFFFu);
    player->Stop();
}

TEST_F(PlayBarModelTest, ThePlayPositionIsTheHeardFrameAndItsShareOfTheWave) {
    Load(1000000);
    const auto stopped = bar.PlayPosition();
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->position, 0u);
    EXPECT_EQ(stopped->share, 0.0);

    player->SetRange(250000, 1000000);
    player->Play();
    Advance(4410);
    const auto playing = bar.PlayPosition();
    ASSERT_TRUE(playing.has_value());
    EXPECT_EQ(playing->position, 254410u);
    EXPECT_DOUBLE_EQ(playing->share, 25.441);
    player->Stop();
}

}  // namespace
