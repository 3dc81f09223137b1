#pragma once

// Shared by the effect host's tests: the test plug-ins the build wrote into
// bin/test-plugins/Kfx, linked into a test's own program folder under any name.

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "core/platform/library.h"
#include "tests/support/test_env.h"

namespace orvando::test {

// The path the build gave a test plug-in.
inline std::string TestPluginPath(const std::string& built) {
    return BuiltFile("test-plugins/Kfx/" + built);
}

// Links the test plug-in `built` into the program folder as Kfx/`as` (default: its own name).
inline std::string InstallTestPlugin(const TestEnv& env, const std::string& built,
                                     const std::string& as = std::string()) {
    const std::filesystem::path target = env.folders.program + "Kfx/" + (as.empty() ? built : as);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::remove(target);
    std::filesystem::create_symlink(TestPluginPath(built), target);
    return target.string();
}

// Whether the process has the library at `path` loaded (RTLD_NOLOAD only looks).
inline bool LibraryLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// The call log of a v1 test plug-in that is loaded now (the same library, so the same
// log); empty when it is not loaded.
inline std::string PluginLog(const std::string& path) {
    if (!LibraryLoaded(path)) return std::string();
    Library library;
    if (!library.Open(path)) return std::string();
    const auto log = library.Function<const char* (*)()>("TestLog");
    return log ? log() : std::string();
}

}  // namespace orvando::test
