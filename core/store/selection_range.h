#pragma once

#include <cstdint>

namespace orvando {

// The selected frames [start, end) and channel of a document.
struct SelectionRange {
    enum Channel : int32_t { kLeft = 0, kBoth = 1, kRight = 2 };

    int32_t lock = 0;  // while set, the view changes nothing of the selection
    uint32_t start = 0;
    uint32_t end = 0;  // exclusive
    int32_t channel = kBoth;

    uint32_t GetStart() const { return start; }
    uint32_t GetEnd() const { return end; }
    int32_t GetChannel() const { return channel; }
    bool IsEmpty() const { return start == end; }
    // Orders start and end.
    void Normalize() {
        if (start > end) {
            const uint32_t t = start;
            start = end;
            end = t;
        }
    }
    // Select All and Release Selection, for the view and the batch program alike: false,
    // changing nothing, while the lock is set.
    bool SelectAll(uint32_t length) {
        if (lock) return false;
        start = 0;
        end = length;
        Normalize();
        return true;
    }
    bool Release() {
        if (lock) return false;
        end = start;
        return true;
    }
    // Start 0, end 0, both channels (the lock stays).
    void Clear() {
        start = end = 0;
        channel = kBoth;
    }
};

}  // namespace orvando
