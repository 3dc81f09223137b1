/*
 * Describes the single knob, the target level that AllowedLevelDb reads as paramValues[0],
 * labelled by the language option.
 */
#include "ops/auto_maximize_effect.h"

namespace orvando {

void AutoMaximizeEffect::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Auto Maximize";
    japaneseName = japanese ? "オートマキシマイズ" : "";
    paramCount = 0;
    AddParam(japanese ? "ﾚﾍﾞﾙ (dB)" : "Level (dB)", 3);  // -96 .. 0
}

}  // namespace orvando
