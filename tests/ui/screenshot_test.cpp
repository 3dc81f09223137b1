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
#include "ui/orvando_view.h"

namespace orvando::test {
namespace {

// Whether a channel letter of `colour` shows in the window's leftmost strip (the amplitude
// scale bar): on one of its ground rows (the same pure red at both ends), a pixel of the
// letter's colour that the ground does not have.
bool LetterShown(const QImage& shot, const QColor& colour) {
    const int right = AmplitudeScaleBar::kWidth - 2;
    for (int y = 0; y < shot.height(); ++y) {
        const QColor ground = shot.pixelColor(2, y);
        if (ground.green() != 0 || ground.blue() != 0 || ground == colour) continue;
        if (shot.pixelColor(right, y) != ground) continue;
        for (int x = 3; x < right; ++x)
            if (shot.pixelColor(x, y) == colour) return true;
    }
    return false;
}

TEST(ScreenshotTest, TheProgramOpensItsFileAndPaintsTheWindow) {
    const struct {
        uint16_t channels;
        QColor shown;  // the letter(s) the strip has ...
        QColor shown2;
        QColor absent;  // ... and one it must not have
    } cases[] = {
        {2, AmplitudeScaleBar::kLeftLetter, AmplitudeScaleBar::kRightLetter,
         AmplitudeScaleBar::kMonoLetter},
        {1, AmplitudeScaleBar::kMonoLetter, AmplitudeScaleBar::kMonoLetter,
         AmplitudeScaleBar::kLeftLetter},
    };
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
        // A quarter of the way across the window is the view, with the wave drawn in the line
        // colour (the second's wave may end short of the middle, at a zoom that fits it
        // beside the level meters); the left strip names the channels.
        const QColor line = COrvandoView::FromColorRef(COrvandoView::kDefaultLineColor);
        int linePixels = 0;
        for (int y = 0; y < image.height(); ++y)
            linePixels += image.pixelColor(image.width() / 4, y) == line;
        EXPECT_GT(linePixels, 10) << c.channels << " channels";
        const QColor ground = image.pixelColor(2, image.height() / 2);
        EXPECT_GT(ground.red(), 0);
        EXPECT_EQ(ground.green(), 0);
        EXPECT_EQ(ground.blue(), 0);
        EXPECT_TRUE(LetterShown(image, c.shown)) << c.channels << " channels";
        EXPECT_TRUE(LetterShown(image, c.shown2)) << c.channels << " channels";
        EXPECT_FALSE(LetterShown(image, c.absent)) << c.channels << " channels";
        // The program kept the file's peaks for its next start, and its own state.
        EXPECT_TRUE(std::filesystem::exists(dir / "home/Orvando.ini"));
    }
}

}  // namespace
}  // namespace orvando::test
