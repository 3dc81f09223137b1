#pragma once

#include <cstdint>
#include <string>

namespace orvando {

struct Folders;

// Effect plug-ins live in this folder of the program folder.
inline constexpr const char* kEffectFolder = "Kfx/";

// Whether `file` is a bare file name that stays inside its folder: not empty, no "/", not
// "." or "..", no NUL. Plug-in names come from the table and from folder listings, but a
// name with a folder in it would load code from anywhere.
bool IsPluginFileName(const std::string& file);

// The absolute path of a plug-in file: program folder + `folder` ("Kfx/", "Kan/", ...) +
// file; empty when `file` is not a bare file name.
std::string PluginPath(const Folders& folders, const std::string& folder, const std::string& file);
// Whether that file exists (a regular file, or a link to one).
bool PluginExists(const Folders& folders, const std::string& folder, const std::string& file);

// The same for effect plug-ins, in Kfx/.
std::string EffectPluginPath(const Folders& folders, const std::string& file);

// Loads the plug-in, calls its GetKfxVer and unloads it: the interface version, or 0 when
// the library does not load or has no GetKfxVer.
int32_t ProbeVersion(const Folders& folders, const std::string& file);

// Whether the plug-in file exists in Kfx/ (a regular file, or a link to one).
bool PluginFileExists(const Folders& folders, const std::string& file);

}  // namespace orvando
