#include "effects/effect_loader.h"

#include "core/platform/services.h"
#include "core/platform/ui_port.h"
#include "effects/plugin_files.h"

namespace orvando {

std::unique_ptr<EffectHolder> LoadEffectPlugin(const Services& services, const std::string& file) {
    switch (ProbeVersion(services.folders, file)) {
        case 1: {
            auto plugin = std::make_unique<PluginEffect>(services.folders, services.profile);
            if (!plugin->Load(file)) {
                // A failure, shown as every failure is: with the stop icon.
                if (services.ui)
                    services.ui->ShowMessage("Cannot start plugin.", UiPort::Icon::Stop);
                return nullptr;
            }
            return std::make_unique<EffectHolder>(std::move(plugin));
        }
        case 2: {
            auto library = std::make_unique<EffectLibrary>(services.folders);
            if (!library->Load(file)) return nullptr;
            FrameEffect* effect = library->Create();
            if (!effect) return nullptr;
            return std::make_unique<EffectHolder>(std::move(library), effect);
        }
        default:
            return nullptr;
    }
}

}  // namespace orvando
