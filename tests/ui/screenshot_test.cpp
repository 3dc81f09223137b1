// The real program, started as a user would with a file, leaves a picture of its window:
// a few pixels inside our own widgets show that the file was opened and its format shown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QProcess>
#include <filesystem>

#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "ui/frame_bars.h"

namespace orvando::test {
namespace {

// The rows of the window's leftmost strip (the amplitude scale bar) drawn in the colour of
// a channel's centre line, counted as separate runs.
int CentreLines(const QImage& shot) {
    int runs = 0;
    bool inRun = false;
    const int x = AmplitudeScaleBar::kWidth - 3;
    for (int y = 0; y < shot.height(); ++y) {
        const bool line = shot.pixelColor(x, y) == AmplitudeScaleBar::kCentreLine;
        if (line && !inRun) ++runs;
        inRun = line;
    }
    return runs;
}

TEST(ScreenshotTest, TheProgramOpensItsFileAndPaintsTheWindow) {
    const struct {
        uint16_t channels;
        int centreLines;
    } cases[] = {{2, 2}, {1, 1}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string wave = dir / "take.wav";
        std::vector<int16_t> samples(size_t(44100) * c.channels);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
        WriteWave16(wave, c.channels, 44100, samples);
        const std::string runtime = dir / "run";
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        const std::string shot = dir / "shot.png";

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        program.setProcessEnvironment(environment);
        program.start(QString::fromStdString(BuiltFile("orvando")),
                      {"--home", QString::fromStdString(dir / "home"), "--screenshot",
                       QString::fromStdString(shot), QString::fromStdString(wave)});
        ASSERT_TRUE(program.waitForFinished(120000));
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(shot))) << shot;
        EXPECT_GE(image.width(), 640);
        EXPECT_GE(image.height(), 500);
        // The middle of the window is the view's area; the left strip marks each channel.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2),
                  EmptyViewArea::kBackground);
        EXPECT_EQ(image.pixelColor(2, image.height() / 2), AmplitudeScaleBar::kBackground);
        EXPECT_EQ(CentreLines(image), c.centreLines) << c.channels << " channels";
        // The program kept the file's peaks for its next start, and its own state.
        EXPECT_TRUE(std::filesystem::exists(dir / "home/Orvando.ini"));
    }
}

}  // namespace
}  // namespace orvando::test
