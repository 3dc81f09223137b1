#pragma once

#include "core/platform/profile.h"

namespace orvando {

// The 全般 page's settings: how the visual window follows the main window, and the large
// toolbar buttons (only stored; they take effect at the next start).
struct GeneralCustomize {
    enum MoveWithOv { kApart = 0, kRightSide = 1, kAnywhere = 2 };

    int moveWithOv = kAnywhere;  // Visual/MoveWithOv, 0 to 2
    bool bigToolBar = false;     // ToolBar/Big

    bool operator==(const GeneralCustomize&) const = default;

    // A MoveWithOv outside 0 to 2 reads as the default; any nonzero Big as set.
    static GeneralCustomize ReadFromSettings(const Profile& settings);
    // False when the settings file cannot be written.
    bool WriteToSettings(Profile& settings) const;
};

}  // namespace orvando
