#pragma once

// What the benchmark programs share: the median of their timings and the program folder of
// the build they belong to.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/folders.h"

namespace orvando::bench {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The build's program folder (bin/ beside bench/), where the plug-ins are.
inline std::string DefaultProgramFolder() {
    const std::string own = Folders::ExecutableFolder();
    if (own.empty()) return std::string();
    return WithTrailingSlash(
        (std::filesystem::path(own) / ".." / "bin").lexically_normal().string());
}

}  // namespace orvando::bench
