/*
 * Copies the stream through and writes the silence once, splitting the block that reaches the
 * insertion frame. AdjustLength must run first, as it fixes that frame for Pass.
 */
#include "ops/silence_insert_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

void SilenceInsertStage::AdjustLength(uint32_t* length) {
    // A selection past the end inserts at the end: the empty blocks there still reach it.
    insertAt_ = std::min(selectionStart, *length);
    const uint32_t inserted = selectionEnd > selectionStart ? selectionEnd - selectionStart : 0;
    if (marks) marks->OnInsertFrames(insertAt_, insertAt_ + inserted);
    *length += inserted;
}

bool SilenceInsertStage::Pass(const StageBlock& block, uint32_t count, uint32_t position) {
    if (done_ || uint64_t(position) + count < insertAt_) {
        block.WriteTo(*sink, count);
        return true;
    }
    // With insertAt_ 100, a block of 64 at position 64 gives 36 frames, the silence, then 28; a
    // block ending exactly at 100 goes out whole before the silence.
    const uint32_t before = insertAt_ - position;
    block.WriteTo(*sink, before);
    sink->WriteSilence(selectionEnd > selectionStart ? selectionEnd - selectionStart : 0);
    done_ = true;
    block.From(before).WriteTo(*sink, count - before);
    return true;
}

}  // namespace orvando
