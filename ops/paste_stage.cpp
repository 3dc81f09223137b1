#include "ops/paste_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

bool PasteStage::Open(const std::string& path) {
    return clip_.Open(path, nullptr);
}

void PasteStage::AdjustLength(uint32_t* length) {
    // A selection past the end pastes at the end: the empty blocks there still reach it.
    insertAt_ = std::min(selectionStart, *length);
    inserted_ = clip_.GetFrames();
    if (marks) marks->OnInsertFrames(insertAt_, insertAt_ + inserted_);
    *length += inserted_;
}

bool PasteStage::Pass(const StageBlock& block, uint32_t count, uint32_t position) {
    if (done_ || uint64_t(position) + count < insertAt_) {
        block.WriteTo(*sink, count);
        return true;
    }
    const uint32_t before = insertAt_ - position;
    block.WriteTo(*sink, before);
    // A clipboard in the document's format goes in as it is, whatever the document's blocks.
    const bool asIs = sink->WritesAsIs(clip_);
    for (uint32_t done = 0; done < inserted_;) {
        const uint32_t want = std::min(kBlockFrames, inserted_ - done);
        uint32_t n = want;
        if (asIs) {
            const uint8_t* bytes = clip_.ReadRaw(done, &n);
            if (n) sink->WriteEncoded(bytes, n);
        } else {
            const StereoFrame* piece = clip_.ReadFrames(done, &n);
            if (n) sink->Write(piece, n);
        }
        if (n == 0) {
            // The clipboard ended before its announced length: silence keeps the wave whole.
            n = want;
            sink->WriteSilence(n);
        }
        done += n;
    }
    done_ = true;
    block.From(before).WriteTo(*sink, count - before);
    return true;
}

}  // namespace orvando
