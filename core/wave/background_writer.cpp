/*
 * Passes filled buffers from one producing thread to a writing thread through a queue guarded by a
 * single mutex and condition variable. NextBuffer lends the buffers in rotation and Append queues
 * what was filled. Run writes the blocks in queue order and counts them off, which wakes a
 * producer waiting for a buffer or in Drain.
 */
#include "core/wave/background_writer.h"

#include "core/platform/file.h"

namespace orvando {

BackgroundWriter::BackgroundWriter(File& target)
    : target_(target), memory_(std::make_unique<uint8_t[]>(kBuffers * kBufferBytes)) {
    // Started in the body, when the lock, the queue and the flags that Run uses already exist.
    thread_ = std::thread([this] { Run(); });
}

BackgroundWriter::~BackgroundWriter() {
    Finish();
}

uint8_t* BackgroundWriter::NextBuffer() {
    const size_t buffer = next_;
    next_ = (next_ + 1) % kBuffers;
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return pending_[buffer] == 0; });
    return memory_.get() + buffer * kBufferBytes;
}

size_t BackgroundWriter::BufferOf(const uint8_t* data) const {
    return size_t(data - memory_.get()) / kBufferBytes;
}

bool BackgroundWriter::Owns(const uint8_t* data, size_t bytes) const {
    const uint8_t* begin = memory_.get();
    if (data < begin || data >= begin + kBuffers * kBufferBytes) return false;
    const size_t buffer = BufferOf(data);
    return size_t(data - begin) + bytes <= (buffer + 1) * kBufferBytes;
}

void BackgroundWriter::Append(const uint8_t* data, size_t bytes) {
    if (bytes == 0) return;
    std::lock_guard<std::mutex> guard(lock_);
    const size_t buffer = BufferOf(data);
    // A count and not a flag, since several blocks may be queued from one buffer before it is lent
    // again.
    ++pending_[buffer];
    queue_.push_back(Block{data, bytes, buffer});
    changed_.notify_all();
}

void BackgroundWriter::Drain() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return queue_.empty(); });
}

void BackgroundWriter::Finish() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
        changed_.notify_all();
    }
    // The destructor calls Finish again; after the first join the thread is no longer joinable.
    if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return !queue_.empty() || closing_; });
        // Closing alone does not end the loop: blocks still queued are taken first.
        if (queue_.empty()) return;
        // The block stays at the front of the queue while it is written unlocked, so an empty
        // queue tells Drain that the last write has returned.
        const Block block = queue_.front();
        guard.unlock();
        const bool ok =
            failed_.load(std::memory_order_relaxed) || target_.Append(block.data, block.bytes);
        guard.lock();
        queue_.pop_front();
        --pending_[block.buffer];
        if (!ok) {
            // Set before the flag is released, and just once: after a failure the later blocks
            // count as ok without being written.
            error_ = target_.Error();
            failed_.store(true, std::memory_order_release);
        }
        changed_.notify_all();
    }
}

}  // namespace orvando
