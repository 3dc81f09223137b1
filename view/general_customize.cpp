#include "view/general_customize.h"

#include "effects/effect_dialog_model.h"
#include "view/wave_view_model.h"

namespace orvando {

GeneralCustomize GeneralCustomize::ReadFromSettings(const Profile& settings) {
    GeneralCustomize general;
    const int move = settings.GetInt("Visual", "MoveWithOv", kAnywhere);
    general.moveWithOv = move >= kApart && move <= kAnywhere ? move : kAnywhere;
    general.bigToolBar = settings.GetInt("ToolBar", "Big", 0) != 0;
    general.zoomKeepsSelection =
        settings.GetInt(WaveViewModel::kZoomKeepsSection, WaveViewModel::kZoomKeepsKey, 0) != 0;
    general.knobWheelUp =
        settings.GetInt(EffectDialogModel::kSection, EffectDialogModel::kWheelUpKey, 0) != 0;
    return general;
}

bool GeneralCustomize::WriteToSettings(Profile& settings) const {
    bool ok = settings.WriteInt("Visual", "MoveWithOv", moveWithOv);
    ok = settings.WriteInt("ToolBar", "Big", bigToolBar ? 1 : 0) && ok;
    ok = settings.WriteInt(WaveViewModel::kZoomKeepsSection, WaveViewModel::kZoomKeepsKey,
                           zoomKeepsSelection ? 1 : 0) &&
         ok;
    ok = settings.WriteInt(EffectDialogModel::kSection, EffectDialogModel::kWheelUpKey,
                           knobWheelUp ? 1 : 0) &&
         ok;
    return ok;
}

}  // namespace orvando
