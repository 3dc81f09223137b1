#pragma once

#include <string>
#include <vector>

namespace orvando {

class Profile;

// A most-recent-first list of paths kept in the settings as entries "<format % 1>" … in one
// section (the document's recent folders: "FileOpen", "Folder%d", 10 entries; the recent
// files: "Recent File List", "File%d", 9 entries).
class RecentList {
  public:
    RecentList(std::string section, std::string entryFormat, size_t size)
        : section_(std::move(section)), entryFormat_(std::move(entryFormat)), size_(size) {}

    void Read(const Profile& profile);
    // Writes every entry; empty places are written empty so that old ones do not come back.
    void Write(Profile& profile) const;

    // Puts `path` at the top; an entry already there moves up instead of appearing twice.
    void Add(const std::string& path);
    const std::vector<std::string>& Entries() const { return entries_; }
    // The most recent entry, or empty.
    std::string Front() const { return entries_.empty() ? std::string() : entries_.front(); }
    // Entry `index` from 0, or empty.
    std::string At(size_t index) const;

  private:
    std::string EntryName(size_t index) const;

    std::string section_;
    std::string entryFormat_;
    size_t size_;
    std::vector<std::string> entries_;
};

// A path shortened for a list of at most `limit` characters: the file or folder name stays
// whole, and as much of the start as fits is kept before "...". "/home/ann/music/take/" with
// limit 20 gives "/home/ann/.../take/".
std::string ShortenedPath(const std::string& path, size_t limit);

}  // namespace orvando
