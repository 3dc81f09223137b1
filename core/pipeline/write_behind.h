#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <thread>

#include "core/pipeline/slot_ring.h"

namespace orvando {

// Writes the blocks of a run on a thread of its own, in order, so that the kernel's copy of
// one block into the file overlaps the making of the next: for a stream edit that copy is
// about half of the run. The run fills a free slot (Next), hands it over (Hand) and goes on;
// `write` takes each block on the thread. While blocks are in hand the thread owns whatever
// `write` uses (the writer, the peak summary); Drain gives it back. `Item` is a frame
// (StereoFrame) or a byte of the file's own format.
template <class Item>
class WriteBehind {
  public:
    using Write = std::function<void(const Item* items, uint32_t frames)>;

    // Slots of `frames` frames of `itemsPerFrame` items each.
    WriteBehind(uint32_t frames, uint32_t itemsPerFrame, Write write)
        : frames_(frames),
          itemsPerFrame_(itemsPerFrame),
          ring_(frames, itemsPerFrame),
          write_(std::move(write)),
          thread_([this] { Loop(); }) {}
    ~WriteBehind() {
        ring_.Drain();
        ring_.Close();
        thread_.join();
    }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // The slot to fill next (room for the frames the constructor said); waits until the
    // thread has written what it held.
    Item* Next() { return ring_.Free(); }
    // Hands the slot Next gave over with `frames` frames in it.
    void Hand(uint32_t frames) { ring_.Fill(frames); }
    // Copies `frames` frames into slots and hands them over.
    void Put(const Item* items, uint32_t frames) {
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min(frames - done, frames_);
            std::copy(items + size_t(done) * itemsPerFrame_,
                      items + size_t(done + n) * itemsPerFrame_, Next());
            Hand(n);
            done += n;
        }
    }
    // Waits until every block handed over is written.
    void Drain() { ring_.Drain(); }

  private:
    void Loop() {
        uint32_t frames = 0;
        while (const Item* items = ring_.Full(&frames)) {
            write_(items, frames);
            ring_.Release();
        }
    }

    const uint32_t frames_;
    const uint32_t itemsPerFrame_;
    SlotRing<Item> ring_;
    Write write_;
    std::thread thread_;  // last: it starts on the members above
};

}  // namespace orvando
