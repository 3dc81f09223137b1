#include "ops/both_ends_silence_insert_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

BothEndsSilenceInsertStage::BothEndsSilenceInsertStage(uint32_t pre, uint32_t post)
    : preFrames(pre), postFrames(post) {}

void BothEndsSilenceInsertStage::AdjustLength(uint32_t* length) {
    sourceLength = *length;
    if (marks) {
        marks->OnInsertFrames(*length, *length + postFrames);
        marks->OnInsertFrames(0, preFrames);
    }
    *length += preFrames + postFrames;
}

bool BothEndsSilenceInsertStage::Pass(const StageBlock& block, uint32_t count, uint32_t position) {
    // The lead-in goes once, before the first block; the tail then comes with the block
    // that reaches the end, or with the empty block after it.
    if (!preDone_) {
        preDone_ = true;
        if (preFrames != 0) {
            sink->WriteSilence(preFrames);
            block.WriteTo(*sink, count);
            return true;
        }
    }
    block.WriteTo(*sink, count);
    if (!postDone_ && uint64_t(position) + count >= sourceLength) {
        postDone_ = true;
        sink->WriteSilence(postFrames);
    }
    return true;
}

}  // namespace orvando
