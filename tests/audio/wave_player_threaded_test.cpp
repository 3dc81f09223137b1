#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/null_output.h"
#include "audio/tick_thread.h"
#include "audio/wave_player.h"
#include "core/platform/command_ids.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_reader.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

constexpr auto kWait = std::chrono::seconds(5);

// One fault of the card: which field, what it says.
NullOutputSystem::Faults Fault(std::string NullOutputSystem::Faults::*field, std::string text) {
    NullOutputSystem::Faults faults;
    faults.*field = std::move(text);
    return faults;
}
NullOutputSystem::Faults RatesUpTo(uint32_t rate) {
    NullOutputSystem::Faults faults;
    faults.maxRate = rate;
    return faults;
}
using F = NullOutputSystem::Faults;

// A player over the null card on a staircase wave (left = frame index while under 30,000),
// with 10 ms buffers (441 frames). The test plays the clock; the main window's part (a stop
// for posted stops) is Pump.
struct PlayerTest : ::testing::Test {
    TestEnv env;
    std::unique_ptr<NullOutputSystem> output = std::make_unique<NullOutputSystem>();
    WaveFileReader reader;
    std::unique_ptr<WavePlayer> player;
    static constexpr uint32_t kLength = 20000;

    void SetUp() override {
        env.profile->WriteInt("Play", "BufSize", 10);
        Load(kLength);
    }
    void TearDown() override { player.reset(); }

    void Load(uint32_t frames, uint32_t rate = 44100) {
        player.reset();
        WriteStaircase(env.dir / "w.wav", frames, rate);
        ASSERT_TRUE(reader.Open(env.dir / "w.wav", nullptr));
        player = std::make_unique<WavePlayer>(*output, reader, env.services());
        player->Attach();
        player->SetRange(0, frames);
    }

    // Plays `frames` frames a buffer at a time, each time once the feeder has filled the queue.
    void Advance(uint32_t frames) {
        while (frames > 0) {
            ASSERT_TRUE(output->WaitForQueue(WavePlayer::kBuffers, kWait));
            const uint32_t n = std::min(frames, player->BufferFrames());
            output->Advance(n);
            frames -= n;
        }
    }

    // What the main window does with the player's posts: a stop runs Stop.
    std::vector<PostedCommand> Pump() {
        std::vector<PostedCommand> posts = env.poster.Take();
        for (const PostedCommand& post : posts)
            if (post.id == cmd::kStopPlay || post.id == cmdid::kStop) player->Stop();
        return posts;
    }

    static bool Has(const std::vector<PostedCommand>& posts, uint32_t id, int64_t param = -1) {
        for (const PostedCommand& post : posts)
            if (post.target == Target::MainWindow && post.id == id &&
                (param < 0 || post.param == param))
                return true;
        return false;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : env.ui.Messages())
            texts.push_back(message.text);
        return texts;
    }

    // The left samples the card played: the frame indices of the staircase.
    std::vector<int> PlayedLefts() const {
        const std::vector<int16_t> played = output->Played();
        std::vector<int> lefts;
        for (size_t i = 0; i < played.size(); i += 2)
            lefts.push_back(played[i]);
        return lefts;
    }

    // The card's frames cut into runs of consecutive frames: [first, last] each.
    std::vector<std::pair<int, int>> Runs() const {
        std::vector<std::pair<int, int>> runs;
        for (int left : PlayedLefts()) {
            if (!runs.empty() && left == runs.back().second + 1)
                runs.back().second = left;
            else
                runs.emplace_back(left, left);
        }
        return runs;
    }
};

TEST_F(PlayerTest, TheDeviceRateIsTheFileRateTimesTheSpeedTruncated) {
    struct Case {
        uint32_t fileRate;
        double speed;
        uint32_t deviceRate;
    };
    for (const Case& c : {Case{44100, 0.5, 22050}, Case{44100, 1.1, 48510},
                          Case{44100, 0.66, 29106}, Case{22050, 1.0, 22050}}) {
        Load(kLength, c.fileRate);
        player->SetSpeed(c.speed);
        player->Play();
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_EQ(output->OpenRate(), c.deviceRate) << c.speed;
        player->Stop();
    }
}

// Faster than the card goes is the play-speed message; any other refusal is the card's text.
TEST_F(PlayerTest, ARefusedOpenSaysWhyPostsStopAndKeepsTheRange) {
    struct Case {
        NullOutputSystem::Faults faults;
        double speed;
        std::string text;
    };
    const Case cases[] = {
        {RatesUpTo(44100), 1.1, WavePlayer::kSpeedRefused},
        {RatesUpTo(20000), 0.5, NullOutputSystem::kRateRefused},
        {Fault(&F::openError, "The device is busy."), 1.0, "The device is busy."},
        {Fault(&F::openError, "The device is busy."), 2.0, WavePlayer::kSpeedRefused},
    };
    for (const Case& c : cases) {
        output->SetFaults(c.faults);
        player->SetRange(3000, 9000);
        player->SetSpeed(c.speed);
        const size_t before = Texts().size();
        player->Play();
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), before + 1);
        EXPECT_EQ(texts.back(), c.text);
        EXPECT_TRUE(Has(env.poster.Take(), cmdid::kStop));
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_FALSE(output->IsOpen());
        EXPECT_EQ(player->Start(), 3000u);
        EXPECT_EQ(player->End(), 9000u);
    }
}

TEST_F(PlayerTest, AStartAtTheEndPostsStopWithoutOpening) {
    player->SetStartPercent(100);
    EXPECT_EQ(player->Start(), kLength);
    player->Play();
    EXPECT_TRUE(Has(env.poster.Take(), cmdid::kStop));
    EXPECT_EQ(output->Opens(), 0);
    EXPECT_FALSE(player->IsPlaying());
}

// The position is what is heard: the card's latency is behind what it consumed. A stop keeps
// the heard position as the next start and the same end.
TEST_F(PlayerTest, StopAndPlayResumeWhereItWasHeardUpToTheSameEnd) {
    for (uint32_t latency : {0u, 300u}) {
        output->SetLatency(latency);
        output->ClearPlayed();
        player->SetRange(2000, 15000);
        player->Play();
        Advance(5000);
        EXPECT_EQ(player->GetPosition(), 2000 + 5000 - latency);
        player->Stop();
        EXPECT_EQ(player->Start(), 7000 - latency);
        EXPECT_EQ(player->End(), 15000u);
        output->ClearPlayed();
        player->Play();
        Advance(100);
        const std::vector<int> lefts = PlayedLefts();
        ASSERT_EQ(lefts.size(), 100u);
        EXPECT_EQ(lefts.front(), int(7000 - latency));
        EXPECT_EQ(lefts.back(), int(7099 - latency));
        player->Stop();
        EXPECT_EQ(player->End(), 15000u);
    }
}

// Played to the end, the wave is heard whole and in order, the end is posted once, and the
// next Play finds the start at the end.
TEST_F(PlayerTest, PlayingToTheEndPostsTheEndOnceAndThenPlayStopsAtOnce) {
    player->Play();
    int ends = 0;
    for (uint32_t played = 0; played < kLength + 4000; played += 1000) {
        Advance(1000);
        for (const PostedCommand& post : env.poster.Take())
            ends += post.id == cmd::kStopPlay;
        if (player->GetPosition() < kLength) {
            EXPECT_EQ(ends, 0);
        }
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(player->IsPlaying());  // until the window answers the post
    player->Stop();
    EXPECT_EQ(player->Start(), kLength);
    const std::vector<int> lefts = PlayedLefts();
    ASSERT_GE(lefts.size(), kLength);
    for (uint32_t i = 0; i < kLength; ++i)
        ASSERT_EQ(lefts[i], StairLeft(i)) << i;

    player->Play();
    EXPECT_TRUE(Has(env.poster.Take(), cmdid::kStop));
    EXPECT_EQ(output->Opens(), 1);
}

// A loop wraps to its start by resetting the card: every pass begins at the loop start and
// runs on without a gap or a repeat past the end of the range, for as long as it plays.
TEST_F(PlayerTest, ALoopRepeatsTheRangeWithNothingLostOrDoubled) {
    for (uint32_t latency : {0u, 500u}) {
        output->SetLatency(latency);
        output->ClearPlayed();
        player->SetRange(1000, 5000);
        player->StartPlay(true);
        Advance(20000);
        EXPECT_FALSE(Has(env.poster.Take(), cmd::kStopPlay));
        const auto runs = Runs();
        ASSERT_GE(runs.size(), 4u) << latency;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, 1000) << i;
            if (i + 1 == runs.size()) break;
            // The card hears past the end only until the feeder sees the position there.
            EXPECT_GE(runs[i].second, 4999) << i;
            EXPECT_LT(runs[i].second, int(5000 + latency + 2 * player->BufferFrames())) << i;
        }
        EXPECT_TRUE(player->Loops());
        player->Stop();
        EXPECT_TRUE(player->Loops());  // the last playback looped
    }
}

TEST_F(PlayerTest, TheRangeRulesStoppedAndPlaying) {
    player->SetRange(9000, 2000);
    EXPECT_EQ(player->Start(), 2000u);
    EXPECT_EQ(player->LoopStart(), 2000u);
    EXPECT_EQ(player->End(), 9000u);
    // Shorter than 1000 frames, or past the end: nothing changes.
    for (auto [a, b] :
         {std::pair<uint32_t, uint32_t>{100, 1099}, {0, kLength + 1}, {kLength + 1, 0}}) {
        player->SetRange(a, b);
        EXPECT_EQ(player->Start(), 2000u);
        EXPECT_EQ(player->End(), 9000u);
    }
    player->SetRange(100, 1100);
    EXPECT_EQ(player->Start(), 100u);
    EXPECT_EQ(player->End(), 1100u);
    player->SetStartPercent(33);
    EXPECT_EQ(player->Start(), kLength / 100 * 33);
    EXPECT_EQ(player->End(), kLength);

    // Playing once through: only the loop start moves, the pass keeps its end.
    player->SetRange(2000, 9000);
    player->Play();
    player->SetRange(4000, 12000);
    EXPECT_EQ(player->Start(), 2000u);
    EXPECT_EQ(player->End(), 9000u);
    EXPECT_EQ(player->LoopStart(), 4000u);
    player->Stop();

    // Looping: the end moves too, and the next wrap goes to the new start.
    player->SetRange(2000, 4000);
    player->StartPlay(true);
    Advance(1000);
    player->SetRange(6000, 8000);
    EXPECT_EQ(player->End(), 8000u);
    EXPECT_EQ(player->Start(), 2000u);
    output->ClearPlayed();
    Advance(8000);
    // The running pass now ends at the new end, then wraps to the new start.
    const auto runs = Runs();
    ASSERT_GE(runs.size(), 3u);
    EXPECT_GE(runs[0].second, 7999);
    EXPECT_EQ(runs[1].first, 6000);
    EXPECT_GE(runs[1].second, 7999);
    player->Stop();
}

// A new speed while playing goes on from where it was, at the new rate, looping as before.
TEST_F(PlayerTest, ASpeedChangeWhilePlayingRestartsWhereItWas) {
    player->SetRange(1000, 15000);
    player->StartPlay(true);
    Advance(3000);
    const uint32_t position = player->GetPosition();
    player->SetSpeed(0.5);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->Loops());
    EXPECT_EQ(output->OpenRate(), 22050u);
    EXPECT_EQ(player->Start(), position);
    EXPECT_EQ(output->Opens(), 2);
    player->Stop();
}

TEST_F(PlayerTest, TheVolumeWhenStoppedOpensTheCardBrieflyAndIsHeardLater) {
    player->SetVolume(0x8000FFFFu);  // right at half
    EXPECT_EQ(output->Opens(), 1);
    EXPECT_EQ(output->Closes(), 1);
    EXPECT_FALSE(output->IsOpen());
    EXPECT_EQ(output->OpenRate(), 44100u);
    EXPECT_EQ(player->GetVolume(), 0x8000FFFFu);
    EXPECT_FALSE(output->IsOpen());

    player->Play();
    Advance(2000);
    const std::vector<int16_t> played = output->Played();
    ASSERT_GE(played.size(), 2u * 2000);
    EXPECT_EQ(played[2 * 1500], StairLeft(1500));
    EXPECT_EQ(played[2 * 1500 + 1], int16_t(StairRight(1500) * 0x8000 / 65535));
    player->SetVolume(0xFFFFFFFFu);
    EXPECT_EQ(player->GetVolume(), 0xFFFFFFFFu);
    player->Stop();
}

TEST_F(PlayerTest, TheDeviceSettingChoosesAUsableDeviceOrTheDefault) {
    output = std::make_unique<NullOutputSystem>(std::vector<std::string>{"Card A", "Card B"});
    Load(kLength);
    for (auto [dev, made] : {std::pair<int, int>{0, 0}, {1, 1}, {2, -1}, {-1, -1}}) {
        env.profile->WriteInt("Play", "Dev", dev);
        player->Play();
        EXPECT_TRUE(player->IsPlaying()) << dev;
        EXPECT_EQ(output->LastDeviceAsked(), dev);
        EXPECT_EQ(output->LastDeviceMade(), made);
        player->Stop();
    }
}

// Milliseconds at 44.1 kHz whatever the wave's rate; out of the option page's range it is
// held to 10 … 600.
TEST_F(PlayerTest, TheBufferLengthComesFromTheSetting) {
    struct Case {
        std::string setting;
        uint32_t frames;
    };
    Profile fresh(env.dir / "fresh.ini");
    Services services = env.services();
    services.profile = &fresh;
    EXPECT_EQ(WavePlayer(*output, reader, services).BufferFrames(), 2205u);
    for (const Case& c :
         {Case{"30", 1323}, Case{"600", 26460}, Case{"0", 441}, Case{"5000", 26460}}) {
        env.profile->WriteString("Play", "BufSize", c.setting);
        Load(kLength, 22050);
        EXPECT_EQ(player->BufferFrames(), c.frames) << c.setting;
    }
}

TEST_F(PlayerTest, TheStateIndicatorAndTheMonitorFollowPlayback) {
    QueuePoster ticks;
    TickThread monitor;
    monitor.Setup(&ticks, Target::VisualWindow, cmd::kMonitorTick, 26);
    player->SetMonitor(&monitor);
    env.poster.Take();
    player->Play();
    EXPECT_TRUE(monitor.Running());
    EXPECT_TRUE(Has(env.poster.Take(), cmd::kPlayState, WavePlayer::kPlaying));
    player->StartPlay(true);
    const auto posts = env.poster.Take();
    EXPECT_TRUE(Has(posts, cmd::kPlayState, WavePlayer::kStopped));
    EXPECT_TRUE(Has(posts, cmd::kPlayState, WavePlayer::kLoopPlaying));
    player->Stop();
    EXPECT_FALSE(monitor.Running());
    EXPECT_TRUE(Has(env.poster.Take(), cmd::kPlayState, WavePlayer::kStopped));
    player->Detach();
    EXPECT_TRUE(Has(env.poster.Take(), cmd::kPlayState, WavePlayer::kNoFile));
    EXPECT_EQ(player->GetPosition(), 0u);
    player->Play();
    EXPECT_EQ(output->Opens(), 2);
    player->SetMonitor(nullptr);
}

// The play monitor's ticks come from a thread whose scheduling the setting Play/Priority
// chooses when playback starts: below normal is a nice level 5 above the program's, normal
// leaves it, the highest levels take round-robin real-time scheduling where it is allowed.
TEST_F(PlayerTest, ThePlayTimerPriorityIsTheTickThreadsScheduling) {
    struct SchedulingSeen : Poster {
        std::atomic<int> nice{INT_MIN};
        std::atomic<int> policy{-1};
        void Post(Target, uint32_t, int64_t) override {
            nice.store(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))));
            policy.store(sched_getscheduler(0));
        }
    };
    const int base = getpriority(PRIO_PROCESS, 0);
    // Whether this user may have real-time scheduling at all.
    bool realTimeAllowed = false;
    std::thread([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        realTimeAllowed = pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
    }).join();
    for (int setting : {0, 1, 3}) {
        env.profile->WriteInt("Play", "Priority", setting);
        SchedulingSeen seen;
        TickThread monitor;
        monitor.Setup(&seen, Target::VisualWindow, cmd::kMonitorTick, 1);
        player->SetMonitor(&monitor);
        player->Play();
        for (int i = 0; i < 2000 && seen.nice.load() == INT_MIN; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player->Stop();
        player->SetMonitor(nullptr);
        if (setting == 0) {
            EXPECT_EQ(seen.nice.load(), std::min(base + 5, 19));
        }
        if (setting == 1) {
            EXPECT_EQ(seen.nice.load(), base);
            EXPECT_EQ(seen.policy.load(), SCHED_OTHER);
        }
        if (setting == 3 && realTimeAllowed) {
            EXPECT_EQ(seen.policy.load(), SCHED_RR);
        }
    }
}

// ---- a card that fails ----

// Even when the card reports errors on the way out, it is closed: the next start finds it
// free. The first error is shown, once.
TEST_F(PlayerTest, StopClosesTheCardEvenWhenResetAndCloseReportErrors) {
    F faults = Fault(&F::resetError, "Reset failed.");
    faults.closeError = "Close failed.";
    output->SetFaults(faults);
    player->Play();
    Advance(1000);
    EXPECT_EQ(player->GetPosition(), 1000u);
    player->Stop();
    EXPECT_FALSE(output->IsOpen());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Reset failed."});
    EXPECT_EQ(player->Start(), 1000u);
    output->SetFaults({});
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(output->Opens(), 2);
    player->Stop();
}

// A card that goes away while playing: the feeder stops waiting for buffers that never come
// back, playback stops with the card's text shown once, and the next Play starts afresh.
TEST_F(PlayerTest, ACardThatGoesAwayStopsPlaybackWithItsTextOnce) {
    player->Play();
    Advance(2000);
    EXPECT_EQ(player->GetPosition(), 2000u);
    env.poster.Take();
    output->GoAway("The sound server went away.");
    output->Advance(1000);  // nothing more is played
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!env.poster.Contains(Target::MainWindow, cmd::kStopPlay) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto posts = Pump();
    EXPECT_TRUE(Has(posts, cmd::kStopPlay));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(Has(env.poster.Take(), cmd::kPlayState, WavePlayer::kStopped));
    EXPECT_EQ(Texts(), std::vector<std::string>{"The sound server went away."});
    EXPECT_FALSE(output->IsOpen());
    EXPECT_EQ(player->Start(), 2000u);

    output->ClearPlayed();
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    Advance(500);
    EXPECT_EQ(PlayedLefts().front(), 2000);
    player->Stop();
    EXPECT_EQ(Texts().size(), 1u);
}

// A card that will not take a buffer ends the playback it began, with its text, once.
TEST_F(PlayerTest, ARefusedWriteEndsPlaybackWithTheCardsText) {
    output->SetFaults(Fault(&F::writeError, "The buffer was refused."));
    player->Play();
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!env.poster.Contains(Target::MainWindow, cmd::kStopPlay) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Pump();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(output->IsOpen());
    EXPECT_EQ(Texts(), std::vector<std::string>{"The buffer was refused."});
}

// No card at all: each play command says so once; positions, ticks and the volume stay
// silent, and nothing else breaks.
TEST_F(PlayerTest, WithoutAnyCardAPlayCommandSaysSoOnce) {
    output = std::make_unique<NullOutputSystem>(std::vector<std::string>{});
    Load(kLength);
    player->Play();
    EXPECT_EQ(Texts(), std::vector<std::string>{NullOutputSystem::kNoDevice});
    EXPECT_TRUE(Has(Pump(), cmdid::kStop));
    for (int tick = 0; tick < 50; ++tick)
        EXPECT_EQ(player->GetPosition(), 0u);
    player->SetVolume(0x10001000u);
    EXPECT_EQ(player->GetVolume(), 0u);
    player->SetSpeed(2.0);
    Pump();
    EXPECT_EQ(Texts().size(), 1u);
    player->StartPlay(true);
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
