/*
 * Fills a holder from either kind of plug-in.
 */
#include "effects/effect_holder.h"

#include <utility>

namespace orvando {

// effect_ is initialized after plugin_, so plugin_.get() sees the pointer already moved in.
EffectHolder::EffectHolder(std::unique_ptr<PluginEffect> plugin)
    : plugin_(std::move(plugin)), effect_(plugin_.get()) {}

EffectHolder::EffectHolder(std::unique_ptr<EffectLibrary> library, FrameEffect* effect)
    : library_(std::move(library)), effect_(effect) {}

}  // namespace orvando
