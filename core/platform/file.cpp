/*
 * Wraps one POSIX file descriptor with reads and writes that carry on after partial transfers and
 * interrupted calls. Open must succeed first; fd_ is -1 while nothing is open, and the other
 * methods test for that. Failed system calls leave their text in error_, and the caller learns of
 * them from false or a short count. ReadAt and WriteAt take their own offsets, while Append and
 * AppendFrom write at the descriptor's offset, which Seek moves.
 */
#include "core/platform/file.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvando {

File::~File() { Close(); }

// Closes what was open before, so one object can serve several files in turn; path_ is changed
// even if the open fails. Any mode but Read creates the file or empties an existing one.
bool File::Open(const std::string& path, Mode mode) {
    Close();
    path_ = path;
    if (mode == Mode::Read) {
        // Without O_NONBLOCK a FIFO would wait here for a writer; what is no regular file
        // is refused before anything reads it.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        // The check is made on the open descriptor, not the path, so it holds for the very file
        // that will be read.
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            Close();
            error_ = "Not a regular file";
            return false;
        }
        // The flag was needed for the open alone; the other status flags are read back and kept.
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
        // Locked while written, so that the clean-up of unfinished saves (RemoveLeftoverParts)
        // passes it by. A file that clean-up removed between our open and our lock is made anew.
        for (int tries = 1;; ++tries) {
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd_ < 0) break;
            struct stat st {};
            // LOCK_NB returns at once instead of waiting for the holder. A link count of 0 means
            // the name was removed, so writes would go to a file nobody could open by path.
            const bool locked =
                ::flock(fd_, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd_, &st) == 0 && st.st_nlink > 0;
            // Held by a write of the very same file: better written unlocked than not at all.
            if (locked || tries == 10) break;
            Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (fd_ < 0) {
        // No other system call comes between a failed open and this line, so errno still belongs
        // to that open.
        SetError(errno);
        return false;
    }
    error_.clear();
    return true;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second Close harmless; the system may reuse the old number for another file.
    fd_ = -1;
}

// Returns the bytes read. Asking for 100 bytes at offset 950 of a 1,000-byte file gives 50; a
// short count means the end or an error, and only an error sets error_.
size_t File::ReadAt(uint64_t offset, void* buffer, size_t bytes) {
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (fd_ >= 0 && done < bytes) {
        ssize_t n = ::pread(fd_, p + done, bytes - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) SetError(errno);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

// If 5,000 of 8,192 bytes are taken, the next turn writes the remaining 3,192 from p + 5,000.
// After a failure, the part already written stays in the file.
bool File::Append(const void* buffer, size_t bytes) {
    const auto* p = static_cast<const char*>(buffer);
    while (bytes > 0) {
        if (fd_ < 0) return false;
        ssize_t n = ::write(fd_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so a full disk is reported; going on could loop
            // for ever.
            SetError(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool File::AppendFrom(File& source, uint64_t offset, uint64_t bytes) {
    if (fd_ < 0 || source.fd_ < 0) return false;
    auto in = static_cast<loff_t>(offset);
    bool kernel = true;
    std::vector<char> buffer;
    while (bytes > 0) {
        if (kernel) {
            // The kernel advances `in` and leaves the source's own offset alone; the null makes it
            // write at this file's offset and move it, as Append does.
            const ssize_t n = ::copy_file_range(source.fd_, &in, fd_, nullptr, bytes, 0);
            if (n > 0) {
                bytes -= static_cast<uint64_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // Not between these files (another file system, an old kernel): copy by hand.
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                          errno == EOPNOTSUPP || errno == EBADF)) {
                // `in` and bytes already count what the kernel copied, so the copy by hand resumes
                // there: with 3 of 5 MiB done, it has 2 MiB left.
                kernel = false;
                continue;
            }
            SetError(n < 0 ? errno : EIO);  // 0: the source ended early
            return false;
        }
        if (buffer.empty()) buffer.resize(1 << 20);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(bytes, buffer.size()));
        const size_t got = source.ReadAt(static_cast<uint64_t>(in), buffer.data(), want);
        if (got == 0) {
            // ReadAt puts its text in the source's error_, so this file needs one of its own.
            SetError(EIO);
            return false;
        }
        if (!Append(buffer.data(), got)) return false;
        in += static_cast<loff_t>(got);
        bytes -= got;
    }
    return true;
}

// Leaves the descriptor's offset alone, so earlier bytes can be rewritten between two Appends.
bool File::WriteAt(uint64_t offset, const void* buffer, size_t bytes) {
    const auto* p = static_cast<const char*>(buffer);
    while (bytes > 0) {
        if (fd_ < 0) return false;
        ssize_t n = ::pwrite(fd_, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetError(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

bool File::Seek(uint64_t offset) {
    if (fd_ < 0) return false;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        SetError(errno);
        return false;
    }
    return true;
}

// The offset does not move: after shrinking, Seek is needed before Append, or a gap of zeros is
// left.
bool File::Truncate(uint64_t size) {
    if (fd_ < 0) return false;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        SetError(errno);
        return false;
    }
    return true;
}

// 0 also stands for a closed file or a failed fstat, not just an empty one.
uint64_t File::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool File::Sync() {
    if (fd_ < 0) return false;
    if (::fdatasync(fd_) != 0) {
        SetError(errno);
        return false;
    }
    return true;
}

void File::SetError(int err) { error_ = std::strerror(err); }

}  // namespace orvando
