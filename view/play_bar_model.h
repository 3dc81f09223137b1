#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvando {

class WavePlayer;

// The slider of the play bar's position and volume: a value between a minimum and a maximum
// mapped linearly onto the columns 0 … width − 12 of a 12-pixel thumb's left edge, and the
// rules of dragging it. No widget: BarSlider paints what this computes and forwards the mouse.
class BarSliderModel {
  public:
    static constexpr int kThumbWidth = 12;
    // What a slider tells its bar, with the codes the scroll messages had.
    enum Scroll { kThumbPosition = 4, kEndScroll = 8 };

    void SetWidth(int width) { width_ = width; }
    int Width() const { return width_; }
    // Limited to minimum … maximum.
    void SetValue(double value);
    double GetValue() const { return value_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    // The thumb's left edge; 0 while the slider is narrower than its thumb.
    int ThumbColumn() const;
    // The red of the track, 0 at the minimum to 230 at the maximum (its green is 230 − red).
    int TrackRed() const;

    // The left button went down at column x: the drag starts, the thumb keeps its place under
    // the pointer when x is on it and is centred on the pointer otherwise, then it follows x.
    void Press(int x);
    // The pointer at x while dragging; false (nothing changes) when not dragging.
    bool Move(int x);
    // The button came up at x: a last step, then the drag ends. False when not dragging.
    bool Release(int x);
    bool Dragging() const { return dragging_; }
    int GrabOffset() const { return offset_; }

  private:
    void Step(int x);

    double value_ = 0.0;
    double maximum_ = 100.0;
    double minimum_ = 0.0;
    double span_ = 100.0;
    bool dragging_ = false;
    int offset_ = 0;
    int width_ = 0;
};

// The play speed box's list, fastest first.
inline constexpr std::array<const char*, 9> kPlaySpeeds = {"2.0", "1.5",  "1.25", "1.1", "1.0",
                                                           "0.9", "0.75", "0.66", "0.5"};
// A typed or chosen speed: a decimal number (its leading part, as the C library reads one,
// but always with "." whatever the locale) in 0 < x ≤ 2.0; nothing for anything else.
std::optional<double> ReadPlaySpeed(std::string_view text);

// The device volume for the volume slider's value (0 … 100): the same gain in the low
// (left) and the high (right) word, 655.35 steps a percent, so 100 is 65535.
uint32_t VolumeForSlider(double value);
// Where the volume slider starts for the device's volume: the left word in whole percent.
double SliderForVolume(uint32_t volume);

// The play position and where the position slider shows it: its exact share of the wave in
// percent, so that the thumb moves smoothly rather than a whole percent at a time (a release
// still plays from a whole percent). Nothing for an empty wave.
struct PlayPositionReadout {
    uint32_t position = 0;
    double share = 0.0;
};
std::optional<PlayPositionReadout> ReadPlayPosition(uint32_t position, uint32_t length);

// The frame a release of the position slider at `value` plays from on a wave of `length`
// frames: the whole percent of the value, in hundredths of the length.
uint32_t StartForSlider(double value, uint32_t length);

// A time display's text: hours, minutes, seconds and milliseconds ("00:01:05.250").
std::string DisplayTime(uint32_t frames, uint32_t rate);
// The selection displays "S", "E" and "B" for a range with start ≤ end.
struct SelectionTexts {
    std::string start;
    std::string end;
    std::string length;
};
SelectionTexts ShowSelection(uint32_t start, uint32_t end, uint32_t rate);

// A word for each of the play-state indicator's states (WavePlayer::State), for its tool tip
// and for readers of the screen; empty for no file.
std::string_view PlayStateName(int64_t state);

// The displays' font sizes in tenths of a point: a numerator divided by the display's width
// (integer division), so that the text fills the display it was drawn for. 0 for no width.
inline constexpr int kTimeFontNumerator = 15680;
inline constexpr int kIndicatorFontNumerator = 51500;
inline constexpr int kSecondLineFontNumerator = 37080;
int DisplayFontTenths(int numerator, int width);

// What the play bar asks of the document's player: the speed box, the volume slider and the
// release of the position slider, and the position its time display and slider follow.
// User-interface thread only; the player is not owned and may be null (then nothing happens).
class PlayBarModel {
  public:
    void SetPlayer(WavePlayer* player) { player_ = player; }
    WavePlayer* Player() const { return player_; }

    // A speed text from the box's edit or its list: true when it is a speed, which the player
    // then has (a running playback restarts at it unless it had that speed already).
    bool ApplySpeedText(std::string_view text);
    // Every scroll of the volume slider, moving or ended.
    void ApplyVolume(double sliderValue);
    // The volume slider's value for the device's volume now (asked when first wired).
    double CurrentVolumeValue() const;
    // The end of a scroll of the position slider: with a wave attached, playback (stopped
    // first when running) starts at the slider's whole percent and runs to the end. False
    // when nothing is attached.
    bool PlayFromSlider(double sliderValue);
    // The player's position and the slider's place for it; nothing without a wave.
    std::optional<PlayPositionReadout> PlayPosition() const;
    // The wave's length as the player has it (0 when nothing is attached).
    uint32_t Length() const;

  private:
    WavePlayer* player_ = nullptr;
};

}  // namespace orvando
