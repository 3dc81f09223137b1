#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace orvando {

// Tells one waiting thread that a device has handed a buffer back (set its `done`), so that
// the thread can sleep until then instead of looking at the flags every millisecond. The
// devices call Notify from their own threads, the sound card's callback among them: it takes
// no lock, allocates nothing and enters the kernel only while the waiter sleeps.
//
// The waiter reads Count before it looks at the done flags and waits with what it read: a
// Notify that comes between the look and the wait is not lost.
class BufferSignal {
  public:
    BufferSignal() = default;
    BufferSignal(const BufferSignal&) = delete;
    BufferSignal& operator=(const BufferSignal&) = delete;

    // Any thread, real-time safe.
    void Notify() noexcept;
    // Notifies so far (it wraps; only a change means anything).
    uint32_t Count() const noexcept { return count_.load(std::memory_order_acquire); }
    // The waiting thread: returns true once Count() is no longer `seen` (at once when it
    // already differs), false when `timeout` passed first.
    bool WaitFor(uint32_t seen, std::chrono::nanoseconds timeout) noexcept;
    // A thread is inside WaitFor: a Notify now wakes it (tests wait for this).
    bool Waiting() const noexcept { return sleeping_.load() != 0; }

  private:
    // The futex word: 32 bits, as the kernel compares it.
    std::atomic<uint32_t> count_{0};
    std::atomic<int32_t> sleeping_{0};
};

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

}  // namespace orvando
