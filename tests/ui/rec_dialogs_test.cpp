// The recording window's small dialogs: the timer of "Rec Option" and the skin browser.
#include "ui/rec_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include "tests/support/test_env.h"

namespace orvando {
namespace {

// The first dialog is rejected and must leave the profile untouched. The second gets the same kind
// of input and is accepted, and only then may the keys appear.
TEST(RecOptionDialogTest, ShowsTheTimerAndOkWritesWhatWasChosenOrTyped) {
    test::TempDir dir;
    Profile settings(dir / "Orvando.ini");
    {
        RecOptionDialog dialog(settings);
        EXPECT_FALSE(dialog.UseTimer()->isChecked());
        EXPECT_EQ(dialog.Hours()->currentText(), "0");
        EXPECT_EQ(dialog.Minutes()->count(), 16);
        dialog.UseTimer()->setChecked(true);
        dialog.Minutes()->setCurrentText("15");
        dialog.Seconds()->setCurrentText("7");  // typed: not in the list
        dialog.reject();
    }
    // The fallback "none" tells a missing key from one written as 0.
    EXPECT_EQ(settings.GetString("Rec", "UseTimer", "none"), "none");
    {
        RecOptionDialog dialog(settings);
        dialog.UseTimer()->setChecked(true);
        dialog.Hours()->setCurrentIndex(2);
        dialog.Minutes()->setCurrentText("15");
        dialog.Seconds()->setCurrentText("7");
        dialog.accept();
    }
    EXPECT_EQ(settings.GetInt("Rec", "UseTimer", 0), 1);
    EXPECT_EQ(settings.GetString("Rec", "TimerHour", ""), "2");
    EXPECT_EQ(settings.GetString("Rec", "TimerMinit", ""), "15");
    EXPECT_EQ(settings.GetString("Rec", "TimerSec", ""), "7");
    // A third dialog over the same profile has to load what was stored, including a "7" that its
    // list does not offer.
    RecOptionDialog again(settings);
    EXPECT_TRUE(again.UseTimer()->isChecked());
    EXPECT_EQ(again.Seconds()->currentText(), "7");
}

TEST(SkinBrowserTest, ListsEverySkinWithTheCurrentOneChosen) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back("skin" + std::to_string(i));
    SkinBrowser browser(names, "skin11");
    EXPECT_EQ(browser.List()->count(), 12);
    EXPECT_EQ(browser.Chosen(), "skin11");
    // Rows count from 0 and keep the order given. Sorted as text, row 2 would be "skin11" (after
    // skin1 and skin10), not "skin3".
    browser.List()->setCurrentRow(2);
    EXPECT_EQ(browser.Chosen(), "skin3");
    // With no rows there is nothing to choose, so the wanted name is not echoed back.
    SkinBrowser none({}, "default");
    EXPECT_EQ(none.Chosen(), "");
}

}  // namespace
}  // namespace orvando
