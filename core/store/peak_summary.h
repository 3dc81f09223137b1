#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/wave/block_observer.h"

namespace orvando {

class MarkList;
struct SelectionRange;
struct ZoomState;
class WaveFormatInfo;

// The overview of the current version the view draws from: for every span of 2 × block
// frames, the span's maximum and then its minimum, per channel, as 16-bit values (a span
// starts at 0, so a maximum is never below 0 and a minimum never above it). Filled by the
// writer of a run or by a scan, and saved beside the wave in a peak cache file together with
// the selection and the marks.
//
// One thread fills it (the worker of a run or scan); the view reads filled entries from the
// user-interface thread with CopyEntries. Entries are written once each before `filled`
// moves on; reallocation happens only in Reset, Clear and LoadCache, under the lock.
class PeakSummary : public BlockObserver {
  public:
    // The records it reads its sizes from and saves with the cache; not owned.
    void Attach(MarkList* marks, SelectionRange* selection, ZoomState* zoom,
                WaveFormatInfo* format);

    // Empty, with room for length ÷ block entries.
    void Reset();
    // Empty, with no room (a new document).
    void Clear();
    // Takes frames into the spans; called for every block a run writes.
    void Add(const StereoFrame* frames, uint32_t count) override;

    uint32_t Filled() const { return filled_.load(std::memory_order_acquire); }
    uint32_t Entries() const { return entries_; }
    // Copies up to `count` filled entries from `first`; returns how many were copied. A
    // channel whose destination is nullptr is left out.
    uint32_t CopyEntries(uint32_t first, uint32_t count, int16_t* left, int16_t* right) const;

    // The cache file of a wave: Cache/<title of the wave>.kpc in the home folder.
    // Valid when it stores the wave's modification time and the entry count of its length.
    bool IsCacheValid(const std::string& cachePath, const std::string& wavePath) const;
    // Restores entries, selection and marks (those beyond the wave's end dropped); false (and
    // the records untouched) when the file is not exactly a cache of the wave's entry count.
    bool LoadCache(const std::string& cachePath);
    // Writes the cache; false when it could not be written.
    bool SaveCache(const std::string& cachePath, const std::string& wavePath) const;

  private:
    // Frames per block, and the entries a summary of the wave's length holds.
    uint32_t Block() const;
    uint32_t ExpectedEntries() const;
    void Allocate(uint32_t entries);
    void Append(float maximumLeft, float maximumRight, float minimumLeft, float minimumRight);

    mutable std::mutex lock_;
    std::atomic<uint32_t> filled_{0};
    uint32_t entries_ = 0;
    std::vector<int16_t> left_;
    std::vector<int16_t> right_;
    MarkList* marks_ = nullptr;
    SelectionRange* selection_ = nullptr;
    ZoomState* zoom_ = nullptr;
    WaveFormatInfo* format_ = nullptr;
    float minLeft_ = 0, minRight_ = 0, maxLeft_ = 0, maxRight_ = 0;
    uint32_t spanCount_ = 0;
};

}  // namespace orvando
