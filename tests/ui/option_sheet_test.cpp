// The "Setting" sheet with real widgets in the real main window, over a document that plays
// through the null sound card: what it shows, that each setting it writes reaches the part
// that uses it, Cancel, the page it reopens on, and what OK refuses.
#include "ui/option_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "app/command_ids.h"
#include "audio/null_output.h"
#include "audio/wave_player.h"
#include "core/store/wave_store.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/orvando_view.h"
#include "view/wave_view_model.h"

namespace orvando::test {
namespace {

namespace fs = std::filesystem;

// Looks through the whole widget tree, so a control on a page that is not showing is found too. A
// missing name fails the test but still returns null, because gtest's ASSERT macros cannot be used
// in a function that returns a value. Callers use the pointer at once, so the name must match the
// sheet's object name exactly.
template <class T>
T* Named(QWidget* root, const char* name) {
    T* widget = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Replaces what an edit shows by typing, as the user would.
void Type(QWidget* edit, const QString& text) {
    // The keys go straight to the widget, so this also works on an edit whose page is hidden. The
    // old text is selected and deleted first, so characters the edit rejects leave it empty
    // instead of leaving the old value. Characters arrive one by one: typing "30" makes the sheet
    // handle "3" on the way.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Counts the peak cache files by their extension. With the error_code overload a folder that does
// not exist gives an empty walk instead of an exception, so 0 means either no folder or no cache
// in it.
size_t CacheFiles(const std::string& folder) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        n += entry.path().extension() == ".kpc";
    return n;
}

// Common ground for the sheet tests: settings are written to the profile before Start, the sheet
// is driven through RunSheet, and the results are read back from the profile, the document or the
// player.
class OptionSheetTest : public FrameFixture {
  protected:
    // The position in this list is the number stored as Play/Dev: 0 is "Card A" and 2 is "Card C".
    // A test has to hand it to Start to have these cards in the sheet.
    NullOutputSystem output{{"Card A", "Card B", "Card C"}};
    std::string wave;

    // The base class goes first, because the temporary folder and the profile used below come from
    // it.
    void SetUp() override {
        FrameFixture::SetUp();
        wave = env.dir / "take.wav";
        WriteStaircase(wave, 50000);
        // Keeps Open from starting playback. A test that wants sound on open writes 1 over it
        // before Start.
        env.profile->WriteInt("Play", "OpenSoonPlay", 0);
    }

    // Runs Setting from the menu; `drive` works the sheet before `close` is pressed.
    void RunSheet(const std::function<void(OptionSheet*)>& drive,
                  QDialogButtonBox::StandardButton close = QDialogButtonBox::Ok) {
        // The watch has to exist before the command runs: the command returns only once the sheet
        // is closed, so the sheet must be worked from inside its own modal loop.
        WhenModal<OptionSheet> watch([&](OptionSheet* sheet) {
            drive(sheet);
            // A failed ASSERT in `drive` leaves only that lambda, so the sheet is still closed
            // here and the test does not hang. The check skips the press if `drive` has closed the
            // sheet itself.
            if (sheet->isVisible()) Press(DialogButton(sheet, close));
        });
        frame->RunCommand(cmdid::kSetting);
        // Without this, a sheet that never opened would skip the expectations inside `drive` and
        // the test could pass unnoticed.
        EXPECT_TRUE(watch.Fired());
        Settle();
    }

    static QTabWidget* Pages(QWidget* sheet) { return Named<QTabWidget>(sheet, "optionPages"); }
    // Clicks the tab itself instead of setting the index, so the tab bar's own handling is
    // covered. The ASSERT leaves only this helper; the caller carries on.
    static void ShowPage(QWidget* sheet, int index) {
        QTabBar* bar = Pages(sheet)->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(Pages(sheet)->currentIndex(), index);
    }
    // Flips the box whatever its state, so the result depends on what was stored before: two calls
    // cancel out. It also leaves the sheet on `page`, which then becomes the page remembered on
    // closing.
    static void Toggle(QWidget* sheet, int page, const char* check) {
        ShowPage(sheet, page);
        Press(Named<QCheckBox>(sheet, check));
    }
    // OK with a value that is refused: the message is answered, the sheet stays.
    static QString RefusedOk(QWidget* sheet) {
        QString said;
        // Set up before OK is pressed, since the press does not return until the message is
        // answered. The text is copied before accept closes the box.
        WhenModal<QMessageBox> box([&](QMessageBox* shown) {
            said = shown->text();
            shown->accept();
        });
        Press(DialogButton(sheet, QDialogButtonBox::Ok));
        EXPECT_TRUE(box.Fired());
        // A refusal must leave the sheet open, so that the caller can enter a good value and
        // RunSheet can still press its closing button.
        EXPECT_TRUE(sheet->isVisible());
        return said;
    }

    int Setting(const char* section, const char* key) {
        // The odd default makes a missing key fail the comparison; with 0 as default, a setting
        // that was never written would pass for one stored as 0.
        return env.profile->GetInt(section, key, -12345);
    }
    void Run(uint32_t id) {
        frame->RunCommand(id);
        Settle();
    }
};

TEST_F(OptionSheetTest, OpensOnThreePagesShowingTheSettings) {
    // With nothing stored this box is on and Always24bit is off, as the toggles in later tests
    // show. The values here are the opposite, so a sheet that ignored the profile would be caught.
    env.profile->WriteInt("Option", "SetSelWithMark", 0);
    env.profile->WriteInt("File", "CacheNum", 25);
    env.profile->WriteInt("File", "Always24bit", 1);
    env.profile->WriteInt("Play", "Dev", 1);
    env.profile->WriteInt("Play", "BufSize", 120);
    env.profile->WriteInt("Play", "Priority", 2);
    Start(&output);
    ASSERT_TRUE(frame->CommandEnabled(cmdid::kSetting));
    RunSheet(
        [&](OptionSheet* sheet) {
            EXPECT_EQ(sheet->windowTitle(), "Setting");
            QTabWidget* pages = Pages(sheet);
            ASSERT_EQ(pages->count(), 3);
            EXPECT_EQ(pages->tabText(0), "System");
            EXPECT_EQ(pages->tabText(1), "File");
            EXPECT_EQ(pages->tabText(2), "Play");
            EXPECT_EQ(pages->currentIndex(), 0);
            EXPECT_FALSE(Named<QCheckBox>(sheet, "setSelWithMarkCheck")->isChecked());
            // No value was written for this one or for UseCache, so both show their defaults.
            EXPECT_TRUE(Named<QCheckBox>(sheet, "recPriorityCheck")->isChecked());
            EXPECT_EQ(Named<QLineEdit>(sheet, "workingFolderEdit")->text().toStdString(),
                      Doc().Store().WorkingFolder());
            EXPECT_TRUE(Named<QCheckBox>(sheet, "useCacheCheck")->isChecked());
            EXPECT_EQ(Named<QAbstractSpinBox>(sheet, "cacheNumSpin")->text(), "25");
            EXPECT_TRUE(Named<QCheckBox>(sheet, "always24bitCheck")->isChecked());
            auto* devices = Named<QComboBox>(sheet, "deviceCombo");
            ASSERT_EQ(devices->count(), 3);
            EXPECT_EQ(devices->itemText(2), "Card C");
            EXPECT_EQ(devices->currentIndex(), 1);
            EXPECT_TRUE(devices->isEnabled());
            // Uses findChild directly, because null is the right answer here and Named would
            // report it as a failure.
            EXPECT_EQ(sheet->findChild<QLabel*>("noDeviceLabel"), nullptr);
            auto* slider = Named<QSlider>(sheet, "bufSizeSlider");
            EXPECT_EQ(slider->value(), 120);
            // The slider's ends are the same limits that OK enforces on the typed number.
            EXPECT_EQ(slider->minimum(), 10);
            EXPECT_EQ(slider->maximum(), 600);
            EXPECT_EQ(slider->pageStep(), 100);
            EXPECT_EQ(Named<QLineEdit>(sheet, "bufSizeEdit")->text(), "120");
            EXPECT_FALSE(Named<QCheckBox>(sheet, "openSoonPlayCheck")->isChecked());
            auto* priority = Named<QComboBox>(sheet, "playPriorityCombo");
            ASSERT_EQ(priority->count(), 4);
            EXPECT_EQ(priority->itemText(0), "低い");
            EXPECT_EQ(priority->itemText(3), "最高");
            // The stored priority is the index in the list, so 2 selects the third of the four
            // entries.
            EXPECT_EQ(priority->currentIndex(), 2);
        },
        QDialogButtonBox::Cancel);
}

TEST_F(OptionSheetTest, CancelWritesNothingButThePage) {
    Start(&output);
    // Taken before the sheet opens, to show afterwards that the 300 typed below never reached the
    // player.
    const uint32_t frames = Doc().Player()->BufferFrames();
    RunSheet(
        [&](OptionSheet* sheet) {
            Toggle(sheet, 0, "setSelWithMarkCheck");
            Toggle(sheet, 0, "recPriorityCheck");
            Toggle(sheet, 1, "useCacheCheck");
            Toggle(sheet, 1, "always24bitCheck");
            Type(Named<QAbstractSpinBox>(sheet, "cacheNumSpin"), "5");
            Type(Named<QLineEdit>(sheet, "workingFolderEdit"),
                 QString::fromStdString(env.dir.Path()));
            // The last page visited, and so the value expected in ActiveIndex after Cancel.
            Toggle(sheet, 2, "openSoonPlayCheck");
            Type(Named<QLineEdit>(sheet, "bufSizeEdit"), "300");
            QTest::keyClick(Named<QComboBox>(sheet, "deviceCombo"), Qt::Key_Down);
            QTest::keyClick(Named<QComboBox>(sheet, "playPriorityCombo"), Qt::Key_Down);
        },
        QDialogButtonBox::Cancel);
    // "?" comes back only when the key is absent, so even writing an unchanged default on Cancel
    // would fail. The first entry spells out std::pair to give the braced list its element type;
    // the others convert to it.
    for (const auto& [section, key] : {std::pair{"Option", "SetSelWithMark"},
                                       {"Rec", "Priority"},
                                       {"File", "WorkingFolder"},
                                       {"File", "UseCache"},
                                       {"File", "CacheNum"},
                                       {"File", "Always24bit"},
                                       {"Play", "Priority"},
                                       {"Play", "Dev"},
                                       {"Play", "BufSize"}})
        EXPECT_EQ(env.profile->GetString(section, key, "?"), "?") << section << "/" << key;
    EXPECT_EQ(Setting("Play", "OpenSoonPlay"), 0);  // as the fixture wrote it
    EXPECT_EQ(Setting("Option", "ActiveIndex"), 2);
    EXPECT_EQ(Doc().Player()->BufferFrames(), frames);
}

TEST_F(OptionSheetTest, ReopensOnThePageItWasClosedOn) {
    Start(&output);
    // Closing on page 1 with OK must open page 1 next, closing on 2 with Cancel must open 2, and
    // closing on 0 with OK returns to the start. Both buttons therefore have to store the page.
    const struct {
        int page;
        QDialogButtonBox::StandardButton close;
    } steps[] = {
        {1, QDialogButtonBox::Ok}, {2, QDialogButtonBox::Cancel}, {0, QDialogButtonBox::Ok}};
    int expected = 0;
    for (const auto& step : steps) {
        RunSheet(
            [&](OptionSheet* sheet) {
                EXPECT_EQ(Pages(sheet)->currentIndex(), expected);
                ShowPage(sheet, step.page);
            },
            step.close);
        EXPECT_EQ(Setting("Option", "ActiveIndex"), step.page);
        expected = step.page;
    }
    // One past the last page and one before the first: both fall back to page 0. The value is
    // written anew in each round, because closing the sheet stores the page it shows.
    for (int stored : {3, -1}) {
        env.profile->WriteInt("Option", "ActiveIndex", stored);
        RunSheet([](OptionSheet* sheet) { EXPECT_EQ(Pages(sheet)->currentIndex(), 0); },
                 QDialogButtonBox::Cancel);
    }
}

TEST_F(OptionSheetTest, OpeningWhilePlayingStopsPlayback) {
    // Replaces the fixture's 0 before the window starts, so that Open below begins to play.
    env.profile->WriteInt("Play", "OpenSoonPlay", 1);
    Start(&output);
    Open(wave);
    ASSERT_TRUE(Doc().Player()->IsPlaying());
    // Starts as true so that the expectation fails if the sheet never opens and the lambda never
    // runs.
    bool playingInside = true;
    RunSheet([&](OptionSheet*) { playingInside = Doc().Player()->IsPlaying(); },
             QDialogButtonBox::Cancel);
    EXPECT_FALSE(playingInside);
    // Cancel does not resume what opening the sheet stopped.
    EXPECT_FALSE(Doc().Player()->IsPlaying());
}

// The edit and the slider show one number: typing moves the slider, the slider rewrites the
// number; what is shown is what is stored, and the player takes it at once.
TEST_F(OptionSheetTest, TheBufferSizeShownIsStoredAndReachesThePlayer) {
    Start(&output);
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 2);
        auto* edit = Named<QLineEdit>(sheet, "bufSizeEdit");
        auto* slider = Named<QSlider>(sheet, "bufSizeSlider");
        Type(edit, "30");
        EXPECT_EQ(slider->value(), 30);
        EXPECT_EQ(edit->text(), "30");
        Type(edit, "5");  // no place on the slider: it stays, the text stays as typed
        EXPECT_EQ(slider->value(), 30);
        EXPECT_EQ(edit->text(), "5");
        // The last value must be valid, because RunSheet now presses OK and the 5 left in the edit
        // would be refused.
        Type(edit, "30");
    });
    EXPECT_EQ(Setting("Play", "BufSize"), 30);
    // The setting is in milliseconds and the player counts frames: 30 * 44100 / 1000 is 1323, and
    // 130 below gives 5733.
    EXPECT_EQ(Doc().Player()->BufferFrames(), 30u * 44100 / 1000);

    RunSheet([&](OptionSheet* sheet) {
        auto* slider = Named<QSlider>(sheet, "bufSizeSlider");
        slider->setFocus();
        // One page step is 100, so the slider goes from the stored 30 to 130 and the edit has to
        // follow.
        QTest::keyClick(slider, Qt::Key_PageUp);
        EXPECT_EQ(Named<QLineEdit>(sheet, "bufSizeEdit")->text(), "130");
    });
    EXPECT_EQ(Setting("Play", "BufSize"), 130);
    EXPECT_EQ(Doc().Player()->BufferFrames(), 130u * 44100 / 1000);
}

TEST_F(OptionSheetTest, ABufferSizeOutOfRangeIsRefusedOnThePlayPage) {
    Start(&output);
    // The whole settings file is compared, so a refused OK may not store anything, not even from
    // the pages whose values are good.
    const std::string before = ReadAll(env.folders.IniPath());
    RunSheet([&](OptionSheet* sheet) {
        auto* edit = Named<QLineEdit>(sheet, "bufSizeEdit");
        // One value above the range, one below it and one that is no number; all three get the
        // same message.
        for (const char* typed : {"700", "9", "fifty"}) {
            // Moves away from the Play page first, so that finding page 2 current afterwards
            // proves that OK switched to the page at fault.
            ShowPage(sheet, 0);
            Type(edit, typed);
            EXPECT_EQ(RefusedOk(sheet), "Please enter an integer between 10 and 600.") << typed;
            EXPECT_EQ(Pages(sheet)->currentIndex(), 2) << typed;
            // Asks the sheet for its own focus child, which does not depend on the window being
            // active on the desktop.
            EXPECT_EQ(sheet->focusWidget(), edit) << typed;
            EXPECT_EQ(ReadAll(env.folders.IniPath()), before) << typed;
        }
        // The upper limit itself is accepted, and it lets RunSheet's OK close the sheet.
        Type(edit, "600");
    });
    EXPECT_EQ(Setting("Play", "BufSize"), 600);
}

TEST_F(OptionSheetTest, TheDeviceChosenIsTheOneThePlayerOpens) {
    Start(&output);
    // The wave is opened before the device changes, so the choice has to reach a player that is
    // already set up.
    Open(wave);
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 2);
        auto* devices = Named<QComboBox>(sheet, "deviceCombo");
        devices->setFocus();
        // With no device stored the list starts on "Card A"; two steps down lead to "Card C",
        // index 2.
        QTest::keyClick(devices, Qt::Key_Down);
        QTest::keyClick(devices, Qt::Key_Down);
        EXPECT_EQ(devices->currentText(), "Card C");
    });
    EXPECT_EQ(Setting("Play", "Dev"), 2);
    Run(cmdid::kPlay);
    ASSERT_TRUE(Doc().Player()->IsPlaying());
    EXPECT_EQ(output.LastDeviceAsked(), 2);
    EXPECT_EQ(output.LastDeviceMade(), 2);
    Run(cmdid::kStop);
}

// A stored device the list does not have (a card unplugged) is shown as no choice and kept
// by OK unless the user picks one.
TEST_F(OptionSheetTest, AStoredDeviceBeyondTheListIsKeptUntilOneIsChosen) {
    // The three cards have the indexes 0 to 2, so 5 matches none of them.
    env.profile->WriteInt("Play", "Dev", 5);
    Start(&output);
    RunSheet([&](OptionSheet* sheet) {
        EXPECT_EQ(Named<QComboBox>(sheet, "deviceCombo")->currentIndex(), -1);
    });
    // The empty choice, index -1, must not be written over the stored number.
    EXPECT_EQ(Setting("Play", "Dev"), 5);
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 2);
        auto* devices = Named<QComboBox>(sheet, "deviceCombo");
        devices->setFocus();
        // From no choice, one step down lands on the first entry.
        QTest::keyClick(devices, Qt::Key_Down);
        EXPECT_EQ(devices->currentIndex(), 0);
    });
    EXPECT_EQ(Setting("Play", "Dev"), 0);
}

// Without a usable card the Play page says so in place and keeps the stored device; the
// sheet goes on working, and OK stores the other pages.
TEST_F(OptionSheetTest, WithoutAnOutputDeviceThePlayPageSaysSoAndOkStillWorks) {
    NullOutputSystem none{{}};
    env.profile->WriteInt("Play", "Dev", 1);
    Start(&none);
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 2);
        auto* label = Named<QLabel>(sheet, "noDeviceLabel");
        // A widget counts as visible only while its page is showing, hence the ShowPage above.
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), "利用可能な出力デバイスがありません");
        auto* devices = Named<QComboBox>(sheet, "deviceCombo");
        EXPECT_FALSE(devices->isEnabled());
        EXPECT_EQ(devices->count(), 0);
        Type(Named<QLineEdit>(sheet, "bufSizeEdit"), "40");
        Toggle(sheet, 1, "always24bitCheck");
    });
    // The empty list has no current entry, yet OK leaves the stored 1 alone.
    EXPECT_EQ(Setting("Play", "Dev"), 1);
    EXPECT_EQ(Setting("Play", "BufSize"), 40);
    EXPECT_EQ(Setting("File", "Always24bit"), 1);
    EXPECT_EQ(Doc().Player()->BufferFrames(), 40u * 44100 / 1000);
}

// The folder browser's choice is stored with its "/", and the next document's working files
// (its own folder, its versions) and the clipboard go there.
TEST_F(OptionSheetTest, TheWorkingFolderChosenTakesTheNextDocumentsFiles) {
    const std::string chosen = env.dir / "music";
    // Created beforehand, because OK refuses a folder that does not exist.
    fs::create_directories(chosen);
    Start(&output);
    QString title, startedIn;
    QWidget* owner = nullptr;
    // Stands in for the folder dialog and records what it was asked. It returns the path without a
    // closing "/", and the edit shows it just so; the slash appears only in the stored value.
    frame->SetFolderBrowser([&](QWidget* parent, const QString& t, const QString& start) {
        owner = parent;
        title = t;
        startedIn = start;
        return QString::fromStdString(chosen);
    });
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 1);
        Press(Named<QPushButton>(sheet, "browseFolderButton"));
        EXPECT_EQ(Named<QLineEdit>(sheet, "workingFolderEdit")->text().toStdString(), chosen);
    });
    EXPECT_EQ(title, "作業用フォルダの選択");
    EXPECT_EQ(startedIn.toStdString(), env.WorkFolder());
    // The dialog's parent is the main window, not the sheet.
    EXPECT_EQ(owner, frame.get());
    EXPECT_EQ(env.profile->GetString("File", "WorkingFolder", ""), chosen + "/");

    Open(wave);
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(Doc().Store().OwnFolder().rfind(chosen + "/Orvando-", 0), 0u)
        << Doc().Store().OwnFolder();
    // An edit is needed here, since the version file checked below is the one the fade writes.
    Run(cmdid::kSelectAll);
    Run(cmdid::kFadeOut);
    const std::string version = Doc().Store().GetVersionPath(WaveStore::Version::Current);
    EXPECT_EQ(version.rfind(chosen + "/", 0), 0u) << version;
    EXPECT_TRUE(fs::exists(version));
    Run(cmdid::kCopy);
    EXPECT_TRUE(fs::exists(chosen + "/Clipbord.wav"));
}

TEST_F(OptionSheetTest, AFolderThatDoesNotExistIsRefusedOnTheFilePage) {
    Start(&output);
    const std::string missing = env.dir / "missing";
    const std::string before = ReadAll(env.folders.IniPath());
    RunSheet(
        [&](OptionSheet* sheet) {
            ShowPage(sheet, 1);
            auto* folder = Named<QLineEdit>(sheet, "workingFolderEdit");
            Type(folder, QString::fromStdString(missing));
            // Does two jobs: it leaves the File page, so that the return to it can be seen, and it
            // makes a valid change that must not be stored while another page is refused.
            Toggle(sheet, 0, "setSelWithMarkCheck");
            // The path was typed without a closing "/", and the message shows it with one: the
            // slash is added before the folder is checked.
            EXPECT_EQ(RefusedOk(sheet).toStdString(),
                      "The working folder " + missing + "/ does not exist.");
            EXPECT_EQ(Pages(sheet)->currentIndex(), 1);
            EXPECT_EQ(sheet->focusWidget(), folder);
            EXPECT_EQ(ReadAll(env.folders.IniPath()), before);
            EXPECT_FALSE(fs::exists(missing));
        },
        QDialogButtonBox::Cancel);
    EXPECT_EQ(env.profile->GetString("Option", "SetSelWithMark", "?"), "?");
}

// The spin arrows step as far as OK accepts; typing more is refused on the File page.
TEST_F(OptionSheetTest, TheCacheNumberGoesUpTo999) {
    // One step below the limit, so the first Up reaches 999 and the second has nowhere to go.
    env.profile->WriteInt("File", "CacheNum", 998);
    Start(&output);
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 1);
        auto* spin = Named<QAbstractSpinBox>(sheet, "cacheNumSpin");
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(spin->text(), "999");
        // The whole number shows.
        EXPECT_GT(spin->width(), spin->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 12);
        QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(spin->text(), "999");
        Type(spin, "1000");
        // Typing is not cut down to the limit; the number stays as typed and is judged by OK.
        EXPECT_EQ(spin->text(), "1000");
        ShowPage(sheet, 2);
        EXPECT_EQ(RefusedOk(sheet), "Please enter an integer between 0 and 999.");
        EXPECT_EQ(Pages(sheet)->currentIndex(), 1);
        Type(spin, "x");  // not a digit: not taken
        // Type has already deleted the old text, so the rejected letter leaves the box empty.
        EXPECT_EQ(spin->text(), "");
        Type(spin, "0");
        QTest::keyClick(spin, Qt::Key_Down);
        EXPECT_EQ(spin->text(), "0");
        // A valid number at the end, so that RunSheet's OK goes through.
        Type(spin, "999");
    });
    EXPECT_EQ(Setting("File", "CacheNum"), 999);
}

// An edit saves the peak cache of the wave it starts from, here each of three files in turn.
// UseCache off: none is left. On with CacheNum 1: never more than one file; with 5 they
// add up.
TEST_F(OptionSheetTest, UseCacheAndCacheNumReachThePeakCaches) {
    const std::string caches = env.folders.home + "Cache/";
    std::vector<std::string> waves;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        waves.push_back(env.dir / name);
        WriteStaircase(waves.back(), 5000);
    }
    Start(&output);
    const auto editEach = [&] {
        for (const std::string& path : waves) {
            Doc().SetModifiedFlag(false);  // nothing to save: no question on the next open
            Open(path);
            Run(cmdid::kSelectAll);
            Run(cmdid::kFadeOut);
        }
        // The last fade leaves the document modified; clearing the flag keeps the next round's
        // first Open from asking too.
        Doc().SetModifiedFlag(false);
    };
    RunSheet([&](OptionSheet* sheet) { Toggle(sheet, 1, "useCacheCheck"); });
    EXPECT_EQ(Setting("File", "UseCache"), 0);
    editEach();
    EXPECT_EQ(CacheFiles(caches), 0u);

    RunSheet([&](OptionSheet* sheet) {
        // The box was switched off in the first run, so this toggle turns it on again.
        Toggle(sheet, 1, "useCacheCheck");
        Type(Named<QAbstractSpinBox>(sheet, "cacheNumSpin"), "1");
    });
    editEach();
    EXPECT_EQ(CacheFiles(caches), 1u);

    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 1);
        Type(Named<QAbstractSpinBox>(sheet, "cacheNumSpin"), "5");
    });
    editEach();
    // The same three waves are edited again and give one cache each, below the limit of 5;
    // repeated edits of a wave do not pile up files.
    EXPECT_EQ(CacheFiles(caches), 3u);
}

// The depth set on the File page, by its arrows, is how far Ctrl+Z goes back in the editor;
// Ctrl+Y comes forward again.
TEST_F(OptionSheetTest, TheUndoDepthChosenIsHowFarCtrlZGoesBack) {
    Start(&output);
    RunSheet([&](OptionSheet* sheet) {
        ShowPage(sheet, 1);
        auto* spin = Named<QAbstractSpinBox>(sheet, "undoDepthSpin");
        EXPECT_EQ(spin->text(), "1");
        Type(spin, "21");
        EXPECT_EQ(RefusedOk(sheet), "Please enter an integer between 1 and 20.");
        // Back to the lower limit: Down stays at 1, and two steps Up give the 3 that is stored.
        Type(spin, "1");
        QTest::keyClick(spin, Qt::Key_Down);
        EXPECT_EQ(spin->text(), "1");
        QTest::keyClick(spin, Qt::Key_Up);
        QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(spin->text(), "3");
    });
    EXPECT_EQ(Setting("File", "UndoDepth"), 3);

    Open(wave);  // 50,000 frames
    for (int i = 0; i < 3; ++i) {
        // The range is set again for each delete, so the test does not rely on the selection a
        // delete leaves behind. The end is exclusive: 0 to 1000 removes 1,000 frames, and three
        // rounds turn 50,000 into 47,000.
        Doc().Store().Selection().start = 0;
        Doc().Store().Selection().end = 1000;
        Run(cmdid::kDelete);
    }
    ASSERT_EQ(Doc().Store().Format().GetLength(), 47000u);
    // Qt delivers shortcuts only in the active window, so the key presses below would do nothing
    // without this.
    QApplication::setActiveWindow(frame.get());
    for (const uint32_t length : {48000u, 49000u, 50000u}) {
        ASSERT_TRUE(ItemEnabled(cmdid::kUndo)) << length;
        QTest::keyClick(frame.get(), Qt::Key_Z, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Doc().Store().Format().GetLength(), length);
    }
    EXPECT_FALSE(ItemEnabled(cmdid::kUndo)) << "a fourth step";
    // The same steps in the other direction, ending at the length reached after the third delete.
    for (const uint32_t length : {49000u, 48000u, 47000u}) {
        ASSERT_TRUE(ItemEnabled(cmdid::kRedo)) << length;
        QTest::keyClick(frame.get(), Qt::Key_Y, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(Doc().Store().Format().GetLength(), length);
    }
    EXPECT_FALSE(ItemEnabled(cmdid::kRedo));
}

TEST_F(OptionSheetTest, Always24bitMakesTheWorkingFormat24Bit) {
    Start(&output);
    Open(wave);
    EXPECT_EQ(Doc().Store().Format().GetBits(), 16u);
    RunSheet([&](OptionSheet* sheet) { Toggle(sheet, 1, "always24bitCheck"); });
    // The setting acts when a wave is opened, so the same 16-bit file is opened again to see it.
    Open(wave);
    EXPECT_EQ(Doc().Store().Format().GetBits(), 24u);
}

TEST_F(OptionSheetTest, SoonPlayDecidesWhetherAnOpenPlays) {
    Start(&output);
    // The order matters: the fixture stored 0, so the first toggle turns the setting on and the
    // second turns it off.
    for (const bool soon : {true, false}) {
        RunSheet([&](OptionSheet* sheet) { Toggle(sheet, 2, "openSoonPlayCheck"); });
        EXPECT_EQ(Setting("Play", "OpenSoonPlay"), soon ? 1 : 0);
        Open(wave);
        EXPECT_EQ(Doc().Player()->IsPlaying(), soon);
        Run(cmdid::kStop);
    }
}

// A mark on the selection start drags the start along only while the System page says so.
TEST_F(OptionSheetTest, SelectionWithMarkDecidesWhetherAMarkDragMovesTheSelection) {
    Start(&output);
    Open(wave);
    WaveViewModel& view = frame->View()->Model();
    // Off comes first because the box is on by default and each round toggles it once.
    for (const bool follow : {false, true}) {
        RunSheet([&](OptionSheet* sheet) { Toggle(sheet, 0, "setSelWithMarkCheck"); });
        EXPECT_EQ(Setting("Option", "SetSelWithMark"), follow ? 1 : 0);
        SelectionRange& selection = Doc().Store().Selection();
        MarkList& marks = Doc().Store().Marks();
        // Leaves the mark added below as the only one, so that GetAt(0) is the one dragged.
        marks.Clear();
        const int from = 40;
        const int to = 90;
        selection.start = view.PixelToFrame(from, false);
        selection.end = view.PixelToFrame(200, false);
        // Placed on exactly the same frame as the selection start; that is what ties the two
        // together in the drag.
        marks.Add(selection.start);
        // A copy, because `selection` refers to the live range that the drag may change.
        const uint32_t start = selection.start;
        // The pointer goes to the mark with no button held, then presses, drags from pixel 40 to
        // 90 and lets go; the last argument of MouseMove tells whether the button is down.
        view.MouseMove(from, 10, false);
        view.LeftDown(from, 10, false);
        view.MouseMove(to, 10, true);
        view.LeftUp();
        // The mark follows the mouse in both rounds; only the selection start depends on the
        // setting.
        EXPECT_EQ(marks.GetAt(0), view.PixelToFrame(to, false));
        EXPECT_EQ(selection.start, follow ? view.PixelToFrame(to, false) : start);
    }
}

}  // namespace
}  // namespace orvando::test
