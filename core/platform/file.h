#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvando {

// An open file descriptor with the few operations the readers and writers need. Reads and
// writes report short transfers; the descriptor is closed by the destructor.
class File {
public:
    enum class Mode { Read, CreateWrite };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens `path`; CreateWrite creates or truncates. False with Error() set on failure.
    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Bytes read at `offset` (fewer at the end of the file, 0 on error).
    size_t ReadAt(uint64_t offset, void* buffer, size_t bytes);
    // Writes all bytes at the current end of what was written; false on any failure.
    bool Append(const void* buffer, size_t bytes);
    bool WriteAt(uint64_t offset, const void* buffer, size_t bytes);
    // Appends `bytes` of `source` from `offset`, copied by the kernel where it can (no trip
    // through our memory), else read and written; false on any failure, and on a source that
    // ends early.
    bool AppendFrom(File& source, uint64_t offset, uint64_t bytes);
    // Moves the position where Append writes.
    bool Seek(uint64_t offset);
    // Cuts the file to `size` bytes (what lay beyond is gone).
    bool Truncate(uint64_t size);
    // Size of the open file in bytes.
    uint64_t Size() const;
    // Flushes written data to the disk.
    bool Sync();

    const std::string& Path() const { return path_; }
    // The system's text for the last failure ("No space left on device").
    const std::string& Error() const { return error_; }

private:
    void SetError(int err);

    int fd_ = -1;
    std::string path_;
    std::string error_;
};

}  // namespace orvando
