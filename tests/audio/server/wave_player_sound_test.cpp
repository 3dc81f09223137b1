// The player through the real sound stack: its queue, end test and wrap heard at the null
// sink's monitor. The waves say which frame each sample is, so the recording tells what was
// heard in what order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/portaudio/portaudio_system.h"
#include "audio/wave_player.h"
#include "core/platform/command_ids.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_reader.h"
#include "sdk/frame_effect.h"
#include "tests/audio/server/waiting.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando {
namespace {

using test::FindSignal;
using test::Mismatches;
using test::MonitorRecording;
using test::PulseServer;
using test::Seconds;
using test::WaitUntil;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBufferFrames = 2205;  // the default 50 ms buffers
// Past the end the player plays on until a buffer comes back and its end test looks (up to a
// buffer), and until the stop it posts has arrived (a busy machine may take a while).
constexpr long kOvershoot = 2 * kBufferFrames + kRate / 20;

// Frame i of wave `id`: left 1 + i mod 30,000, right -(1 + 100 id + i / 30,000). Never silent.
std::vector<int16_t> Numbered(uint32_t frames, int id) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<int16_t>(1 + i % 30000);
        samples[2 * i + 1] = static_cast<int16_t>(-(1 + 100 * id + int(i / 30000)));
    }
    return samples;
}

// A stretch of consecutive frames of one wave, and the silent frames before it.
struct Stretch {
    int id;
    long first;
    long last;
    long silenceBefore;
};

// The recording read as frame numbers of Numbered waves.
std::vector<Stretch> Stretches(const std::vector<int16_t>& heard) {
    std::vector<Stretch> runs;
    long silence = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2) {
        if (heard[i] == 0 && heard[i + 1] == 0) {
            ++silence;
            continue;
        }
        const int high = -heard[i + 1] - 1;
        const int id = high / 100;
        const long frame = long(high % 100) * 30000 + heard[i] - 1;
        if (!runs.empty() && silence == 0 && runs.back().id == id && runs.back().last + 1 == frame)
            runs.back().last = frame;
        else
            runs.push_back({id, frame, frame, silence});
        silence = 0;
    }
    return runs;
}

std::string Describe(const std::vector<Stretch>& runs) {
    std::string text;
    for (const Stretch& run : runs)
        text += "[" + std::to_string(run.silenceBefore) + " silent] " + std::to_string(run.id) +
                ":" + std::to_string(run.first) + ".." + std::to_string(run.last) + "\n";
    return text;
}

// Halves both channels: what the preview hook hears instead of the wave.
struct Halving : FrameEffect {
    void Start() override {}
    void ProcessFrame(StereoFrame* frame) override {
        frame->left *= 0.5f;
        frame->right *= 0.5f;
    }
};

class PlayerSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.StartError();
        output_ = std::make_unique<PortAudioSystem>();
        const std::vector<std::string> names = output_->UsableDevices();
        const auto pulse = std::find(names.begin(), names.end(), "pulse");
        ASSERT_NE(pulse, names.end());
        env_.profile->WriteInt("Play", "Dev", int(pulse - names.begin()));
        recording_ = std::make_unique<MonitorRecording>();
        ASSERT_TRUE(recording_->Started());
    }
    void TearDown() override { player_.reset(); }

    void Load(uint32_t frames, int id = 0) {
        player_.reset();
        const std::string path = env_.dir / ("w" + std::to_string(id) + ".wav");
        test::WriteWave16(path, 2, kRate, Numbered(frames, id));
        ASSERT_TRUE(reader_.Open(path, nullptr));
        player_ = std::make_unique<WavePlayer>(*output_, reader_, env_.services());
        player_->Attach();
        player_->SetRange(0, frames);
    }

    // What the main window does with the player's posts: a stop runs Stop.
    void Pump() {
        for (const PostedCommand& post : env_.poster.Take())
            if (post.id == cmd::kStopPlay || post.id == cmdid::kStop) player_->Stop();
    }

    // Lets the player run, doing the main window's part, for `seconds` or until it stops.
    bool RunFor(double seconds) {
        const auto start = test::Clock::now();
        return WaitUntil(
            [&] {
                Pump();
                return !player_->IsPlaying() || Seconds(start) > seconds;
            },
            seconds + 3);
    }
    bool RunToTheEnd(double seconds) { return RunFor(seconds) && !player_->IsPlaying(); }

    // The recording once what was heard has reached the monitor.
    std::vector<int16_t> Heard() {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return recording_->Stop();
    }

    PulseServer server_;  // before PortAudio initialises, so that ALSA finds it
    test::TestEnv env_;
    std::unique_ptr<PortAudioSystem> output_;
    std::unique_ptr<MonitorRecording> recording_;
    WaveFileReader reader_;
    std::unique_ptr<WavePlayer> player_;
};

TEST_F(PlayerSoundTest, PlayAllIsHeardWholeToTheLastFrame) {
    Load(kRate);
    player_->Stop();
    player_->SetRange(0, kRate);
    player_->Play();
    player_->SetToEndOfFile();
    ASSERT_TRUE(RunToTheEnd(3));
    const std::vector<Stretch> runs = Stretches(Heard());
    ASSERT_EQ(runs.size(), 1u) << Describe(runs);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[0].last, long(kRate) - 1);
}

TEST_F(PlayerSoundTest, ARegionPlaysFromItsStartPastItsEnd) {
    Load(kRate);
    player_->SetRange(10000, 30000);
    player_->StartPlay(false);
    ASSERT_TRUE(RunToTheEnd(3));
    const std::vector<Stretch> runs = Stretches(Heard());
    ASSERT_EQ(runs.size(), 1u) << Describe(runs);
    EXPECT_EQ(runs[0].first, 10000);
    EXPECT_GE(runs[0].last, 30000 - 1);
    EXPECT_LT(runs[0].last, 30000 + kOvershoot);
}

TEST_F(PlayerSoundTest, StopAndPlayResumeNearTheStopPoint) {
    Load(2 * kRate);
    player_->Play();
    ASSERT_FALSE(RunFor(0.4) && !player_->IsPlaying());
    player_->Stop();
    const uint32_t resume = player_->Start();
    player_->Play();
    ASSERT_TRUE(RunToTheEnd(3));
    const std::vector<Stretch> runs = Stretches(Heard());
    ASSERT_EQ(runs.size(), 2u) << Describe(runs);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[1].first, long(resume));
    // The position last read may be a buffer old: a little is heard again, nothing skipped.
    EXPECT_LE(runs[1].first, runs[0].last + 1);
    EXPECT_GT(runs[1].first, runs[0].last - long(kBufferFrames) - long(kRate / 50));
    EXPECT_EQ(runs[1].last, long(2 * kRate) - 1);
}

TEST_F(PlayerSoundTest, ALoopWrapsToItsStartWithoutAGap) {
    Load(kRate);
    const long a = 5000;
    const long b = a + kRate * 3 / 10;
    player_->SetRange(uint32_t(a), uint32_t(b));
    player_->StartPlay(true);
    ASSERT_FALSE(RunFor(1.4) && !player_->IsPlaying());
    player_->Stop();
    const std::vector<Stretch> runs = Stretches(Heard());
    ASSERT_GE(runs.size(), 4u) << Describe(runs);
    long shortest = kRate;
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, a) << Describe(runs);
        if (i + 1 < runs.size()) {
            EXPECT_GE(runs[i].last, b - 1) << Describe(runs);
            EXPECT_LT(runs[i].last, b + kOvershoot) << Describe(runs);
        }
        if (i > 0) {
            EXPECT_LT(runs[i].silenceBefore, long(kRate / 20)) << Describe(runs);
            shortest = std::min(shortest, runs[i].silenceBefore);
        }
    }
    // A wrap adds no silence of the stream's own; the server's mixing period (5 ms for the
    // monitor's recorder) may, more so on a busy machine, but not at every wrap.
    EXPECT_LT(shortest, long(kRate / 100)) << Describe(runs);
}

TEST_F(PlayerSoundTest, HalfSpeedPlaysForTwiceTheTime) {
    Load(kRate);
    player_->SetSpeed(0.5);
    player_->SetRange(0, kRate / 2);
    const auto start = test::Clock::now();
    player_->Play();
    ASSERT_TRUE(RunToTheEnd(3));
    EXPECT_NEAR(Seconds(start), 1.0, 0.2);
    // The monitor at 44.1 kHz holds the stream resampled from 22,050 Hz: twice the frames.
    const std::vector<int16_t> heard = Heard();
    long first = -1;
    long last = -1;
    for (size_t i = 0; i < heard.size(); i += 2) {
        if (heard[i] == 0) continue;
        if (first < 0) first = long(i / 2);
        last = long(i / 2);
    }
    ASSERT_GE(first, 0);
    EXPECT_NEAR(double(last - first), double(kRate), kRate * 0.02 + kOvershoot * 2);
}

// What the reader gives is heard exactly, through the volume or the preview hook.
TEST_F(PlayerSoundTest, VolumeAndThePreviewHookChangeWhatIsHeard) {
    Halving halving;
    struct Case {
        const char* what;
        uint32_t volume;
        FrameEffect* hook;
        int leftDivisor;
        int rightDivisor;
    };
    for (const Case& c : {Case{"volume", 0x4000u << 16 | 0x8000u, nullptr, 2, 4},
                          Case{"preview", 0xFFFFFFFFu, &halving, 2, 2}}) {
        SCOPED_TRACE(c.what);
        Load(kRate / 2);
        player_->SetVolume(c.volume);
        EXPECT_EQ(player_->GetVolume(), c.volume);
        reader_.SetPreview(c.hook, WaveFileReader::kBoth, nullptr);
        if (!recording_) recording_ = std::make_unique<MonitorRecording>();
        player_->Play();
        ASSERT_TRUE(RunToTheEnd(3));
        reader_.SetPreview(nullptr, WaveFileReader::kBoth, nullptr);
        player_->SetVolume(0xFFFFFFFFu);
        const std::vector<int16_t> heard = Heard();
        recording_.reset();
        std::vector<int16_t> expected = Numbered(kRate / 2, 0);
        for (size_t i = 0; i < expected.size(); i += 2) {
            expected[i] = static_cast<int16_t>(expected[i] / c.leftDivisor);
            expected[i + 1] = static_cast<int16_t>(expected[i + 1] / c.rightDivisor);
        }
        const long at = FindSignal(heard, expected, 1);
        ASSERT_GE(at, 0);
        EXPECT_EQ(Mismatches(heard, size_t(at), expected, 1), 0u);
    }
}

// An edit stops the player, the store moves to the new version and the player is attached
// to it again: the new wave is heard from its start, nothing of the old one after it.
TEST_F(PlayerSoundTest, AnEditWhilePlayingGoesOnWithTheNewWave) {
    Load(2 * kRate, 1);
    player_->Play();
    ASSERT_FALSE(RunFor(0.3) && !player_->IsPlaying());
    player_->Stop();
    const std::string path = env_.dir / "edited.wav";
    test::WriteWave16(path, 2, kRate, Numbered(kRate / 2, 2));
    ASSERT_TRUE(reader_.Open(path, nullptr));
    player_->Attach();
    player_->SetRange(0, kRate / 2);
    player_->Play();
    ASSERT_TRUE(RunToTheEnd(3));
    const std::vector<Stretch> runs = Stretches(Heard());
    ASSERT_EQ(runs.size(), 2u) << Describe(runs);
    EXPECT_EQ(runs[0].id, 1);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[1].id, 2);
    EXPECT_EQ(runs[1].first, 0);
    EXPECT_EQ(runs[1].last, long(kRate / 2) - 1);
}

}  // namespace
}  // namespace orvando
