#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvando {

// One command of the effect table: the command id, the plug-in file it runs, and where the
// menus show it.
struct EffectRow {
    // Where a row comes from: the fixed table, the program's own effect plug-ins, or a
    // plug-in file found in Kfx/ that nothing else names.
    enum class Origin { Table, System, Found };

    uint32_t command = 0;
    std::string file;
    // The menu items that run the command (empty: the command has no menu item; two texts
    // for one command share its id).
    std::vector<std::string> menuTexts;
    // The menu path of those items from the menu bar, e.g. {"&Dynamics", "&Compressor"};
    // empty for Found rows, which a menu of their own lists.
    std::vector<std::string> menuPath;
    Origin origin = Origin::Table;
};

}  // namespace orvando
