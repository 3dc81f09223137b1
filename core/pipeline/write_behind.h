#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/stereo_frame.h"

namespace orvando {

// Writes the blocks of a run on a thread of its own, in order, so that the kernel's copy of
// one block into the file overlaps the making of the next: for the stream edits that copy
// is about half of the run. The run fills a free slot (Next), hands it over (Hand) and goes
// on; `write` takes each block on the thread. While blocks are in hand the thread owns
// whatever `write` uses (the writer, the peak summary); Drain gives it back. `Item` is a
// frame (StereoFrame) or a byte of the file's own format.
template <class Item>
class WriteBehind {
  public:
    using Write = std::function<void(const Item* items, uint32_t frames)>;

    // Slots of `frames` frames of `itemsPerFrame` items each.
    WriteBehind(uint32_t frames, uint32_t itemsPerFrame, Write write)
        : itemsPerFrame_(itemsPerFrame), write_(std::move(write)) {
        for (Slot& slot : slots_)
            slot.items.resize(size_t(frames) * itemsPerFrame);
        thread_ = std::thread([this] { Loop(); });
    }
    ~WriteBehind() {
        Drain();
        {
            std::lock_guard<std::mutex> guard(lock_);
            closing_ = true;
        }
        handed_.notify_all();
        thread_.join();
    }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The slot to fill next; waits until the thread has written what it held.
    Item* Next() {
        std::unique_lock<std::mutex> guard(lock_);
        Slot& slot = slots_[next_ % kSlots];
        written_.wait(guard, [&] { return !slot.full; });
        return slot.items.data();
    }
    // Hands the slot Next gave over with `frames` frames in it.
    void Hand(uint32_t frames) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            Slot& slot = slots_[next_++ % kSlots];
            slot.frames = frames;
            slot.full = true;
        }
        handed_.notify_one();
    }
    // Copies `frames` frames into slots and hands them over.
    void Put(const Item* items, uint32_t frames, uint32_t slotFrames) {
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min(frames - done, slotFrames);
            Item* to = Next();
            std::copy(items + size_t(done) * itemsPerFrame_,
                      items + size_t(done + n) * itemsPerFrame_, to);
            Hand(n);
            done += n;
        }
    }
    // Waits until every block handed over is written.
    void Drain() {
        std::unique_lock<std::mutex> guard(lock_);
        written_.wait(guard, [&] { return taken_ == next_; });
    }

  private:
    static constexpr int kSlots = 3;
    struct Slot {
        std::vector<Item> items;
        uint32_t frames = 0;
        bool full = false;
    };

    void Loop() {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            handed_.wait(guard, [&] { return closing_ || slots_[taken_ % kSlots].full; });
            Slot& slot = slots_[taken_ % kSlots];
            if (!slot.full) return;  // closing, nothing left
            guard.unlock();
            write_(slot.items.data(), slot.frames);
            guard.lock();
            slot.full = false;
            ++taken_;
            written_.notify_all();
        }
    }

    const uint32_t itemsPerFrame_;
    Write write_;
    Slot slots_[kSlots];
    std::mutex lock_;
    std::condition_variable handed_;   // a slot was filled, or closing
    std::condition_variable written_;  // a slot was written
    uint64_t next_ = 0;                // slots handed over
    uint64_t taken_ = 0;               // slots written
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace orvando
