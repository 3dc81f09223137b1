#pragma once

#include <memory>
#include <string>

#include "effects/effect_holder.h"

namespace orvando {

struct Services;

// The start of an effect command for the plug-in Kfx/`file`: asks the library for its
// interface version and loads it as a version-1 or version-2 effect. Null when the command
// is to end: a version-1 library that does not load is reported to the user ("Cannot start
// plugin."); a missing file, an unknown version, or a version-2 library without an effect
// end it silently. On the user-interface thread.
std::unique_ptr<EffectHolder> LoadEffectPlugin(const Services& services, const std::string& file);

}  // namespace orvando
