/*
 * Builds the paths of plug-in files, checks that they exist and reads an effect library's version.
 * Every path goes through PluginPath, whose empty result for a rejected name makes the callers
 * here report a missing file or version 0.
 */
#include "effects/plugin_files.h"

#include <filesystem>

#include "core/platform/folders.h"
#include "core/platform/library.h"
#include "sdk/kfx_exports.h"

namespace orvando {

bool IsPluginFileName(const std::string& file) {
    // The length 2 is needed: without it the string would end at the NUL and only "/" would be
    // searched for.
    return !file.empty() && file != "." && file != ".." &&
           file.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::string PluginPath(const Folders& folders, const std::string& folder, const std::string& file) {
    if (!IsPluginFileName(file)) return std::string();
    return folders.InProgram(folder + file);
}

bool PluginExists(const Folders& folders, const std::string& folder, const std::string& file) {
    const std::string path = PluginPath(folders, folder, file);
    // With an error code, is_regular_file returns false on failure instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string EffectPluginPath(const Folders& folders, const std::string& file) {
    return PluginPath(folders, kEffectFolder, file);
}

int32_t ProbeVersion(const Folders& folders, const std::string& file) {
    const std::string path = EffectPluginPath(folders, file);
    Library library;
    if (path.empty() || !library.Open(path)) return 0;
    const auto getVersion = library.Function<GetKfxVerFunction>("GetKfxVer");
    return getVersion ? getVersion() : 0;
}

bool PluginFileExists(const Folders& folders, const std::string& file) {
    return PluginExists(folders, kEffectFolder, file);
}

}  // namespace orvando
