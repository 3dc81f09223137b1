// The recording window through the real sound stack: a known wave is played into the test
// server's null sink while the window records the sink's monitor through PortAudio, driven
// by its keys as a user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/portaudio/portaudio_input_system.h"
#include "audio/portaudio/portaudio_system.h"
#include "core/wave/wave_file_writer.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "ui/qt_poster.h"
#include "ui/recording_window.h"

namespace orvando::test {
namespace {

constexpr uint32_t kRate = 44100;

// Frame i: left 1 + i mod 30,000, right -(1 + i / 30,000). Never silent.
std::vector<int16_t> Numbered(uint32_t frames) {
    std::vector<int16_t> samples(2 * size_t{frames});
    for (uint32_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<int16_t>(1 + i % 30000);
        samples[2 * i + 1] = static_cast<int16_t>(-(1 + int(i / 30000)));
    }
    return samples;
}

// Delivers the window's events for `seconds`, or until `done`.
bool PumpFor(double seconds, const std::function<bool()>& done = nullptr) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (done && done()) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::msleep(2);
    }
    return !done;
}

TEST(RecordingWindowSoundTest, SpaceRecordsWhatThePulseMonitorHears) {
    PulseServer server;  // before PortAudio initialises, so that ALSA finds it
    ASSERT_TRUE(server.Running()) << server.StartError();
    TestEnv env;
    const std::string skins = env.folders.program + RecSkin::kSkinFolder;
    std::filesystem::create_directories(skins);
    std::filesystem::copy(BuiltFile(std::string(RecSkin::kSkinFolder) + "default"),
                          skins + "default", std::filesystem::copy_options::recursive);
    PortAudioInputSystem input;
    PortAudioSystem output;
    const std::vector<std::string> inputs = input.UsableDevices();
    const auto pulse = std::find(inputs.begin(), inputs.end(), "pulse");
    ASSERT_NE(pulse, inputs.end());
    env.profile->WriteInt("Rec", "In", int(pulse - inputs.begin()));
    const std::string path = env.dir / "RecFile.wav";
    WaveFileWriter writer(nullptr);
    ASSERT_TRUE(writer.Open(path, nullptr));
    QtPoster poster;
    RecordingRequest request;
    request.input = &input;
    request.output = &output;
    request.writer = &writer;
    request.services = env.services();
    request.services.poster = &poster;
    RecordingWindow window(request, poster, {});
    ASSERT_TRUE(window.Open());
    window.show();
    EXPECT_EQ(window.DeviceCombo()->currentText(), "pulse");

    const std::vector<int16_t> wave = Numbered(kRate);
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_EQ(window.StatusText(), "Recording");
    PumpFor(0.1);
    {
        SinkPlayback playback(wave);
        ASSERT_TRUE(PumpFor(4, [&] { return playback.Wait(0); }));
    }
    PumpFor(0.15);
    // A second and more was captured: the display, a staging block behind, has moved on.
    EXPECT_NE(window.TimeText(), "00:00:00.000");
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(window.StatusText(), "Stop");
    window.reject();
    EXPECT_TRUE(window.Recorded());
    EXPECT_TRUE(env.ui.Messages().empty());

    const std::vector<int16_t> take = ReadWave16(path);
    const long offset = FindSignal(take, wave);
    ASSERT_GE(offset, 0) << "the wave is not in the take";
    EXPECT_EQ(Mismatches(take, size_t(offset), wave), 0u);
}

}  // namespace
}  // namespace orvando::test
