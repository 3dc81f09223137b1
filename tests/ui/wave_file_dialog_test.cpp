// The wave file dialog with real widgets: the request's title, folder, name and types, the
// "&Folder" list of recent folders, the format row with "&Change", the chosen type and the
// extension a name typed without one gets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "app/recent_list.h"
#include "app/wave_file_dialog.h"
#include "tests/support/test_env.h"
#include "tests/ui/dialog_driver.h"
#include "ui/format_dialog.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/wave_file_dialog_widget.h"

namespace orvando::test {
namespace {

// Finds the edit by the object name Qt gives it inside its own file dialog. A native dialog has no
// such child, and the result would be null.
QLineEdit* NameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}
QComboBox* TypeList(QFileDialog* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}
// Resolves links, dots and trailing slashes, so two spellings of one folder compare equal. A path
// that does not exist gives an empty string, and two missing paths would therefore compare equal
// as well.
QString Canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}
QString Canonical(const std::string& path) {
    return Canonical(QString::fromStdString(path));
}

// Types `name` into the dialog and presses its Save (or Open) button.
void TypeAndAccept(CWaveFileDialog* dialog, const QString& name) {
    NameEdit(dialog)->setText(name);
    // A dialog has one of the two buttons, depending on whether it saves or opens, so Open is
    // tried when there is no Save.
    QPushButton* accept = DialogButton(dialog, QDialogButtonBox::Save);
    if (!accept) accept = DialogButton(dialog, QDialogButtonBox::Open);
    Press(accept);
}

// Chooses file type `index` from the dialog's type list with the keyboard.
void ChooseType(CWaveFileDialog* dialog, int index) {
    QComboBox* types = TypeList(dialog);
    // Home goes to the first entry whatever was chosen before, and each Down moves on by one. Real
    // keys also make the combo box send its activated signal, which setting the index from code
    // does not.
    QTest::keyClick(types, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(types, Qt::Key_Down);
}

struct WaveFileDialogTest : ::testing::Test {
    TempDir dir;
    QtPoster poster;
    // The port is built on the poster, so the poster has to be declared before it: members are
    // built in the order of their declaration and destroyed in reverse.
    QtUiPort port{poster};

    // Creates the folder with any missing parents and returns its path with a slash at the end, so
    // a file name can be appended directly.
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(dir / name);
        return dir / name + "/";
    }
};

TEST(QtNameFiltersTest, TypesBecomeQtFiltersAndStarDotStarIsEveryFile) {
    // A filter is a run of name and pattern pairs divided by bars. Qt wants the patterns in
    // brackets after the name and separated by spaces, so "*.wav;*.WAV" becomes "(*.wav *.WAV)".
    // Patterns already in the name are not doubled, other brackets such as "(old)" stay, and a
    // name without a pattern takes every file.
    const struct {
        std::string filter;
        QStringList expected;
    } cases[] = {
        {kWaveMp3Filter, {"PCM Wave File (*.wav)", "MP3 File (*.mp3)", "All Files (*)"}},
        {kWaveFilter, {"PCM Wave File (*.wav)", "All Files (*)"}},
        {"Waves|*.wav;*.WAV||", {"Waves (*.wav *.WAV)"}},
        {"No pattern", {"No pattern (*)"}},
        {"Wave (old)|*.wav|", {"Wave (old) (*.wav)"}},
        {"", {}},
        {"||", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

TEST_F(WaveFileDialogTest, OpensWithTheRequestsTitleFolderNameAndTypes) {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save L Ch";
    request.folder = Folder("takes");
    request.fileName = "NewWaveL.wav";
    request.filter = kWaveFilter;
    request.defaultExtension = "wav";
    // No format row is shown in this test, yet the bits and channels have to come back in the
    // result unchanged.
    request.bits = 24;
    request.channels = 2;
    WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save L Ch");
        // The tests reach the edit, the lists and the buttons as child widgets, which works only
        // with Qt's own dialog.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(Canonical(dialog->directory().absolutePath()), Canonical(request.folder));
        EXPECT_EQ(NameEdit(dialog)->text(), "NewWaveL.wav");
        EXPECT_EQ(dialog->nameFilters(), QStringList({"PCM Wave File (*.wav)", "All Files (*)"}));
        EXPECT_FALSE(dialog->FormatText()->isVisible());  // no format row unless asked
        EXPECT_FALSE(dialog->ChangeButton()->isVisible());
        EXPECT_EQ(dialog->FolderList()->count(), 0);
        Press(DialogButton(dialog, QDialogButtonBox::Save));
    });
    // Blocks until the dialog is closed, so the watch that fills it in and presses Save has to be
    // set up before.
    const auto result = port.AskFile(request);
    ASSERT_TRUE(result);
    // Compared in canonical form, because the temporary folder may be reached through a link.
    EXPECT_EQ(Canonical(QFileInfo(QString::fromStdString(result->path)).absolutePath()),
              Canonical(request.folder));
    EXPECT_EQ(QFileInfo(QString::fromStdString(result->path)).fileName(), "NewWaveL.wav");
    // The index counts from 0 in the order of the filter, so 0 is the PCM Wave type.
    EXPECT_EQ(result->typeIndex, 0);
    EXPECT_EQ(result->bits, 24u);
    EXPECT_EQ(result->channels, 2u);
}

TEST_F(WaveFileDialogTest, CancelGivesNothing) {
    FileDialogRequest request;
    request.folder = dir.Path();
    request.filter = kWaveFilter;
    WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Open");  // the dialog's own title
        // Escape leaves a dialog as its Cancel button does.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(port.AskFile(request));
    // An empty result alone could also mean that no dialog ever came up.
    EXPECT_TRUE(watch.Fired());
}

TEST_F(WaveFileDialogTest, TheFolderListMovesTheDialogAndKeepsTheTypedName) {
    const std::string deep = Folder("recordings/2024/session with a long name");
    const std::string near = Folder("near");
    // Only named and never created, unlike the two above it, so it is a recent folder that no
    // longer exists.
    const std::string gone = dir / "gone/";
    FileDialogRequest request;
    request.save = true;
    request.folder = deep;
    request.filter = kWaveFilter;
    request.defaultExtension = "wav";
    // The first entry is also the folder the dialog opens in, and the empty one must not become a
    // blank line in the list.
    request.recentFolders = {deep, "", near, gone};
    WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
        QComboBox* folders = dialog->FolderList();
        ASSERT_EQ(folders->count(), 3);  // the empty entry is left out
        const std::vector<std::string> entries = {deep, near, gone};
        for (int i = 0; i < 3; ++i) {
            // The list shows a shortened text, so the whole path goes into the tool tip.
            EXPECT_EQ(folders->itemText(i).toStdString(), ShortenedPath(entries[size_t(i)], 20));
            EXPECT_EQ(folders->itemData(i, Qt::ToolTipRole).toString().toStdString(),
                      entries[size_t(i)]);
        }
        // The last folder name is kept whole even when it is longer than the 20 asked for: with
        // its slash it has 25 characters.
        EXPECT_EQ(folders->itemText(0).toStdString(), "session with a long name/");
        EXPECT_EQ(folders->currentIndex(), 0);

        // Typed before the folder changes, so that the checks below can tell whether moving the
        // dialog cleared or replaced it.
        NameEdit(dialog)->setText("take");
        // One Down goes from the first entry to `near`, and the dialog has to follow at once,
        // without a button being pressed.
        QTest::keyClick(folders, Qt::Key_Down);
        EXPECT_EQ(Canonical(dialog->directory().absolutePath()), Canonical(near));
        EXPECT_EQ(NameEdit(dialog)->text(), "take");
        // A recent folder that has gone away leaves the dialog where it is.
        QTest::keyClick(folders, Qt::Key_Down);
        EXPECT_EQ(Canonical(dialog->directory().absolutePath()), Canonical(near));
        EXPECT_EQ(NameEdit(dialog)->text(), "take");
        Press(DialogButton(dialog, QDialogButtonBox::Save));
    });
    const auto result = port.AskFile(request);
    ASSERT_TRUE(result);
    const QFileInfo chosen(QString::fromStdString(result->path));
    EXPECT_EQ(Canonical(chosen.absolutePath()), Canonical(near));
    EXPECT_EQ(chosen.fileName(), "take");  // as typed: the document adds the extension
}

// The details list shows each column's whole text, all columns side by side in the list.
TEST_F(WaveFileDialogTest, TheDetailsColumnsShowTheirWholeText) {
    const std::string folder = Folder("takes");
    // A size with a long text ("151.41 MiB"); the file is sparse.
    for (const char* name : {"a long take of an evening.wav", "b.wav"})
        std::ofstream(folder + name).put('R');
    std::filesystem::resize_file(folder + "a long take of an evening.wav", 158760044);
    FileDialogRequest request;
    request.folder = folder;
    request.filter = kWaveFilter;
    // Built and shown directly and not through the port, whose AskFile() would block while the
    // columns are to be measured.
    CWaveFileDialog dialog(request);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    // Qt's file model reads the folder in the background, so the rows may appear before their
    // sizes. Measuring waits for both files and for a text in the size column.
    ASSERT_TRUE(PumpUntil([&] {
        return details->model()->rowCount(details->rootIndex()) == 2 &&
               !details->model()->index(0, 1, details->rootIndex()).data().toString().isEmpty();
    }));
    QTest::qWait(100);  // the list lays itself out
    const QHeaderView* header = details->header();
    const QAbstractItemView* list = details;  // the tree view hides its content measure
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        total += header->sectionSize(column);
        if (column == 0) continue;  // the name takes what is left
        EXPECT_GE(header->sectionSize(column), list->sizeHintForColumn(column))
            << details->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        // The heading needs its room as well as the cells, since either may be the wider of the
        // two.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
    }
    // Together the columns fit into the visible width, so nothing has to be scrolled sideways. The
    // name column gives way for that, but must still have room for the start of a long name.
    EXPECT_LE(total, details->viewport()->width());
    EXPECT_GE(header->sectionSize(0), details->fontMetrics().horizontalAdvance("a long take"));
}

TEST_F(WaveFileDialogTest, TheFormatRowShowsAndChangesTheDialogsOwnFormat) {
    FileDialogRequest request;
    request.save = true;
    request.folder = dir.Path();
    request.filter = kWaveMp3Filter;
    request.defaultExtension = "wav";
    request.showFormat = true;
    // The row offers 24 bit for this, not 32: the first text and the button checked in the format
    // dialog both show it.
    request.bits = 32;
    request.channels = 2;
    request.rate = 48000;
    // Collects the format row three times: as opened, after a change confirmed with OK, and after
    // one left with Cancel. They are compared once the dialog has closed.
    std::vector<std::string> texts;
    WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
        EXPECT_TRUE(dialog->FormatText()->isVisible());
        texts.push_back(dialog->FormatText()->text().toStdString());
        {
            // Watches for the format dialog that opens on top of the file dialog. The braces end
            // this watch before the next one is set up for the second press of the button.
            WhenModal<FormatDialog> format([&](FormatDialog* setting) {
                EXPECT_TRUE(ButtonNamed(setting, "&24Bit")->isChecked());
                EXPECT_TRUE(ButtonNamed(setting, "Stereo")->isChecked());
                Press(ButtonNamed(setting, "&8Bit"));
                Press(ButtonNamed(setting, "&Mono"));
                Press(DialogButton(setting, QDialogButtonBox::Ok));
            });
            Press(dialog->ChangeButton());
            EXPECT_TRUE(format.Fired());
        }
        texts.push_back(dialog->FormatText()->text().toStdString());
        {
            WhenModal<FormatDialog> format([&](FormatDialog* setting) {
                EXPECT_TRUE(ButtonNamed(setting, "&8Bit")->isChecked());
                Press(ButtonNamed(setting, "&16Bit"));
                // 16 bit was chosen but not confirmed, so the row and the result stay at 8 bit.
                Press(DialogButton(setting, QDialogButtonBox::Cancel));
            });
            Press(dialog->ChangeButton());
        }
        texts.push_back(dialog->FormatText()->text().toStdString());
        ChooseType(dialog, 1);
        TypeAndAccept(dialog, "take");
    });
    const auto result = port.AskFile(request);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"48000 Hz, 24 bit, ステレオ", "48000 Hz, 8 bit, モノラル",
                                        "48000 Hz, 8 bit, モノラル"}));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->typeIndex, 1);
    EXPECT_EQ(result->bits, 8u);
    EXPECT_EQ(result->channels, 1u);
    // The dialog returns the name as typed, and type 1 turns "take" into take.mp3.
    EXPECT_EQ(WithTypeExtension(result->path, result->typeIndex), dir / "take.mp3");
}

// The overwrite question is about the file that will be written: the typed name with the
// extension of the chosen type.
TEST_F(WaveFileDialogTest, TheOverwriteQuestionAsksAboutTheFileWritten) {
    // The existing file matters only if it is the one to be written. "take" as MP3 becomes
    // take.mp3, so take.wav raises no question; under All Files it gets the default extension and
    // does. "take.wav" keeps its own extension even with MP3 chosen.
    const struct {
        const char* typed;
        int type;  // in PCM Wave, MP3, All Files
        const char* existing;
        bool asked;
        bool replace;
        const char* written;  // nothing when the dialog was left with Cancel
    } cases[] = {
        {"take", 0, "take.wav", true, true, "take.wav"},
        {"take", 0, "take.wav", true, false, nullptr},
        {"take", 1, "take.wav", false, false, "take.mp3"},
        {"take", 1, "take.mp3", true, true, "take.mp3"},
        {"take", 2, "take.wav", true, true, "take.wav"},
        {"take.wav", 1, "take.wav", true, true, "take.wav"},
        {"other", 0, "take.wav", false, false, "other.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " type " + std::to_string(c.type));
        // A new folder for each case, so a file from the case before cannot raise a question.
        TempDir folder;
        WriteAll(folder / c.existing, "RIFF");
        FileDialogRequest request;
        request.save = true;
        request.folder = folder.Path();
        request.filter = kWaveMp3Filter;
        request.defaultExtension = "wav";
        request.overwritePrompt = true;
        std::string askedAbout;
        WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
            // Set up inside the callback of the file dialog, because the question opens on top of
            // it while the accept button is still being pressed. By the time TypeAndAccept()
            // returns, the question has been answered.
            WhenModal<QMessageBox> question([&](QMessageBox* box) {
                askedAbout = box->text().toStdString();
                Press(box->button(c.replace ? QMessageBox::Yes : QMessageBox::No));
            });
            ChooseType(dialog, c.type);
            TypeAndAccept(dialog, c.typed);
            EXPECT_EQ(question.Fired(), c.asked);
            // Not replacing keeps the dialog open for another name.
            EXPECT_EQ(dialog->isVisible(), !c.written);
            // Without this the dialog would stay open after a No, and AskFile() would not return.
            if (dialog->isVisible()) Press(DialogButton(dialog, QDialogButtonBox::Cancel));
        });
        const auto result = port.AskFile(request);
        // When no question is expected there is no text to compare, and the check on Fired() has
        // already covered the case.
        if (c.asked) {
            EXPECT_EQ(askedAbout,
                      std::string(c.existing) + " already exists.\nDo you want to replace it?");
        }
        ASSERT_EQ(result.has_value(), c.written != nullptr);
        if (result) {
            EXPECT_EQ(result->typeIndex, c.type);
            EXPECT_EQ(WithTypeExtension(result->path, result->typeIndex), folder / c.written);
        }
    }
}

// The types the file-format plug-ins add: listed after MP3, and a name typed without an
// extension is the file of the chosen type, for the overwrite question as for the save.
TEST_F(WaveFileDialogTest, ThePluginsTypesAreListedAndGiveTheirExtension) {
    const std::string filter = ConvertibleFilter({"flac", "opus"});
    WriteAll(dir / "take.flac", "fLaC");
    FileDialogRequest request;
    request.save = true;
    request.folder = dir.Path();
    request.filter = filter;
    request.defaultExtension = "wav";
    request.overwritePrompt = true;
    QStringList listed;
    std::string askedAbout;
    WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
        listed = dialog->nameFilters();
        WhenModal<QMessageBox> question([&](QMessageBox* box) {
            askedAbout = box->text().toStdString();
            Press(box->button(QMessageBox::Yes));
        });
        // The list counts from 0: PCM Wave, MP3, then FLAC as 2.
        ChooseType(dialog, 2);
        TypeAndAccept(dialog, "take");
    });
    const auto result = port.AskFile(request);
    EXPECT_EQ(listed, (QStringList{"PCM Wave File (*.wav)", "MP3 File (*.mp3)",
                                   "FLAC File (*.flac)", "OPUS File (*.opus)", "All Files (*)"}));
    // The question names the .flac file although the default extension is wav, so the chosen type
    // goes before the default.
    EXPECT_EQ(askedAbout, "take.flac already exists.\nDo you want to replace it?");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->typeIndex, 2);
    // The filter is passed along because the meaning of an index depends on the list: 2 is FLAC
    // here, but All Files in kWaveMp3Filter.
    EXPECT_EQ(WithTypeExtension(result->path, result->typeIndex, filter), dir / "take.flac");
}

TEST_F(WaveFileDialogTest, TheOpenDialogFindsANameTypedWithoutItsExtension) {
    WriteAll(dir / "take.wav", "RIFF");
    FileDialogRequest request;
    request.folder = dir.Path();
    request.filter = kWaveMp3Filter;
    request.defaultExtension = "wav";
    // The same folder as the one the dialog opens in, and it still counts as one entry.
    request.recentFolders = {dir.Path()};
    WhenModal<CWaveFileDialog> watch([&](CWaveFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->FolderList()->count(), 1);
        // A file that is not there cannot be opened: the dialog stays.
        TypeAndAccept(dialog, "missing");
        EXPECT_FALSE(DialogButton(dialog, QDialogButtonBox::Open)->isEnabled());
        EXPECT_TRUE(dialog->isVisible());
        // A second try in the same dialog, which shows that the failed name did not leave it
        // unusable. This one closes it.
        TypeAndAccept(dialog, "take");
    });
    const auto result = port.AskFile(request);
    ASSERT_TRUE(result);
    // Only "take" was typed, so the result has to lead to the existing take.wav.
    EXPECT_EQ(Canonical(result->path), Canonical(dir / "take.wav"));
}

}  // namespace
}  // namespace orvando::test
