#include "hosts/analysis_library.h"

#include <filesystem>
#include <system_error>

#include "core/platform/folders.h"
#include "sdk/analyzer.h"

namespace orvando {

Analyzer* AnalysisLibrary::Load(const Folders& folders, const std::string& fileName) {
    Free();
    if (!library_.Open(PathOf(folders, fileName))) return nullptr;
    const auto getAnaly = library_.Function<GetAnalyFunction>("GetAnaly");
    analyzer_ = getAnaly ? getAnaly() : nullptr;
    if (!analyzer_) library_.Close();
    return analyzer_;
}

void AnalysisLibrary::Free() {
    analyzer_ = nullptr;
    library_.Close();
}

bool AnalysisLibrary::Exists(const Folders& folders, const std::string& fileName) {
    std::error_code ec;
    return std::filesystem::exists(PathOf(folders, fileName), ec);
}

std::string AnalysisLibrary::PathOf(const Folders& folders, const std::string& fileName) {
    return folders.InProgram("Kan/" + fileName);
}

}  // namespace orvando
