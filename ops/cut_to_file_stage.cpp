#include "ops/cut_to_file_stage.h"

#include <algorithm>

#include "core/platform/file_system.h"
#include "core/platform/ui_port.h"
#include "core/store/edit_listener.h"

namespace orvando {

CutToFileStage::CutToFileStage(UiPort* ui) : cut_(nullptr), ui_(ui) {}

bool CutToFileStage::Open(const std::string& path) {
    // A symbolic link stays one: the cut goes into the file it names.
    const std::string target = ResolveLinks(path);
    RemoveLeftoverParts(FolderOf(target));
    return cut_.Open(target, &openError_);
}

void CutToFileStage::AdjustLength(uint32_t* length) {
    DeleteStage::AdjustLength(length);
    newLength_ = *length;
}

bool CutToFileStage::Begin() {
    uint32_t rate = 0, bits = 0, channels = 0, total = 0;
    sink->GetFormat(&rate, &bits, &channels, &total);
    // A version that could not be begun has no format to copy, and the run makes nothing.
    if (sink->Failed() || total != newLength_ || rate == 0) return false;
    const auto begun = cut_.BeginFile(rate, bits, channels, selectionEnd - selectionStart);
    if (const std::string text = RefusalText(begun); ui_ && !text.empty())
        ui_->ShowMessage(text, UiPort::Icon::Stop);
    return begun == WaveFileWriter::Begin::Started && !cut_.Failed();
}

}  // namespace orvando
