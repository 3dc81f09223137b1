#include "effects/effect_loader.h"

#include "core/platform/services.h"
#include "core/platform/ui_port.h"
#include "effects/plugin_files.h"

namespace orvando {
namespace {

// The plug-in as a version-1 or version-2 effect, or null when it does not start as either.
std::unique_ptr<EffectHolder> StartPlugin(const Services& services, const std::string& file) {
    switch (ProbeVersion(services.folders, file)) {
        case 1: {
            auto plugin = std::make_unique<PluginEffect>(services.folders, services.profile);
            if (!plugin->Load(file)) return nullptr;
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

}  // namespace

std::unique_ptr<EffectHolder> LoadEffectPlugin(const Services& services, const std::string& file) {
    // A file removed since the menus were built ends the command as its missing item would.
    if (!PluginFileExists(services.folders, file)) return nullptr;
    std::unique_ptr<EffectHolder> holder = StartPlugin(services, file);
    // One that is there but does not start is a failure, shown as every failure is: with
    // the stop icon, so that a batch run does not end as if the effect had been applied.
    if (!holder && services.ui) services.ui->ShowMessage(kCannotStartPlugin, UiPort::Icon::Stop);
    return holder;
}

}  // namespace orvando
