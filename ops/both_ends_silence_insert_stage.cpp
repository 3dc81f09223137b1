#include "ops/both_ends_silence_insert_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

BothEndsSilenceInsertStage::BothEndsSilenceInsertStage(uint32_t pre, uint32_t post)
    : preFrames(pre), postFrames(post), silence_(kBlockFrames, StereoFrame{0.0f, 0.0f}) {}

void BothEndsSilenceInsertStage::AdjustLength(uint32_t* length) {
    sourceLength = *length;
    if (marks) {
        marks->OnInsertFrames(*length, *length + postFrames);
        marks->OnInsertFrames(0, preFrames);
    }
    *length += preFrames + postFrames;
}

void BothEndsSilenceInsertStage::WriteSilence(uint32_t frames) {
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = std::min(kBlockFrames, frames - done);
        sink->Write(silence_.data(), n);
        done += n;
    }
}

bool BothEndsSilenceInsertStage::Process(const StereoFrame* frames, uint32_t count, uint32_t position) {
    // The lead-in goes once, before the first block; the tail then comes with the block
    // that reaches the end, or with the empty block after it.
    if (!preDone_) {
        preDone_ = true;
        if (preFrames != 0) {
            WriteSilence(preFrames);
            return sink->Write(frames, count);
        }
    }
    sink->Write(frames, count);
    if (!postDone_ && uint64_t(position) + count >= sourceLength) {
        postDone_ = true;
        WriteSilence(postFrames);
    }
    return true;
}

}  // namespace orvando
