/*
 * AdjustLength settles the range and the new length, which Pass relies on to forward only each
 * block's overlap with that range.
 */
#include "ops/keep_range_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

void KeepRangeStage::AdjustLength(uint32_t* length) {
    if (!fixed_) {
        rangeStart_ = selectionStart;
        rangeEnd_ = selectionEnd;
    }
    rangeEnd_ = std::min(rangeEnd_, *length);
    rangeStart_ = std::min(rangeStart_, rangeEnd_);
    if (marks) {
        // The tail goes first: removing the head would shift the marks, and rangeEnd_ would no
        // longer match them.
        marks->OnRemoveFrames(rangeEnd_, *length);
        marks->OnRemoveFrames(0, rangeStart_);
    }
    *length = rangeEnd_ - rangeStart_;
}

bool KeepRangeStage::Pass(const StageBlock& block, uint32_t count, uint32_t position) {
    const uint64_t end = uint64_t(position) + count;
    // Range [100, 250) and a block of 100 frames at 200 give from = 0, to = 50.
    const uint32_t from =
        static_cast<uint32_t>(std::clamp<uint64_t>(rangeStart_, position, end) - position);
    const uint32_t to =
        static_cast<uint32_t>(std::clamp<uint64_t>(rangeEnd_, position, end) - position);
    if (to > from) block.From(from).WriteTo(*sink, to - from);
    return true;
}

}  // namespace orvando
