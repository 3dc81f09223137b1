#include "audio/buffer_signal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace orvando {
namespace {

uint32_t* Word(std::atomic<uint32_t>& atomic) {
    return reinterpret_cast<uint32_t*>(&atomic);
}

}  // namespace

void BufferSignal::Notify() noexcept {
    // Sequentially consistent on both sides: either the waiter sees the new count before it
    // sleeps, or this sees it sleeping and wakes it.
    count_.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst) != 0)
        syscall(SYS_futex, Word(count_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool BufferSignal::WaitFor(uint32_t seen, std::chrono::nanoseconds timeout) noexcept {
    timespec left{};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t end = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + timeout.count();
    sleeping_.store(1, std::memory_order_seq_cst);
    bool changed = false;
    for (;;) {
        if (count_.load(std::memory_order_seq_cst) != seen) {
            changed = true;
            break;
        }
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t rest = end - (int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
        if (rest <= 0) break;
        left.tv_sec = time_t(rest / 1000000000);
        left.tv_nsec = long(rest % 1000000000);
        // Returns at a wake, at the timeout, at a signal, or at once when the word is no
        // longer `seen`; the loop tells which.
        syscall(SYS_futex, Word(count_), FUTEX_WAIT_PRIVATE, seen, &left, nullptr, 0);
    }
    sleeping_.store(0, std::memory_order_relaxed);
    // The load that saw the change acquired what the notifier wrote before Notify; the
    // waiter reads the done flags, atomics, after this anyway.
    return changed;
}

}  // namespace orvando
