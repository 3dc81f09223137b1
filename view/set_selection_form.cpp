/*
 * Converts two edit texts to frames and back, with the wave's length as the upper limit. Each
 * Write remembers its text and frame together, which lets a later Read tell typed text from its
 * own.
 */
#include "view/set_selection_form.h"

#include <algorithm>
#include <utility>

namespace orvando {

SetSelectionForm::SetSelectionForm(const SelectionDialogValues& values)
    : values_(values), channel_(values.channel) {
    // Unsigned, so that a wave longer than 2^31 frames (8-bit mono near 4 GB) still shows
    // its true length.
    totalFramesText_ = std::to_string(values_.total);
    totalTimeText_ = WritePosition(values_.total, PositionFormat::kTime, values_.rate);
    Write(start_, values_.start);
    Write(end_, values_.end);
}

uint32_t SetSelectionForm::Read(const Position& position) const {
    const uint32_t frames = position.text == position.written
                                ? position.frames
                                : ReadPosition(position.text, format_, values_.rate);
    return std::min(frames, values_.total);
}

void SetSelectionForm::Write(Position& position, uint32_t frames) const {
    position.text = position.written = WritePosition(frames, format_, values_.rate);
    position.frames = frames;
}

void SetSelectionForm::SetFormat(PositionFormat format) {
    if (format == format_) return;
    // Both edits are read before format_ changes, because Read interprets typed text in the
    // current format.
    const uint32_t start = Read(start_);
    const uint32_t end = Read(end_);
    format_ = format;
    Write(start_, start);
    Write(end_, end);
}

SelectionDialogValues SetSelectionForm::Accept() const {
    SelectionDialogValues result = values_;
    result.start = Read(start_);
    result.end = Read(end_);
    // Swapping comes after limiting: with a total of 1000, typed frames 5000 and 200 become 1000
    // and 200, then 200 to 1000.
    if (result.end < result.start) std::swap(result.start, result.end);
    result.channel = channel_;
    return result;
}

}  // namespace orvando
