#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvando {

// A few buffers of blocks passed in order from one thread to another: the producer fills a
// free slot and publishes it, the consumer takes the filled slots in the same order and
// gives each back. A slot belongs to one side at a time, so its contents need no lock. Close
// ends the passing: whoever waits, or waits later, gets null.
template <class Item>
class SlotRing {
  public:
    // Slots of `frames` frames of `itemsPerFrame` items each.
    SlotRing(uint32_t frames, uint32_t itemsPerFrame) {
        for (Slot& slot : slots_)
            slot.items.resize(size_t(frames) * itemsPerFrame);
    }

    // Producer: the next slot to fill, once the consumer has given it back; null when closed.
    Item* Free() {
        std::unique_lock<std::mutex> guard(lock_);
        Slot& slot = slots_[filled_ % kSlots];
        changed_.wait(guard, [&] { return closed_ || !slot.full; });
        return closed_ ? nullptr : slot.items.data();
    }
    // Producer: publishes the slot Free gave with `frames` frames in it.
    void Fill(uint32_t frames) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            Slot& slot = slots_[filled_++ % kSlots];
            slot.frames = frames;
            slot.full = true;
        }
        changed_.notify_all();
    }
    // Consumer: the next filled slot and its frame count; null when closed with nothing left.
    const Item* Full(uint32_t* frames) {
        std::unique_lock<std::mutex> guard(lock_);
        Slot& slot = slots_[taken_ % kSlots];
        changed_.wait(guard, [&] { return closed_ || slot.full; });
        if (!slot.full) return nullptr;
        *frames = slot.frames;
        return slot.items.data();
    }
    // Consumer: gives the slot Full gave back.
    void Release() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            slots_[taken_++ % kSlots].full = false;
        }
        changed_.notify_all();
    }
    // Waits until the consumer has given back every filled slot.
    void Drain() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return closed_ || taken_ == filled_; });
    }
    void Close() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            closed_ = true;
        }
        changed_.notify_all();
    }

  private:
    // Three: one being filled, one being used up, one waiting between them.
    static constexpr int kSlots = 3;
    struct Slot {
        std::vector<Item> items;
        uint32_t frames = 0;
        bool full = false;
    };

    Slot slots_[kSlots];
    std::mutex lock_;
    std::condition_variable changed_;
    uint64_t filled_ = 0;
    uint64_t taken_ = 0;
    bool closed_ = false;
};

}  // namespace orvando
