/*
 * Turns blocks of stereo samples into one channel's falling level in decibels, a hold line and a
 * value text, and works out the rows, colours and label places to draw them with. Feed finds the
 * block's peak and any clip, then Update moves level and hold and ends in ShowValue. Each update
 * is one step of the fall and of the hold's age, so both run at the pace of the incoming blocks.
 * The drawing methods depend on the height from Resize, which is 0 until then.
 */
#include "view/level_meter_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/platform/profile.h"

namespace orvando {

LevelMeterModel::LevelMeterModel(int channel, Profile* settings)
    : channel_(channel), settings_(settings) {
    if (settings_) range_ = settings_->GetInt(kSection, kRangeKey, 0) != 0 ? 1 : 0;
}

// An empty block still runs an update, with peak 0, so the level falls and the hold ages.
void LevelMeterModel::Feed(const StereoFrame* frames, uint32_t count) {
    float peak = 0;
    float previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const float sample = channel_ == 0 ? frames[i].left : frames[i].right;
        if (sample > peak)
            peak = sample;
        else if (-sample > peak)
            peak = -sample;
        // One full-scale sample may be a peak that just reaches the top; two in a row are
        // a flattened wave. The first frame of a block has no previous sample.
        if (!clip_ && i > 0 &&
            ((sample >= kClipHigh && previous >= kClipHigh) ||
             (sample <= kClipLow && previous <= kClipLow)))
            clip_ = true;
        previous = sample;
    }
    Update(peak);
}

void LevelMeterModel::Update(double peak) {
    // Instant rise, a fall of 0.8 per update.
    level_ *= 0.8;
    if (peak > level_) level_ = peak;
    // The logarithm of 0 would be minus infinity, hence the fixed value for an untouched level.
    // One step of 0.8 is a fall of about 1.9 dB.
    current_ = level_ != 0 ? 20 * std::log10(level_ / kFullScale) : kSilence;
    if (current_ > hold_) {
        hold_ = current_;
        holdAge_ = 0;
    }
    // A hold leaves its own update with age 1, so it drops in the 51st update after it unless a
    // louder one comes first. The bottom of the scale maps to row height_, where BarRows reports
    // no line; the next update lifts the hold again if the level is above that.
    if (holdAge_ > kHoldUpdates) {
        hold_ = range_ == 1 ? -60 : -30;  // the bottom of the scale
        holdAge_ = 0;
    }
    ++holdAge_;
    ShowValue();
}

void LevelMeterModel::ShowValue() {
    if (current_ <= shownMaximum_) return;
    // After a clip the maximum stays where it was, so every louder block says "Clip" again.
    if (clip_) {
        valueText_ = "Clip";
        return;
    }
    shownMaximum_ = current_;
    char text[32];
    std::snprintf(text, sizeof text, "%2.1f", current_);
    valueText_ = text;
}

void LevelMeterModel::Reset() {
    // -100 lies below kSilence, so an update that yields kSilence counts as a new maximum and
    // replaces "-Inf" by "-96.0".
    current_ = hold_ = -100;
    clip_ = false;
    shownMaximum_ = -100;
    valueText_ = "-Inf";
}

void LevelMeterModel::ToggleRange() {
    // Only this meter changes; another one sharing the key reads it in its constructor.
    range_ = 1 - range_;
    if (settings_) settings_->WriteInt(kSection, kRangeKey, range_);
}

void LevelMeterModel::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
}

int LevelMeterModel::RowOf(double db) const {
    // At height 200, -15 dB is row 100 on the 30 dB scale and row 50 on the 60 dB scale.
    const double row = db * (-1.0 / 30) / (range_ + 1) * height_;
    // Beyond the meter on either side is all the same; a level of a float wave can be huge.
    return static_cast<int>(std::clamp(row, -2.0, height_ + 2.0));
}

LevelMeterModel::Rows LevelMeterModel::BarRows() const {
    const int y = RowOf(current_);
    const int yh = RowOf(hold_);
    // With y = 100 the dim copy ends at row 98, row 99 is the gap and the bright copy starts at
    // 100. A level above the top gives 0 for both, so the whole meter is bright.
    return Rows{std::clamp(y - 1, 0, height_), std::clamp(y, 0, height_),
                yh >= 0 && yh < height_ ? yh : -1};
}

LevelMeterModel::Colour LevelMeterModel::RowColour(int row, bool lit) const {
    if (row < 0 || row >= height_) return Colour{0, 0, 0};
    const int m = lit ? 255 : 155;
    // The range divides the band so that it spans the same 3.375 dB on both scales: 18 rows of
    // 160, or 9. When it rounds to 0, the test below fails for every row and nothing is divided by
    // t.
    const int t = (9 * height_) / (80 * (range_ + 1));
    if (row < t) return Colour{uint8_t(m), uint8_t((row * m) / t), 0};
    const int l = height_ - t;
    const int k = row - t;
    // Red reaches 0 halfway down the rest; from there green falls to about half of m at the
    // bottom.
    const int red = std::max(0, (l * m - 2 * m * k) / l);
    const int green = k <= l / 2 ? m : m + ((l / 2 - k) * m) / l;
    return Colour{uint8_t(red), uint8_t(green & 0xFF), 0};
}

std::vector<LevelMeterModel::Label> LevelMeterModel::ScaleLabels() const {
    struct Mark {
        const char* text;
        int numerator, denominator;  // the fraction of the height
    };
    static const Mark k30[] = {
        {"-3dB", 1, 10}, {"-6dB", 1, 5}, {"-12dB", 2, 5}, {"-18dB", 3, 5}, {"-24dB", 4, 5}};
    static const Mark k60[] = {{"-3dB", 1, 20}, {"-6dB", 1, 10}, {"-12dB", 1, 5},
                               {"-24dB", 2, 5}, {"-36dB", 3, 5}, {"-48dB", 4, 5}};
    std::vector<Label> labels;
    auto add = [&](const auto& marks) {
        for (const Mark& mark : marks) {
            const std::string text = mark.text;
            // The four-character texts are indented by 3, and each text starts 5 pixels above its
            // mark. The fractions must match what RowOf gives for the same decibels.
            labels.push_back(Label{text, text.size() == 4 ? 3 : 0,
                                   (mark.numerator * height_) / mark.denominator - 5});
        }
    };
    if (range_ == 1)
        add(k60);
    else
        add(k30);
    return labels;
}

LevelMeterModel::Label LevelMeterModel::ChannelLetter() const {
    return Label{channel_ == 0 ? "L" : "R", 6, height_ - 27};
}

LevelMeterPlaces LevelMeterPlaces::For(int width, int height) {
    // The 15 pixels are margins of 7 and 3 and a gap of 5: width 105 gives two meters of 45, at 7
    // and 57.
    const int m = (width - 15) / 2;
    const int h = height - 37;
    LevelMeterPlaces places{};
    const int x[2] = {7, m + 12};
    for (int i = 0; i < 2; ++i) {
        places.meters[i] = Box{x[i], 27, m, h};
        places.texts[i] = Box{x[i], 10, m, 15};
    }
    return places;
}

}  // namespace orvando
