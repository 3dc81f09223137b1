#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/store/edit_listener.h"

namespace orvando {

// The marks of a document: ascending frame positions; equal positions may repeat. Kept in
// step with the edits through the EditListener operations.
class MarkList : public EditListener {
  public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Marks inside [a, b) go; those at or after b move left by b − a.
    void OnRemoveFrames(uint32_t a, uint32_t b) override;
    // Marks at or after a move right by b − a.
    void OnInsertFrames(uint32_t a, uint32_t b) override;

    // Inserts after any equal marks, keeping the order.
    void Add(uint32_t frame);
    void RemoveAt(size_t index);
    void Clear() { marks_.clear(); }
    void Resort();
    // Marks after `length` go: a wave has none beyond its end.
    void DropBeyond(uint32_t length);
    // The highest index with lo ≤ mark < hi, or −1.
    int FindInRange(uint32_t lo, uint32_t hi) const;
    // prev: the last mark below frame (0 if none); next: the first at or above it (kNone).
    void Neighbours(uint32_t frame, uint32_t* prev, uint32_t* next) const;
    // Every mark to a multiple of 588 frames (1/75 s at 44.1 kHz), rounding down.
    void Quantize();

    // Moves one mark; the order may break until Resort (a mark being dragged).
    void SetAt(size_t index, uint32_t frame) { marks_[index] = frame; }
    size_t GetCount() const { return marks_.size(); }
    uint32_t GetAt(size_t index) const { return marks_[index]; }
    const std::vector<uint32_t>& Positions() const { return marks_; }

    // The stored form: the count, then each position, 32-bit little-endian.
    void Store(std::vector<uint8_t>* out) const;
    // Reads the stored form from `data`; false (and the list cleared) when it does not fit
    // in `size` bytes. *used receives the bytes taken.
    bool Load(const uint8_t* data, size_t size, size_t* used);

  private:
    std::vector<uint32_t> marks_;
};

}  // namespace orvando
