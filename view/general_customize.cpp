/*
 * Carries four settings between the profile and the page's values. Reading and writing name the
 * same section and key for each value, so a renamed key must change in both methods.
 */
#include "view/general_customize.h"

#include "view/wave_view_model.h"

namespace orvando {
namespace {

// The effect dialog's model reads this one (its kWheelUpKey); the view may not include that
// layer.
constexpr const char* kEffectSection = "Effect";
constexpr const char* kKnobWheelUpKey = "KnobWheelUp";

}  // namespace

GeneralCustomize GeneralCustomize::ReadFromSettings(const Profile& settings) {
    GeneralCustomize general;
    const int move = settings.GetInt("Visual", "MoveWithOv", kAnywhere);
    general.moveWithOv = move >= kApart && move <= kAnywhere ? move : kAnywhere;
    general.bigToolBar = settings.GetInt("ToolBar", "Big", 0) != 0;
    general.zoomKeepsSelection =
        settings.GetInt(WaveViewModel::kZoomKeepsSection, WaveViewModel::kZoomKeepsKey, 0) != 0;
    general.knobWheelUp = settings.GetInt(kEffectSection, kKnobWheelUpKey, 0) != 0;
    return general;
}

bool GeneralCustomize::WriteToSettings(Profile& settings) const {
    bool ok = settings.WriteInt("Visual", "MoveWithOv", moveWithOv);
    // Each write stands to the left of "&& ok": with ok first, one failed write would skip the
    // writes after it. The result is still false once one of them has failed.
    ok = settings.WriteInt("ToolBar", "Big", bigToolBar ? 1 : 0) && ok;
    ok = settings.WriteInt(WaveViewModel::kZoomKeepsSection, WaveViewModel::kZoomKeepsKey,
                           zoomKeepsSelection ? 1 : 0) &&
         ok;
    ok = settings.WriteInt(kEffectSection, kKnobWheelUpKey, knobWheelUp ? 1 : 0) && ok;
    return ok;
}

}  // namespace orvando
