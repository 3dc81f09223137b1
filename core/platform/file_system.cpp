/*
 * Answers questions about paths and makes small changes on disk, reporting failure through the
 * return value where there is one. Most functions ask the system through stat, statvfs or the
 * error_code forms of std::filesystem; the last three only cut strings and never touch the disk.
 * The clean-up of part files relies on the lock that File::Open takes for writing: a part file
 * whose lock can be had counts as abandoned.
 */
#include "core/platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace orvando {

namespace {

// ".NAME.wav.part": the name our copies give the file they write beside their target.
bool IsPartName(const std::string& name) {
    // The tail is 9 characters, so a name needs at least 11: ".a.wav.part" passes, "..wav.part"
    // with nothing between dot and tail does not. Only the name's letters are folded, so the tail
    // must stay in lower case.
    constexpr std::string_view kTail = ".wav.part";
    if (name.size() <= kTail.size() + 1 || name.front() != '.') return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - kTail.size());
    return std::equal(tail.begin(), tail.end(), kTail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

std::optional<uint64_t> DiskFreeBytes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // A file about to be written does not exist yet: ask about the folder that will hold it.
    fs::path probe = path;
    std::error_code ec;
    // For "new/take.wav" with no folder "new" this tries the file, then "new", then ".". A parent
    // equal to the path itself, as with "/", means there is nothing further up to ask.
    while (!fs::exists(probe, ec)) {
        fs::path parent = probe.parent_path();
        if (parent.empty()) parent = ".";
        if (parent == probe) return std::nullopt;
        probe = parent;
    }
    struct statvfs st {};
    if (::statvfs(probe.c_str(), &st) != 0) return std::nullopt;
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000
    // blocks of 4096 give 4,096,000 bytes.
    return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

std::optional<int64_t> FileModTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

std::optional<uint64_t> FileSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateFolder(const std::string& path) {
    std::error_code ec;
    // The call returns false for a folder that was already there, so the answer comes from looking
    // afterwards.
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string ResolveLinks(const std::string& path) {
    std::string resolved = path;
    // As many links as the system itself follows before it gives up.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(resolved, ec)) break;
        const fs::path target = fs::read_symlink(resolved, ec);
        if (ec) break;
        // A relative target counts from the folder of the link, not the current one: "a/link"
        // pointing to "b.wav" gives "a/b.wav".
        resolved = target.is_absolute() ? target.string() : FolderOf(resolved) + target.string();
    }
    return resolved;
}

std::string UnopenableFileText(const std::string& path) {
    const std::string quoted = "\"" + path + "\"";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "The file " + quoted + " does not exist.";
        return "Cannot open " + quoted + ": " + std::strerror(errno) + ".";
    }
    if (S_ISDIR(st.st_mode)) return quoted + " is a folder, not a file.";
    if (!S_ISREG(st.st_mode)) return quoted + " is not a regular file.";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "Cannot open " + quoted + ": " + std::strerror(errno) + ".";
    ::close(fd);
    return {};
}

namespace {

// Calls `take` with the path of every part file in `folder` that no live save holds locked,
// while holding its lock and only while the name is still the file that was looked at.
template <typename Take>
void ForEachAbandonedPart(const std::string& folder, Take take) {
    if (folder.empty()) return;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    std::error_code ec;
    for (fs::directory_iterator it(prefix, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsPartName(name)) continue;
        const std::string path = prefix + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // The lock must be free, and the name must still lead to the same device and inode;
        // otherwise take could act on another file that got the name since the open. Closing fd
        // gives the lock back, so take has to run before it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            take(path);
        ::close(fd);
    }
}

}  // namespace

void RemoveLeftoverParts(const std::string& folder) {
    // Unlinked while locked, so a writer that opened the file just before finds a link count of 0
    // once it gets the lock, and File::Open makes the file anew.
    ForEachAbandonedPart(folder, [](const std::string& path) { ::unlink(path.c_str()); });
}

std::vector<std::string> LeftoverParts(const std::string& folder) {
    std::vector<std::string> parts;
    ForEachAbandonedPart(folder, [&](const std::string& path) { parts.push_back(path); });
    return parts;
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that an entry whose type cannot be read is left out without ending
        // the loop.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) files.push_back(prefix + it->path().filename().string());
    }
    return files;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileTitle(const std::string& path) {
    std::string name = FileNameOf(path);
    // Without this, the last dot at index 1 would cut ".." down to ".".
    if (name == "..") return name;
    // A leading dot names a hidden file; it is not an extension.
    const size_t dot = name.rfind('.');
    // Only the last extension goes: "take.tar.gz" becomes "take.tar", while ".hidden" stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace orvando
