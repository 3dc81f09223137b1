// The Set Selection dialog with real widgets: what it opens with, typing into its edits,
// switching the format and the channel, and what OK and Cancel give back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "tests/ui/dialog_driver.h"
#include "ui/set_selection_dialog.h"

namespace orvando::test {
namespace {

// The wave's length in frames: 10 s x 44,100 frames per second = 441,000. It is both the total the
// dialog is given and the value an end beyond the wave must come back as.
constexpr uint32_t kTenSeconds = 441000;  // at 44,100 Hz

// Finds the edit by its object name, so the names in these tests must match those the dialog sets.
// The result is null when there is no such edit.
QLineEdit* Edit(QWidget* dialog, const char* name) {
    return dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
}
QComboBox* Combo(QWidget* dialog, const char* name) {
    return dialog->findChild<QComboBox*>(QString::fromLatin1(name));
}
// A missing label yields a text that no expectation uses, so the comparison fails with a readable
// message and no null pointer is followed.
QString Label(QWidget* dialog, const char* name) {
    auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("(none)");
}

// Replaces an edit's text as a user would: select all, type.
void TypeInto(QLineEdit* edit, const QString& text) {
    // An ASSERT in a void helper returns from the helper alone; the calling test goes on with its
    // next line.
    ASSERT_NE(edit, nullptr);
    // Without selecting all first, the typed keys would be inserted into the old text and not
    // replace it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Chooses entry `index` of a combo box with the keyboard.
void Choose(QComboBox* combo, int index) {
    ASSERT_NE(combo, nullptr);
    // Home gives a known starting point whatever entry is current, so `index` presses of Down end
    // on entry `index`; for 0 the loop does nothing.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// Builds a fresh set of values at each call, so the Cancel test can call it again to learn what
// the dialog started from.
SelectionDialogValues Opened() {
    SelectionDialogValues values;
    values.rate = 44100;
    values.total = kTenSeconds;
    values.start = 66150;    // 1.5 s
    values.end = 2 * 66150;  // 3 s
    values.channel = 1;
    return values;
}

TEST(SetSelectionDialogTest, OpensWithTheSelectionAsTimes) {
    SelectionDialogValues values = Opened();
    // The channel value is the combo's index: 0 is the left channel, 1 both, 2 the right one. This
    // differs from the 1 that Opened() sets.
    values.channel = 0;
    SetSelectionDialog dialog(values);
    EXPECT_EQ(dialog.windowTitle(), "Set Selection");
    // 66150 frames / 44100 = 1.5 s, shown with three digits of milliseconds.
    EXPECT_EQ(Edit(&dialog, "startEdit")->text(), "00:00:01.500");
    EXPECT_EQ(Edit(&dialog, "endEdit")->text(), "00:00:03.000");
    EXPECT_EQ(Label(&dialog, "totalFrames"), "441000");
    EXPECT_EQ(Label(&dialog, "totalTime"), "00:00:10.000");
    for (const char* name : {"startEdit", "endEdit"}) {
        const QFont font = Edit(&dialog, name)->font();
        EXPECT_EQ(font.family(), "Arial") << name;
        EXPECT_EQ(font.pointSize(), 14) << name;
    }
    QComboBox* format = Combo(&dialog, "formatCombo");
    ASSERT_NE(format, nullptr);
    ASSERT_EQ(format->count(), 2);
    EXPECT_EQ(format->itemText(0), "時間");
    EXPECT_EQ(format->itemText(1), "サンプル");
    EXPECT_EQ(format->currentIndex(), 0);
    QComboBox* channel = Combo(&dialog, "channelCombo");
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->count(), 3);
    EXPECT_EQ(channel->itemText(0), "左のみ");
    EXPECT_EQ(channel->itemText(1), "両方");
    EXPECT_EQ(channel->itemText(2), "右のみ");
    EXPECT_EQ(channel->currentIndex(), 0);
    // The captions are looked up by their text, not by object name. On failure the joined list
    // shows every label the dialog had.
    QStringList captions;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        captions << label->text();
    EXPECT_TRUE(captions.contains("Total Sample")) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains("Total Time")) << captions.join('|').toStdString();
}

TEST(SetSelectionDialogTest, OkGivesBackWhatWasTypedAndChosen) {
    SelectionDialogValues values = Opened();
    QString framesShown[2];
    // The steps must be registered before the dialog is run, since that call does not return until
    // one of them closes it.
    WhenModal<SetSelectionDialog> user([&](SetSelectionDialog* dialog) {
        // Times first; the switch to frames shows them as frame numbers.
        TypeInto(Edit(dialog, "startEdit"), "00:00:05.000");
        // The end is now before the start. The frame numbers read below are still in the typed
        // order, so switching the format does not sort the range.
        TypeInto(Edit(dialog, "endEdit"), "00:00:02.000");
        Choose(Combo(dialog, "formatCombo"), 1);
        framesShown[0] = Edit(dialog, "startEdit")->text();
        framesShown[1] = Edit(dialog, "endEdit")->text();
        // Then an end beyond the wave, typed as a frame number.
        TypeInto(Edit(dialog, "endEdit"), "999999");
        Choose(Combo(dialog, "channelCombo"), 2);
        Press(DialogButton(dialog, QDialogButtonBox::Ok));
    });
    EXPECT_TRUE(RunSetSelectionDialog(nullptr, &values));
    EXPECT_TRUE(user.Fired());
    // 5 s x 44100 = 220500 and 2 s x 44100 = 88200.
    EXPECT_EQ(framesShown[0], "220500");
    EXPECT_EQ(framesShown[1], "88200");
    // The end became the wave's length; the range was already in order.
    EXPECT_EQ(values.start, 220500u);
    EXPECT_EQ(values.end, kTenSeconds);
    EXPECT_EQ(values.channel, 2);
    EXPECT_EQ(values.rate, 44100u);
    EXPECT_EQ(values.total, kTenSeconds);
}

TEST(SetSelectionDialogTest, OkPutsAReversedRangeInOrder) {
    SelectionDialogValues values = Opened();
    WhenModal<SetSelectionDialog> user([&](SetSelectionDialog* dialog) {
        TypeInto(Edit(dialog, "startEdit"), "00:00:05.000");
        // The end is out of range while the format goes to frames and back; the 2 s typed
        // afterwards replaces it, so the result must be 2 s and nothing left over from the switch.
        TypeInto(Edit(dialog, "endEdit"), "1:30");  // one hour: the whole wave
        Choose(Combo(dialog, "formatCombo"), 1);
        Choose(Combo(dialog, "formatCombo"), 0);
        TypeInto(Edit(dialog, "endEdit"), "00:00:02.000");
        Press(DialogButton(dialog, QDialogButtonBox::Ok));
    });
    EXPECT_TRUE(RunSetSelectionDialog(nullptr, &values));
    // Start and end have changed places: the 2 s typed as the end is 88200, the 5 s typed as the
    // start is 220500.
    EXPECT_EQ(values.start, 88200u);
    EXPECT_EQ(values.end, 220500u);
    EXPECT_EQ(values.channel, 1);
}

TEST(SetSelectionDialogTest, CancelLeavesTheValuesAlone) {
    SelectionDialogValues values = Opened();
    // Start, format and channel are all changed before Cancel, so a dialog that wrote to the
    // caller's values while being edited would be caught.
    WhenModal<SetSelectionDialog> user([&](SetSelectionDialog* dialog) {
        TypeInto(Edit(dialog, "startEdit"), "00:00:07.000");
        Choose(Combo(dialog, "formatCombo"), 1);
        Choose(Combo(dialog, "channelCombo"), 0);
        Press(DialogButton(dialog, QDialogButtonBox::Cancel));
    });
    EXPECT_FALSE(RunSetSelectionDialog(nullptr, &values));
    EXPECT_TRUE(user.Fired());
    const SelectionDialogValues opened = Opened();
    EXPECT_EQ(values.start, opened.start);
    EXPECT_EQ(values.end, opened.end);
    EXPECT_EQ(values.channel, opened.channel);
}

}  // namespace
}  // namespace orvando::test
