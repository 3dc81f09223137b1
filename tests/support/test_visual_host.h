#pragma once

// For the host's tests: installing the test visual plug-ins the build wrote into
// bin/test-plugins/Kvs, and reading what a loaded one recorded.

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "sdk/visual.h"
#include "tests/support/test_env.h"
#include "tests/support/test_visual.h"

namespace orvando::test {

inline std::string TestVisualPath(const std::string& built) {
    return BuiltFile("test-plugins/Kvs/" + built);
}

// Links the test plug-in `built` ("Green.kvs") into `folder` + "Kvs/" as `as`.
inline std::string InstallTestVisual(const std::string& folder, const std::string& built,
                                     const std::string& as) {
    const std::filesystem::path target = folder + "Kvs/" + as;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::remove(target);
    std::filesystem::create_symlink(TestVisualPath(built), target);
    return target.string();
}

// The log of a loaded test visual, found through the handle the host stored in its module
// field; nullptr without one.
inline TestVisualLog* LogOf(const Visual* visual) {
    if (!visual || !visual->module) return nullptr;
    const auto get =
        reinterpret_cast<TestVisualLogFunction>(::dlsym(visual->module, kTestVisualLogExport));
    return get ? get() : nullptr;
}

}  // namespace orvando::test
