#pragma once

#include <string>

namespace orvando::test {

// The name the desktop knows the program by: its desktop file, metainfo and icon.
inline const std::string kDesktopId = "org.orvando.Orvando";

// A file of the source tree, e.g. "resources/man/orvando.1".
inline std::string SourceFile(const std::string& relative) {
    return std::string(ORVANDO_SOURCE_DIR) + relative;
}

}  // namespace orvando::test
