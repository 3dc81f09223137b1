/*
 * Keeps a list of preset titles in memory beside the files they stand for, and reads, writes and
 * removes those files. A successful Fill must come first: it sets the folder and extension from
 * which PathOf builds a path, and without them Save and Load fail. Save, Load and Delete go
 * through PathOf, so a title whose file has a differently cased extension keeps using that file.
 * Save and Delete update the list themselves, without listing the folder again.
 */
#include "core/platform/preset_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "core/platform/file.h"
#include "core/platform/file_system.h"
#include "core/platform/folders.h"

namespace orvando {

namespace {

// Changes only A to Z, so other bytes, such as those of UTF-8 letters, pass through whatever the
// locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A folder we can list and write files into; anything else counts as missing.
bool IsUsableFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), R_OK | W_OK | X_OK) == 0;
}

}  // namespace

bool PresetFolder::Fill(const std::string& folder, const std::string& extension) {
    if (!IsUsableFolder(folder)) return false;
    names_.clear();
    otherCaseFiles_.clear();
    folder_ = WithTrailingSlash(folder);
    extension_ = Lower(extension);
    std::set<std::string> exact;
    for (const std::string& path : ListFiles(folder_)) {
        const std::string name = FileNameOf(path);
        // The last dot splits the name, so "a.b.kcs" gets the title "a.b".
        const size_t dot = name.rfind('.');
        // ".kcs" alone has no title to list.
        if (dot == std::string::npos || dot == 0) continue;
        const std::string fileExtension = name.substr(dot);
        if (Lower(fileExtension) != extension_) continue;
        const std::string title = name.substr(0, dot);
        names_.push_back(title);
        // Names are not told apart by the extension's case: one entry, and the file written
        // as the extension is the one it stands for.
        if (fileExtension == extension_)
            exact.insert(title);
        else
            otherCaseFiles_.emplace(title, name);
    }
    std::sort(names_.begin(), names_.end());
    names_.erase(std::unique(names_.begin(), names_.end()), names_.end());
    // Done after the loop because the listing may bring "Day.KCS" before or after "Day.kcs". With
    // the entry gone, PathOf falls back to title + extension_, which is "Day.kcs".
    for (const std::string& title : exact)
        otherCaseFiles_.erase(title);
    return true;
}

bool PresetFolder::Contains(const std::string& name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string PresetFolder::PathOf(const std::string& name) const {
    if (name.empty() || folder_.empty() || name == "." || name == "..") return std::string();
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return std::string();
    const auto other = otherCaseFiles_.find(name);
    return folder_ + (other != otherCaseFiles_.end() ? other->second : name + extension_);
}

bool PresetFolder::Save(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = PathOf(name);
    if (path.empty()) {
        error_ = std::strerror(folder_.empty() ? ENOENT : EINVAL);
        return false;
    }
    // Opening a pipe in a preset's place for writing would wait for a reader.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error_ = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    File file;
    if (!file.Open(path, File::Mode::CreateWrite) || !file.Append(bytes.data(), bytes.size())) {
        error_ = file.Error();
        return false;
    }
    error_.clear();
    // A new name goes to the end of the list; only the next Fill sorts it into place.
    if (!Contains(name)) names_.push_back(name);
    return true;
}

bool PresetFolder::Load(const std::string& name, std::vector<uint8_t>* bytes) {
    const std::string path = PathOf(name);
    // Only regular files: opening a pipe put in a preset's place would wait for a writer.
    if (path.empty() || !FileExists(path)) {
        error_ = std::strerror(path.empty() ? EINVAL : ENOENT);
        return false;
    }
    File file;
    if (!file.Open(path, File::Mode::Read)) {
        error_ = file.Error();
        return false;
    }
    const uint64_t size = file.Size();
    if (size > kMaxFileBytes) {
        error_ = std::strerror(EFBIG);
        return false;
    }
    // Read into a local buffer, so *bytes keeps its old content unless the whole file arrived. A
    // short read that leaves no error text is reported as EIO.
    std::vector<uint8_t> data(static_cast<size_t>(size));
    if (file.ReadAt(0, data.data(), data.size()) != data.size()) {
        error_ = file.Error().empty() ? std::strerror(EIO) : file.Error();
        return false;
    }
    error_.clear();
    *bytes = std::move(data);
    return true;
}

bool PresetFolder::Delete(const std::string& name) {
    const auto it = std::find(names_.begin(), names_.end(), name);
    if (it == names_.end()) return false;
    names_.erase(it);
    // The path has to be worked out before the map entry goes: once that is erased, PathOf("Day")
    // would give "Day.kcs" instead of the listed "Day.KCS", and the listed file would stay behind.
    const std::string path = PathOf(name);
    otherCaseFiles_.erase(name);
    if (!path.empty()) RemoveFile(path);
    return true;
}

}  // namespace orvando
