/*
 * Describes two knobs whose seconds BothEndsSilenceInsert turns into frames: 0.5 at 44100 Hz gives
 * 22050.
 */
#include "ops/both_ends_silence_insert_params.h"

namespace orvando {

void BothEndsSilenceInsertParams::DescribeParams() {
    const bool japanese = option.language != 0;
    name = "Side Insert Silence";
    japaneseName = japanese ? "両端無音挿入" : "";
    paramCount = 0;
    AddParam(japanese ? "前 (sec)" : "Pre (sec)", 29);
    AddParam(japanese ? "後 (sec)" : "Post (sec)", 29);
}

}  // namespace orvando
