#include "core/platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/platform/folders.h"

namespace orvando {
namespace {

constexpr uint32_t kMostPathBytes = 4096;

// A folder only this user can enter, created when missing.
bool PrivateFolder(const std::string& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
}

// Reads exactly `size` bytes, waiting at most a second for each piece: a peer that stalls
// must not stall the editor.
bool ReadAll(int fd, void* buffer, size_t size) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 1000) <= 0) return false;
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    const auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string& folder) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    std::string where = folder;
    if (where.empty()) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        where = runtime && *runtime ? std::string(runtime) + "/orvando"
                                    : "/tmp/orvando-" + std::to_string(::getuid());
    }
    instance->folder_ = WithTrailingSlash(where);
    if (!PrivateFolder(instance->folder_)) return instance;
    const std::string lockPath = instance->folder_ + "orvando.lock";
    instance->lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (instance->lock_ < 0) return instance;
    instance->usable_ = true;
    if (::flock(instance->lock_, LOCK_EX | LOCK_NB) != 0) return instance;  // a later start

    const std::string socketPath = instance->folder_ + "orvando.sock";
    sockaddr_un address{};
    if (!SocketAddress(socketPath, &address)) return instance;
    ::unlink(socketPath.c_str());  // left by a run that ended without cleaning up
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return instance;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return instance;
    }
    instance->listener_ = fd;
    return instance;
}

SingleInstance::~SingleInstance() {
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink((folder_ + "orvando.sock").c_str());
    }
    if (lock_ >= 0) ::close(lock_);
}

bool SingleInstance::HandOff(const std::string& path) const {
    if (!usable_ || IsFirst() || path.size() > kMostPathBytes) return false;
    sockaddr_un address{};
    if (!SocketAddress(folder_ + "orvando.sock", &address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const uint32_t head[2] = {kHandOffTag, static_cast<uint32_t>(path.size())};
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      WriteAll(fd, head, sizeof head) && WriteAll(fd, path.data(), path.size());
    // Wait until the running instance has read it (it closes its end then), but not for ever:
    // a running instance that is busy takes it in later from the socket's queue.
    char ignored;
    if (sent) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 2000) > 0) (void)::read(fd, &ignored, 1);
    }
    ::close(fd);
    return sent;
}

std::vector<std::string> SingleInstance::TakeHandOffs() {
    std::vector<std::string> paths;
    if (listener_ < 0) return paths;
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) break;
        ucred peer{};
        socklen_t size = sizeof peer;
        uint32_t head[2] = {};
        const bool ours =
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
        if (ours && ReadAll(fd, head, sizeof head) && head[0] == kHandOffTag &&
            head[1] <= kMostPathBytes) {
            std::string path(head[1], '\0');
            if (ReadAll(fd, path.data(), path.size()) && path.find('\0') == std::string::npos)
                paths.push_back(path);
        }
        ::close(fd);
    }
    return paths;
}

}  // namespace orvando
