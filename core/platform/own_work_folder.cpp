#include "core/platform/own_work_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace orvando {
namespace {

constexpr const char* kPrefix = "Orvando-";
constexpr const char* kLockName = "lock";

bool OnlyTheLockIsLeft(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != kLockName) return false;
    return !ec;
}

// Whether the lock file behind `fd` still has its name: a leftover check that found the
// folder empty may have removed it between its making and its locking.
bool StillNamed(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// Why no folder could be made in `parent`, in words for the user.
std::string WhyNot(const std::string& parent, int err) {
    struct stat st {};
    const std::string path =
        parent.size() > 1 && parent.back() == '/' ? parent.substr(0, parent.size() - 1) : parent;
    if (::stat(path.c_str(), &st) != 0) return "it does not exist and cannot be made";
    if (!S_ISDIR(st.st_mode)) return "it is not a folder";
    if (err == ENOENT) return "it takes no new files";  // /proc and the like
    return std::strerror(err);
}

}  // namespace

OwnWorkFolder::~OwnWorkFolder() {
    Release();
}

bool OwnWorkFolder::Acquire(const std::string& parent, std::string* error) {
    Release();
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string folder = parent + kPrefix + "XXXXXX";
        if (!::mkdtemp(folder.data())) {
            *error = WhyNot(parent, errno);
            return false;
        }
        folder += "/";
        const int fd =
            ::open((folder + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == ENOENT) continue;  // removed as an empty leftover: make another
            *error = std::strerror(errno);
            ::rmdir(folder.c_str());
            return false;
        }
        // Another program's leftover check holds a fresh folder's lock only for a moment.
        if (::flock(fd, LOCK_EX) == 0 && StillNamed(fd)) {
            path_ = folder;
            lock_ = fd;
            return true;
        }
        ::close(fd);
    }
    *error = "no folder of its own could be kept";
    return false;
}

void OwnWorkFolder::Release() {
    if (lock_ < 0) return;
    if (OnlyTheLockIsLeft(path_)) {
        ::unlink((path_ + kLockName).c_str());
        ::rmdir(path_.c_str());
    }
    ::close(lock_);
    lock_ = -1;
    path_.clear();
}

bool OwnWorkFolder::TakeOver(const std::string& path) {
    const int fd = ::open((path + kLockName).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd)) {
        ::close(fd);
        return false;
    }
    path_ = path;
    lock_ = fd;
    return true;
}

std::vector<std::unique_ptr<OwnWorkFolder>> OwnWorkFolder::TakeOverEnded(
    const std::string& parent) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (name.rfind(kPrefix, 0) == 0 && it->is_directory(typeEc) && !it->is_symlink(typeEc))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::unique_ptr<OwnWorkFolder>> ended;
    for (const std::string& name : names) {
        auto folder = std::make_unique<OwnWorkFolder>();
        if (!folder->TakeOver(parent + name + "/")) continue;
        if (OnlyTheLockIsLeft(folder->Path())) continue;  // released (and removed) right here
        ended.push_back(std::move(folder));
    }
    return ended;
}

}  // namespace orvando
