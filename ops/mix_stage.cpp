#include "ops/mix_stage.h"

#include <algorithm>

#include "core/wave/wave_file_writer.h"

namespace orvando {

MixStage::MixStage() : block_(kBlockFrames) {}

bool MixStage::Open(const std::string& path) {
    return clip_.Open(path, nullptr);
}

void MixStage::AdjustLength(uint32_t* /*length*/) {
    const uint32_t selected = selectionEnd > selectionStart ? selectionEnd - selectionStart : 0;
    mixLength_ = std::min(selected, clip_.GetFrames());
    done_ = mixLength_ == 0;
}

bool MixStage::Process(const StereoFrame* frames, uint32_t count, uint32_t position) {
    if (done_ || uint64_t(position) + count <= selectionStart) return sink->Write(frames, count);
    const uint32_t skip = selectionStart >= position ? selectionStart - position : 0;
    uint32_t n = std::min(count - skip, mixLength_ - clipPosition_);
    const uint32_t wanted = n;
    const StereoFrame* other = clip_.ReadFrames(clipPosition_, &n);
    // A clipboard shorter than its header said ends the mix where its frames end.
    if (n < wanted) done_ = true;
    // The block is the reader's window, which must stay as read: add into a copy.
    std::copy(frames, frames + count, block_.begin());
    for (uint32_t i = 0; i < n; ++i) {
        block_[skip + i].left += other[i].left;
        block_[skip + i].right += other[i].right;
    }
    clipPosition_ += n;
    if (clipPosition_ >= mixLength_) done_ = true;
    return sink->Write(block_.data(), count);
}

}  // namespace orvando
