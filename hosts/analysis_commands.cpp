/*
 * Decides whether the analysis and level commands are available; the level check adds a test for
 * the plug-in file to the common conditions.
 */
#include "hosts/analysis_commands.h"

#include "hosts/analysis_library.h"

namespace orvando {

bool AnalysisCommandEnabled(bool hasWave, bool busy, bool dialogOpen) {
    return hasWave && !busy && !dialogOpen;
}

bool LevelCommandEnabled(const Folders& folders, const std::string& plugin, bool hasWave, bool busy,
                         bool dialogOpen) {
    return AnalysisLibrary::Exists(folders, plugin) &&
           AnalysisCommandEnabled(hasWave, busy, dialogOpen);
}

}  // namespace orvando
