// The recording window with real widgets on the offscreen platform, over a real recorder on
// the null input card: the test is the card's clock, the window handles the capture thread's
// posts from the event loop, and the skins are the ones the build draws.
#include "ui/recording_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/null_input.h"
#include "audio/null_output.h"
#include "core/platform/command_ids.h"
#include "core/platform/file_system.h"
#include "core/wave/wave_file_reader.h"
#include "core/wave/wave_file_writer.h"
#include "tests/support/test_env.h"
#include "tests/support/test_visual_host.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/dialog_driver.h"
#include "tests/ui/frame_fixture.h"
#include "ui/level_meter.h"
#include "ui/orvando_view.h"
#include "ui/qt_poster.h"
#include "ui/rec_dialogs.h"
#include "ui/skin_button.h"
#include "ui/visual_window.h"
#include "view/time_format.h"

namespace orvando::test {
namespace {

// The longest real time to wait for the capture thread. It does not drive the card, whose clock
// moves only by Advance.
constexpr auto kWait = std::chrono::seconds(5);
constexpr uint32_t kBuffer = Recorder::kBufferFrames;

// Gives 0 for a file that cannot be opened, so a missing take shows up as a wrong frame count in
// the comparisons below.
uint32_t FramesIn(const std::string& path) {
    WaveFileReader reader;
    std::string error;
    return reader.Open(path, &error) ? reader.GetFrames() : 0;
}

// The window works on pointers and references to the members declared above it. Keep `window`
// below them: members are destroyed in reverse order, so it goes before what it uses.
struct RecordingWindowTest : ::testing::Test {
    TestEnv env;
    QtPoster poster;
    NullInputSystem input;
    NullOutputSystem output;
    WaveFileWriter writer{nullptr};
    LevelMeterBar meters{env.profile.get()};
    std::unique_ptr<RecordingWindow> window;
    std::string take;
    std::string skins;

    void SetUp() override {
        skins = env.folders.program + RecSkin::kSkinFolder;
        for (const char* name : {"default", "capsule"})
            CopySkin(BuiltFile(std::string(RecSkin::kSkinFolder) + name), name);
        take = env.dir / "RecFile.wav";
        // The writer is opened once per test, and all windows that the test opens record through
        // this one writer.
        ASSERT_TRUE(writer.Open(take, nullptr));
        meters.resize(LevelMeterBar::kWidth, 300);
    }
    // Ends the window while the card, the writer, the poster and the meters still exist, whatever
    // state a failed test left it in.
    void TearDown() override { window.reset(); }

    // The target must not hold the skin yet: without an overwrite option, copying onto existing
    // files throws.
    void CopySkin(const std::string& from, const std::string& name) {
        std::filesystem::create_directories(skins);
        std::filesystem::copy(from, skins + name, std::filesystem::copy_options::recursive);
        // The build's own region file stays behind: each test scans its skins itself.
        RemoveFile(skins + name + "/back.rgn");
    }

    // Built anew at each call, so a test can replace one part, as the one without input devices
    // does, and leave the fixture as it is.
    RecordingRequest Request() {
        RecordingRequest request;
        request.input = &input;
        request.output = &output;
        request.writer = &writer;
        request.services = env.services();
        request.services.poster = &poster;
        return request;
    }
    RecordingWindow& OpenWindow() {
        // Assigning alone would construct the new window while the old one still lives, with both
        // on the same writer, poster and meters.
        window.reset();
        window = std::make_unique<RecordingWindow>(
            Request(), poster,
            RecordingWindow::Parts{meters.Meter(0), meters.Meter(1), &meters, nullptr});
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(window->Open());
        window->show();
        return *window;
    }
    Recorder& Rec() { return window->GetRecorder(); }
    SkinButton* Button(RecSkin::Button button) { return window->Button(button); }
    void Click(RecSkin::Button button) {
        QTest::mouseClick(Button(button), Qt::LeftButton, {}, QPoint(3, 3));
    }

    // The card delivers `buffers` buffers, and the window handles its posts after each.
    void Deliver(uint32_t buffers) {
        // The first wait makes sure the whole queue is in place before the clock moves by one
        // buffer. The second waits until the capture thread has put the finished buffer back, and
        // only then are the posts handed to the window. Without it the events could be sent before
        // the thread had posted them, and the checks that follow would depend on timing.
        for (uint32_t i = 0; i < buffers; ++i) {
            ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            input.Advance(kBuffer);
            ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            QCoreApplication::sendPostedEvents();
        }
    }

    // The ids in menu order. Separators carry no command and would otherwise show up as 0.
    std::vector<uint32_t> SkinCommands(QMenu& menu) {
        std::vector<uint32_t> ids;
        for (QAction* item : menu.actions())
            if (!item->isSeparator()) ids.push_back(item->data().toUInt());
        return ids;
    }
    // Returns null when the menu has no such command. The callers use the result directly, so they
    // ask only for entries the menu must have.
    QAction* Item(QMenu& menu, uint32_t id) {
        for (QAction* item : menu.actions())
            if (!item->isSeparator() && item->data().toUInt() == id) return item;
        return nullptr;
    }
    // The messages accumulate over the whole test: a test with several cases looks at back() or
    // compares the count before and after.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& message : env.ui.Messages())
            texts.push_back(message.text);
        return texts;
    }
};

// Each way of starting and stopping, over one window: the texts, the controls and the take.
TEST_F(RecordingWindowTest, RecordAndStopByTheButtonsAndBySpace) {
    OpenWindow();
    EXPECT_EQ(window->StatusText(), "Stop");
    EXPECT_EQ(window->TimeText(), "00:00:00.000");
    EXPECT_EQ(window->DeviceCombo()->count(), 1);
    EXPECT_EQ(window->RateCombo()->currentText(), "44100Hz （通常）");
    // The lambdas capture by reference and look the window up when they run, not when the table is
    // built.
    struct Way {
        const char* what;
        std::function<void()> start;
        std::function<void()> stop;
    } const ways[] = {
        {"buttons", [&] { Click(RecSkin::kRec); }, [&] { Click(RecSkin::kStop); }},
        {"Space", [&] { QTest::keyClick(window.get(), Qt::Key_Space); },
         [&] { QTest::keyClick(window.get(), Qt::Key_Space); }},
        {"Space in a combo box", [&] { QTest::keyClick(window->DeviceCombo(), Qt::Key_Space); },
         [&] { QTest::keyClick(window->RateCombo(), Qt::Key_Space); }},
    };
    // More than the 16 buffers of the staging block, or the time would still stand at zero. It
    // grows with each pass, so the takes have 18, 19 and 20 buffers and a file that was not
    // started over would have the wrong length.
    uint32_t buffers = 18;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        way.start();
        EXPECT_TRUE(Rec().IsRecording());
        EXPECT_EQ(window->StatusText(), "Recording");
        EXPECT_FALSE(Button(RecSkin::kRec)->isEnabled());
        EXPECT_TRUE(Button(RecSkin::kStop)->isEnabled());
        EXPECT_FALSE(window->DeviceCombo()->isEnabled());
        EXPECT_FALSE(window->RateCombo()->isEnabled());
        Deliver(buffers);
        // One staging block behind what was captured: 18 buffers show 2 of them.
        const uint32_t shown = (buffers - Recorder::kBuffers) * kBuffer;
        EXPECT_EQ(window->TimeText().toStdString(), [&] {
            TimeValue time;
            time.Set(shown, 44100);
            return time.Format(TimeValue::kCommon);
        }());
        way.stop();
        EXPECT_FALSE(Rec().IsRecording());
        EXPECT_EQ(window->StatusText(), "Stop");
        EXPECT_TRUE(Button(RecSkin::kRec)->isEnabled());
        EXPECT_FALSE(Button(RecSkin::kStop)->isEnabled());
        EXPECT_TRUE(window->DeviceCombo()->isEnabled());
        EXPECT_TRUE(window->Recorded());
        // Each take starts the file over.
        EXPECT_EQ(FramesIn(take), buffers * kBuffer);
        ++buffers;
    }
    // The stop leaves the last time standing: 4 × 1152 = 4608 frames are 104.49 ms.
    EXPECT_EQ(window->TimeText(), "00:00:00.104");  // 20 − 16 buffers at 44.1 kHz
    EXPECT_TRUE(Texts().empty());
}

// The timer at 1 s: the time display, a staging block behind, passes 1 s with the 55th buffer
// (55 × 1152 − 18,432 = 44,928 frames), and the window is back to Stop by itself.
TEST_F(RecordingWindowTest, TheTimerStopsTheRecordingOnceTheTimeShownPassesIt) {
    // The hour and minute keys stay unset, and the limit is then the one second alone.
    env.profile->WriteInt("Rec", "UseTimer", 1);
    env.profile->WriteString("Rec", "TimerSec", "1");
    OpenWindow();
    Click(RecSkin::kRec);
    uint32_t buffers = 0;
    // The window ends the recording while it handles a post, so the state is looked at after every
    // single buffer. The bound of 100 ends the loop if the timer does not work.
    while (Rec().IsRecording() && buffers < 100) {
        Deliver(1);
        ++buffers;
    }
    // After 54 buffers the display stands at 54 × 1152 − 18,432 = 43,776 frames, still short of
    // the 44,100 of one second.
    EXPECT_EQ(buffers, 55u);
    EXPECT_EQ(window->StatusText(), "Stop");
    EXPECT_TRUE(Button(RecSkin::kRec)->isEnabled());
    EXPECT_FALSE(Button(RecSkin::kStop)->isEnabled());
    EXPECT_TRUE(window->DeviceCombo()->isEnabled());
    // 44,928 / 44,100 = 1.01877 s: the milliseconds are cut off, not rounded.
    EXPECT_EQ(window->TimeText(), "00:00:01.018");
    // The take is longer than the timer's second, since it keeps the staging block too: 63,360
    // frames, about 1.44 s.
    EXPECT_EQ(FramesIn(take), 55 * kBuffer);
}

TEST_F(RecordingWindowTest, MonitoringFeedsBothMetersWhichResetAndChangeLevelActOn) {
    OpenWindow();
    Click(RecSkin::kMonitor);
    EXPECT_TRUE(Rec().IsMonitoring());
    EXPECT_EQ(window->StatusText(), "Monitoring");
    EXPECT_TRUE(Button(RecSkin::kMonitor)->IsOn());
    EXPECT_EQ(Button(RecSkin::kMonitor)->Shown(), RecSkin::kOn);
    // Monitoring locks the device choice as recording does, because the input is already running.
    EXPECT_FALSE(window->DeviceCombo()->isEnabled());
    Deliver(2);
    for (int channel = 0; channel < 2; ++channel) {
        // −100 is the level of a meter at rest, the value that Reset brings back below.
        EXPECT_GT(meters.Meter(channel)->Model().Current(), -100) << channel;
    }
    // The right channel's −1 lies below the value text's scale.
    EXPECT_NE(meters.ValueText(0)->text(), "-Inf");
    // Monitoring shows no time: nothing is being recorded.
    EXPECT_EQ(window->TimeText(), "00:00:00.000");

    Click(RecSkin::kReset);
    for (int channel = 0; channel < 2; ++channel) {
        EXPECT_EQ(meters.Meter(channel)->Model().Current(), -100) << channel;
        EXPECT_EQ(meters.ValueText(channel)->text(), "-Inf") << channel;
    }
    // The range is 0 or 1 and the button flips it, so 1 − range is the other one whichever was set
    // at the start.
    const int range = meters.Meter(0)->Model().Range();
    Click(RecSkin::kChangeLevel);
    EXPECT_EQ(meters.Meter(0)->Model().Range(), 1 - range);
    EXPECT_EQ(meters.Meter(1)->Model().Range(), 1 - range);

    // Recording while monitoring goes back to monitoring at the stop.
    Click(RecSkin::kRec);
    EXPECT_EQ(window->StatusText(), "Recording");
    Deliver(1);
    Click(RecSkin::kStop);
    EXPECT_EQ(window->StatusText(), "Monitoring");
    // The input still runs for the monitoring, so the device stays locked until that ends as well.
    EXPECT_FALSE(window->DeviceCombo()->isEnabled());
    Click(RecSkin::kMonitor);
    EXPECT_EQ(window->StatusText(), "Stop");
    EXPECT_FALSE(Button(RecSkin::kMonitor)->IsOn());
    EXPECT_TRUE(window->DeviceCombo()->isEnabled());
}

TEST_F(RecordingWindowTest, EscapeAndTheCloseButtonStopFirstAndWriteTheSettings) {
    struct Way {
        const char* what;
        std::function<void()> close;
    } const ways[] = {
        {"Escape", [&] { QTest::keyClick(window.get(), Qt::Key_Escape); }},
        {"close button", [&] { Click(RecSkin::kClose); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        OpenWindow();
        // A choice made here by hand, so that the 4 found in the profile afterwards can only come
        // from this window.
        window->RateCombo()->setCurrentIndex(4);
        // With monitoring on, stopping the recording alone would leave the input running. Closing
        // has to end both.
        Click(RecSkin::kMonitor);
        Click(RecSkin::kRec);
        Deliver(3);
        way.close();
        EXPECT_FALSE(window->isVisible());
        // Closing only hides the window: the object stays until the next OpenWindow or TearDown,
        // so its recorder can still be asked.
        EXPECT_FALSE(Rec().IsRecording());
        EXPECT_FALSE(Rec().IsRunning());
        EXPECT_FALSE(input.IsOpen());
        EXPECT_TRUE(window->Recorded());
        // Three buffers are fewer than one staging block, yet all 3456 frames have to be in the
        // file.
        EXPECT_EQ(FramesIn(take), 3 * kBuffer);
        EXPECT_EQ(env.profile->GetInt("Rec", "Freq", -1), 4);
        EXPECT_EQ(env.profile->GetInt("Rec", "In", -1), 0);
        // Monitoring was on when the window was closed. The value saved is that state, not the
        // stopped one that closing leads to.
        EXPECT_EQ(env.profile->GetInt("Rec", "SoonMonitor", -1), 1);
        // Puts the settings back for the second way. With SoonMonitor left at 1 the next window
        // would open monitoring, and the click would switch it off. With Freq left at 4 the check
        // could pass without a write.
        env.profile->WriteInt("Rec", "SoonMonitor", 0);
        env.profile->WriteInt("Rec", "Freq", 3);
    }
}

TEST_F(RecordingWindowTest, SoonMonitorRestoresMonitoringAtTheNextOpening) {
    OpenWindow();
    EXPECT_FALSE(Rec().IsMonitoring());
    Click(RecSkin::kMonitor);
    // Closing writes SoonMonitor. The next OpenWindow builds a new window, so monitoring has to
    // come back from the profile.
    window->reject();
    OpenWindow();
    EXPECT_TRUE(Rec().IsMonitoring());
    EXPECT_EQ(window->StatusText(), "Monitoring");
    EXPECT_TRUE(Button(RecSkin::kMonitor)->IsOn());
    EXPECT_FALSE(window->DeviceCombo()->isEnabled());
    // The window opened with monitoring on, so this click switches it off and the next opening
    // must stay quiet.
    Click(RecSkin::kMonitor);
    window->reject();
    OpenWindow();
    EXPECT_FALSE(Rec().IsMonitoring());
    EXPECT_EQ(window->StatusText(), "Stop");
}

TEST_F(RecordingWindowTest, WithoutAnInputDeviceTheWindowDoesNotOpen) {
    // A card system with an empty device list.
    NullInputSystem none(std::vector<std::string>{});
    RecordingRequest request = Request();
    request.input = &none;
    // A window of the test's own, with none of the optional parts. The fixture's `window` stays
    // null here.
    RecordingWindow empty(request, poster, {});
    EXPECT_FALSE(empty.Open());
    // The whole list is compared: one message, and nothing after it.
    EXPECT_EQ(Texts(), std::vector<std::string>{Recorder::kNoInputDevice});
}

// ---- skins ----

TEST_F(RecordingWindowTest, TheSkinMenuSwitchesToTheCapsuleAndTheWindowTakesItsShape) {
    OpenWindow();
    EXPECT_EQ(window->size(), QSize(352, 146));
    EXPECT_TRUE(window->mask().isEmpty());  // a rectangle
    EXPECT_EQ(Button(RecSkin::kRec)->pos(), QPoint(165, 101));
    // The caller owns the menu. It shows the state at the time it was built, so a later check
    // needs a new one.
    std::unique_ptr<QMenu> menu(window->NewSkinMenu());
    // The skins come first, numbered from kFirstRecSkin in list order: capsule is +0 and default
    // is +1. The fixed commands follow.
    EXPECT_EQ(SkinCommands(*menu),
              (std::vector<uint32_t>{cmdid::kFirstRecSkin, cmdid::kFirstRecSkin + 1,
                                     cmdid::kEtcSkin, cmdid::kMonitorThru, cmdid::kMonitorVisual,
                                     cmdid::kVolumeControl, cmdid::kRecOption}));
    EXPECT_EQ(Item(*menu, cmdid::kFirstRecSkin)->text(), "capsule");
    EXPECT_FALSE(Item(*menu, cmdid::kFirstRecSkin)->isChecked());
    EXPECT_TRUE(Item(*menu, cmdid::kFirstRecSkin + 1)->isChecked());
    EXPECT_EQ(Item(*menu, cmdid::kEtcSkin)->text(), "&Etc Skin...");

    // Runs the command as if it had been picked, without a popup that would block the test.
    window->ChooseMenuCommand(cmdid::kFirstRecSkin);
    // The choice is stored at once, not only when the window closes.
    EXPECT_EQ(env.profile->GetString("Skin", "Rec", ""), "capsule");
    EXPECT_EQ(window->size(), QSize(330, 100));
    const QRegion shape = window->mask();
    EXPECT_FALSE(shape.isEmpty());
    // A mask covering the full 330 × 100 would also be non-empty, so being a real shape is checked
    // separately.
    EXPECT_NE(shape, QRegion(0, 0, 330, 100));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));  // outside the capsule's round end
    EXPECT_TRUE(shape.contains(QPoint(165, 50)));
    EXPECT_EQ(Button(RecSkin::kRec)->pos(), QPoint(44, 64));
    EXPECT_EQ(window->DeviceCombo()->geometry(), QRect(44, 12, 140, 22));
    // CopySkin removed the build's region file, so this one was written when the window took the
    // skin.
    EXPECT_TRUE(FileExists(skins + "capsule/back.rgn"));
    std::unique_ptr<QMenu> again(window->NewSkinMenu());
    EXPECT_TRUE(Item(*again, cmdid::kFirstRecSkin)->isChecked());

    // And back: a rectangle again.
    window->ChooseMenuCommand(cmdid::kFirstRecSkin + 1);
    // The mask has to be cleared on the way back, or the larger rectangle would stay cut to the
    // capsule.
    EXPECT_TRUE(window->mask().isEmpty());
    EXPECT_EQ(window->size(), QSize(352, 146));
}

// The shape comes from the region file once it exists: a background changed since does not
// change it until the file goes.
TEST_F(RecordingWindowTest, TheSecondOpeningReadsTheRegionFile) {
    env.profile->WriteString("Skin", "Rec", "capsule");
    OpenWindow();
    const QRegion first = window->mask();
    ASSERT_FALSE(first.isEmpty());
    // Closed before the background is replaced, so that the change meets a window that is opened
    // afresh.
    window->reject();
    // Every pixel the top-left one's colour: scanned, nothing would be left of the window.
    QImage flat(330, 100, QImage::Format_RGB32);
    flat.fill(Qt::magenta);
    ASSERT_TRUE(flat.save(QString::fromStdString(skins + "capsule/back.bmp"), "BMP"));
    OpenWindow();
    // Equal although the picture is now plain: the region file was used without comparing it to
    // the bitmap.
    EXPECT_EQ(window->mask(), first);
    window->reject();
    // With the file gone the background has to be scanned again, and the flat picture gives
    // another result.
    RemoveFile(skins + "capsule/back.rgn");
    OpenWindow();
    EXPECT_NE(window->mask(), first);
}

TEST_F(RecordingWindowTest, MoreThanTenSkinsShowTenInTheMenuAndAllInTheBrowser) {
    for (int i = 1; i <= 12; ++i)
        CopySkin(skins + "default", "skin" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    OpenWindow();
    std::unique_ptr<QMenu> menu(window->NewSkinMenu());
    std::vector<std::string> named;
    for (QAction* item : menu->actions()) {
        const uint32_t id = item->data().toUInt();
        // The range of ids set aside for skins keeps the other commands out of the list, "Etc
        // Skin" among them.
        if (!item->isSeparator() && id >= cmdid::kFirstRecSkin && id <= cmdid::kLastRecSkin)
            named.push_back(item->text().toStdString());
    }
    EXPECT_EQ(named, (std::vector<std::string>{"capsule", "default", "skin01", "skin02", "skin03",
                                               "skin04", "skin05", "skin06", "skin07", "skin08"}));
    int listed = 0;
    // Has to be set up before the command runs: ChooseMenuCommand does not return until the
    // browser is closed, and this callback is what closes it.
    WhenModal<SkinBrowser> browse([&](SkinBrowser* browser) {
        listed = browser->List()->count();
        EXPECT_EQ(browser->Chosen(), "default");
        // The last of the 14 rows: capsule, default, then skin01 to skin12. It is one that the
        // menu does not show.
        browser->List()->setCurrentRow(13);
        browser->accept();
    });
    window->ChooseMenuCommand(cmdid::kEtcSkin);
    EXPECT_TRUE(browse.Fired());
    EXPECT_EQ(listed, 14);
    EXPECT_EQ(env.profile->GetString("Skin", "Rec", ""), "skin12");
    EXPECT_EQ(window->Skin().folder, skins + "skin12/");
}

TEST_F(RecordingWindowTest, AMissingBackgroundOffersTheSkinBrowser) {
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        // Written in each pass, because the first one replaces it with the skin chosen.
        env.profile->WriteString("Skin", "Rec", "gone");
        // Set up before OpenWindow, since the browser appears while the window is being opened.
        WhenModal<SkinBrowser> browse([&](SkinBrowser* browser) {
            if (!choose) {
                browser->reject();
                return;
            }
            browser->List()->setCurrentRow(0);  // capsule
            browser->accept();
        });
        OpenWindow();
        EXPECT_TRUE(browse.Fired());
        EXPECT_EQ(Texts().back(), RecSkin::kMissingSkin);
        // Cancelling does not keep the window from opening: it comes up without a background, and
        // the profile keeps the name "gone".
        EXPECT_EQ(window->Back().IsLoaded(), choose);
        EXPECT_EQ(env.profile->GetString("Skin", "Rec", ""), choose ? "capsule" : "gone");
        window->reject();
    }
}

TEST_F(RecordingWindowTest, WithoutSizeYTheDeviceComboIsTwoPixelsHigh) {
    const struct {
        const char* device;
        // The third case has no [Device] section at all, so its position and width are the
        // built-in ones: 26, 21 and 215.
        QRect geometry;
    } cases[] = {{"[Device]\nPosX=30\nPosY=20\nSizeX=150\n", QRect(30, 20, 150, 2)},
                 {"[Device]\nPosX=30\nPosY=20\nSizeX=150\nSizeY=24\n", QRect(30, 20, 150, 24)},
                 {"", QRect(26, 21, 215, 2)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The cases share one folder name, and CopySkin cannot copy over the files of the case
        // before.
        std::filesystem::remove_all(skins + "plain");
        CopySkin(skins + "default", "plain");
        // Replaces the whole settings file, so nothing of the default skin's own entries can
        // supply a missing key.
        WriteAll(skins + "plain/Setting.ini", std::string("[Base]\nRgn=0\n") + c.device);
        env.profile->WriteString("Skin", "Rec", "plain");
        OpenWindow();
        EXPECT_EQ(window->DeviceCombo()->geometry(), c.geometry);
        // The rate box is as high as its text whatever the skin says.
        EXPECT_EQ(window->RateCombo()->height(), window->RateCombo()->sizeHint().height());
        window->reject();
    }
}

// ---- the menu's options ----

TEST_F(RecordingWindowTest, MonitorThruIsGreyedWhileCaptureRunsAndCheckedWhenOn) {
    OpenWindow();
    window->ChooseMenuCommand(cmdid::kMonitorThru);
    EXPECT_TRUE(Rec().MonitorThru());
    std::unique_ptr<QMenu> idle(window->NewSkinMenu());
    EXPECT_TRUE(Item(*idle, cmdid::kMonitorThru)->isEnabled());
    EXPECT_TRUE(Item(*idle, cmdid::kMonitorThru)->isChecked());
    // Monitoring starts the capture. The entry is greyed from then on but keeps its check mark.
    Click(RecSkin::kMonitor);
    std::unique_ptr<QMenu> running(window->NewSkinMenu());
    EXPECT_FALSE(Item(*running, cmdid::kMonitorThru)->isEnabled());
    EXPECT_TRUE(Item(*running, cmdid::kMonitorThru)->isChecked());
    // Ends the capture first, so that the option is switched off in the state in which the menu
    // allows it.
    Click(RecSkin::kMonitor);
    window->ChooseMenuCommand(cmdid::kMonitorThru);
    EXPECT_FALSE(Rec().MonitorThru());
    window->reject();
    // The fallback −1 shows that a 0 was really written at closing.
    EXPECT_EQ(env.profile->GetInt("Rec", "MonitorThru", -1), 0);
}

TEST_F(RecordingWindowTest, MonitorVisualAsksForTheVisualWindowWhenItIsNotShown) {
    PostRecorder mainWindow;
    // Stands in for the main window, so that the commands posted to it can be counted.
    poster.Register(Target::MainWindow, &mainWindow);
    OpenWindow();
    const struct {
        int visualShown;
        size_t asks;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        env.profile->WriteInt("VisualDlg", "Use", c.visualShown);
        mainWindow.ids.clear();
        window->ChooseMenuCommand(cmdid::kMonitorVisual);
        EXPECT_TRUE(Rec().UseVisual());
        // The request travels through the event loop, so it has to be delivered before it can be
        // counted.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(mainWindow.Count(cmdid::kUseVisual), c.asks);
        std::unique_ptr<QMenu> menu(window->NewSkinMenu());
        EXPECT_TRUE(Item(*menu, cmdid::kMonitorVisual)->isChecked());
        // Back to off, so that the next case switches the option on again.
        window->ChooseMenuCommand(cmdid::kMonitorVisual);
        EXPECT_FALSE(Rec().UseVisual());
    }
    // On once more, so that closing has a 1 to save.
    window->ChooseMenuCommand(cmdid::kMonitorVisual);
    window->reject();
    EXPECT_EQ(env.profile->GetInt("Rec", "UseVisual", -1), 1);
    // `mainWindow` is a local and the poster outlives it, so the poster must not keep its address.
    poster.Register(Target::MainWindow, nullptr);
}

TEST_F(RecordingWindowTest, VolumeControlStartsTheMixerProgramWithoutAShell) {
    const std::string ran = env.dir / "mixer ran";
    // Without a shell the ";" is part of a file name, not the end of a command.
    const std::string literal = env.dir / "a; rm b";
    const struct {
        // The quotes keep each name with its spaces as one argument, so touch creates exactly the
        // two files looked for below.
        std::string line;
        bool starts;
    } cases[] = {{"touch \"" + ran + "\" \"" + literal + "\"", true},
                 {"no-such-mixer-program --flag", false}};
    OpenWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Counted before the command, because the messages of earlier cases remain in the list.
        const size_t told = Texts().size();
        env.profile->WriteString("Option", "Mixer", c.line);
        window->ChooseMenuCommand(cmdid::kVolumeControl);
        if (c.starts) {
            // The program runs on its own after the command returns, so its files have to be
            // waited for.
            EXPECT_TRUE(PumpUntil([&] { return FileExists(ran) && FileExists(literal); }));
            EXPECT_EQ(Texts().size(), told);
        } else {
            EXPECT_EQ(Texts().back(), "Cannot start " + c.line + " !");
        }
    }
}

TEST_F(RecordingWindowTest, TheRecOptionEntryOpensTheTimerDialog) {
    OpenWindow();
    WhenModal<RecOptionDialog> option([&](RecOptionDialog* dialog) {
        dialog->UseTimer()->setChecked(true);
        dialog->Seconds()->setCurrentText("10");
        dialog->accept();
    });
    window->ChooseMenuCommand(cmdid::kRecOption);
    EXPECT_TRUE(option.Fired());
    EXPECT_EQ(env.profile->GetInt("Rec", "UseTimer", 0), 1);
    // Read at the start of the next recording.
    Click(RecSkin::kRec);
    // Ten seconds as frames at the current rate: 441,000.
    EXPECT_EQ(Rec().StopLimit(), 10u * 44100);
    Click(RecSkin::kStop);
}

TEST_F(RecordingWindowTest, TheWindowIsDraggedByItsBody) {
    OpenWindow();
    window->move(100, 100);
    const QPoint start = window->pos();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(10, 10));
    // Sent by hand, with the left button given as held during the move. From (10, 10) to (40, 25)
    // the pointer goes 30 right and 15 down, and the window has to follow by just that much.
    QMouseEvent drag(QEvent::MouseMove, QPointF(40, 25), window->mapToGlobal(QPointF(40, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drag);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(40, 25));
    EXPECT_EQ(window->pos(), start + QPoint(30, 15));
}

}  // namespace
}  // namespace orvando::test

// ---- in the editor ----

namespace orvando::test {
namespace {

// The same card and skins as above, but the window is opened by the frame's own record command. A
// test calls Start itself, after its profile and files are in place.
struct RecordingFrameTest : FrameFixture {
    NullInputSystem input;
    NullOutputSystem output;

    void SetUp() override {
        FrameFixture::SetUp();
        const std::string skins = env.folders.program + RecSkin::kSkinFolder;
        std::filesystem::create_directories(skins);
        std::filesystem::copy(BuiltFile(std::string(RecSkin::kSkinFolder) + "default"),
                              skins + "default", std::filesystem::copy_options::recursive);
        env.profile->WriteInt("Play", "OpenSoonPlay", 0);
    }
    // The same two waits per buffer as in RecordingWindowTest. It is called from inside the
    // window's modal loop, so the posts are sent explicitly here too.
    void Deliver(uint32_t buffers) {
        for (uint32_t i = 0; i < buffers; ++i) {
            ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            input.Advance(kBuffer);
            ASSERT_TRUE(input.WaitForQueue(Recorder::kBuffers, kWait));
            QCoreApplication::sendPostedEvents();
        }
    }
};

// The record command of the menu, through the Qt port's real window: the main window's
// meters and its visual window show the input, and the take becomes the document.
TEST_F(RecordingFrameTest, TheRecordCommandRecordsThroughTheWindowIntoTheDocument) {
    InstallTestVisual(env.folders.program, "Green.kvs", "Spectrum Analyzer.kvs");
    // The recording is to feed a visual window that starts out hidden, so finding it visible later
    // shows that it was asked for.
    env.profile->WriteInt("Rec", "UseVisual", 1);
    env.profile->WriteInt("VisualDlg", "Use", 0);
    Start(&output, &input);
    ASSERT_TRUE(frame->CommandEnabled(cmdid::kRecord));
    bool busy = false, visualShown = false;
    double left = -100, right = -100;
    int draws = 0;
    // RunCommand blocks until the recording window closes, so the whole session is played inside
    // this callback. What it sees is kept in locals and checked afterwards.
    WhenModal<RecordingWindow> record([&](RecordingWindow* window) {
        busy = !frame->CommandEnabled(cmdid::kRecord) && Doc().IsBusy();
        QTest::mouseClick(window->Button(RecSkin::kMonitor), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(window, Qt::Key_Space);
        Deliver(17);
        left = frame->MeterBar()->Meter(0)->Model().Current();
        right = frame->MeterBar()->Meter(1)->Model().Current();
        visualShown = frame->GetVisualWindow()->isVisible();
        // There is no log when the current visual is not a test one. `draws` then stays 0 and the
        // check for 17 fails.
        if (TestVisualLog* log = LogOf(frame->GetVisualWindow()->CurrentVisual()))
            draws = log->draws;
        // The first key stops the recording, the second closes the window and lets RunCommand go
        // on.
        QTest::keyClick(window, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    frame->RunCommand(cmdid::kRecord);
    EXPECT_TRUE(record.Fired());
    // Lets the pending work finish before the document is looked at.
    Settle();
    EXPECT_TRUE(busy);
    EXPECT_GT(left, -100);
    EXPECT_GT(right, -100);
    EXPECT_TRUE(visualShown);
    EXPECT_GE(draws, 17);
    EXPECT_FALSE(Doc().IsBusy());
    // All 17 buffers arrive, 19,584 frames, the staging block included.
    EXPECT_EQ(Doc().Store().Format().GetLength(), 17 * kBuffer);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(ShownTitle(), "Orvando - RecFile.wav*");
    // Monitoring was switched on in the session and still on at closing.
    EXPECT_EQ(env.profile->GetInt("Rec", "SoonMonitor", -1), 1);
}

// A program that ended while it recorded left its take: the next start offers it before
// the window exists, and the window then shows it as any open wave.
TEST_F(RecordingFrameTest, AnInterruptedTakeOpenedAtTheStartIsShownByTheWindow) {
    // Built by hand to look like the work folder of an earlier run: a lock file that this test
    // does not hold open, and a take beside it.
    const std::string ended = env.WorkFolder() + "Orvando-ended/";
    std::filesystem::create_directories(ended);
    WriteAll(ended + "lock", "");
    WriteStaircase(ended + "RecFile.wav", 7000);
    // Set up before Start, because the question is asked while the program starts. Answering Yes
    // opens the take.
    WhenModal<QMessageBox> offer([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    Start(&output, &input);
    EXPECT_TRUE(offer.Fired());
    Settle();
    // The 7000 frames written above, so it is the leftover take that was opened.
    EXPECT_EQ(Doc().Store().Format().GetLength(), 7000u);
    EXPECT_EQ(ShownTitle(), "Orvando - RecFile.wav*");  // no file of the user's holds it yet
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneChannels).trimmed(), "Stereo");
    EXPECT_EQ(frame->PaneText(CMainFrame::kPaneRate).trimmed(), "44100 Hz");
    EXPECT_TRUE(frame->View()->Model().HasWave());
}

}  // namespace
}  // namespace orvando::test
