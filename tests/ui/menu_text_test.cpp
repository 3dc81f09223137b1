// Menu text replacement from "MenuText.ini" in the program folder, on the real main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/command_ids.h"
#include "effects/effect_table.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/frame_fixture.h"
#include "ui/menu_text_table.h"

namespace orvando::test {
namespace {

using cmdid::kSelectAll;
using cmdid::kZoomOut;

struct MenuTextTest : FrameFixture {
    QStringList TopTitles() {
        QStringList titles;
        for (QAction* top : frame->menuBar()->actions())
            titles << top->text();
        return titles;
    }
    QAction* Item(uint32_t id) { return frame->MenuItems(id).front(); }
};

TEST_F(MenuTextTest, WithoutTheFileTheMenusKeepTheirTexts) {
    Start();
    EXPECT_EQ(TopTitles().mid(0, 3), (QStringList{"&File", "&Edit", "&View"}));
    EXPECT_EQ(Item(kSelectAll)->text(), "Select &All");
    EXPECT_EQ(Item(cmdid::kUndo)->text(), "&Undo");
}

TEST_F(MenuTextTest, TheFileRenamesItemsAndMenusThatKeepWorking) {
    env.InstallPlugin("Kfx/Compressor.kfx");
    WriteAll(env.folders.program + "MenuText.ini",
             "[MenuText]\n"
             "&File=&Datei\n"
             "Select &All\tCtrl+A=Alles &auswählen\tStrg+A\n"
             "&Undo=&Rückgängig\n"
             "C&onnection=&Verbinden\n"
             "Compressor...=Kompressor...\n"
             "Minus Compressor...=Minus-Kompressor...\n"
             "[Other]\n"
             "&Edit=Not this one\n");
    Start();
    EXPECT_EQ(TopTitles().mid(0, 2), (QStringList{"&Datei", "&Edit"}));
    EXPECT_EQ(Item(kSelectAll)->text(), "Alles &auswählen\tStrg+A");
    // A key without the hint renames too; the key itself is unchanged.
    EXPECT_EQ(Item(cmdid::kUndo)->text(), "&Rückgängig");
    EXPECT_EQ(Item(cmdid::kUndo)->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(Item(cmdid::kCompressor)->text(), "Kompressor...");
    // Overpress.kfx is missing: its item goes, renamed or not.
    EXPECT_FALSE(InMenu({"&Dynamics", "&Compressor"}, cmdid::kOverpress));

    // The renamed menus are found by their built-in titles and still hold their commands.
    EXPECT_TRUE(InMenu({"&Edit", "C&onnection"}, cmdid::kConnectAfter));
    EXPECT_EQ(
        MenuBuilder::FindMenu(*frame->menuBar(), {"&Edit", "C&onnection"})->menuAction()->text(),
        "&Verbinden");
    QMenu* file = frame->menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    QAction* newItem = nullptr;
    for (QAction* item : file->actions())
        if (MenuBuilder::CommandOf(item) == cmdid::kNew) newItem = item;
    ASSERT_NE(newItem, nullptr);
    EXPECT_EQ(newItem->text(), "&New");

    const std::string wave = env.dir / "take.wav";
    WriteStaircase(wave, 1000);
    frame->OpenDocument(wave);
    Settle();
    ASSERT_TRUE(Doc().HasWave());
    newItem->trigger();
    EXPECT_FALSE(Doc().HasWave());
}

// The item of a command in a pop-up menu or its submenus.
QAction* ItemIn(QMenu* menu, uint32_t id) {
    if (!menu) return nullptr;
    for (QAction* item : menu->actions()) {
        if (MenuBuilder::CommandOf(item) == id) return item;
        if (QAction* inner = ItemIn(item->menu(), id)) return inner;
    }
    return nullptr;
}

// The pop-up menus are not the menu bar: their items keep the built-in texts, and still
// run their commands under the same rules.
TEST_F(MenuTextTest, PopUpMenusKeepTheirOwnTexts) {
    WriteAll(env.folders.program + "MenuText.ini",
             "[MenuText]\n"
             "Select &All\tCtrl+A=Alles &auswählen\tStrg+A\n"
             "Cu&t=Aus&schneiden\n"
             "Fade &In\tI=Einblenden\tI\n"
             "Zoom &In=Ver&größern\n"
             "Save && &Close...=Speichern und &schließen...\n");
    Start();
    EXPECT_EQ(Item(kSelectAll)->text(), "Alles &auswählen\tStrg+A");
    EXPECT_EQ(Item(cmdid::kCut)->text(), "Aus&schneiden");

    auto dropDown = [&](uint32_t button) -> QMenu* {
        for (QToolButton* tool : frame->MainToolBar()->findChildren<QToolButton*>())
            if (tool->defaultAction() == frame->CommandAction(button)) return tool->menu();
        return nullptr;
    };
    const struct {
        const char* menu;
        QMenu* popUp;
        uint32_t id;
        const char* text;
    } cases[] = {
        {"view", frame->EditPopup(), kSelectAll, "Select &All\tCtrl+A"},
        {"view", frame->EditPopup(), cmdid::kCut, "Cu&t\tCtrl+X"},
        {"view", frame->EditPopup(), cmdid::kFadeIn, "Fade &In\tI"},
        {"zoom", dropDown(cmdid::kZoomIn), cmdid::kZoomIn, "Zoom &In\tPgUp"},
        {"save as", dropDown(cmdid::kSaveAs), cmdid::kSaveAndClose, "Save && &Close..."},
    };
    for (const auto& c : cases) {
        QAction* item = ItemIn(c.popUp, c.id);
        ASSERT_NE(item, nullptr) << c.menu << " " << c.id;
        EXPECT_EQ(item->text().toStdString(), c.text) << c.menu;
    }

    // The tool bar's icons show beside them as in the menu bar.
    for (const uint32_t id : {cmdid::kZoomIn, kZoomOut}) {
        QAction* item = ItemIn(dropDown(cmdid::kZoomIn), id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_FALSE(item->icon().isNull()) << id;
        EXPECT_EQ(item->icon().cacheKey(), frame->CommandAction(id)->icon().cacheKey()) << id;
    }

    const std::string wave = env.dir / "take.wav";
    WriteStaircase(wave, 1000);
    frame->OpenDocument(wave);
    Settle();
    QAction* cut = ItemIn(frame->EditPopup(), cmdid::kCut);
    emit frame->EditPopup()->aboutToShow();
    EXPECT_FALSE(cut->isEnabled());  // nothing selected
    ItemIn(frame->EditPopup(), kSelectAll)->trigger();
    EXPECT_EQ(Doc().Store().Selection().end, Doc().Store().Format().GetLength());
    emit frame->EditPopup()->aboutToShow();
    EXPECT_TRUE(cut->isEnabled());
}

TEST(MenuTextTableTest, ReplacementsByTheItemsTextWithOrWithoutItsHint) {
    const std::string file =
        "[MenuText]\nFade &In\tI=Einblenden\tI\n&Open...=Öffnen...\n"
        "Long=" +
        std::string(300, 'x') + "\n";
    const struct {
        const char* text;
        const char* hint;
        QString expected;
    } cases[] = {
        {"Fade &In", "I", "Einblenden\tI"},
        {"&Open...", "Ctrl+O", "Öffnen..."},  // the bare text as key
        {"&Save", "Ctrl+S", "&Save"},         // not in the file
        {"Fade &In", "", "Fade &In"},         // the key has the hint; the item has none
        {"Long", "", QString(255, 'x')},      // at most 255 characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuTextTable::Replacement(file, c.text, c.hint), c.expected) << c.text;
    EXPECT_FALSE(MenuTextTable("/nonexistent/MenuText.ini").Apply(*std::make_unique<QMenuBar>()));
}

}  // namespace
}  // namespace orvando::test
