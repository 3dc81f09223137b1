#include "effects/knob_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvando {
namespace {

struct Span {
    double min;
    double max;
};

// Knob ranges of codes 0 … 34; every other code without bit 31 turns through 0 … 100.
constexpr Span kRanges[] = {
    {0, 100},  {1, 50},       {-40, 40}, {-96, 0},   {20, 22049}, {1, 100},    {0, 50},
    {1, 5000}, {1, 1000},     {0, 400},  {0, 200},   {-2, 5},     {-400, 400}, {0, 2.99},
    {0, 360},  {-12, 12},     {-99, 99}, {0, 32767}, {-20, 20},   {-100, 100}, {0, 4000},
    {-36, 0},  {-1000, 1000}, {1, 500},  {0, 4.99},  {0, 3.99},   {-24, 24},   {0, 1.99},
    {0, 1000}, {0, 10},       {0, 3.99}, {0, 1.99},  {-48, 0},    {0, 10},     {11025, 96000},
};
constexpr uint32_t kFixedCodes = sizeof(kRanges) / sizeof(kRanges[0]);

constexpr uint32_t kFrequency = param_type::kFrequency;
constexpr uint32_t kPowerOfTwo = param_type::kPowerOfTwo;
constexpr uint32_t kInteger = param_type::kWhole400;
constexpr uint32_t kOctaveFrequency = param_type::kOctaveFrequency;

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FormatInt(int64_t value) {
    return std::to_string(value);
}

std::string DefaultText(double value) {
    return Format(value > -1.0 && value < 1.0 ? "%2.2f" : "%4.1f", value);
}

std::string FrequencyText(double hz) {
    return hz < 1000.0 ? Format("%3.1f", hz) : Format("%2.2fk", hz / 1000.0);
}

// The word a value picks: its integer part indexes `words`; outside them, `other`.
template <size_t N>
std::string Word(double value, const char* const (&words)[N], const char* other) {
    // Code 13 ends at 2.99 so that the right end truncates to 2, the last of its three words.
    // Not-a-number fails both comparisons and gives `other` before the cast to size_t.
    const double index = std::trunc(value);
    if (index >= 0 && index < double(N)) return words[static_cast<size_t>(index)];
    return other;
}

}  // namespace

void KnobValue::SetType(uint32_t code) {
    type_ = code;
    typed_.reset();
    if (code & kCustomRange) {
        double a = code & 0xFF;
        double b = (code >> 8) & 0xFF;
        if (code & kNegativeB) b = -b;
        if (code & kNegativeA) a = -a;
        if (code & kIntegerRange) {
            // The sign is already applied: A = 10 made negative and B = 10 give [-10.01, 10], and
            // Value truncates the left end back to -10.
            a -= 0.01;
        } else if (code & kHundredfold) {
            a *= 100.0;
            b *= 100.0;
        }
        // A may be the larger bound: kCustomRange | 100 has A = 100 and B = 0 and gives 0 … 100.
        min_ = std::min(a, b);
        max_ = std::max(a, b);
    } else if (code < kFixedCodes) {
        min_ = kRanges[code].min;
        max_ = kRanges[code].max;
    } else {
        min_ = 0.0;
        max_ = 100.0;
    }
    range_ = max_ - min_;
    // Only the stored type changes; the range stays the custom one, not the -400 … 400 of code 12.
    // Bit 20 is lost here, but Value truncates this type anyway.
    if ((code & kCustomRange) && (code & kIntegerRange)) type_ = kInteger;
}

void KnobValue::SetAngle(double angle) {
    // std::clamp would let a NaN through, as it compares false with both limits.
    angle_ = std::isnan(angle) ? kMinAngle : std::clamp(angle, kMinAngle, kMaxAngle);
    typed_.reset();
}

double KnobValue::LinearValue() const {
    // Code 5 (1 … 100) at angle 0 gives 1 + 2.3 × 99 / 4.6 = 50.5. The clamp also holds angles
    // that SetStoredAngle keeps beyond the turn.
    const double v = min_ + (angle_ - kMinAngle) * range_ / (kMaxAngle - kMinAngle);
    return std::clamp(v, min_, max_);
}

double KnobValue::Value() const {
    // A typed value stands for the linear value it turned the knob to, after the mapping of
    // codes 11 and 33; the truncations and caps still apply to it.
    const double v = LinearValue();
    if (type_ & kTruncate) return std::trunc(typed_.value_or(v));
    switch (type_) {
        case kFrequency:
            // At 44100 the cap of 22050 lies above the range's 22049; at 32000 it cuts the value
            // to 16000.
            return std::min(typed_.value_or(v), sampleRate_ / 2.0);
        case kPowerOfTwo:
            return typed_.value_or(std::exp2(v));
        case kInteger:
            return std::trunc(typed_.value_or(v));
        case kOctaveFrequency:
            // Each unit of the range is an octave: 10 gives 22000, 9 gives 11000. At 44100 the cap
            // is exactly 22000.
            return std::min(typed_.value_or(22000.0 * std::exp2(v - 10.0)),
                            (sampleRate_ - 100.0) / 2.0);
        default:
            return typed_.value_or(v);
    }
}

void KnobValue::SetValue(double value) {
    double x = value;
    if (type_ == kPowerOfTwo) x = std::log2(value);
    if (type_ == kOctaveFrequency) x = std::log2(value / 22000.0) + 10.0;
    typed_.reset();
    // For the logarithmic types zero arrives as minus infinity and a negative value as NaN, so
    // both end up fully left. At either end nothing is kept as typed, and Value delivers the
    // limit.
    if (std::isnan(x) || x < min_) {
        angle_ = kMinAngle;
    } else if (x > max_) {
        angle_ = kMaxAngle;
    } else if (range_ <= 0.0) {
        // A range of one point: every position gives it.
        angle_ = kMinAngle;
    } else {
        angle_ = (x - min_) / range_ * (kMaxAngle - kMinAngle) + kMinAngle;
        // Keeps the input, not x, because Value skips the mapping for a typed value: 11000 under
        // kOctaveFrequency has x = 9 and angle 1.84, yet is delivered as 11000.
        typed_ = value;
    }
}

void KnobValue::Choose(double value) {
    SetValue(value);
    if (!std::isnan(value)) typed_ = value;
}

std::string KnobValue::DisplayText() const {
    return FormatValue(type_, Value(), angle_ >= kMaxAngle);
}

std::string KnobValue::FormatValue(uint32_t type, double v, bool atTop) {
    static const char* const kWave[] = {"Sine", "Squa", "Tri"};
    static const char* const kModulation[] = {"EG", "Sine", "Squa", "Tri", "Rand"};
    static const char* const kRoom[] = {"Normal", "Long", "Short", "Metal"};
    static const char* const kDirection[] = {"In", "Out"};
    static const char* const kFilter[] = {"LPF", "HPF", "BPF", "Notch"};
    static const char* const kSwitch[] = {"Off", "On"};

    switch (type) {
        case 1:
            // Only the text says infinite; Value still delivers the range's upper limit, 50.
            return atTop ? "Inf:1" : Format("%3.1f:1", v);
        case kFrequency:
        case kOctaveFrequency:
            return FrequencyText(v);
        case kPowerOfTwo:
            return Format("%2.2f", v);
        case kInteger:
            return FormatInt(static_cast<int64_t>(std::trunc(v)));
        case 13:
            return Word(v, kWave, "Sine");
        case 17: {
            const auto n = static_cast<int64_t>(std::trunc(v));
            return n == 32767 ? "No Lim" : FormatInt(n);
        }
        case 18:
            // 0.0 - v keeps a zero from printing as "-0".
            return v > 0.0 ? Format("W %3.0f", v) : Format("D %3.0f", 0.0 - v);
        case 24:
            return Word(v, kModulation, "EG");
        case 25:
            return Word(v, kRoom, "");
        case 27:
            return Word(v, kDirection, "");
        case 30:
            return Word(v, kFilter, "");
        case 31:
            return Word(v, kSwitch, "");
        case 34:
            return Format("%3.1fk", v / 1000.0);
        default:
            return DefaultText(v);
    }
}

}  // namespace orvando
