/*
 * Passes the stream through and writes one run of zero frames into it. AdjustLength has to run
 * first, since it fixes the insertion point at which Process splits a block. Once done_ is set,
 * later blocks go straight to the sink.
 */
#include "ops/silence_insert_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

SilenceInsertStage::SilenceInsertStage() : zeros_(kBlockFrames, StereoFrame{0.0f, 0.0f}) {}

void SilenceInsertStage::AdjustLength(uint32_t* length) {
    // A selection past the end inserts at the end: the empty blocks there still reach it.
    insertAt_ = std::min(selectionStart, *length);
    const uint32_t inserted = selectionEnd > selectionStart ? selectionEnd - selectionStart : 0;
    if (marks) marks->OnInsertFrames(insertAt_, insertAt_ + inserted);
    *length += inserted;
}

bool SilenceInsertStage::Process(const StereoFrame* frames, uint32_t count, uint32_t position) {
    // A block ending exactly at the insertion point goes on below: with insertAt_ 1000, position
    // 900 and count 100, the zeros follow its 100 frames.
    if (done_ || uint64_t(position) + count < insertAt_) return sink->Write(frames, count);
    const uint32_t before = insertAt_ - position;
    sink->Write(frames, before);
    const uint32_t inserted = selectionEnd > selectionStart ? selectionEnd - selectionStart : 0;
    for (uint32_t done = 0; done < inserted;) {
        const uint32_t n = std::min(kBlockFrames, inserted - done);
        sink->Write(zeros_.data(), n);
        done += n;
    }
    done_ = true;
    return sink->Write(frames + before, count - before);
}

}  // namespace orvando
