/*
 * Keeps one analysis library open together with the analyser it hands out, and finds such files in
 * "Kan/".
 */
#include "hosts/analysis_library.h"

#include "core/platform/folders.h"
#include "effects/plugin_files.h"
#include "sdk/analyzer.h"

namespace orvando {

Analyzer* AnalysisLibrary::Load(const Folders& folders, const std::string& fileName) {
    Free();
    if (!library_.Open(PathOf(folders, fileName))) return nullptr;
    const auto getAnaly = library_.Function<GetAnalyFunction>("GetAnaly");
    analyzer_ = getAnaly ? getAnaly() : nullptr;
    // Without an analyser the library is of no use, so it is closed and a failed Load leaves
    // nothing held.
    if (!analyzer_) library_.Close();
    return analyzer_;
}

void AnalysisLibrary::Free() {
    // The pointer is dropped first, as it belongs to the library being closed.
    analyzer_ = nullptr;
    library_.Close();
}

bool AnalysisLibrary::Exists(const Folders& folders, const std::string& fileName) {
    return PluginExists(folders, "Kan/", fileName);
}

std::string AnalysisLibrary::PathOf(const Folders& folders, const std::string& fileName) {
    return PluginPath(folders, "Kan/", fileName);
}

}  // namespace orvando
