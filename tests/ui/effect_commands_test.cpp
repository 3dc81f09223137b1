// Every command that opens the effect dialog, from the main window with the real dialog and
// the real plug-ins: OK runs the effect on the file, Cancel leaves it as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/command_ids.h"
#include "effects/effect_table.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/effect_dialog.h"
#include "ui/knob.h"

namespace orvando::test {
namespace {

struct EffectCommandsTest : FrameFixture {
    std::string wave;
    int dialogsSeen = 0;
    QString lastTitle;

    void SetUp() override {
        FrameFixture::SetUp();
        // Silence at both ends around a staircase, so that the silence commands find some.
        std::vector<int16_t> samples;
        for (int i = 0; i < 30000; ++i) {
            const int16_t v = i < 5000 || i >= 25000 ? 0 : int16_t((i * 7) % 20000 - 10000);
            samples.push_back(v);
            samples.push_back(int16_t(-v / 2));
        }
        wave = env.dir / "take.wav";
        WriteWave16(wave, 2, 44100, samples);
        for (const char* plugin : {"Kfx/Bandlimit.kfx", "Kfx/Compressor.kfx", "Kfx/Overpress.kfx",
                                   "Kfx/fx17.kfx", "Kan/Max.kan", "Kan/MeanLevel.kan",
                                   "Kan/FitMean.kan"})
            env.InstallPlugin(plugin);
        // Real Fade is the plug-in fx34.kfx when it is there; any effect plug-in will do.
        std::filesystem::create_symlink(BuiltFile("Kfx/Bandlimit.kfx"),
                                        env.folders.program + "Kfx/fx34.kfx");
    }

    // Runs `id` from the menus and answers the effect dialog it opens with OK or Cancel;
    // message boxes on the way (an analysis result) are accepted.
    void RunAnswering(uint32_t id, bool ok, const std::function<void(EffectDialog&)>& prepare = {}) {
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isVisible()) continue;
                if (auto* box = qobject_cast<QMessageBox*>(window)) {
                    box->accept();
                    return;
                }
                auto* dialog = qobject_cast<EffectDialog*>(window);
                if (!dialog) continue;
                ++dialogsSeen;
                lastTitle = dialog->windowTitle();
                if (prepare) prepare(*dialog);
                auto* button = dialog->findChild<QPushButton*>(ok ? "okButton" : "cancelButton");
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        });
        answer.start();
        frame->RunCommand(id);
        Settle();
        answer.stop();
    }
    void SelectFrames(uint32_t start, uint32_t end) {
        SelectionRange& selection = Doc().Store().Selection();
        selection.start = start;
        selection.end = end;
    }
    std::string Current() { return Doc().Store().GetVersionPath(WaveStore::Version::Current); }
};

TEST_F(EffectCommandsTest, OkRunsTheEffectAndCancelChangesNothing) {
    Start();
    Open(wave);
    // Real Mix mixes the clipboard in: copy a piece first.
    SelectFrames(6000, 9000);
    frame->RunCommand(cmdid::kCopy);
    Settle();

    // Knobs turned fully left where the centre would leave this wave as it is: the silence
    // finder then keeps no room around the sound, Real Mix's delay (5 s, past the end) is 0,
    // and the filter standing in for Real Fade cuts at its lowest frequency.
    auto turnDown = [](std::vector<const char*> knobs) {
        return [knobs](EffectDialog& dialog) {
            for (const char* name : knobs) {
                auto* knob = dialog.findChild<Knob*>(name);
                ASSERT_NE(knob, nullptr) << name;
                knob->Turn(-5.0);
            }
        };
    };
    struct Case {
        uint32_t id;
        bool needsSelection;
        std::function<void(EffectDialog&)> prepare;
    } const cases[] = {
        // First, while the wave still begins and ends in silence.
        {cmdid::kBothEndsSilenceDelete, false, turnDown({"knob1", "knob3"})},
        {cmdid::kBothEndsSilenceInsert, false, {}},
        {cmdid::kBandlimit, false, {}},
        {cmdid::kCompressor, false, {}},
        {cmdid::kOverpress, false, {}},
        {cmdid::kRealFade, true, turnDown({"knob0"})},
        {cmdid::kAutoMaximize, false, {}},
        {cmdid::kSampleRateConvert, false, {}},
        {cmdid::kRealMix, true, turnDown({"knob0"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The middle third: the silence the commands before may have added lies outside it.
        const uint32_t length = Doc().Store().Format().GetLength();
        if (c.needsSelection)
            SelectFrames(length / 3, length / 3 * 2);
        else
            SelectFrames(0, 0);
        ASSERT_TRUE(frame->CommandEnabled(c.id));

        const std::string before = Current();
        const std::string samples = ReadAll(before);
        const int seen = dialogsSeen;
        RunAnswering(c.id, false);
        EXPECT_EQ(dialogsSeen, seen + 1) << "no effect dialog";
        EXPECT_EQ(Current(), before);
        EXPECT_TRUE(ReadAll(Current()) == samples) << "Cancel changed the wave";

        RunAnswering(c.id, true, c.prepare);
        EXPECT_EQ(dialogsSeen, seen + 2);
        EXPECT_NE(Current(), before) << lastTitle.toStdString();
        EXPECT_TRUE(ReadAll(Current()) != samples) << lastTitle.toStdString() << ": unchanged";
        EXPECT_TRUE(Doc().IsModified());
    }
}

// A plug-in in Kfx/ that does not start is reported with a stop box, and the wave stays; so
// is a filter plug-in of Sample Rate Convert that does not start.
TEST_F(EffectCommandsTest, APluginThatDoesNotStartIsReported) {
    const std::string kfx = env.folders.program + "Kfx/";
    WriteAll(kfx + "Broken.kfx", "not a shared library\n");
    std::filesystem::create_symlink(BuiltFile("Kan/Max.kan"), kfx + "Exportless.kfx");
    std::filesystem::remove(kfx + "fx17.kfx");
    std::filesystem::create_symlink(BuiltFile("Kan/Max.kan"), kfx + "fx17.kfx");
    Start();
    Open(wave);
    auto commandOf = [&](const std::string& file) {
        for (const EffectRow& row : Doc().Effects().EffectRows())
            if (row.file == file) return row.command;
        return 0u;
    };
    for (const uint32_t id :
         {commandOf("Broken.kfx"), commandOf("Exportless.kfx"), cmdid::kSampleRateConvert}) {
        SCOPED_TRACE(id);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(frame->CommandEnabled(id));
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModal<QMessageBox> box([&](QMessageBox* shown) {
            text = shown->text();
            icon = shown->icon();
            shown->accept();
        });
        // Were the effect dialog to open instead, it is cancelled.
        WhenModal<EffectDialog> dialog([](EffectDialog* shown) { shown->reject(); });
        frame->RunCommand(id);
        Settle();
        EXPECT_FALSE(dialog.Fired());
        ASSERT_TRUE(box.Fired());
        EXPECT_EQ(text.toStdString(), "Cannot start plugin.");
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(Doc().Store().Current(), 0);
        EXPECT_FALSE(Doc().IsModified());
    }
}

}  // namespace
}  // namespace orvando::test
