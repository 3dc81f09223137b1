#pragma once

#include <cstdint>

namespace orvando {

// Told by the edit runs which frames they removed or inserted.
class EditListener {
  public:
    virtual ~EditListener() = default;
    // Frames a … b − 1 were removed.
    virtual void OnRemoveFrames(uint32_t a, uint32_t b) = 0;
    // b − a frames were inserted at a.
    virtual void OnInsertFrames(uint32_t a, uint32_t b) = 0;
};

}  // namespace orvando
