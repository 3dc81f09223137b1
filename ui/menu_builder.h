#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace orvando {

class EffectTable;
struct Folders;

// The main menu as widgets: the command table's menu bar with the effect table's rows
// under their menu paths, plug-ins that no row names in "E&tc" ▸ "Plug-ins", and the
// removal of the items whose plug-in file is missing.
class MenuBuilder {
  public:
    // The submenu of "E&tc" that lists the plug-ins found in Kfx/.
    static constexpr const char* kFoundPluginsTitle = "Plug-ins";

    // Makes the item of a command with its menu text; the caller connects and keeps it.
    using ActionMaker = std::function<QAction*(uint32_t id, const QString& text)>;

    // Fills an empty menu bar. Every command item carries its id (CommandOf) and its text
    // with the key hint as MenuTextTable looks it up.
    static void Build(QMenuBar& bar, const EffectTable& table, const ActionMaker& make);

    // Removes every item of an effect or analysis command whose plug-in file is in neither
    // Kfx/ nor Kan/ (and Sample Rate Convert without its filter plug-in), walking each menu
    // from its last item to its first; then drops the separators and submenus left with
    // nothing between them. Returns how many items went.
    static int Prune(QMenuBar& bar, const EffectTable& table, const Folders& folders);

    // The command of a menu item, or 0 for separators, submenus and items of no command.
    static uint32_t CommandOf(const QAction* item);
    // A pop-up menu's own item of command `id`, made after the menu bar's `item` of it with
    // its built-in text and key hint: MenuTextTable renames the menu bar only. The caller
    // connects it.
    static QAction* PopUpItem(uint32_t id, const QAction& item, QObject* parent);
    // The submenu reached from the menu bar through these built-in titles, or nullptr.
    static QMenu* FindMenu(const QMenuBar& bar, const QStringList& titles);

  private:
    static int PruneMenu(QWidget& menu, const EffectTable& table, const Folders& folders);
    // Hides what is left without commands; true when `menu` still shows something.
    static bool Tidy(QWidget& menu);
};

}  // namespace orvando
