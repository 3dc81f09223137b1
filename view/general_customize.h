#pragma once

#include "core/platform/profile.h"

namespace orvando {

// The 全般 page's settings: how the visual window follows the main window, the large
// toolbar buttons (only stored; they take effect at the next start), and two habits of other
// editors, off unless chosen: Zoom In and Out keep the selection in view, a wheel rolled up
// turns a knob up.
struct GeneralCustomize {
    enum MoveWithOv { kApart = 0, kRightSide = 1, kAnywhere = 2 };

    int moveWithOv = kAnywhere;       // Visual/MoveWithOv, 0 to 2
    bool bigToolBar = false;          // ToolBar/Big
    bool zoomKeepsSelection = false;  // Option/ZoomKeepsSelection
    bool knobWheelUp = false;         // Effect/KnobWheelUp

    bool operator==(const GeneralCustomize&) const = default;

    // A MoveWithOv outside 0 to 2 reads as the default; any nonzero Big as set.
    static GeneralCustomize ReadFromSettings(const Profile& settings);
    // False when the settings file cannot be written.
    bool WriteToSettings(Profile& settings) const;
};

}  // namespace orvando
