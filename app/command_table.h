#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvando {

// What a command needs before it may run; the document tests these against its state.
namespace need {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kIdle = 1 << 0;       // the busy flag is clear
inline constexpr uint32_t kWave = 1 << 1;       // the document has a wave
inline constexpr uint32_t kSelection = 1 << 2;  // selection start != end
inline constexpr uint32_t kClipboard = 1 << 3;  // the clipboard file exists
inline constexpr uint32_t kModified = 1 << 4;   // the document is modified
// The rule is the owner's own (Undo, Redo, Sample Rate Convert, Real Fade, the recent
// folders, ...); the bits above are then only what it shares with the common rule.
inline constexpr uint32_t kOwnRule = 1 << 8;
}  // namespace need

// Who carries out a command. A command is enabled only while the program has its owner: the
// main window, the view, a player, ... register themselves with the CommandRouter. Nobody
// owns the two spare keys.
enum class CommandOwner {
    Document,
    View,
    Player,
    MainWindow,
    Application,
    EffectTable,
    Recorder,
    OptionSheet,
    VisualWindow,
    LevelMeter,
    Nobody,
};

// One command of the menus, the toolbar or the keys. Its enable rule is `needs`; a kOwnRule
// command also asks its owner's OwnRule, and a command that checks asks its owner's
// IsChecked (see CommandTarget).
struct CommandInfo {
    uint32_t id;            // a cmdid:: name
    std::string_view text;  // the menu text as the menus show it, "&" included, no key hint
    std::string_view key;   // the key hint shown after a tab, as Accelerators() names it ("Ctrl+Z",
                            // "Ins"), or empty
    uint32_t needs;         // need:: bits
    CommandOwner owner;
    bool checks = false;  // the item shows a check mark
};

// Every command id of the program, in id order; an id appears once.
std::span<const CommandInfo> Commands();
// Nothing when the id is not a command.
const CommandInfo* FindCommand(uint32_t id);

// A menu text as a name: without "&" (a doubled "&&" stays one "&"), without a trailing
// "..." or "..", and without a key hint after a tab. "Save && &Close..." -> "Save & Close".
std::string PlainMenuText(std::string_view text);
// The command whose plain menu text equals `name` ignoring ASCII case, or whose id is `name`
// written in decimal. Nothing when no command or more than one matches.
const CommandInfo* FindCommandByName(std::string_view name);

// An entry of a menu: a command, a separator or a submenu.
struct MenuEntry {
    enum class Kind { Command, Separator, Submenu, End } kind;
    uint32_t id;  // the command (Command)
    // The submenu's title (Submenu), or the item's menu text (Command): for a command of
    // Commands() its text, for an effect row one of its menu texts (Average has two items).
    std::string_view text;
};

// The menu bar, menu by menu, commands by their ids with the texts of their records: each top-level
// menu is a Submenu entry followed by its entries and an End; a submenu nests the same way. The
// effect menus hold their table rows in order; the user interface drops those whose plug-in file is
// missing.
std::span<const MenuEntry> MenuBar();

// A keyboard accelerator, from the commands' keys and the effect rows': a key name in
// QKeySequence's portable text, the form it both reads and writes ("Ctrl+Z", "Shift+A", "Del",
// "PgUp"), and the command it runs.
struct Accelerator {
    std::string_view key;
    uint32_t id;
};
std::span<const Accelerator> Accelerators();

}  // namespace orvando
