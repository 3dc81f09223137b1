// The play control bar in the real window over the real sound stack: its buttons, speed box
// and volume slider heard at the private server's null sink.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/command_ids.h"
#include "audio/portaudio/portaudio_system.h"
#include "audio/wave_player.h"
#include "tests/support/pulse_server.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/bar_slider.h"
#include "ui/play_control_bar.h"
#include "ui/time_display.h"
#include "view/play_bar_model.h"

namespace orvando::test {
namespace {

// Plays a one-second stereo ramp through the window's play bar, records what reaches the sink, and
// compares the recording with the samples it should hold. The fixture starts the server, picks the
// output device, starts the window and opens the ramp. Each test then starts its recording before
// it clicks play, so the beginning of the sound is not missed. It pumps events until the player
// stops and collects the recording last.
constexpr uint32_t kRate = 44100;

// Loud and never silent, every frame different from its neighbours: a ramp on the left, its
// mirror on the right.
std::vector<int16_t> Ramp(uint32_t frames) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t i = 0; i < frames; ++i) {
        // The left side runs from 2000 to 21999 and starts again at 2000 on frame 20000, so both
        // sides stay inside 16 bits.
        samples[2 * i] = static_cast<int16_t>(2000 + i % 20000);
        samples[2 * i + 1] = static_cast<int16_t>(-2000 - int(i % 20000));
    }
    return samples;
}

// Counts frames by their left sample alone; an incomplete last frame is ignored.
size_t Loud(const std::vector<int16_t>& heard) {
    size_t frames = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2)
        frames += std::abs(heard[i]) > 100;
    return frames;
}

struct PlayBarSoundTest : FrameFixture {
    // Members are destroyed in reverse order, so the server also outlives the output.
    PulseServer server;  // before PortAudio initialises
    std::unique_ptr<PortAudioSystem> output;
    std::vector<int16_t> wave = Ramp(kRate);

    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(server.Running()) << server.StartError();
        output = std::make_unique<PortAudioSystem>();
        const std::vector<std::string> names = output->UsableDevices();
        const auto pulse = std::find(names.begin(), names.end(), "pulse");
        ASSERT_NE(pulse, names.end());
        // The setting holds the device's position in the list of usable devices, not its name.
        env.profile->WriteInt("Play", "Dev", int(pulse - names.begin()));
        env.profile->WriteInt("Play", "OpenSoonPlay", 0);
        Start(output.get());
        WriteWave16(env.dir / "ramp.wav", 2, kRate, wave);
        Open(env.dir / "ramp.wav");
    }
    void TearDown() override {
        FrameFixture::TearDown();
        // The window was started with a bare pointer to the output, so the output goes only after
        // the fixture's own teardown.
        output.reset();
    }
    PlayControlBar& Bar() { return *frame->PlayBar(); }
    WavePlayer& Player() { return *Doc().Player(); }
    void Click(uint32_t command) {
        QAbstractButton* button = Bar().Button(command);
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Runs the window until the player has stopped by itself (at most `seconds`); how long
    // it played.
    double PlayToTheEnd(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        const auto elapsed = [&] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        // Running out of time is not reported here, so a caller that cares must check IsPlaying
        // afterwards.
        while (Player().IsPlaying() && elapsed() < seconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Taken before the extra rounds below, whose sleeps alone would add 100 ms.
        const double played = elapsed();
        // What the player posted as it stopped.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return played;
    }
    std::vector<int16_t> Heard(MonitorRecording& recording) {
        // Sound still on its way to the sink when the player stops gets time to arrive before the
        // recording ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return recording.Stop();
    }
};

TEST_F(PlayBarSoundTest, ThePlayButtonPlaysTheWaveWholeAndTheIndicatorStops) {
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    Click(cmdid::kPlay);
    EXPECT_TRUE(Player().IsPlaying());
    PlayToTheEnd(5);
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_EQ(Bar().Indicator()->State(), WavePlayer::kStopped);
    const std::vector<int16_t> heard = Heard(recording);
    const long at = FindSignal(heard, wave);
    // Must come before the cast below, which would turn a negative position into a huge one.
    ASSERT_GE(at, 0) << "the wave's start was not heard";
    EXPECT_EQ(Mismatches(heard, size_t(at), wave), 0u);
}

TEST_F(PlayBarSoundTest, HalfSpeedTypedInTheBoxPlaysForTwiceTheTime) {
    QLineEdit* edit = Bar().SpeedBox()->lineEdit();
    QTest::keyClicks(edit, "0.5");
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    Click(cmdid::kPlay);
    const double played = PlayToTheEnd(6);
    EXPECT_GT(played, 1.8);
    // 44100 frames at half speed should give about 88200 loud ones, or 2.0 seconds.
    const double loud = double(Loud(Heard(recording))) / kRate;
    EXPECT_NEAR(loud, 2.0, 0.15) << "seconds of sound at the sink";
}

TEST_F(PlayBarSoundTest, TheVolumeSliderScalesWhatIsHeard) {
    // Dragged to the middle: half the gain on both channels.
    BarSlider* volume = Bar().VolumeSlider();
    volume->SetValue(50);
    emit volume->Scrolled(BarSliderModel::kEndScroll);
    MonitorRecording recording;
    ASSERT_TRUE(recording.Started());
    Click(cmdid::kPlay);
    PlayToTheEnd(5);
    const std::vector<int16_t> heard = Heard(recording);
    std::vector<int16_t> half(wave.size());
    // The product is cut to 32767, so the gain is just under a half: a sample of 2000 becomes 999,
    // not 1000.
    const double gain = double(uint32_t(50 * 655.35)) / 65535.0;
    for (size_t i = 0; i < wave.size(); ++i)
        half[i] = static_cast<int16_t>(wave[i] * gain);
    const long at = FindSignal(heard, half, 1);
    ASSERT_GE(at, 0) << "the wave at half the gain was not heard";
    EXPECT_EQ(Mismatches(heard, size_t(at), half, 1), 0u);
}

}  // namespace
}  // namespace orvando::test
