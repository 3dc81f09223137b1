/*
 * Lets one process per folder hold an flock and receive file paths from later starts over a Unix
 * stream socket beside the lock file. Acquire settles the role: whoever gets the lock goes on to
 * Listen, and whoever finds it taken can only use HandOff. Each connection carries one message, a
 * tag and a byte length as two 32-bit words and then the path. On the receiving side TakeHandOffs
 * accepts connections, reads what has arrived, drops the finished ones and re-arms the timer. Its
 * sockets and timer are non-blocking, so an event loop can call it whenever the epoll descriptor
 * turns readable.
 */
#include "core/platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/platform/folders.h"

namespace orvando {
namespace {

using Clock = std::chrono::steady_clock;

// Checked by the sender on its path and by the receiver on the announced length, so a header
// cannot make a connection's buffer grow beyond 8 + 4096 bytes.
constexpr uint32_t kMostPathBytes = 4096;
constexpr size_t kHeadBytes = 2 * sizeof(uint32_t);
// Connections read at once; more wait in the listener's queue.
constexpr size_t kMostIncoming = 16;

// A folder only this user can enter, created when missing.
bool PrivateFolder(const std::string& folder) {
    // ~/.cache may not be there yet; the folder itself is made below, private.
    std::error_code ec;
    // The folder ends in a slash, so the first parent_path only strips that and the second drops
    // the name: "/home/u/.cache/orvando/" gives "/home/u/.cache".
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path().parent_path(),
                                        ec);
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    // The result of mkdir is not looked at because an existing folder is fine; these checks
    // decide. lstat does not follow a symbolic link, so a link in the folder's place fails S_ISDIR
    // once the trailing slash is not resolving it.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Any permission bit for group or others refuses the folder: mode 0750 leaves 0050 here.
    return st.st_uid == ::getuid() && (st.st_mode & 0077) == 0;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // Strictly shorter than sun_path, so the zero byte left by memset still ends the name.
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
}

// What is left of `deadline` for poll, at least 0.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // poll takes a negative timeout as waiting forever, so a passed deadline must become 0.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until `fd` is ready for `events` or the deadline has passed.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd waiting{fd, events, 0};
        const int n = ::poll(&waiting, 1, MillisecondsLeft(deadline));
        // A signal restarts the wait with the time left computed anew, so signals cannot stretch
        // the deadline.
        if (n < 0 && errno == EINTR) continue;
        // Errors and hang-ups also count as ready; the caller's next call on the descriptor
        // reports them.
        return n > 0;
    }
}

// A full queue of the listener refuses at once (EAGAIN): try again until the deadline.
bool ConnectBy(int fd, const sockaddr_un& address, Clock::time_point deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        if (errno == EINTR) continue;
        // The connection is still being made: writable means it is decided, and SO_ERROR then
        // tells whether it succeeded.
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            return WaitFor(fd, POLLOUT, deadline) &&
                   ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        // Only a full queue is worth another try; a missing or refusing socket fails at once. The
        // pause between tries is 20 ms, or what is left if that is less.
        if (errno != EAGAIN || MillisecondsLeft(deadline) == 0) return false;
        ::poll(nullptr, 0, std::min(20, MillisecondsLeft(deadline)));
    }
}

bool SendBy(int fd, const std::string& bytes, Clock::time_point deadline) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, a receiver that has closed its end would raise SIGPIPE, which by
        // default ends this process; this way send just fails.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The events are level-triggered: a descriptor with something unread keeps the epoll descriptor
// readable, so work left over from one round wakes the loop again.
void Watch(int watch, int fd, int operation = EPOLL_CTL_ADD, uint32_t events = EPOLLIN) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    ::epoll_ctl(watch, operation, fd, &event);
}

}  // namespace

std::string SingleInstance::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as unset.
    if (runtime && *runtime) return WithTrailingSlash(runtime) + "orvando/";
    return WithTrailingSlash(UserHome()) + ".cache/orvando/";
}

// Always returns an object, and the caller reads the outcome from it: IsFirst for the lock holder,
// IsUsable alone for a later start, neither when the guard could not be set up.
std::unique_ptr<SingleInstance> SingleInstance::Acquire(const std::string& folder) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    instance->folder_ = folder.empty() ? DefaultFolder() : WithTrailingSlash(folder);
    if (!PrivateFolder(instance->folder_)) return instance;
    const std::string lockPath = instance->folder_ + "orvando.lock";
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and could keep the lock after this process ended. O_NOFOLLOW makes open fail on a
    // symbolic link.
    instance->lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (instance->lock_ < 0) return instance;
    // The kernel releases the lock when its holder ends, even by a crash, so a lock file left on
    // disk does not block the next start.
    if (::flock(instance->lock_, LOCK_EX | LOCK_NB) != 0) {
        instance->usable_ = true;  // a later start
        return instance;
    }
    if (!instance->Listen()) {
        // Holding the lock without a socket would leave later starts nobody to hand to.
        ::close(instance->lock_);
        instance->lock_ = -1;
        return instance;
    }
    instance->usable_ = true;
    return instance;
}

// Must run with the lock held: only then is a socket file found here surely a leftover and not
// that of a running instance.
bool SingleInstance::Listen() {
    const std::string socketPath = folder_ + "orvando.sock";
    sockaddr_un address{};
    if (!SocketAddress(socketPath, &address)) return false;
    ::unlink(socketPath.c_str());  // left by a run that ended without cleaning up
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    watch_ = ::epoll_create1(EPOLL_CLOEXEC);
    timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // On failure watch_ and timer_ stay open for the destructor to close; only the local fd has to
    // be closed here.
    if (watch_ < 0 || timer_ < 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    // Set only after bind and listen have succeeded, because IsFirst and the destructor's unlink
    // go by listener_.
    listener_ = fd;
    Watch(watch_, listener_);
    Watch(watch_, timer_);
    return true;
}

SingleInstance::~SingleInstance() {
    for (const Incoming& incoming : incoming_)
        ::close(incoming.fd);
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink((folder_ + "orvando.sock").c_str());
    }
    if (timer_ >= 0) ::close(timer_);
    if (watch_ >= 0) ::close(watch_);
    // Closed last: while the lock is held no other start can bind a new socket, so the unlink
    // above cannot remove a successor's.
    if (lock_ >= 0) ::close(lock_);
}

bool SingleInstance::HandOff(const std::string& path) const {
    if (!usable_ || IsFirst() || path.size() > kMostPathBytes) return false;
    // One deadline covers connecting, sending and waiting for the reader together.
    const Clock::time_point deadline = Clock::now() + kHandOffLimit;
    sockaddr_un address{};
    if (!SocketAddress(folder_ + "orvando.sock", &address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // Native byte order is enough, since both ends run on the same machine.
    const uint32_t head[2] = {kHandOffTag, static_cast<uint32_t>(path.size())};
    const std::string message = std::string(reinterpret_cast<const char*>(head), kHeadBytes) + path;
    const bool sent = ConnectBy(fd, address, deadline) && SendBy(fd, message, deadline);
    // Wait until the running instance has read it (it closes its end then), within the same
    // limit: a running instance that is busy takes it in later from the socket.
    char ignored;
    if (sent && WaitFor(fd, POLLIN, deadline)) (void)::read(fd, &ignored, 1);
    ::close(fd);
    // The outcome of the wait does not count: once every byte is in the socket, the hand-off is
    // reported as sent.
    return sent;
}

void SingleInstance::AcceptAll() {
    while (incoming_.size() < kMostIncoming) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // Usually EAGAIN, the queue being empty; other errors also end this round.
        if (fd < 0) return;
        // The kernel supplies the peer's user id, so it does not depend on anything the peer
        // sends.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        Watch(watch_, fd);
        incoming_.push_back({fd, std::string(), Clock::now() + kHandOffLimit});
    }
}

// Collects one message over as many calls as it takes, with the partial bytes kept in
// incoming.bytes. True tells the caller to drop the connection, whether or not a path was added.
bool SingleInstance::ReadSome(Incoming& incoming, std::vector<std::string>* paths) {
    char buffer[1024];
    for (;;) {
        uint32_t head[2] = {};
        if (incoming.bytes.size() >= kHeadBytes) {
            std::memcpy(head, incoming.bytes.data(), kHeadBytes);
            if (head[0] != kHandOffTag || head[1] > kMostPathBytes) return true;
            // A length of 0 is complete after the head alone and yields an empty path.
            if (incoming.bytes.size() >= kHeadBytes + head[1]) {
                std::string path = incoming.bytes.substr(kHeadBytes, head[1]);
                if (path.find('\0') == std::string::npos) paths->push_back(std::move(path));
                return true;
            }
        }
        // Asks first for the head and then for exactly the rest, never beyond the message. A path
        // of 1500 bytes is read in steps of 8, 1024 and 476 when all of it is waiting.
        const size_t wanted = incoming.bytes.size() < kHeadBytes
                                  ? kHeadBytes - incoming.bytes.size()
                                  : kHeadBytes + head[1] - incoming.bytes.size();
        const ssize_t n = ::read(incoming.fd, buffer, std::min(wanted, sizeof buffer));
        if (n < 0 && errno == EINTR) continue;
        // Lateness is tested only when nothing more is waiting, so a message that is complete by
        // now is still taken after its deadline.
        if (n < 0 && errno == EAGAIN) return Clock::now() >= incoming.deadline;
        if (n <= 0) return true;  // ended before the message did
        incoming.bytes.append(buffer, static_cast<size_t>(n));
    }
}

void SingleInstance::Drop(const Incoming& incoming) {
    ::epoll_ctl(watch_, EPOLL_CTL_DEL, incoming.fd, nullptr);
    ::close(incoming.fd);
}

void SingleInstance::ArmTimer() {
    // All zero disarms the timer, which is what an empty list needs.
    itimerspec when{};
    if (!incoming_.empty()) {
        Clock::time_point due = incoming_.front().deadline;
        for (const Incoming& incoming : incoming_)
            due = std::min(due, incoming.deadline);
        // Zero would disarm it: a message already due still wakes the loop.
        const auto left = std::max<Clock::duration::rep>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now()).count(), 1);
        // Splits the nanoseconds for the kernel: 1500000000 becomes 1 s and 500000000 ns.
        when.it_value.tv_sec = static_cast<time_t>(left / 1000000000);
        when.it_value.tv_nsec = static_cast<long>(left % 1000000000);
    }
    ::timerfd_settime(timer_, 0, &when, nullptr);
}

std::vector<std::string> SingleInstance::TakeHandOffs() {
    std::vector<std::string> paths;
    if (listener_ < 0) return paths;
    // Reading clears an expiry; left unread, it would keep the epoll descriptor readable. If the
    // timer has not fired, the non-blocking read returns at once.
    uint64_t expirations = 0;
    (void)::read(timer_, &expirations, sizeof expirations);
    AcceptAll();
    std::erase_if(incoming_, [&](Incoming& incoming) {
        if (!ReadSome(incoming, &paths)) return false;
        Drop(incoming);
        return true;
    });
    // After the erase, so that dropped connections neither set the next due time nor count as
    // taken places below.
    ArmTimer();
    // With every place taken, new connections wait in the queue without waking the loop.
    Watch(watch_, listener_, EPOLL_CTL_MOD,
          incoming_.size() < kMostIncoming ? uint32_t{EPOLLIN} : 0u);
    return paths;
}

}  // namespace orvando
