// The customize sheet with real widgets: both pages show and write their settings, the
// customize sets are saved, listed, loaded and deleted as files, and the sheet remembers
// its page.
#include "ui/customize_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QColorDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "tests/support/test_env.h"
#include "tests/ui/dialog_driver.h"
#include "ui/preset_combo.h"
#include "view/customize_set.h"

namespace orvando::test {
namespace {

namespace fs = std::filesystem;

// The low byte is red, the next green and the third blue, so 0x00102030 gives red 0x30, green 0x20
// and blue 0x10. The top byte is ignored.
QColor Shown(uint32_t colour) {
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

// Finds a descendant at any depth by its object name. A missing widget is recorded as a failure
// but still returned as nullptr, since an ASSERT needs a void function; a caller that uses the
// result without a check would then crash.
template <class T>
T* Named(QWidget* root, const char* name) {
    T* widget = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Each test gets its own fixture, and with it its own folders and settings. `settings` and `sets`
// are initialised from `env`, so `env` has to stay declared before them.
struct CustomizeSheetTest : ::testing::Test {
    TestEnv env;
    Profile& settings = *env.profile;
    const std::string sets = env.folders.home + "Skin/CustomizeSet/";

    // The set files are written straight into this folder by several tests, so it must be there
    // before the first WriteAll.
    CustomizeSheetTest() { fs::create_directories(sets); }

    // Shows the sheet without a modal loop, so the test goes on working it directly and no OK or
    // Cancel is needed. Waiting for exposure matters because the mouse clicks and the drop-down
    // list need a window that is really up.
    std::unique_ptr<CustomizeSheet> Open() {
        auto sheet = std::make_unique<CustomizeSheet>(settings, env.folders);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        return sheet;
    }

    // Runs the sheet as the main window does; `drive` works it before it is closed with
    // `close` (OK or Cancel).
    bool Run(const std::function<void(QDialog*)>& drive, QDialogButtonBox::StandardButton close) {
        // The watch is set before the sheet runs, because RunCustomizeSheet returns only once the
        // sheet is closed and the press of `close` happens inside that call.
        WhenModal<CustomizeSheet> watch([&](CustomizeSheet* sheet) {
            drive(sheet);
            Press(DialogButton(sheet, close));
        });
        const bool ok = RunCustomizeSheet(nullptr, settings, env.folders);
        // If the sheet never came up, `drive` and the expectations in it would have been skipped
        // silently; this turns that into a failure.
        EXPECT_TRUE(watch.Fired());
        return ok;
    }

    static PresetCombo* Sets(QWidget* sheet) {
        return Named<PresetCombo>(sheet, "customizeSetCombo");
    }

    // Changes the page by a click on the tab, as a user does. A failing ASSERT leaves only this
    // function, so the calling test still runs on.
    static void ShowPage(QWidget* sheet, int index) {
        auto* pages = Named<QTabWidget>(sheet, "customizePages");
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index);
    }

    // Clicks a colour button and answers the picker with `colour`.
    static void PickColour(QWidget* sheet, const char* button, uint32_t colour) {
        // The picker is answered from inside the button press, which opens it, so the watch has to
        // exist before Press is called.
        WhenModal<QColorDialog> picker([&](QColorDialog* dialog) {
            dialog->setCurrentColor(Shown(colour));
            Press(DialogButton(dialog, QDialogButtonBox::Ok));
        });
        Press(Named<QPushButton>(sheet, button));
        ASSERT_TRUE(picker.Fired());
    }

    // Puts a set's values into the 表示 page the way the user would.
    static void Enter(QWidget* sheet, const CustomizeSet& set) {
        // The display page has to be in front before its buttons and its edit get clicks and keys.
        ShowPage(sheet, 1);
        PickColour(sheet, "backColorButton", set.back);
        PickColour(sheet, "dotColorButton", set.dot);
        PickColour(sheet, "fatColorButton", set.fat);
        PickColour(sheet, "lineColorButton", set.line);
        auto* path = Named<QLineEdit>(sheet, "bitmapPathEdit");
        // keyClicks adds to the text already there, so the old path is cleared first.
        path->clear();
        QTest::keyClicks(path, QString::fromStdString(set.bitmap));
    }

    // The values the 表示 page shows, read from its widgets (the swatches too).
    static CustomizeSet ShownSet(QWidget* sheet) {
        CustomizeSet set;
        const struct {
            const char* name;
            uint32_t* colour;
        } buttons[] = {{"backColorButton", &set.back},
                       {"dotColorButton", &set.dot},
                       {"fatColorButton", &set.fat},
                       {"lineColorButton", &set.line}};
        for (const auto& b : buttons) {
            // The colour is taken from the button's `colour` property, and the middle pixel of its
            // icon must show the same colour. A button that stored a new value without repainting
            // its swatch fails here, whichever test is reading the page.
            auto* button = Named<QPushButton>(sheet, b.name);
            *b.colour = button->property("colour").toUInt();
            const QImage swatch = button->icon().pixmap(button->iconSize()).toImage();
            EXPECT_EQ(swatch.pixelColor(swatch.rect().center()), Shown(*b.colour)) << b.name;
        }
        set.bitmap = Named<QLineEdit>(sheet, "bitmapPathEdit")->text().toStdString();
        return set;
    }

    // Types the name into the combo's edit line and presses save, so the name need not be in the
    // list yet.
    static void SaveAs(QWidget* sheet, const QString& name) {
        QLineEdit* edit = Sets(sheet)->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, name);
        Press(Named<QToolButton>(sheet, "saveSetButton"));
    }

    // The name is typed, not chosen from the list, so a test can ask for the deletion of a set
    // that isn't listed.
    static void DeleteNamed(QWidget* sheet, const QString& name) {
        QLineEdit* edit = Sets(sheet)->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, name);
        Press(Named<QToolButton>(sheet, "deleteSetButton"));
    }

    // Chooses an entry from the drop-down list with the mouse.
    static void Choose(QWidget* sheet, const QString& name) {
        PresetCombo* combo = Sets(sheet);
        // findText matches the whole text and its case by default, so "Night" would not find an
        // entry "night".
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // The click needs a list that is on screen, and its place is known only then.
        ASSERT_TRUE(PumpUntil([&] { return list->isVisible(); }));
        const QModelIndex item = list->model()->index(index, 0);
        // An entry outside the visible part of the list has a rectangle outside the viewport,
        // where a click would miss it.
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        // Waits for the list to close, so that the caller reads the page after the choice was
        // handled.
        ASSERT_TRUE(PumpUntil([&] { return !list->isVisible(); }));
    }

    // The names come in the order of the combo, so comparing the result checks order and
    // duplicates as well.
    static QStringList Entries(QWidget* sheet) {
        QStringList names;
        for (int i = 0; i < Sets(sheet)->count(); ++i)
            names << Sets(sheet)->itemText(i);
        return names;
    }
};

// All twelve colour bytes differ, so a swapped channel or two swapped fields can't go unnoticed.
CustomizeSet Night() {
    CustomizeSet set;
    set.back = 0x00102030;
    set.dot = 0x00405060;
    set.fat = 0x00708090;
    set.line = 0x00A0B0C0;
    set.bitmap = "/srv/skins/night.bmp";
    return set;
}

// Differs from Night in every field, so that any value left over from the other set shows. Dot,
// line and fat each have a single byte set: the low, the second and the third.
CustomizeSet Day() {
    CustomizeSet set;
    set.back = 0x00FFFFFF;
    set.dot = 0x00000001;
    set.fat = 0x00020000;
    set.line = 0x00003300;
    set.bitmap = "day.bmp";
    return set;
}

TEST_F(CustomizeSheetTest, TitlesPagesAndTexts) {
    auto sheet = Open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("カスタマイズ"));
    auto* pages = Named<QTabWidget>(sheet.get(), "customizePages");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("全般"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("表示"));

    QStringList groups;
    // Comparing the whole list also catches a group box that is extra or out of order.
    for (auto* group : pages->widget(0)->findChildren<QGroupBox*>())
        groups << group->title();
    EXPECT_EQ(groups,
              (QStringList{"ヴィジュアル(&V)", "ツールバー(&T)", "Habits of other editors"}));
    for (const char* text :
         {"本体にくっつけない", "本体の右側にくっつける", "本体の任意の位置にくっつける",
          "大きいボタンを使用する(&B)", "&Zoom In and Out keep the selection in view",
          "The &wheel rolled up turns a knob up"})
        EXPECT_NE(ButtonNamed(pages->widget(0), QString::fromUtf8(text)), nullptr) << text;
    bool note = false;
    for (auto* label : pages->widget(0)->findChildren<QLabel*>())
        note = note || label->text() == QStringLiteral("☆ 次回起動時有効");
    EXPECT_TRUE(note);
    EXPECT_EQ(Named<QPushButton>(sheet.get(), "browseButton")->text(), QStringLiteral("..."));
    EXPECT_TRUE(Sets(sheet.get())->isEditable());
}

TEST_F(CustomizeSheetTest, ASavedSetReloadsAllFourColoursAndThePath) {
    {
        // This block destroys the first sheet before the second is opened, so the second one can
        // know the set only from its file.
        auto sheet = Open();
        Enter(sheet.get(), Night());
        SaveAs(sheet.get(), "Night");
        EXPECT_EQ(Entries(sheet.get()), QStringList{"Night"});
        EXPECT_EQ(ReadAll(sets + "Night.kcs"), [] {
            const auto bytes = Night().ToBytes();
            return std::string(bytes.begin(), bytes.end());
        }());

        // The page still holds Night's values after saving. Day is entered over them so that
        // choosing Night has to change all five fields to pass.
        Enter(sheet.get(), Day());
        ASSERT_EQ(ShownSet(sheet.get()), Day());
        Choose(sheet.get(), "Night");
        EXPECT_EQ(ShownSet(sheet.get()), Night());
    }
    // A later sheet lists the file and loads it too.
    auto sheet = Open();
    EXPECT_EQ(Entries(sheet.get()), QStringList{"Night"});
    // A new sheet lists the sets but selects none. It shows the default values because saving a
    // set wrote only its file, not the settings.
    EXPECT_EQ(Sets(sheet.get())->currentText(), "");
    EXPECT_EQ(ShownSet(sheet.get()), CustomizeSet());
    Choose(sheet.get(), "Night");
    EXPECT_EQ(ShownSet(sheet.get()), Night());
}

TEST_F(CustomizeSheetTest, SavingUnderAnExistingNameOverwritesAndAddsNoEntry) {
    // An empty file with an upper-case extension, listed when the sheet opens. Saving as "Old"
    // later has to reuse it instead of making "Old.kcs" beside it.
    WriteAll(sets + "Old.KCS", "");
    auto sheet = Open();
    Enter(sheet.get(), Night());
    SaveAs(sheet.get(), "Mine");
    Enter(sheet.get(), Day());
    SaveAs(sheet.get(), "Mine");
    SaveAs(sheet.get(), "Old");
    // "Old" was listed at opening and "Mine" was added by its first save; the two saves after that
    // add nothing.
    EXPECT_EQ(Entries(sheet.get()), (QStringList{"Old", "Mine"}));

    CustomizeSet saved;
    ASSERT_TRUE(saved.FromBytes([&] {
        const std::string bytes = ReadAll(sets + "Mine.kcs");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }()));
    EXPECT_EQ(saved, Day());
    // The upper-case file was the one written over.
    EXPECT_FALSE(fs::exists(sets + "Old.kcs"));
    // The file started with 0 bytes, so having the size of Day's bytes shows that it was written.
    EXPECT_EQ(fs::file_size(sets + "Old.KCS"), Day().ToBytes().size());
}

TEST_F(CustomizeSheetTest, UpperCaseExtensionIsListedAndLoads) {
    const auto bytes = Night().ToBytes();
    WriteAll(sets + "Loud.KCS", std::string(bytes.begin(), bytes.end()));
    // The content is a valid set, so only the extension can keep this file out of the list.
    WriteAll(sets + "Effect.kpl", std::string(bytes.begin(), bytes.end()));
    auto sheet = Open();
    EXPECT_EQ(Entries(sheet.get()), QStringList{"Loud"});
    ShowPage(sheet.get(), 1);
    Choose(sheet.get(), "Loud");
    EXPECT_EQ(ShownSet(sheet.get()), Night());
}

TEST_F(CustomizeSheetTest, DeleteRemovesOnlyAListedName) {
    WriteAll(sets + "Keep.kcs", "x");
    auto sheet = Open();
    ShowPage(sheet.get(), 1);
    // Made after the list was filled, so not one of its names.
    WriteAll(sets + "Other.kcs", "x");

    DeleteNamed(sheet.get(), "Other");
    // Differs from the listed "Keep" in case alone, and must not count as that name.
    DeleteNamed(sheet.get(), "keep");
    EXPECT_EQ(Entries(sheet.get()), QStringList{"Keep"});
    EXPECT_TRUE(fs::exists(sets + "Other.kcs"));
    EXPECT_TRUE(fs::exists(sets + "Keep.kcs"));
    // A refused deletion leaves the typed name standing, while the successful one below clears it.
    EXPECT_EQ(Sets(sheet.get())->currentText(), "keep");

    DeleteNamed(sheet.get(), "Keep");
    EXPECT_TRUE(Entries(sheet.get()).isEmpty());
    EXPECT_FALSE(fs::exists(sets + "Keep.kcs"));
    EXPECT_EQ(Sets(sheet.get())->currentText(), "");
}

TEST_F(CustomizeSheetTest, ATruncatedOrEmptySetLoadsNothing) {
    // The page starts with Night and the damaged files are made from Day, so even one field taken
    // from a bad file would show.
    Night().WriteToSettings(settings);
    const auto bytes = Day().ToBytes();
    // Only the last three bytes are gone, so a loader that applied the fields before it had
    // checked the whole file would be caught.
    WriteAll(sets + "Cut.kcs", std::string(bytes.begin(), bytes.end() - 3));
    WriteAll(sets + "Empty.kcs", "");
    // A path length that claims more than the file holds.
    WriteAll(sets + "Liar.kcs", std::string(bytes.begin(), bytes.begin() + 16) + "\xFF\xFF\xFF");
    auto sheet = Open();
    ShowPage(sheet.get(), 1);
    for (const char* name : {"Cut", "Empty", "Liar"}) {
        Choose(sheet.get(), name);
        EXPECT_EQ(ShownSet(sheet.get()), Night()) << name;
    }
}

TEST_F(CustomizeSheetTest, OpensShowingTheSettings) {
    Night().WriteToSettings(settings);
    settings.WriteInt("Visual", "MoveWithOv", 1);
    settings.WriteInt("ToolBar", "Big", 1);
    auto sheet = Open();
    // The widgets are read without bringing their page to the front, which works because reading
    // needs no clicks.
    EXPECT_EQ(ShownSet(sheet.get()), Night());
    EXPECT_TRUE(Named<QRadioButton>(sheet.get(), "moveRightSideRadio")->isChecked());
    EXPECT_FALSE(Named<QRadioButton>(sheet.get(), "moveAnywhereRadio")->isChecked());
    EXPECT_TRUE(Named<QCheckBox>(sheet.get(), "bigToolBarCheck")->isChecked());
}

TEST_F(CustomizeSheetTest, OkWithoutChangesStoresThePagesDefaults) {
    EXPECT_TRUE(Run([](QDialog*) {}, QDialogButtonBox::Ok));
    // The "?" fallback tells a stored value from a key that was never written. The colours are
    // stored as decimal numbers: 16777215 is 0xFFFFFF, white; 16711680 is 0xFF0000, blue in this
    // byte order; 10197915 is 0x9B9B9B, a grey.
    EXPECT_EQ(settings.GetString("Customize", "ViewBackColor", "?"), "16777215");
    EXPECT_EQ(settings.GetString("Customize", "ViewLineColor", "?"), "16711680");
    EXPECT_EQ(settings.GetString("Customize", "ViewDotColor", "?"), "0");
    EXPECT_EQ(settings.GetString("Customize", "ViewFatColor", "?"), "10197915");
    EXPECT_EQ(settings.GetString("Customize", "BackBmp", "?"), "");
    EXPECT_EQ(settings.GetString("Visual", "MoveWithOv", "?"), "2");
    EXPECT_EQ(settings.GetString("ToolBar", "Big", "?"), "0");
}

TEST_F(CustomizeSheetTest, TheGeneralPageChoosesTheHabitsOfOtherEditors) {
    // One box starts ticked and the other not, so a single press on each tests both directions.
    settings.WriteInt("Effect", "KnobWheelUp", 1);
    {
        auto sheet = Open();
        EXPECT_FALSE(Named<QCheckBox>(sheet.get(), "zoomKeepsSelectionCheck")->isChecked());
        EXPECT_TRUE(Named<QCheckBox>(sheet.get(), "knobWheelUpCheck")->isChecked());
    }
    // Cancel comes first, while the settings are still untouched. After an OK the stored values
    // would hide whether Cancel had written anything.
    for (const auto close : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        Run(
            [](QDialog* sheet) {
                Press(Named<QCheckBox>(sheet, "zoomKeepsSelectionCheck"));
                Press(Named<QCheckBox>(sheet, "knobWheelUpCheck"));
            },
            close);
        const bool ok = close == QDialogButtonBox::Ok;
        // After Cancel the zoom key is still absent and the wheel key keeps its 1; after OK they
        // hold 1 and 0.
        EXPECT_EQ(settings.GetString("Option", "ZoomKeepsSelection", "?"), ok ? "1" : "?");
        EXPECT_EQ(settings.GetString("Effect", "KnobWheelUp", "?"), ok ? "0" : "1");
    }
}

TEST_F(CustomizeSheetTest, OkWritesEveryPageAndCancelWritesNone) {
    for (const auto close : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        const bool ok = Run(
            [](QDialog* sheet) {
                Press(Named<QRadioButton>(sheet, "moveApartRadio"));
                Press(Named<QCheckBox>(sheet, "bigToolBarCheck"));
                Enter(sheet, Day());
            },
            close);
        EXPECT_EQ(ok, close == QDialogButtonBox::Ok);
        if (!ok) {
            // None of these keys was set beforehand, so "?" proves that Cancel wrote nothing, not
            // even a default.
            for (const auto& [section, key] : {std::pair{"Visual", "MoveWithOv"},
                                               {"ToolBar", "Big"},
                                               {"Customize", "ViewBackColor"},
                                               {"Customize", "ViewLineColor"},
                                               {"Customize", "ViewDotColor"},
                                               {"Customize", "ViewFatColor"},
                                               {"Customize", "BackBmp"}})
                EXPECT_EQ(settings.GetString(section, key, "?"), "?") << key;
            continue;
        }
        EXPECT_EQ(CustomizeSet::ReadFromSettings(settings), Day());
        EXPECT_EQ(settings.GetInt("Visual", "MoveWithOv", -1), 0);
        EXPECT_EQ(settings.GetInt("ToolBar", "Big", -1), 1);
    }
}

// Each round opens on the page the round before was closed on: 0 at first, then 1, 0, and page 1
// is stored at the end. The first round closes with Cancel, so the page is remembered even when
// the other changes are dropped.
TEST_F(CustomizeSheetTest, ReopensOnThePageItWasClosedOn) {
    const struct {
        int page;
        QDialogButtonBox::StandardButton close;
    } steps[] = {
        {1, QDialogButtonBox::Cancel}, {0, QDialogButtonBox::Ok}, {1, QDialogButtonBox::Ok}};
    int expected = 0;
    for (const auto& step : steps) {
        Run(
            [&](QDialog* sheet) {
                EXPECT_EQ(Named<QTabWidget>(sheet, "customizePages")->currentIndex(), expected);
                ShowPage(sheet, step.page);
            },
            step.close);
        EXPECT_EQ(settings.GetInt("Customize", "ActiveIndex", -1), step.page);
        expected = step.page;
    }
    // With two pages the valid indexes are 0 and 1. These values lie just past either end, and
    // both must open the first page.
    for (int stored : {2, -1}) {
        settings.WriteInt("Customize", "ActiveIndex", stored);
        auto sheet = Open();
        EXPECT_EQ(Named<QTabWidget>(sheet.get(), "customizePages")->currentIndex(), 0) << stored;
    }
}

TEST_F(CustomizeSheetTest, BrowseStartsInTheSkinFolderAndFillsThePath) {
    // The pictures are looked for under the program folder, whereas the sets are kept under the
    // home folder.
    const std::string skin = env.folders.program + "Skin/";
    fs::create_directories(skin);
    WriteAll(skin + "wood.bmp", "BM");
    auto sheet = Open();
    ShowPage(sheet.get(), 1);
    QString startedIn;
    QStringList filters;
    WhenModal<QFileDialog> browse([&](QFileDialog* dialog) {
        startedIn = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        dialog->selectFile(QStringLiteral("wood.bmp"));
        Press(DialogButton(dialog, QDialogButtonBox::Open));
    });
    Press(Named<QPushButton>(sheet.get(), "browseButton"));
    ASSERT_TRUE(browse.Fired());
    // absolutePath has no slash at the end. parent_path of a path ending in "Skin/" drops just
    // that slash, so both sides name the same folder.
    EXPECT_EQ(fs::path(startedIn.toStdString()), fs::path(skin).parent_path());
    EXPECT_EQ(filters, QStringList{"ビットマップファイル (*.bmp)"});
    EXPECT_EQ(Named<QLineEdit>(sheet.get(), "bitmapPathEdit")->text().toStdString(),
              skin + "wood.bmp");
}

TEST_F(CustomizeSheetTest, ASetThatCannotBeWrittenIsReported) {
    auto sheet = Open();
    ShowPage(sheet.get(), 1);
    // Removed only after the sheet has opened, so that the save itself is what fails.
    fs::remove_all(sets);
    QString message;
    // The message box is modal and appears during SaveAs, so it must be answered from a watch set
    // beforehand.
    WhenModal<QMessageBox> box([&](QMessageBox* shown) {
        message = shown->text();
        shown->accept();
    });
    SaveAs(sheet.get(), "Lost");
    ASSERT_TRUE(box.Fired());
    EXPECT_TRUE(message.contains(QStringLiteral("No such file or directory")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromStdString(sets + "Lost.kcs")))
        << message.toStdString();
    // A name whose file could not be written must not appear in the list.
    EXPECT_TRUE(Entries(sheet.get()).isEmpty());
}

TEST_F(CustomizeSheetTest, AMissingSetFolderGivesAnEmptyList) {
    // Undoes what the fixture's constructor made, before the sheet fills its list.
    fs::remove_all(sets);
    auto sheet = Open();
    EXPECT_TRUE(Entries(sheet.get()).isEmpty());
}

}  // namespace
}  // namespace orvando::test
