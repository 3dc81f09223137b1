#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/stereo_frame.h"

namespace orvando {

class Profile;

// One level meter without its widget: the decaying peak of one channel in dB, the peak-hold
// line, the highest level reached (or "Clip") as the value text above it, and the pictures
// it is drawn from. The scale runs from 0 dB at the top edge to -30 dB (range 0) or -60 dB
// (range 1) at the bottom. The widget builds a bright and a dim copy of the scale from
// RowColour and the labels, and shows rows of each as BarRows says. User-interface thread.
class LevelMeterModel {
  public:
    // The range both meters share: LevelMeter/Range, 0 or 1.
    static constexpr const char* kSection = "LevelMeter";
    static constexpr const char* kRangeKey = "Range";
    // What an empty level reads, and how many updates a hold stays up.
    static constexpr double kSilence = -96.0;
    static constexpr uint32_t kHoldUpdates = 50;
    // Two samples in a row at or beyond these are a clip.
    static constexpr float kClipHigh = 32767.0f;
    static constexpr float kClipLow = -32768.0f;

    struct Colour {
        uint8_t red, green, blue;
        bool operator==(const Colour&) const = default;
    };
    // The bright copy's text is grey, the dim copy's white.
    static constexpr Colour kLitText{80, 80, 80};
    static constexpr Colour kDarkText{255, 255, 255};
    // A text drawn into both copies, its top-left corner at (x, y).
    struct Label {
        std::string text;
        int x, y;
        bool operator==(const Label&) const = default;
    };
    // Which rows of the meter come from which copy: [0, darkEnd) dim, [litBegin, height)
    // bright, and the hold line's row bright too (-1 when it lies outside the meter). The
    // row between the dim and the bright part is left to the ground.
    struct Rows {
        int darkEnd, litBegin, holdRow;
        bool operator==(const Rows&) const = default;
    };

    // `channel` 0 reads the left sample of each frame, 1 the right one. `settings` (may be
    // null) holds the range.
    LevelMeterModel(int channel, Profile* settings);

    // `count` frames in 16-bit scale: the largest magnitude of this meter's channel becomes
    // the new peak; two consecutive full-scale samples within the block set the clip.
    void Feed(const StereoFrame* frames, uint32_t count);
    // One step of the meter with the block's peak `peak` (16-bit units).
    void Update(double peak);
    // Level back to nothing shown: no hold, no clip, the value text "-Inf".
    void Reset();
    // Switches between the 30 dB and the 60 dB scale and stores the choice.
    void ToggleRange();
    void Resize(int width, int height);

    int Channel() const { return channel_; }
    bool Clipped() const { return clip_; }
    double Level() const { return level_; }
    double ShownMaximum() const { return shownMaximum_; }
    double Current() const { return current_; }
    double Hold() const { return hold_; }
    uint32_t HoldAge() const { return holdAge_; }
    int Range() const { return range_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& ValueText() const { return valueText_; }

    // The rows to show for the current level and hold.
    Rows BarRows() const;
    // The colour of row `row` of the bright (`lit`) or the dim copy of the scale: red at the
    // top turning to yellow in a narrow band, then yellow through green, darkening toward the
    // bottom.
    Colour RowColour(int row, bool lit) const;
    // The dB labels of the current range (Arial 7 points) and the channel letter (Arial 15).
    std::vector<Label> ScaleLabels() const;
    Label ChannelLetter() const;

  private:
    // The value text after an update; the widget shows rows from BarRows.
    void ShowValue();
    // The row of `db` on the current scale.
    int RowOf(double db) const;

    int channel_;
    Profile* settings_;
    bool clip_ = false;
    double level_ = 0;
    double shownMaximum_ = -70;
    double current_ = -100;
    double hold_ = -70;
    uint32_t holdAge_ = 0;
    int width_ = 0;
    int height_ = 0;
    int range_ = 0;
    std::string valueText_ = "-Inf";
};

// Where the level meter bar of client size `width` x `height` puts its two meters and the
// value text above each (index 0 left, 1 right).
struct LevelMeterPlaces {
    struct Box {
        int x, y, width, height;
        bool operator==(const Box&) const = default;
    };
    Box meters[2];
    Box texts[2];
    static LevelMeterPlaces For(int width, int height);
};

}  // namespace orvando
