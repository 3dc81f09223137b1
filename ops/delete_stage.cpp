#include "ops/delete_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

bool DeleteStage::Pass(const StageBlock& block, uint32_t count, uint32_t position) {
    const uint64_t end = uint64_t(position) + count;
    // The part of the block before the selection, then the part after it.
    const uint32_t before =
        static_cast<uint32_t>(std::clamp<uint64_t>(selectionStart, position, end) - position);
    const uint32_t after =
        static_cast<uint32_t>(std::clamp<uint64_t>(selectionEnd, position, end) - position);
    block.WriteTo(*sink, before);
    if (after > before) Removed(block.From(before), after - before);
    block.From(after).WriteTo(*sink, count - after);
    return true;
}

void DeleteStage::AdjustLength(uint32_t* length) {
    // A selection reaching past the end removes only what is there.
    selectionStart = std::min(selectionStart, *length);
    selectionEnd = std::clamp(selectionEnd, selectionStart, *length);
    if (marks) marks->OnRemoveFrames(selectionStart, selectionEnd);
    *length -= selectionEnd - selectionStart;
}

}  // namespace orvando
