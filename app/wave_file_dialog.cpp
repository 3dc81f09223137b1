/*
 * String rules behind the wave dialogs: one function builds the format row, the others settle
 * which extension a typed, proposed or saved name ends up with, working on the text of the path
 * alone.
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

std::string WithTypeExtension(const std::string& path, int typeIndex) {
    const size_t slash = path.rfind('/');
    // The search for a dot starts after the last slash, so "/a.b/take" with type index 1 still
    // becomes "/a.b/take.mp3".
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (path.find('.', nameStart) != std::string::npos) return path;
    return path + (typeIndex == 1 ? ".mp3" : ".wav");
}

std::string WaveFileName(const std::string& title) {
    if (title.empty() || HasExtension(title, ".wav")) return title;
    return FolderOf(title) + FileTitle(title) + ".wav";
}

std::string WaveNameProblem(const std::string& path) {
    if (HasExtension(path, ".wav")) return {};
    return "Cannot save a wave as \"" + path + "\": the name must end in \".wav\".";
}

}  // namespace orvando
