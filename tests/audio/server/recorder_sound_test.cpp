// The recorder through the real sound stack: a known wave is played into the test server's
// null sink, and the recorder takes the sink's monitor (a source like any microphone) through
// PortAudio. The wave's every frame says which it is, so the take must hold it sample for
// sample once its offset is found.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/portaudio/portaudio_input_system.h"
#include "audio/portaudio/portaudio_system.h"
#include "audio/recorder.h"
#include "core/platform/command_ids.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_writer.h"
#include "tests/audio/server/waiting.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando {
namespace {

using test::FindSignal;
using test::Mismatches;
using test::PulseServer;
using test::SinkPlayback;
using test::WaitUntil;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kBuffer = Recorder::kBufferFrames;

// Frame i of wave `id`: left 1 + i mod 30,000, right -(1 + 100 id + i / 30,000). Never silent.
std::vector<int16_t> Numbered(uint32_t frames, int id) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<int16_t>(1 + i % 30000);
        samples[2 * i + 1] = static_cast<int16_t>(-(1 + 100 * id + int(i / 30000)));
    }
    return samples;
}

size_t Index(const std::vector<std::string>& names, const std::string& name) {
    return size_t(std::find(names.begin(), names.end(), name) - names.begin());
}

class RecorderSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.StartError();
        input_ = std::make_unique<PortAudioInputSystem>();
        output_ = std::make_unique<PortAudioSystem>();
        const std::vector<std::string> inputs = input_->UsableDevices();
        const size_t in = Index(inputs, "pulse");
        ASSERT_LT(in, inputs.size());
        const std::vector<std::string> outputs = output_->UsableDevices();
        const size_t out = Index(outputs, "pulse");
        ASSERT_LT(out, outputs.size());
        env_.profile->WriteInt("Play", "Dev", int(out));
        path_ = env_.dir / "RecFile.wav";
        ASSERT_TRUE(writer_.Open(path_, nullptr));
        recorder_ = std::make_unique<Recorder>(*input_, *output_, writer_, env_.services());
        recorder_->SetDevice(int32_t(in));
    }
    void TearDown() override { recorder_.reset(); }

    // The recording window's part: the time display (which may stop the recording). Without
    // monitoring, each post is a buffer of the take.
    void Pump() {
        for (const PostedCommand& post : env_.poster.Take())
            if (post.target == Target::RecordingWindow && post.id == cmd::kRecordTime) {
                ++buffers_;
                recorder_->OnTimeDisplay();
            }
    }
    // Does the window's part for `seconds`, or until `done`.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        return WaitUntil(
            [&] {
                Pump();
                return done();
            },
            seconds);
    }
    void RunFor(double seconds) {
        const auto start = test::Clock::now();
        RunUntil([&] { return test::Seconds(start) > seconds; }, seconds + 1);
    }

    // Plays `wave` into the sink while recording, with a little of the monitor's silence on
    // either side.
    void RecordWhilePlaying(const std::vector<int16_t>& wave) {
        RunFor(0.1);
        SinkPlayback playback(wave);
        ASSERT_TRUE(
            RunUntil([&] { return playback.Wait(0); }, double(wave.size() / 2) / kRate + 3));
        RunFor(0.15);
    }

    // The take's samples, after checking that the header describes the file.
    std::vector<int16_t> Take() {
        const std::string bytes = test::ReadAll(path_);
        EXPECT_GE(bytes.size(), 44u);
        if (bytes.size() < 44) return {};
        EXPECT_EQ(test::Le32(bytes, 40), bytes.size() - 44);
        EXPECT_EQ(test::Le32(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(test::Le32(bytes, 24), kRate);
        return test::ReadWave16(path_);
    }

    static void ExpectHeld(const std::vector<int16_t>& take, const std::vector<int16_t>& wave) {
        const long offset = FindSignal(take, wave);
        ASSERT_GE(offset, 0) << "the wave is not in the take";
        EXPECT_EQ(Mismatches(take, size_t(offset), wave), 0u);
    }

    PulseServer server_;  // before PortAudio initialises, so that ALSA finds it
    test::TestEnv env_;
    std::unique_ptr<PortAudioInputSystem> input_;
    std::unique_ptr<PortAudioSystem> output_;
    WaveFileWriter writer_{nullptr};
    std::string path_;
    std::unique_ptr<Recorder> recorder_;
    uint32_t buffers_ = 0;  // buffers the time display was told of
};

TEST_F(RecorderSoundTest, AShortTakeHoldsTheWave) {
    const std::vector<int16_t> wave = Numbered(kRate / 5, 1);
    recorder_->StartRecording();
    ASSERT_TRUE(recorder_->IsRecording());
    RecordWhilePlaying(wave);
    recorder_->StopRecording();
    Pump();
    const std::vector<int16_t> take = Take();
    EXPECT_EQ(take.size(), 2 * size_t(buffers_) * kBuffer);
    ExpectHeld(take, wave);
}

// The card's callback wakes the capture thread for the buffers it hands back: the thread
// does not find them by looking every so often.
TEST_F(RecorderSoundTest, ATakeAcrossSeveralStagingWritesHoldsTheWave) {
    const std::vector<int16_t> wave = Numbered(2 * kRate, 2);
    recorder_->StartRecording();
    RecordWhilePlaying(wave);
    recorder_->StopRecording();
    Pump();
    const std::vector<int16_t> take = Take();
    EXPECT_GE(take.size() / 2, 5 * size_t(Recorder::kStagingFrames));
    EXPECT_EQ(take.size(), 2 * size_t(buffers_) * kBuffer);
    ExpectHeld(take, wave);
    // One wake for each callback that hands buffers back (one or two of them here), and
    // hardly ever one at the longest wait.
    const Recorder::Wakes wakes = recorder_->CaptureWakes();
    EXPECT_GT(wakes.signalled, wakes.timedOut);
    EXPECT_LE(wakes.signalled + wakes.timedOut, 2 * uint64_t(buffers_) + 4);
}

// Stopped a few buffers after a staging write: those buffers are in the take too.
TEST_F(RecorderSoundTest, ATakeStoppedBuffersAfterAStagingWriteKeepsThem) {
    const std::vector<int16_t> wave = Numbered(kRate * 6 / 10, 3);
    recorder_->StartRecording();
    RunFor(0.05);
    SinkPlayback playback(wave);
    const uint32_t stopAt = 4 * Recorder::kBuffers + 5;
    ASSERT_TRUE(RunUntil([&] { return buffers_ >= stopAt; }, 5));
    recorder_->StopRecording();
    Pump();
    EXPECT_TRUE(playback.Wait(2));
    const std::vector<int16_t> take = Take();
    EXPECT_EQ(take.size(), 2 * size_t(buffers_) * kBuffer);
    EXPECT_NE(buffers_ % Recorder::kBuffers, 0u) << "a part block was written at the stop";
    ExpectHeld(take, wave);
    // The last buffers hold the monitor's silence after the wave; the last frame is there.
    EXPECT_EQ(take.size() / 2, size_t(buffers_) * kBuffer);
}

TEST_F(RecorderSoundTest, TheSecondTakeOfARunIsKeptAndTheHeaderDescribesOnlyIt) {
    const std::vector<int16_t> first = Numbered(kRate, 4);
    const std::vector<int16_t> second = Numbered(kRate / 4, 5);
    recorder_->StartRecording();
    RecordWhilePlaying(first);
    recorder_->StopRecording();
    Pump();
    buffers_ = 0;
    recorder_->StartRecording();
    RecordWhilePlaying(second);
    recorder_->StopRecording();
    Pump();
    const std::vector<int16_t> take = Take();
    EXPECT_EQ(take.size(), 2 * size_t(buffers_) * kBuffer);
    ExpectHeld(take, second);
    EXPECT_LT(FindSignal(take, first), 0) << "nothing of the first take is left";
    EXPECT_TRUE(recorder_->Recorded());
}

// The timer at 1 s: the recording stops by itself once the time shown passes it, a staging
// block after 1 s was captured; what was captured of the wave up to there is in the take.
TEST_F(RecorderSoundTest, TheTimerStopsTheTake) {
    env_.profile->WriteInt("Rec", "UseTimer", 1);
    env_.profile->WriteString("Rec", "TimerSec", "1");
    const std::vector<int16_t> wave = Numbered(2 * kRate, 6);
    recorder_->StartRecording();
    SinkPlayback playback(wave);
    ASSERT_TRUE(RunUntil([&] { return !recorder_->IsRecording(); }, 5));
    Pump();
    const std::vector<int16_t> take = Take();
    const size_t frames = take.size() / 2;
    EXPECT_EQ(frames, size_t(buffers_) * kBuffer);
    EXPECT_GT(frames, size_t(kRate + Recorder::kStagingFrames));
    EXPECT_LT(frames, size_t(kRate + Recorder::kStagingFrames) + 8 * kBuffer);
    const long offset = FindSignal(take, wave);
    ASSERT_GE(offset, 0);
    const std::vector<int16_t> heard(wave.begin(),
                                     wave.begin() + long(2 * (frames - size_t(offset))));
    EXPECT_EQ(Mismatches(take, size_t(offset), heard), 0u);
}

// The sound server goes away in the middle of a take: the recording stops by itself, says
// why, and what was captured before is a whole wave.
TEST_F(RecorderSoundTest, AnInputThatGoesAwayEndsTheTakeAndKeepsIt) {
    const std::vector<int16_t> wave = Numbered(kRate / 2, 8);
    recorder_->StartRecording();
    RecordWhilePlaying(wave);
    ASSERT_TRUE(recorder_->IsRecording());
    server_.Stop();
    ASSERT_TRUE(RunUntil([&] { return !recorder_->IsRecording(); }, 5));
    ASSERT_EQ(env_.ui.Messages().size(), 1u);
    EXPECT_EQ(env_.ui.Messages()[0].text.rfind("The recording has stopped: The sound input has "
                                               "stopped working",
                                               0),
              0u)
        << env_.ui.Messages()[0].text;
    EXPECT_TRUE(recorder_->Recorded());
    const std::vector<int16_t> take = Take();
    EXPECT_EQ(take.size() % (2 * kBuffer), 0u);
    ExpectHeld(take, wave);
}

// Monitor thru plays the input on the other sink: there it is heard whole, sample for sample,
// half a ring after it reached the first sink (the two monitors are lined up by the frames
// each had given at one moment; the latencies of the input and the output only add to the
// half ring, and little: 213 ms here against the half ring's 209 ms).
TEST_F(RecorderSoundTest, MonitorThruIsHeardAtTheOtherSinkHalfARingLater) {
    // The recorder's output goes to thru_sink, so that it does not hear itself.
    ::setenv("PULSE_SINK", "thru_sink", 1);
    test::MonitorRecording direct("test_sink.monitor");
    test::MonitorRecording thru("thru_sink.monitor");
    ASSERT_TRUE(direct.Started());
    ASSERT_TRUE(thru.Started());
    recorder_->SetMonitorThru(true);
    recorder_->StartMonitoring();
    ASSERT_TRUE(recorder_->IsRunning());
    const std::vector<int16_t> wave = Numbered(kRate, 7);
    RunFor(0.3);
    const long directAtMark = long(direct.Frames());
    const long thruAtMark = long(thru.Frames());
    {
        SinkPlayback playback(wave);
        ASSERT_TRUE(RunUntil([&] { return playback.Wait(0); }, 4));
    }
    RunFor(Recorder::kThruDelay * double(kBuffer) / kRate + 0.5);
    recorder_->StopMonitoring();
    ::unsetenv("PULSE_SINK");
    const std::vector<int16_t> heard = thru.Stop();
    const std::vector<int16_t> played = direct.Stop();
    ExpectHeld(heard, wave);
    EXPECT_TRUE(env_.ui.Messages().empty());
    const long heardAt = FindSignal(heard, wave);
    const long playedAt = FindSignal(played, wave);
    ASSERT_GE(playedAt, 0);
    ASSERT_GE(heardAt, 0);
    const long delay = (heardAt - thruAtMark) - (playedAt - directAtMark);
    // Within the 5 ms the monitors' reads are apart.
    EXPECT_GE(delay, long(Recorder::kThruDelay * kBuffer) - long(kRate / 200))
        << "heard " << delay * 1000 / long(kRate) << " ms after it was played";
    // Half a ring, not the whole one: the queue's arithmetic, whatever the machine's speed.
    EXPECT_LT(delay, long((Recorder::kThruDelay + Recorder::kBuffers / 4) * kBuffer))
        << "heard " << delay * 1000 / long(kRate) << " ms after it was played";
    RecordProperty("thru_delay_ms", std::to_string(delay * 1000 / long(kRate)));
}

}  // namespace
}  // namespace orvando
