/*
 * Holds the play bar's logic apart from its widgets: a slider that turns pointer columns into
 * values, conversions between slider values, texts and player units, and the calls that pass them
 * to the player. A drag runs from Press through Move to Release, sharing dragging_ and the grip
 * offset_, and each of them sets the value through Step. The player may be absent, so the methods
 * that use it test for it first and then return a neutral result.
 */
#include "view/play_bar_model.h"

#include <algorithm>
#include <charconv>

#include "audio/wave_player.h"
#include "view/time_format.h"

namespace orvando {
namespace {

constexpr double kFastest = 2.0;
constexpr double kVolumeStep = 655.35;  // device steps per percent
constexpr uint32_t kFullVolume = 65535;

}  // namespace

// ---- the slider ----

void BarSliderModel::SetValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
}

int BarSliderModel::ThumbColumn() const {
    const int columns = width_ - kThumbWidth;
    if (columns <= 0) return 0;
    return static_cast<int>((value_ - minimum_) * columns / span_);
}

int BarSliderModel::TrackRed() const {
    return static_cast<int>((value_ - minimum_) * 230 / span_);
}

// offset_ is the distance from the pointer to the thumb's centre, which Step adds back so that a
// caught thumb does not jump. For a thumb 10 wide at column 40, a press at 43 gives 2, and Step
// returns to column 43 + 2 - 5 = 40.
void BarSliderModel::Press(int x) {
    dragging_ = true;
    // Within half a thumb of its centre the pointer has caught the thumb where it is.
    offset_ = ThumbColumn() - x + kThumbWidth / 2;
    // A press farther away gets no offset, so Step centres the thumb on the pointer.
    if (offset_ < -kThumbWidth / 2 || offset_ > kThumbWidth / 2) offset_ = 0;
    Step(x);
}

bool BarSliderModel::Move(int x) {
    if (!dragging_) return false;
    Step(x);
    return true;
}

bool BarSliderModel::Release(int x) {
    if (!dragging_) return false;
    Step(x);
    dragging_ = false;
    return true;
}

void BarSliderModel::Step(int x) {
    const int half = kThumbWidth / 2;
    const int columns = width_ - kThumbWidth;
    // Without room to travel there is no column to measure, and the division below would be by
    // zero or a negative number.
    if (columns <= 0) {
        SetValue(minimum_);
        return;
    }
    // The offset is part of both limits, so x + offset_ - half starts at 0 and ends at width_ - 2
    // * half even when the pointer is dragged past the slider's ends.
    x = std::clamp(x, half - offset_, width_ - offset_ - half);
    SetValue(minimum_ + double(x + offset_ - half) * span_ / columns);
}

// ---- texts and conversions ----

std::optional<double> ReadPlaySpeed(std::string_view text) {
    // Blanks and a plus sign are skipped by hand because std::from_chars accepts neither in front
    // of a number.
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    if (at < text.size() && text[at] == '+') ++at;
    double speed = 0.0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), speed);
    // Text after the number is ignored, so "1.5x" reads as 1.5.
    if (error != std::errc() || end == first) return std::nullopt;
    // Written as a negated range so that "nan", which std::from_chars can read, is refused too:
    // every comparison with it is false.
    if (!(speed > 0.0 && speed <= kFastest)) return std::nullopt;
    return speed;
}

uint32_t VolumeForSlider(double value) {
    // Clamping comes before the cast, which is undefined for a double outside the target's range.
    // A value of 100 gives 65535, repeated in both 16-bit halves.
    const auto gain = static_cast<uint32_t>(std::clamp(value * kVolumeStep, 0.0, 65535.0));
    return gain | (gain << 16);
}

double SliderForVolume(uint32_t volume) {
    // Only the low half is read, and the whole-number division rounds down to full percents.
    return double((volume & 0xFFFF) * 100 / kFullVolume);
}

std::optional<PlayPositionReadout> ReadPlayPosition(uint32_t position, uint32_t length) {
    if (length == 0) return std::nullopt;
    PlayPositionReadout readout;
    readout.position = position;
    readout.share = std::min(100.0, double(position) * 100.0 / double(length));
    return readout;
}

uint32_t StartForSlider(double value, uint32_t length) {
    const auto percent = static_cast<uint32_t>(std::clamp(value, 0.0, 100.0));
    // Dividing first keeps the product within 32 bits, at the price of dropping the remainder:
    // 44150 frames at 50 percent start at 441 * 50 = 22050, and a wave under 100 frames starts at
    // 0.
    return length / 100 * percent;
}

std::string DisplayTime(uint32_t frames, uint32_t rate) {
    return WritePosition(frames, PositionFormat::kTime, rate);
}

SelectionTexts ShowSelection(uint32_t start, uint32_t end, uint32_t rate) {
    // The length is an unsigned difference, so end must not lie before start or it wraps to a huge
    // count.
    return {DisplayTime(start, rate), DisplayTime(end, rate), DisplayTime(end - start, rate)};
}

std::string_view PlayStateName(int64_t state) {
    switch (state) {
        case WavePlayer::kPlaying:
            return "Playing";
        case WavePlayer::kStopped:
            return "Stopped";
        case WavePlayer::kLoopPlaying:
            return "Loop playing";
        default:
            return {};
    }
}

int DisplayFontTenths(int numerator, int width) {
    return width > 0 ? numerator / width : 0;
}

// ---- the player ----

bool PlayBarModel::ApplySpeedText(std::string_view text) {
    const std::optional<double> speed = ReadPlaySpeed(text);
    if (!speed || !player_) return false;
    // Typing "1.25" passes through "1" and "1."; the same speed again would only restart a
    // running playback for nothing.
    if (*speed != player_->Speed()) player_->SetSpeed(*speed);
    return true;
}

void PlayBarModel::ApplyVolume(double sliderValue) {
    if (player_) player_->SetVolume(VolumeForSlider(sliderValue));
}

double PlayBarModel::CurrentVolumeValue() const {
    return player_ ? SliderForVolume(player_->GetVolume()) : 0.0;
}

bool PlayBarModel::PlayFromSlider(double sliderValue) {
    if (!player_ || !player_->IsAttached()) return false;
    if (player_->IsPlaying()) player_->Stop();
    // The start is a whole percent, so a slider at 37.9 starts at 37.
    player_->SetStartPercent(static_cast<int>(std::clamp(sliderValue, 0.0, 100.0)));
    player_->Play();
    return true;
}

uint32_t PlayBarModel::Length() const {
    // 0 also stands for a missing or unattached player, which lets PlayPosition return before it
    // asks for a position.
    return player_ && player_->IsAttached() ? player_->Length() : 0;
}

std::optional<PlayPositionReadout> PlayBarModel::PlayPosition() const {
    if (!player_) return std::nullopt;
    const uint32_t length = Length();
    if (length == 0) return std::nullopt;
    return ReadPlayPosition(player_->GetPosition(), length);
}

}  // namespace orvando
