#include "ops/paste_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"
#include "core/wave/wave_file_writer.h"

namespace orvando {

PasteStage::PasteStage() : zeros_(kBlockFrames, StereoFrame{0.0f, 0.0f}) {}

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

bool PasteStage::Process(const StereoFrame* frames, uint32_t count, uint32_t position) {
    if (done_ || uint64_t(position) + count < insertAt_) return sink->Write(frames, count);
    const uint32_t before = insertAt_ - position;
    sink->Write(frames, before);
    for (uint32_t done = 0; done < inserted_;) {
        uint32_t n = std::min(kBlockFrames, inserted_ - done);
        const StereoFrame* piece = clip_.ReadFrames(done, &n);
        if (n == 0) {
            // The clipboard ended before its announced length: silence keeps the wave whole.
            n = std::min(kBlockFrames, inserted_ - done);
            piece = zeros_.data();
        }
        sink->Write(piece, n);
        done += n;
    }
    done_ = true;
    return sink->Write(frames + before, count - before);
}

}  // namespace orvando
