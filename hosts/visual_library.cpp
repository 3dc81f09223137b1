#include "hosts/visual_library.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "core/platform/folders.h"
#include "effects/plugin_files.h"
#include "sdk/visual.h"

namespace orvando {
namespace {

using GetVisualFunction = decltype(&::GetVisual);

constexpr const char* kExtension = ".kvs";
constexpr size_t kExtensionLength = 4;

// The title of a plug-in file name, or empty when the name is no plug-in's.
std::string TitleOf(const std::string& name) {
    if (name.size() <= kExtensionLength || !IsPluginFileName(name)) return std::string();
    std::string extension = name.substr(name.size() - kExtensionLength);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == kExtension ? name.substr(0, name.size() - kExtensionLength) : std::string();
}

// Every plug-in file of Kvs/ as (title, file name), in name order: a folder listing has no
// order of its own here, and the menu should not change between starts.
std::vector<std::pair<std::string, std::string>> Plugins(const Folders& folders) {
    std::vector<std::pair<std::string, std::string>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folders.InProgram(VisualLibrary::kFolder), ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        std::string title = TitleOf(name);
        if (!title.empty()) found.emplace_back(std::move(title), name);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return found;
}

}  // namespace

std::vector<std::string> VisualLibrary::List(const Folders& folders) {
    std::vector<std::string> titles;
    for (auto& [title, file] : Plugins(folders)) {
        if (titles.size() == kMaxListed) break;
        titles.push_back(std::move(title));
    }
    return titles;
}

Visual* VisualLibrary::Load(const Folders& folders, const std::string& name) {
    Free();
    const auto plugins = Plugins(folders);
    // "Name.kvs" itself first, then the same title with its extension in another case.
    const auto exact = std::find_if(plugins.begin(), plugins.end(), [&](const auto& plugin) {
        return plugin.second == name + kExtension;
    });
    const auto titled = std::find_if(plugins.begin(), plugins.end(),
                                     [&](const auto& plugin) { return plugin.first == name; });
    const auto chosen = exact != plugins.end() ? exact : titled;
    if (chosen == plugins.end() || !library_.Open(PluginPath(folders, kFolder, chosen->second)))
        return nullptr;
    const auto getVisual = library_.Function<GetVisualFunction>("GetVisual");
    visual_ = getVisual ? getVisual() : nullptr;
    if (!visual_) {
        library_.Close();
        return nullptr;
    }
    visual_->module = library_.Handle();
    return visual_;
}

void VisualLibrary::Free() {
    if (visual_) {
        visual_->canvas.reset();
        visual_->created = 0;
        visual_ = nullptr;
    }
    library_.Close();
}

}  // namespace orvando
