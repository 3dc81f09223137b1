#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvando {

class File;

// Appends blocks to a file on a thread of its own, in the order they were handed over, so
// that the kernel takes the bytes while the caller reads and summarises the next block. The
// blocks lie in buffers of its own, each lent out again only once what was written from it
// has been. A failed write ends the writing: the blocks after it are dropped. Driven by one
// thread; the file stays untouched by that thread until Drain or Finish has returned.
class BackgroundWriter {
  public:
    static constexpr size_t kBufferBytes = 0x80000;

    explicit BackgroundWriter(File& target);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // The next buffer to fill (kBufferBytes), once nothing of it is still to be written.
    uint8_t* NextBuffer();
    // Whether `bytes` of `data` lie inside one of the buffers.
    bool Owns(const uint8_t* data, size_t bytes) const;
    // Queues `bytes` of `data` (inside a buffer) to be appended.
    void Append(const uint8_t* data, size_t bytes);
    // Waits until every queued block is written (or dropped).
    void Drain();
    // Drains and ends the thread.
    void Finish();
    // A write failed: the file is incomplete. Error tells why once Drain has returned.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    const std::string& Error() const { return error_; }

  private:
    struct Block {
        const uint8_t* data;
        size_t bytes;
        size_t buffer;
    };
    static constexpr size_t kBuffers = 3;
    size_t BufferOf(const uint8_t* data) const;
    void Run();

    File& target_;
    std::unique_ptr<uint8_t[]> memory_;
    size_t next_ = 0;
    size_t pending_[kBuffers] = {};  // blocks queued from each buffer
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Block> queue_;
    bool closing_ = false;
    std::atomic<bool> failed_{false};
    std::string error_;
    std::thread thread_;
};

}  // namespace orvando
