/*
 * Keeps a document's marks as a sorted vector of frame positions, shifts them along with edits and
 * converts them to and from bytes. Neighbours and Add rely on ascending order, so after SetAt a
 * Resort is due before they are used.
 */
#include "core/store/mark_list.h"

#include <algorithm>

namespace orvando {
namespace {

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void MarkList::OnRemoveFrames(uint32_t a, uint32_t b) {
    std::vector<uint32_t> kept;
    for (uint32_t m : marks_) {
        if (m >= a && m < b) continue;
        // Removing [100, 150) drops a mark at 120, moves 150 to 100 and leaves 99 alone.
        kept.push_back(m >= b ? m - (b - a) : m);
    }
    marks_ = std::move(kept);
    std::stable_sort(marks_.begin(), marks_.end());
}

void MarkList::OnInsertFrames(uint32_t a, uint32_t b) {
    std::vector<uint32_t> moved;
    for (uint32_t m : marks_)
        moved.push_back(m >= a ? m + (b - a) : m);
    marks_ = std::move(moved);
    // The shift itself keeps the order; sorting also repairs a list that SetAt had left unordered.
    std::stable_sort(marks_.begin(), marks_.end());
}

void MarkList::Add(uint32_t frame) {
    marks_.insert(std::upper_bound(marks_.begin(), marks_.end(), frame), frame);
}

void MarkList::RemoveAt(size_t index) {
    if (index < marks_.size()) marks_.erase(marks_.begin() + static_cast<ptrdiff_t>(index));
}

void MarkList::Resort() {
    std::stable_sort(marks_.begin(), marks_.end());
}

void MarkList::DropBeyond(uint32_t length) {
    std::erase_if(marks_, [length](uint32_t m) { return m > length; });
}

int MarkList::FindInRange(uint32_t lo, uint32_t hi) const {
    // Tests i before lowering it, so the unsigned index stops at 0 without wrapping.
    for (size_t i = marks_.size(); i-- > 0;) {
        if (marks_[i] >= lo && marks_[i] < hi) return static_cast<int>(i);
    }
    return -1;
}

void MarkList::Neighbours(uint32_t frame, uint32_t* prev, uint32_t* next) const {
    *prev = 0;
    *next = kNone;
    for (uint32_t m : marks_) {
        if (m < frame) *prev = m;
        if (m >= frame) {
            *next = m;
            // With ascending marks the first one at or above frame is the nearest, and prev
            // already holds the last one below.
            break;
        }
    }
}

void MarkList::Quantize() {
    // Rounding down keeps the order, so no sort is needed: 1000 becomes 588, and 587 becomes 0.
    for (uint32_t& m : marks_)
        m = (m / 588) * 588;
}

void MarkList::Store(std::vector<uint8_t>* out) const {
    Put32(out, static_cast<uint32_t>(marks_.size()));
    for (uint32_t m : marks_)
        Put32(out, m);
}

bool MarkList::Load(const uint8_t* data, size_t size, size_t* used) {
    marks_.clear();
    *used = 0;
    if (size < 4) return false;
    const uint32_t count = Get32(data);
    // Dividing the size avoids overflow from multiplying an untrusted count: 12 bytes allow at
    // most 2 marks. Bytes after the marks are allowed and left to the caller through *used.
    if (count > (size - 4) / 4) return false;
    marks_.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        marks_.push_back(Get32(data + 4 + 4 * size_t(i)));
    std::stable_sort(marks_.begin(), marks_.end());
    *used = 4 + 4 * size_t(count);
    return true;
}

}  // namespace orvando
