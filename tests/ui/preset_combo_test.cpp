// The preset list on its own, bound to a plain byte string: only the user's choice loads,
// the list's order, what a refused preset does, and a list with nothing bound.
#include "ui/preset_combo.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "tests/support/test_env.h"
#include "tests/ui/dialog_driver.h"

namespace orvando::test {
namespace {

// Binds a combo to the byte string in values through two callbacks, one giving the current bytes
// and one taking loaded bytes in. The tests write small preset files into the folder, call Fill,
// then choose, type or save, and compare the outcome with values, loads and the entries. The
// folder path is built from dir, so dir must be declared before it, and combo stands last so that
// it is destroyed before the members its callbacks use.
struct PresetComboTest : ::testing::Test {
    TempDir dir;
    const std::string folder = dir / "Effect/";
    std::string values = "current";
    int loads = 0;
    PresetCombo combo;

    PresetComboTest() {
        std::filesystem::create_directories(folder);
        // The loading callback counts before it decides, so loads counts refused attempts too. A
        // refusal returns false before values is touched, which lets a test see that nothing
        // changed.
        combo.Bind({[this] { return std::vector<uint8_t>(values.begin(), values.end()); },
                    [this](const std::vector<uint8_t>& bytes) {
                        ++loads;
                        // "!" marks a file of another kind, which the owner refuses.
                        if (!bytes.empty() && bytes[0] == '!') return false;
                        values.assign(bytes.begin(), bytes.end());
                        return true;
                    }});
        combo.show();
    }

    QStringList Entries() const {
        QStringList names;
        for (int i = 0; i < combo.count(); ++i)
            names << combo.itemText(i);
        return names;
    }

    void Type(const QString& name) {
        // Cleared first, or the keys would add to the text left by the previous save.
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), name);
    }
};

TEST_F(PresetComboTest, FillStartsWithNothingChosenAndLoadsNothing) {
    // B is written before A, so the expected A, B is the order by name and not that of writing.
    WriteAll(folder + "B.kpl", "b");
    WriteAll(folder + "A.kpl", "a");
    combo.Fill(folder, ".kpl");
    EXPECT_EQ(Entries(), (QStringList{"A", "B"}));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), "");

    // The owner selecting an entry (as a dialog restoring its last choice) loads nothing.
    combo.setCurrentIndex(1);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(values, "current");
}

TEST_F(PresetComboTest, ChoosingWithTheKeyboardLoadsThePreset) {
    WriteAll(folder + "A.kpl", "a");
    WriteAll(folder + "B.kpl", "b");
    combo.Fill(folder, ".kpl");
    combo.setFocus();
    // With nothing chosen the index is -1, so the first Down reaches entry 0 and the second entry
    // 1, each loading once.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(values, "a");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(values, "b");
    EXPECT_EQ(loads, 2);
}

TEST_F(PresetComboTest, TypingLastsUntilTheFocusReturnsOrAnEntryIsChosen) {
    WriteAll(folder + "A.kpl", "a");
    combo.Fill(folder, ".kpl");
    combo.activateWindow();
    // Widgets get the keyboard focus only in an active window, and the checks below depend on
    // focus events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&combo));
    combo.setFocus();
    EXPECT_FALSE(combo.Typing());
    // A name set by the program is no typing.
    combo.setEditText("Set");
    EXPECT_FALSE(combo.Typing());
    QTest::keyClicks(&combo, "x");
    EXPECT_TRUE(combo.Typing());
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(values, "a");
    EXPECT_FALSE(combo.Typing());
    QTest::keyClicks(&combo, "x");
    combo.clearFocus();
    combo.setFocus();
    EXPECT_FALSE(combo.Typing());
}

TEST_F(PresetComboTest, EnterInTheEditAddsNoEntry) {
    combo.Fill(folder, ".kpl");
    Type("Typed");
    // An editable QComboBox by default inserts the typed text as an entry on Return; this list
    // must not, and no file may appear either.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder + "Typed.kpl"));
}

TEST_F(PresetComboTest, NewNamesGoToTheEndOrInOrderWhenSorted) {
    WriteAll(folder + "M.kpl", "m");
    // Both passes use the same combo. M.kpl stays in the folder while the saved files are removed
    // after each pass, so the second Fill starts from M alone again.
    for (const bool sorted : {false, true}) {
        combo.SetSorted(sorted);
        combo.Fill(folder, ".kpl");
        for (const char* name : {"Z", "A", "Q"}) {
            Type(name);
            ASSERT_TRUE(combo.SavePreset()) << name;
            EXPECT_EQ(combo.currentText(), name);
        }
        EXPECT_EQ(Entries(),
                  sorted ? (QStringList{"A", "M", "Q", "Z"}) : (QStringList{"M", "Z", "A", "Q"}))
            << sorted;
        for (const char* name : {"Z", "A", "Q"})
            std::filesystem::remove(folder + name + ".kpl");
    }
}

TEST_F(PresetComboTest, ARefusedPresetIsReportedAndChangesNothing) {
    WriteAll(folder + "Foreign.kpl", "!other effect");
    combo.Fill(folder, ".kpl");
    QSignalSpy refused(&combo, &PresetCombo::LoadRefused);
    EXPECT_FALSE(combo.LoadPreset(0));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), "Foreign");
    EXPECT_EQ(values, "current");

    // A listed file that went away is skipped without a word.
    std::filesystem::remove(folder + "Foreign.kpl");
    EXPECT_FALSE(combo.LoadPreset(0));
    EXPECT_EQ(refused.count(), 1);
    // The list has one entry, so index 5 is out of range and simply gives false.
    EXPECT_FALSE(combo.LoadPreset(5));
}

TEST_F(PresetComboTest, NothingBoundSavesAndLoadsNothing) {
    WriteAll(folder + "A.kpl", "a");
    PresetCombo unbound;
    unbound.Fill(folder, ".kpl");
    unbound.lineEdit()->setText("New");
    EXPECT_FALSE(unbound.SavePreset());
    EXPECT_FALSE(unbound.LoadPreset(0));
    EXPECT_FALSE(std::filesystem::exists(folder + "New.kpl"));
    // The one entry is A from Fill: listing files needs no binding, and the failed save added
    // nothing.
    EXPECT_EQ(unbound.count(), 1);
}

TEST_F(PresetComboTest, AnEmptyNameSavesNothing) {
    combo.Fill(folder, ".kpl");
    EXPECT_FALSE(combo.SavePreset());
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PresetComboTest, AMissingFolderLeavesTheListAsItWas) {
    WriteAll(folder + "A.kpl", "a");
    combo.Fill(folder, ".kpl");
    combo.Fill(dir / "missing/", ".kpl");
    EXPECT_EQ(Entries(), QStringList{"A"});
    // The failed Fill keeps the earlier folder as well as the names, so entry 0 still loads from
    // there.
    EXPECT_TRUE(combo.LoadPreset(0));
    EXPECT_EQ(values, "a");
}

}  // namespace
}  // namespace orvando::test
