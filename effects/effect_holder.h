#pragma once

#include <cstdint>
#include <memory>

#include "effects/effect_library.h"
#include "effects/plugin_effect.h"

namespace orvando {

class FrameEffect;

// The effect of one effect command with whatever keeps its code loaded: a version-1
// library wrapped as a PluginEffect, or a version-2 library and the effect it handed out.
// Destroying the holder releases the library, so the effect must not be used afterwards.
class EffectHolder {
  public:
    explicit EffectHolder(std::unique_ptr<PluginEffect> plugin);
    // `effect` is the library's own object (from Create), not null.
    EffectHolder(std::unique_ptr<EffectLibrary> library, FrameEffect* effect);
    EffectHolder(const EffectHolder&) = delete;
    EffectHolder& operator=(const EffectHolder&) = delete;

    FrameEffect& Effect() const { return *effect_; }
    // The interface version of the plug-in: 1 or 2.
    int32_t Version() const { return plugin_ ? 1 : 2; }

  private:
    // The library outlives the effect it made: members go in reverse order.
    std::unique_ptr<EffectLibrary> library_;
    std::unique_ptr<PluginEffect> plugin_;
    FrameEffect* effect_;
};

}  // namespace orvando
