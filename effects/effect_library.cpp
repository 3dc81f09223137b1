/*
 * Opens one effect library at a time and hands out the effect its export returns.
 */
#include "effects/effect_library.h"

#include "effects/plugin_files.h"

namespace orvando {

EffectLibrary::EffectLibrary(const Folders& folders) : folders_(folders) {}

bool EffectLibrary::Load(const std::string& file) {
    Release();
    const std::string path = EffectPluginPath(folders_, file);
    if (path.empty() || !library_.Open(path)) return false;
    getEffect_ = library_.Function<GetEffectFunction>("GetEffect");
    return true;
}

void EffectLibrary::Release() {
    // Cleared along with the library, whose code it points into; Create returns null from here on.
    getEffect_ = nullptr;
    library_.Close();
}

FrameEffect* EffectLibrary::Create() {
    return getEffect_ ? getEffect_() : nullptr;
}

}  // namespace orvando
