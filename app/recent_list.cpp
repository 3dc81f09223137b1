/*
 * Keeps recent paths in memory and exchanges them with numbered profile entries. Reading closes up
 * blank entries, so positions in memory can differ from the numbers last stored until the next
 * write renumbers them. A separate function shortens a path for display.
 */
#include "app/recent_list.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/platform/profile.h"

namespace orvando {

std::string RecentList::EntryName(size_t index) const {
    char name[64];
    // Stored numbers start at 1: index 0 with "Folder%d" gives "Folder1".
    std::snprintf(name, sizeof name, entryFormat_.c_str(), int(index + 1));
    return name;
}

void RecentList::Read(const Profile& profile) {
    entries_.clear();
    for (size_t i = 0; i < size_; ++i) {
        std::string value = profile.GetString(section_, EntryName(i), "");
        if (!value.empty()) entries_.push_back(std::move(value));
    }
}

void RecentList::Write(Profile& profile) const {
    std::vector<Profile::Entry> entries;
    for (size_t i = 0; i < size_; ++i)
        entries.push_back({section_, EntryName(i), At(i)});
    profile.WriteStrings(entries);
}

void RecentList::Add(const std::string& path) {
    if (path.empty()) return;
    std::erase(entries_, path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > size_) entries_.resize(size_);
}

std::string RecentList::At(size_t index) const {
    return index < entries_.size() ? entries_[index] : std::string();
}

std::string ShortenedPath(const std::string& path, size_t limit) {
    if (path.size() <= limit) return path;
    // The last component, with its trailing "/" for a folder.
    const size_t end = path.size() > 1 && path.back() == '/' ? path.size() - 1 : path.size();
    // Starts left of a trailing "/", which would otherwise be found itself and leave an empty
    // name.
    const size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string dots = ".../";
    // Leaving here keeps the unsigned subtraction below from wrapping; a long name may exceed
    // `limit`.
    if (last.size() + dots.size() >= limit) return last;
    const size_t room = limit - last.size() - dots.size();
    // Keep whole leading components that fit.
    size_t keep = 0;
    // For "/home/ann/music/take/" and limit 20, room is 11, the last "/" inside it is at 9, and
    // the result has 10 + 4 + 5 = 19 characters.
    for (size_t i = 0; i < path.size() && i < room; ++i)
        if (path[i] == '/') keep = i + 1;
    return path.substr(0, keep) + dots + last;
}

}  // namespace orvando
