/*
 * Builds the texts of the wave dialogs and settles which extension a file name gets. The filter
 * string serves both ends: it lists the types to choose from, and the chosen type's pattern is
 * later parsed back out of it to complete a name typed without an extension.
 */
#include "app/wave_file_dialog.h"

#include <cstdio>

#include "core/platform/file_system.h"
#include "hosts/format_converter.h"

namespace orvando {

uint32_t DialogBits(uint32_t bits) { return bits == 32 ? 24 : bits; }

std::string FormatText(uint32_t rate, uint32_t bits, uint32_t channels) {
    char text[96];
    std::snprintf(text, sizeof text, channels == 1 ? "%u Hz, %u bit, モノラル" : "%u Hz, %u bit, ステレオ",
                  rate, DialogBits(bits));
    return text;
}

std::string ConvertibleFilter(const std::vector<std::string>& extensions) {
    std::string filter = "PCM Wave File (*.wav)|*.wav|MP3 File (*.mp3)|*.mp3|";
    for (const std::string& extension : extensions) {
        // Both have fixed types above, so listing them again would show them twice. The comparison
        // is case-sensitive.
        if (extension.empty() || extension == "wav" || extension == "mp3") continue;
        std::string name = extension;
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        filter += name + " File (*." + extension + ")|*." + extension + "|";
    }
    return filter + "All Files (*.*)|*.*||";
}

namespace {

// The extension (with its dot) of the type at `typeIndex` when its pattern is one "*.ext".
std::string TypeExtension(const std::string& filter, int typeIndex) {
    // `typeIndex` counts from 0: index 1 skips three bars and lands on the second type's pattern,
    // "*.mp3" in kWaveMp3Filter.
    size_t at = 0;
    // Types are "text|pattern|" pairs: skip to the pattern of the wanted one.
    for (int field = 0; field < 2 * typeIndex + 1; ++field) {
        at = filter.find('|', at);
        if (at == std::string::npos) return {};
        ++at;
    }
    const std::string pattern = filter.substr(at, filter.find('|', at) - at);
    // "*.*" and lists such as "*.aif;*.aiff" name no single extension, so the caller falls back to
    // ".wav".
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 ||
        pattern.find_first_of("*?;.", 2) != std::string::npos)
        return {};
    return pattern.substr(1);
}

}  // namespace

std::string WithTypeExtension(const std::string& path, int typeIndex, const std::string& filter) {
    const size_t slash = path.rfind('/');
    // Dots in folder names must not count: "/my.songs/take" still gets an extension.
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', nameStart) != std::string::npos) return path;
    const std::string extension = typeIndex > 0 ? TypeExtension(filter, typeIndex) : std::string();
    return path + (extension.empty() ? ".wav" : extension);
}

std::string WaveFileName(const std::string& title) {
    if (title.empty() || HasExtension(title, ".wav")) return title;
    // The old extension is replaced, not added to, which avoids "take.mp3.wav".
    return FolderOf(title) + FileTitle(title) + ".wav";
}

std::string WaveNameProblem(const std::string& path) {
    if (HasExtension(path, ".wav")) return {};
    return "Cannot save a wave as \"" + path + "\": the name must end in \".wav\".";
}

}  // namespace orvando
