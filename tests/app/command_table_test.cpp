// The command table, the menu bar and the accelerators: every id resolves, the texts, keys
// and enable needs are the menus' own, and names find commands the way `do NAME` uses them.

#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/effect_table.h"

using namespace orvando;

namespace {

using O = CommandOwner;
// Each need is a flag, and a row joins several with |. The tests compare the whole mask for
// equality, so an extra need fails just as a missing one does.
constexpr uint32_t W = need::kWave, I = need::kIdle, S = need::kSelection, C = need::kClipboard,
                   M = need::kModified, Own = need::kOwnRule;

// Gives a menu path in one readable line for failure messages: {"&Edit", "&Fade"} becomes "&Edit >
// &Fade", and an empty path gives an empty string.
std::string Join(const std::vector<std::string>& path) {
    std::string joined;
    for (const std::string& part : path)
        joined += (joined.empty() ? "" : " > ") + part;
    return joined;
}

// One command item of the menu bar with the submenu titles above it.
struct PlacedItem {
    // Titles from the outermost menu inwards, ampersands included, so a path can be compared
    // directly with the one an effect row names.
    std::vector<std::string> path;
    MenuEntry entry;
};

// Walks the menu bar; fails the test on a malformed nesting.
std::vector<PlacedItem> PlacedItems() {
    std::vector<PlacedItem> items;
    // The stack of menus open at this point of the walk. A Submenu entry pushes its title, an End
    // pops one, and a command takes a copy of the whole stack: after "&Edit" and "&Fade", item
    // 32821 is recorded under both titles.
    std::vector<std::string> path;
    for (const MenuEntry& e : MenuBar()) {
        switch (e.kind) {
            case MenuEntry::Kind::Submenu:
                EXPECT_FALSE(e.text.empty()) << "a submenu without a title under " << Join(path);
                path.emplace_back(e.text);
                break;
            case MenuEntry::Kind::End:
                EXPECT_FALSE(path.empty()) << "an End without its menu";
                // A failed EXPECT does not leave the function, and pop_back on an empty vector is
                // undefined, so a surplus End is reported and then passed over.
                if (!path.empty()) path.pop_back();
                break;
            case MenuEntry::Kind::Command:
            case MenuEntry::Kind::Separator:
                EXPECT_FALSE(path.empty()) << "an item outside every menu";
                // Separators must also lie inside a menu, but only commands are collected.
                if (e.kind == MenuEntry::Kind::Command) items.push_back({path, e});
                break;
        }
    }
    // Titles left on the stack belong to menus whose End is absent, and the message names them.
    EXPECT_TRUE(path.empty()) << "menu " << Join(path) << " is not closed";
    return items;
}

TEST(CommandTableTest, IdsAreUniqueAndInOrder) {
    const auto commands = Commands();
    ASSERT_FALSE(commands.empty());
    // A strict comparison of neighbours proves both claims at once: an equal pair is a duplicate
    // and a falling pair is out of order. Starting at 1 gives every element compared a
    // predecessor.
    for (size_t i = 1; i < commands.size(); ++i)
        EXPECT_LT(commands[i - 1].id, commands[i].id) << "at " << commands[i].id;
    for (const CommandInfo& c : commands) {
        // The addresses are compared, not the contents, so the lookup has to return the very
        // element of the table and not a copy of it.
        EXPECT_EQ(FindCommand(c.id), &c);
        EXPECT_FALSE(c.text.empty()) << c.id;
        // A key belongs in the record's own key field; a tab here would mean that a hint had been
        // left in the text as well.
        EXPECT_EQ(c.text.find('\t'), std::string_view::npos) << c.id << ": key hint in the text";
    }
    EXPECT_EQ(FindCommand(0), nullptr);
    EXPECT_EQ(FindCommand(cmdid::kEnhancer), nullptr);  // an effect row: the EffectTable's
}

TEST(CommandTableTest, EffectTableCommandsAreNotRepeated) {
    // The loop goes through pointers to the two row lists, so nothing is copied and the table must
    // outlive it. An id known to both tables would have two sources for its text and rules.
    const EffectTable table;
    for (const auto* rows : {&table.EffectRows(), &table.AnalysisRows()})
        for (const EffectRow& row : *rows)
            EXPECT_EQ(FindCommand(row.command), nullptr) << row.command;
}

// The expected values of one command, field by field as the record holds them. An empty key means
// that the command has no accelerator, and needs of 0 mean that nothing restricts it.
struct Row {
    uint32_t id;
    const char* text;
    const char* key;
    uint32_t needs;
    O owner;
    bool checks;
};

// Rows transcribed from the menus, the command tables and their enable rules.
const Row kSampleRows[] = {
    {57600, "&New", "Ctrl+N", I, O::Document, false},
    {57601, "&Open...", "Ctrl+O", I, O::Document, false},
    {57603, "&Save", "Ctrl+S", I | M | W, O::Document, false},
    {57604, "Save &As...", "", W | I, O::Document, false},
    {57665, "E&xit", "", I, O::Application, false},
    {32800, "Save && &Close...", "", M, O::Document, false},
    {33014, "Set &Out Format", "", W, O::Document, false},
    {32803, "&Undo", "Ctrl+Z", I | Own, O::Document, false},
    {33035, "&Redo", "Ctrl+Y", I | Own, O::Document, false},
    {32829, "&Delete", "Del", W | I | S, O::Document, false},
    {32929, "&Paste", "Ctrl+V", C | I, O::Document, false},
    {32942, "Mi&x", "", W | I | C, O::Document, false},
    {32943, "&Real Mix...", "", W | I | C | S, O::Document, false},
    {32944, "Cr&oss Fade", "", W | I | C | S, O::Document, false},
    {32806, "&Insert Silence", "Ins", W | I | S, O::Document, false},
    {32895, "Both Ends Silence &Delete...", "Z", W | I, O::Document, false},
    {33031, "Divide to File by &Mark", "", W | I, O::Document, false},
    {33020, "&Sample Rate Convert...", "S", W | I | Own, O::Document, false},
    {32820, "&Real Fade...", "F", W | I | S | Own, O::Document, false},
    {32779, "&Normalize", "N", W | I | Own, O::Document, false},
    {32798, "&Auto Maximize...", "A", W | I | Own, O::Document, false},
    {32991, "Re&Draw", "F5", W | I, O::Document, false},
    {32886, "Record", "F7", I, O::Recorder, false},
    {32777, "&Setting...", "", 0, O::OptionSheet, false},
    {33043, "&Customize...", "", 0, O::MainWindow, false},
    {57632, "&Open Reg Folder", "", Own, O::Document, false},
    {57641, "&Open Reg Folder", "", Own, O::Document, false},
    {57616, "The Latest File", "", I | Own, O::Application, false},
    {57664, "&Version Infomation...", "", 0, O::Application, false},
    {32792, "Play", "F9", 0, O::Player, false},
    {32838, "Stop", "F10", W, O::Player, false},
    {33049, "Play Region", "F6", 0, O::Player, false},
    {33007, "Take Play Region", "F8", W, O::Player, false},
    {32906, "Zoom &In", "PgUp", Own, O::View, false},
    {32909, "Zoom &Selection", "End", W, O::View, false},
    {32911, "Zoom &Min", "Ctrl+PgDown", 0, O::View, false},
    {32960, "&Release Selection", "Ctrl+D", 0, O::View, false},
    {33045, "Selection Lock", "Ctrl+L", 0, O::View, true},
    {33025, "Add Mark for &Selection", "", W | S, O::View, false},
    {33032, "Add Mark for &Play Pos", "P", W, O::View, false},
    {33026, "&Delete Mark", "", Own, O::View, false},
    {33040, "Quantize Marks", "", W | Own, O::View, false},
    {33009, "Use &Visual", "Ctrl+B", 0, O::VisualWindow, true},
    {57670, "&Help", "F1", 0, O::MainWindow, false},
    {32887, "Multi Media &Propaty", "", 0, O::MainWindow, false},
    {32885, "&Change Range", "Ctrl+W", 0, O::LevelMeter, false},
};

TEST(CommandTableTest, SampleRowsMatchTheMenusAndTheirRules) {
    for (const Row& row : kSampleRows) {
        SCOPED_TRACE(row.id);
        const CommandInfo* c = FindCommand(row.id);
        // This has to be an ASSERT because the record is read through the pointer right below. It
        // ends the test at the first unknown id, which the trace names.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text, row.text);
        EXPECT_EQ(c->key, row.key);
        EXPECT_EQ(c->needs, row.needs);
        EXPECT_EQ(c->owner, row.owner);
        EXPECT_EQ(c->checks, row.checks);
    }
}

// Commands reached from outside the menu bar: the toolbar, the frame's private items, the
// play keys, the recent-folder list, the mark menu.
TEST(CommandTableTest, CommandsOutsideTheMenuBarAreListed) {
    // Ids are grouped by where they are used, so one reached from two places appears twice, such
    // as 33043 under both the toolbar and the settings. Repeating a lookup does no harm.
    const std::vector<uint32_t> ids = {
        // toolbar
        57600, 57601, 57603, 57604, 32803, 33035, 32906, 32908, 33045, 32858, 33009, 32919, 33043,
        // frame
        32875, 32889, 32851, 32955, 33052, 33034, 32887, 33013, 32808, 32919, 57670, 57664,
        // play, record, settings
        32792, 32838, 32839, 32923, 33049, 33007, 32886, 32777, 33043,
        // view keys and marks
        33050, 33024, 33025, 33032, 33026, 33027, 33038, 33040, 33031,
        // recent files and folders
        57616, 57632, 57633, 57634, 57635, 57636, 57637, 57638, 57639, 57640, 57641};
    for (uint32_t id : ids)
        EXPECT_NE(FindCommand(id), nullptr) << id;
}

TEST(MenuBarTest, TopLevelMenusInOrder) {
    std::vector<std::string> titles;
    int depth = 0;
    for (const MenuEntry& e : MenuBar()) {
        // The depth is raised only for a Submenu, because && skips the increment for other
        // entries. "&File" is met at depth 0 and taken, which leaves the depth at 1; a submenu
        // inside it is met at 1 and not taken. Each End lowers the depth by one, so the next
        // top-level title is met at 0 again.
        if (e.kind == MenuEntry::Kind::Submenu && depth++ == 0) titles.emplace_back(e.text);
        if (e.kind == MenuEntry::Kind::End) --depth;
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Dynamics", "&Space", "&Filter",
                                        "E&tc", "&Analysis", "&Option", "&Help"}));
}

TEST(MenuBarTest, EveryItemResolvesWithItsText) {
    const EffectTable table;
    const auto items = PlacedItems();
    // Without a lower bound, an empty or truncated menu bar would pass the loop below unnoticed.
    EXPECT_GT(items.size(), 100u);
    for (const PlacedItem& item : items) {
        const uint32_t id = item.entry.id;
        SCOPED_TRACE(::testing::Message() << id << " in " << Join(item.path));
        // The command table is asked first and the effect table only for ids it lacks. A command
        // has a single text, while an effect row may appear under several, so there any of its
        // menu texts will do: 32796 stands as both "&Average..." and "&Range Average...".
        if (const CommandInfo* c = FindCommand(id)) {
            EXPECT_EQ(item.entry.text, c->text);
        } else if (const EffectRow* row = table.FindRow(id)) {
            EXPECT_NE(std::find(row->menuTexts.begin(), row->menuTexts.end(), item.entry.text),
                      row->menuTexts.end());
        } else {
            ADD_FAILURE() << "neither a command nor an effect row";
        }
    }
}

// A top-level menu written out: separators as "-", submenus as "> title" up to "<", items as
// their ids, followed by their texts when `texts`.
std::vector<std::string> Written(std::string_view top, bool texts) {
    std::vector<std::string> written;
    int depth = 0;
    // Decided anew at each top-level title and kept through everything nested below it. A title
    // that matches no top-level menu leaves the result empty.
    bool inTop = false;
    for (const MenuEntry& e : MenuBar()) {
        if (e.kind == MenuEntry::Kind::Submenu) {
            if (depth == 0)
                inTop = e.text == top;
            else if (inTop)
                written.push_back("> " + std::string(e.text));
            ++depth;
        } else if (e.kind == MenuEntry::Kind::End) {
            // The depth is lowered before it is tested, so only the end of a nested menu is
            // written. Closing "&Fade" inside "&Edit" goes from 2 to 1 and writes "<"; closing
            // "&Edit" itself goes from 1 to 0 and writes nothing.
            if (--depth > 0 && inTop) written.push_back("<");
        } else if (inTop) {
            if (e.kind == MenuEntry::Kind::Separator)
                written.push_back("-");
            else
                written.push_back(std::to_string(e.id) + (texts ? " " + std::string(e.text) : ""));
        }
    }
    return written;
}

TEST(MenuBarTest, MenuItemsOfSeparatorsAndSubmenusAsTheMenusShow) {
    // A few stretches written out.
    const std::vector<std::string> edit = Written("&Edit", false);
    // Only ids are listed here, since EveryItemResolvesWithItsText already compares each item's
    // text with its record. The title "&Edit" is not part of the list, and every "> title" has its
    // own "<".
    const std::vector<std::string> expected = {"32803",      "33035",       "-",
                                               "32930",      "32928",       "32929",
                                               "32829",      "-",           "32941",
                                               "32942",      "32943",       "32944",
                                               "32958",      "-",           "> C&onnection",
                                               "32946",      "32947",       "<",
                                               "> &Silence", "32806",       "32937",
                                               "32936",      "32895",       "<",
                                               "-",          "32949",       "> &Output",
                                               "33021",      "32950",       "-",
                                               "33031",      "<",           "-",
                                               "32890",      "33020",       "> &Fade",
                                               "32821",      "32823",       "32820",
                                               "<",          "-",           "> Snap to &Zero",
                                               "32953",      "32951",       "32952",
                                               "<",          "> S&lection", "32926",
                                               "32971",      "32960",       "<",
                                               "-",          "32912"};
    EXPECT_EQ(edit, expected);
}

// The effect and analysis menus item by item, in the menus' order (not the rows'), with the texts
// as the menus spell them.
TEST(MenuBarTest, EffectMenusAsTheMenusShow) {
    // Each pair is a top-level title and its expected content, with the texts included. They are
    // needed here because one id can stand twice under different texts, as 32796 does in the
    // analysis menu.
    const std::pair<const char*, std::vector<std::string>> menus[] = {
        {"&Dynamics",
         {"32798 &Auto Maximize...", "32779 &Normalize", "-", "> &Compressor",
          "32787 &Peak Compressor", "32883 &RMS Compressor...", "40002 Compressor...",
          "40003 Minus Compressor...", "<", "32859 &Noise Gate...", "32778 &Volume..."}},
        {"&Space",
         {"32841 &Ch Delay && Pan...", "32881 C&horus...", "32774 &Surround...",
          "32843 &Normal Delay...", "> &Reverb", "32846 &Simple Reverb...",
          "32854 &Simple Reverb2...", "32976 Simple Reverb3...", "<", "32901 &Space EQ..."}},
        {"&Filter",
         {"32836 &Booster...", "> &Custom Filter", "32786 &FIR Filter...", "32848 &IIR Filter...",
          "<", "32891 Dynamic &Lag...", "32844 &Dynamic LPF...", "32830 &Enhancer...",
          "32793 E&mphasis...", "> E&Q", "32874 &3Band EQ...", "32833 &Graphic EQ..",
          "32832 &1Point EQ...", "32835 &Paragraphic EQ...", "<", "32882 &Mastering Process...",
          "32852 &Noise Suppresor...", "40001 Lpf Hpf..."}},
        {"E&tc",
         {"32849 &Distortion...", "32862 &Octaver...", "32855 &SP Phaser...", "32871 &Tremolo...",
          "32847 &Vibrato..."}},
        {"&Analysis",
         {"32796 &Average...", "32796 &Range Average...", "32975 Average for Auto &Maximize..."}},
    };
    for (const auto& [title, expected] : menus)
        EXPECT_EQ(Written(title, true), expected) << title;
}

// The effect and analysis rows' keys.
TEST(AcceleratorsTest, EffectRowKeys) {
    // Collects the accelerators whose ids the command table does not know, which leaves those of
    // the effect and analysis rows. The whole map is compared, so a key added to another row fails
    // as surely as a changed one.
    std::map<std::string_view, uint32_t> rowKeys;
    for (const Accelerator& a : Accelerators())
        if (!FindCommand(a.id)) rowKeys[a.key] = a.id;
    EXPECT_EQ(rowKeys, (std::map<std::string_view, uint32_t>{
                           {"Shift+A", 32796}, {"G", 32833}, {"Shift+M", 32975}, {"V", 32778}}));
}

// Both option sheets open from the Option menu, "&Setting..." first, then "&Customize...".
TEST(MenuBarTest, TheOptionMenuOpensBothSheets) {
    // The path must equal the single title "&Option", so items in a submenu of that menu would not
    // be counted.
    std::vector<uint32_t> option;
    for (const PlacedItem& item : PlacedItems())
        if (item.path == std::vector<std::string>{"&Option"}) option.push_back(item.entry.id);
    // Stops the test before the two elements are read if the list is too short to hold them.
    ASSERT_GE(option.size(), 2u);
    EXPECT_EQ(option[0], 32777u);
    EXPECT_EQ(option[1], 33043u);
}

// Every effect row with a menu item sits in the menu its row names, once per menu text; rows
// without one (and found plug-ins) are not in the menu bar.
TEST(MenuBarTest, EffectRowsSitWhereTheEffectTableSays) {
    const EffectTable table;
    // The lists hold pointers into items, which therefore has to stay alive and unchanged while
    // they are used. Items are added in menu order, so the placements of one id keep that order.
    std::map<uint32_t, std::vector<const PlacedItem*>> byId;
    const auto items = PlacedItems();
    for (const PlacedItem& item : items)
        byId[item.entry.id].push_back(&item);
    for (const auto* rows : {&table.EffectRows(), &table.AnalysisRows()}) {
        for (const EffectRow& row : *rows) {
            SCOPED_TRACE(row.command);
            // The subscript creates an empty list for a row that has no menu item, which then
            // agrees with its empty menuTexts.
            const auto& placed = byId[row.command];
            // Equal sizes are required before both lists are read with the same index. For 32796
            // two placements meet two texts, and the first must be "&Average...", as the menu
            // shows them in that order.
            ASSERT_EQ(placed.size(), row.menuTexts.size());
            for (size_t i = 0; i < placed.size(); ++i) {
                EXPECT_EQ(placed[i]->path, row.menuPath);
                EXPECT_EQ(placed[i]->entry.text, row.menuTexts[i]);
            }
        }
    }
    // Here the path is compared with titles written out in the test, so the check does not depend
    // on the path that the row itself names.
    const auto& compressors = byId[cmdid::kCompressor];
    ASSERT_EQ(compressors.size(), 1u);
    EXPECT_EQ(compressors[0]->path, (std::vector<std::string>{"&Dynamics", "&Compressor"}));
}

TEST(AcceleratorsTest, KeysAreUniqueAndEveryIdResolves) {
    const EffectTable table;
    std::set<std::string_view> keys;
    std::set<uint32_t> ids;
    const std::set<std::string_view> kNamedKeys = {"Del",  "Ins",    "Home", "End",
                                                   "PgUp", "PgDown", "Left", "Right"};
    for (const Accelerator& a : Accelerators()) {
        SCOPED_TRACE(a.key);
        // insert reports false in second when the value was already there, so a single call both
        // records the key and detects a repeat. The next line does the same for ids, allowing each
        // command one key.
        EXPECT_TRUE(keys.insert(a.key).second) << "key used twice";
        EXPECT_TRUE(ids.insert(a.id).second) << a.id << " has two keys";
        EXPECT_TRUE(FindCommand(a.id) || table.FindRow(a.id)) << a.id;
        // One modifier at most, then a letter, F1 … F12 or a named key, as QKeySequence
        // writes them in its portable text.
        std::string_view key = a.key;
        for (std::string_view modifier : {"Ctrl+", "Shift+"})
            if (key.starts_with(modifier)) key.remove_prefix(modifier.size());
        const bool letter = key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z';
        // The part after the first character, which is meant to be the number of a function key.
        // The min keeps the start within the string, so an empty key gives an empty rest instead
        // of an exception.
        const std::string_view digits = key.substr(std::min<size_t>(1, key.size()));
        // The conditions run from left to right, so stoi is reached only with one or two decimal
        // digits and can neither throw nor overflow. "F12" gives 12 and passes, "F13" is beyond
        // the range, and a plain "F" has no digits but counts as a letter.
        const bool function = key.starts_with('F') && !digits.empty() && digits.size() <= 2 &&
                              std::all_of(digits.begin(), digits.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }) &&
                              std::stoi(std::string(digits)) >= 1 &&
                              std::stoi(std::string(digits)) <= 12;
        EXPECT_TRUE(letter || function || kNamedKeys.count(key)) << "not a portable key name";
    }
    EXPECT_EQ(Accelerators().size(), 50u);  // the 49 of the table and Help's F1
}

// A command's key hint is its accelerator, and a command with an accelerator shows it.
TEST(AcceleratorsTest, KeyHintsAreTheAccelerators) {
    // Indexed by id, which would hide a second key for the same command;
    // KeysAreUniqueAndEveryIdResolves rules that out.
    std::map<uint32_t, std::string_view> keyOf;
    for (const Accelerator& a : Accelerators())
        keyOf[a.id] = a.key;
    for (const CommandInfo& c : Commands()) {
        const auto it = keyOf.find(c.id);
        // Both directions are covered: a command without an accelerator must have an empty hint,
        // and one with an accelerator must show exactly that key. Accelerators of effect rows are
        // in the map too, but this loop does not look them up.
        EXPECT_EQ(c.key, it == keyOf.end() ? std::string_view() : it->second) << c.id;
    }
}

TEST(PlainMenuTextTest, Cases) {
    // The cases fix the rules together: a tab and what follows it go, a single & goes while &&
    // leaves one, and a run of two or three dots at the end goes. So "Save && &Close..." ends as
    // "Save & Close", and a lone "&" leaves nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"Save && &Close...", "Save & Close"},
        {"&Graphic EQ..", "Graphic EQ"},
        {"&Help\tF1", "Help"},
        {"Fade &In\tI", "Fade In"},
        {"&Ch Delay && Pan...", "Ch Delay & Pan"},
        {"Re&Draw", "ReDraw"},
        {"The Latest File", "The Latest File"},
        {"Wait.", "Wait."},  // one dot is part of the name
        {"&", ""},
        {"", ""},
    };
    for (const auto& [text, plain] : cases)
        EXPECT_EQ(PlainMenuText(text), plain) << text;
}

TEST(FindCommandByNameTest, ByTextIgnoringCaseOrById) {
    // Names are given as plain text without the mnemonic mark, in any case, or as the decimal id.
    // The id 0 marks a name that must find no command.
    const std::pair<const char*, uint32_t> found[] = {
        {"Fade In", 32821}, {"delete", 32829},         {"DELETE", 32829},
        {"32829", 32829},   {"Save & Close", 32800},   {"sample rate convert", 33020},
        {"Graphic EQ", 0},  {"Set Out Format", 33014}, {"57632", 57632},
        {"Record", 32886},
    };
    for (const auto& [name, id] : found) {
        const CommandInfo* c = FindCommandByName(name);
        if (id == 0) {
            EXPECT_EQ(c, nullptr) << name << ": an effect row, found in the EffectTable";
        } else {
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->id, id) << name;
        }
    }
}

TEST(FindCommandByNameTest, UnknownNamesAndIdsFindNothing) {
    // Near misses that must not be accepted: a shortened name, a trailing space, texts with their
    // menu ampersands, the id of an effect row (32830), a number too large for 32 bits, digits
    // followed by a letter, and a negative number.
    for (const char* name : {"", "Fade", "Fade In ", "&Delete", "Save && Close", "32830", "0",
                             "99999999999", "3282x", "-32829"})
        EXPECT_EQ(FindCommandByName(name), nullptr) << name;
}

// Names two commands share find nothing; these are the only ones.
TEST(FindCommandByNameTest, AmbiguousNames) {
    // Counts how often each name occurs once it is reduced to plain text in lower case, the form
    // in which a lookup that ignores case cannot tell two commands apart.
    std::map<std::string, int> uses;
    for (const CommandInfo& c : Commands()) {
        std::string plain = PlainMenuText(c.text);
        // The lambda takes an unsigned char because tolower is undefined for negative values other
        // than EOF, which a plain char may hold.
        std::transform(plain.begin(), plain.end(), plain.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        ++uses[plain];
    }
    std::set<std::string> ambiguous;
    for (const auto& [name, count] : uses)
        if (count > 1) ambiguous.insert(name);
    // Comparing the whole set makes a newly shared name fail here, as that name would stop finding
    // its command. The commands behind this one are still reached by id, as "57632" is in the test
    // above.
    EXPECT_EQ(ambiguous, (std::set<std::string>{"open reg folder"}));
    EXPECT_EQ(FindCommandByName("Open Reg Folder"), nullptr);
}

}  // namespace
