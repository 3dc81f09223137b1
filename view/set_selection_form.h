#pragma once

#include <cstdint>
#include <string>

#include "view/time_format.h"
#include "view/view_host.h"

namespace orvando {

// The Set Selection dialog without its widgets: the texts of its two edit boxes and two totals,
// the format they are written in and the chosen channel. The dialog copies the user's typing
// in and shows what comes out; nothing here reaches the document before Accept.
class SetSelectionForm {
  public:
    // Start and end are shown as times (the format combo box starts at time).
    explicit SetSelectionForm(const SelectionDialogValues& values);

    const std::string& StartText() const { return start_.text; }
    const std::string& EndText() const { return end_.text; }
    void SetStartText(std::string text) { start_.text = std::move(text); }
    void SetEndText(std::string text) { end_.text = std::move(text); }

    // The wave's length as a frame count and as a time; they never change.
    const std::string& TotalFramesText() const { return totalFramesText_; }
    const std::string& TotalTimeText() const { return totalTimeText_; }

    PositionFormat Format() const { return format_; }
    // Reads both edits as the old format had them, limits them to the wave and rewrites them
    // in `format`. Choosing the format already shown changes nothing. An edit the user has
    // not changed keeps its exact frame: a time text holds only whole milliseconds, and
    // reading it back would lose up to a millisecond at every switch.
    void SetFormat(PositionFormat format);

    // The channel combo box's index: 0 left only, 1 both, 2 right only.
    int32_t Channel() const { return channel_; }
    void SetChannel(int32_t channel) { channel_ = channel; }

    // What OK gives back: both edits read in the current format, limited to the wave, in
    // order (a reversed range is swapped), with the chosen channel. Typing that cannot be
    // read counts as 0; nothing is refused. Untouched edits give back the frames they show.
    SelectionDialogValues Accept() const;

  private:
    // An edit box's text and the frame it was last written from.
    struct Position {
        std::string text;
        std::string written;
        uint32_t frames = 0;
    };

    uint32_t Read(const Position& position) const;
    void Write(Position& position, uint32_t frames) const;

    SelectionDialogValues values_;
    PositionFormat format_ = PositionFormat::kTime;
    int32_t channel_;
    Position start_;
    Position end_;
    std::string totalFramesText_;
    std::string totalTimeText_;
};

}  // namespace orvando
