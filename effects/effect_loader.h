#pragma once

#include <memory>
#include <string>

#include "effects/effect_holder.h"

namespace orvando {

struct Services;

// What the user is told of a plug-in that is there but does not start.
inline constexpr const char* kCannotStartPlugin = "Cannot start plugin.";

// The start of an effect command for the plug-in Kfx/`file`: asks the library for its
// interface version and loads it as a version-1 or version-2 effect. Null when the command
// is to end: a missing file ends it silently; a file that does not start (no library, no
// GetKfxVer, an unknown version, a version-1 library without its exports, a version-2 one
// without an effect) is reported to the user ("Cannot start plugin."). On the
// user-interface thread.
std::unique_ptr<EffectHolder> LoadEffectPlugin(const Services& services, const std::string& file);

}  // namespace orvando
