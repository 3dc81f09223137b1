/*
 * Loads and stores the two settings, replacing a follow mode out of range by the default on the
 * way in.
 */
#include "view/general_customize.h"

namespace orvando {

GeneralCustomize GeneralCustomize::ReadFromSettings(const Profile& settings) {
    GeneralCustomize general;
    const int move = settings.GetInt("Visual", "MoveWithOv", kAnywhere);
    general.moveWithOv = move >= kApart && move <= kAnywhere ? move : kAnywhere;
    general.bigToolBar = settings.GetInt("ToolBar", "Big", 0) != 0;
    return general;
}

bool GeneralCustomize::WriteToSettings(Profile& settings) const {
    bool ok = settings.WriteInt("Visual", "MoveWithOv", moveWithOv);
    // The write stands before && so that it runs even when the first one failed.
    ok = settings.WriteInt("ToolBar", "Big", bigToolBar ? 1 : 0) && ok;
    return ok;
}

}  // namespace orvando
