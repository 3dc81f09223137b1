#pragma once

#include <QString>
#include <string>

class QMenu;
class QMenuBar;
class QWidget;

namespace orvando {

// The replacement of the menu bar's built-in texts from "MenuText.ini" in the program
// folder, section MenuText: each key is an item's text as the program has it ("&" included,
// and after a tab its key hint), each value the text shown instead (at most 255
// characters). Lets users translate or rename the menus without touching the program. A
// missing file, or a key that is not there, leaves the item as it was.
class MenuTextTable {
  public:
    static constexpr const char* kFileName = "MenuText.ini";
    static constexpr int kMostCharacters = 255;

    // The property of a menu item (QAction) holding its built-in text with the key hint, the
    // key it is looked up by. Items without it are looked up by their text.
    static constexpr const char* kResourceTextProperty = "orvandoResourceText";

    explicit MenuTextTable(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // Replaces the texts of every item of the menu bar, submenus first and then their titles.
    // False when there is no file (nothing changes then).
    bool Apply(QMenuBar& bar) const;

    // The replacement of `text` (with or without its key hint `hint`) in `fileText`, or
    // `text` itself when the file has none.
    static QString Replacement(const std::string& fileText, const QString& text,
                               const QString& hint);

  private:
    void ApplyTo(QWidget& menu, const std::string& fileText) const;

    std::string path_;
};

}  // namespace orvando
