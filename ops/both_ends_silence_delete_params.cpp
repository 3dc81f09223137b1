/*
 * Describes four knobs in the order BothEndsSilenceDelete hands their values to the detector;
 * reordering them would swap levels and rooms without any error.
 */
#include "ops/both_ends_silence_delete_params.h"

namespace orvando {

void BothEndsSilenceDeleteParams::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Silence Cut";
    japaneseName = japanese ? "両端無音削除" : "";
    paramCount = 0;
    AddParam(japanese ? "前検出ﾚﾍﾞﾙ" : "Start Level", 3);
    AddParam(japanese ? "前遊び (ms)" : "Start Room", 28);
    AddParam(japanese ? "後検出ﾚﾍﾞﾙ" : "End Level", 3);
    AddParam(japanese ? "後遊び (ms)" : "End Room", 28);
}

}  // namespace orvando
