#include "ops/cut_to_file_stage.h"

#include <algorithm>

#include "core/store/edit_listener.h"

namespace orvando {

CutToFileStage::CutToFileStage(UiPort* ui) : cut_(nullptr, ui) {}

bool CutToFileStage::Open(const std::string& path) {
    return cut_.Open(path, nullptr);
}

void CutToFileStage::AdjustLength(uint32_t* length) {
    // Only frames that exist can be cut.
    selectionEnd = std::min(selectionEnd, *length);
    selectionStart = std::min(selectionStart, selectionEnd);
    if (marks) marks->OnRemoveFrames(selectionStart, selectionEnd);
    *length -= selectionEnd - selectionStart;
    newLength_ = *length;
}

bool CutToFileStage::Begin() {
    uint32_t rate = 0, bits = 0, channels = 0, total = 0;
    sink->GetFormat(&rate, &bits, &channels, &total);
    // A version that could not be begun has no format to copy, and the run makes nothing.
    if (sink->Failed() || total != newLength_ || rate == 0) return false;
    return cut_.BeginFile(rate, bits, channels, selectionEnd - selectionStart) && !cut_.Failed();
}

bool CutToFileStage::Process(const StereoFrame* frames, uint32_t count, uint32_t position) {
    const uint64_t end = uint64_t(position) + count;
    const uint32_t before =
        static_cast<uint32_t>(std::clamp<uint64_t>(selectionStart, position, end) - position);
    const uint32_t after =
        static_cast<uint32_t>(std::clamp<uint64_t>(selectionEnd, position, end) - position);
    if (before > 0) sink->Write(frames, before);
    if (after > before) cut_.Write(frames + before, after - before);
    if (after < count) return sink->Write(frames + after, count - after);
    return true;
}

}  // namespace orvando
