/*
 * Builds the main menu from two tables and takes out the items that have no plug-in behind them.
 * Build walks the flat entry list with a stack of open menus, then adds the effect table's
 * remaining rows to the menus their paths name. Command items carry their id and built-in text as
 * dynamic properties, and the later passes identify items by these, not by the text shown. Prune
 * therefore expects a bar that Build has filled: it removes items first and then hides what that
 * leaves empty.
 */
#include "ui/menu_builder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <set>
#include <vector>

#include "app/command_table.h"
#include "effects/effect_menu_rules.h"
#include "effects/effect_table.h"
#include "effects/plugin_files.h"
#include "ui/menu_text_table.h"

namespace orvando {
namespace {

constexpr const char* kCommandProperty = "orvandoCommand";
// A submenu's title as the program has it, whatever MenuText.ini later makes of it.
constexpr const char* kTitleProperty = "orvandoTitle";

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A tab parts the text from the key hint. A command that is unknown or has no key gives the bare
// text.
QString ResourceText(uint32_t id, const QString& text) {
    const CommandInfo* info = FindCommand(id);
    if (!info || info->key.empty()) return text;
    return text + QLatin1Char('\t') + FromView(info->key);
}

// `parent` must be a menu bar or a menu: QWidget has no addMenu of its own, so whatever is not a
// bar is taken for a QMenu.
QMenu* AddSubmenu(QWidget& parent, const QString& title) {
    QMenu* menu = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(&parent))
        menu = bar->addMenu(title);
    else
        menu = static_cast<QMenu&>(parent).addMenu(title);
    menu->menuAction()->setProperty(kTitleProperty, title);
    return menu;
}

// Searches the direct children only. Comparing the stored title keeps paths working after the
// shown titles are replaced.
QMenu* ChildMenu(const QWidget& parent, const QString& title) {
    for (QAction* item : parent.actions())
        if (item->menu() && item->property(kTitleProperty).toString() == title) return item->menu();
    return nullptr;
}

// `make` must return an action, since it is used at once. The menu does not take ownership of it.
void AddCommand(QWidget& menu, uint32_t id, const QString& text,
                const MenuBuilder::ActionMaker& make) {
    QAction* action = make(id, text);
    action->setProperty(kCommandProperty, id);
    action->setProperty(MenuTextTable::kResourceTextProperty, ResourceText(id, text));
    menu.addAction(action);
}

bool PluginFileThere(const Folders& folders, const std::string& file) {
    // The effect folder first, as the loaders look.
    return PluginExists(folders, kEffectFolder, file) || PluginExists(folders, "Kan/", file);
}

}  // namespace

uint32_t MenuBuilder::CommandOf(const QAction* item) {
    // A missing property converts to 0, so 0 cannot serve as the id of a real command.
    return item ? item->property(kCommandProperty).toUInt() : 0;
}

QAction* MenuBuilder::PopUpItem(uint32_t id, const QAction& item, QObject* parent) {
    const QVariant resource = item.property(MenuTextTable::kResourceTextProperty);
    auto* copy = new QAction(resource.isValid() ? resource.toString() : item.text(), parent);
    copy->setProperty(kCommandProperty, id);
    copy->setStatusTip(item.statusTip());
    copy->setCheckable(item.isCheckable());
    // The command's icon, also when the tool bar gives it one later.
    copy->setIcon(item.icon());
    // With `copy` as the context the connection ends when the pop-up's item is deleted, and it
    // ends with `item` too, so neither reference outlives its object.
    QObject::connect(&item, &QAction::changed, copy, [copy, &item] { copy->setIcon(item.icon()); });
    return copy;
}

QMenu* MenuBuilder::FindMenu(const QMenuBar& bar, const QStringList& titles) {
    const QWidget* at = &bar;
    QMenu* menu = nullptr;
    for (const QString& title : titles) {
        menu = ChildMenu(*at, title);
        // One title that is not found ends the search; an empty list also gives nullptr.
        if (!menu) return nullptr;
        at = menu;
    }
    return menu;
}

void MenuBuilder::Build(QMenuBar& bar, const EffectTable& table, const ActionMaker& make) {
    std::set<uint32_t> listed;
    // The last element is the menu being filled; the bar stays at the bottom.
    std::vector<QWidget*> open{&bar};
    for (const MenuEntry& entry : MenuBar()) {
        QWidget& menu = *open.back();
        switch (entry.kind) {
            case MenuEntry::Kind::Submenu:
                open.push_back(AddSubmenu(menu, FromView(entry.text)));
                break;
            case MenuEntry::Kind::End:
                // The size check keeps the bar on the stack even if there are more ends than
                // submenus.
                if (open.size() > 1) open.pop_back();
                break;
            case MenuEntry::Kind::Separator:
                if (auto* submenu = qobject_cast<QMenu*>(&menu)) submenu->addSeparator();
                break;
            case MenuEntry::Kind::Command:
                AddCommand(menu, entry.id, FromView(entry.text), make);
                listed.insert(entry.id);
                break;
        }
    }

    // Rows the menu bar does not list go to the end of the menu their path names.
    std::vector<const EffectRow*> found;
    for (const auto* rows : {&table.EffectRows(), &table.AnalysisRows()}) {
        for (const EffectRow& row : *rows) {
            // Found plug-ins wait until both row lists are done, so that they end up together in
            // one submenu.
            if (row.origin == EffectRow::Origin::Found) {
                found.push_back(&row);
                continue;
            }
            // A command already placed by the entry list is skipped here, or it would appear
            // twice.
            if (row.menuTexts.empty() || row.menuPath.empty() || listed.count(row.command))
                continue;
            QStringList path;
            for (const std::string& title : row.menuPath)
                path << QString::fromStdString(title);
            QMenu* menu = FindMenu(bar, path);
            if (!menu) continue;
            for (const std::string& text : row.menuTexts)
                AddCommand(*menu, row.command, QString::fromStdString(text), make);
        }
    }
    if (found.empty()) return;
    QMenu* etc = FindMenu(bar, {QStringLiteral("E&tc")});
    if (!etc) return;
    etc->addSeparator();
    QMenu* plugins = AddSubmenu(*etc, QString::fromUtf8(kFoundPluginsTitle));
    for (const EffectRow* row : found)
        for (const std::string& text : row->menuTexts)
            AddCommand(*plugins, row->command, QString::fromStdString(text), make);
}

int MenuBuilder::Prune(QMenuBar& bar, const EffectTable& table, const Folders& folders) {
    const int removed = PruneMenu(bar, table, folders);
    for (QAction* item : bar.actions())
        if (QMenu* menu = item->menu()) item->setVisible(Tidy(*menu));
    return removed;
}

int MenuBuilder::PruneMenu(QWidget& menu, const EffectTable& table, const Folders& folders) {
    EffectMenuRules::Context context;
    context.pluginFileExists = [&](const std::string& file) {
        return PluginFileExists(folders, file);
    };
    const EffectMenuRules rules(table);
    int removed = 0;
    // This list is a copy, so removing actions from the menu does not disturb the walk.
    const QList<QAction*> items = menu.actions();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        QAction* item = *it;
        if (QMenu* submenu = item->menu()) {
            removed += PruneMenu(*submenu, table, folders);
            continue;
        }
        const uint32_t id = CommandOf(item);
        if (id == 0) continue;
        bool remove = false;
        // A table row decides by its own file; the general rules are asked only for commands
        // without a row.
        if (const EffectRow* row = table.FindRow(id))
            remove = !PluginFileThere(folders, row->file);
        else if (const auto state = rules.StateOf(id, context))
            remove = state->removeItem;
        if (remove) {
            // removeAction only detaches the action from this menu; it does not delete it.
            menu.removeAction(item);
            ++removed;
        }
    }
    return removed;
}

// Example: item, separator, separator, hidden item, separator, item. Each separator is hidden and
// remembered in turn, and only the third is shown again when the last item turns up. Leading and
// trailing separators stay hidden.
bool MenuBuilder::Tidy(QWidget& menu) {
    // Submenus first: one left empty hides like an item.
    bool anything = false;
    QAction* pendingSeparator = nullptr;
    for (QAction* item : menu.actions()) {
        if (QMenu* submenu = item->menu()) item->setVisible(Tidy(*submenu));
        if (item->isSeparator()) {
            // Shown only between two visible items.
            item->setVisible(false);
            if (anything) pendingSeparator = item;
            continue;
        }
        if (!item->isVisible()) continue;
        if (pendingSeparator) pendingSeparator->setVisible(true);
        pendingSeparator = nullptr;
        anything = true;
    }
    return anything;
}

}  // namespace orvando
