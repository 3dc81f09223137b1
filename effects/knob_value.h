#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sdk/param_type.h"

namespace orvando {

// The value model of one effect knob: its position (angle), the range its ParamType code
// gives, the value delivered to the effect and the text shown under the knob. The knob
// widget turns and shows it. User-interface thread only.
//
// Codes 0 … 34 have fixed ranges and displays. A code with bit 31 set describes its own
// range: bits 0-7 are A and bits 8-15 B; bit 16 makes B negative, bit 17 A; bit 18 lowers A
// by 0.01 and makes the parameter an integer one (the stored type becomes 12); bit 19
// multiplies A and B by 100 unless bit 18 is set; the range is [min(A, B), max(A, B)].
// Bit 20, on any code, truncates the delivered value toward zero.
//
// A value typed in (or handed over by a script) inside the range is delivered as typed, with
// the type's own truncation and caps; the angle follows it, but the value does not go through
// the angle and back, which would lose it (44100 Hz coming out as 44099.99). Turning the
// knob in any way takes the value from the angle again.
class KnobValue {
  public:
    static constexpr double kMinAngle = -2.3;
    static constexpr double kMaxAngle = 2.3;

    static constexpr uint32_t kCustomRange = param_type::kCustomRange;
    static constexpr uint32_t kNegativeB = param_type::kNegativeB;
    static constexpr uint32_t kNegativeA = param_type::kNegativeA;
    static constexpr uint32_t kIntegerRange = param_type::kIntegerLowerA;
    static constexpr uint32_t kHundredfold = param_type::kHundredfold;
    static constexpr uint32_t kTruncate = param_type::kTruncate;

    // Stores the code and sets min, max and range from it.
    void SetType(uint32_t code);
    uint32_t Type() const { return type_; }
    // The effect's option.sampleRate; codes 4 and 33 never deliver more than half of it.
    void SetSampleRate(double rate) { sampleRate_ = rate; }
    double SampleRate() const { return sampleRate_; }

    double Min() const { return min_; }
    double Max() const { return max_; }
    double Range() const { return range_; }

    double Angle() const { return angle_; }
    // Clamped to [-2.3, 2.3]; a value that is not a number turns the knob fully left.
    void SetAngle(double angle);
    void Turn(double step) { SetAngle(angle_ + step); }
    // An angle as a preset file stores it, beyond the turn too (the value stays within the
    // range); a value that is not a number turns the knob fully left.
    void SetStoredAngle(double angle) {
        angle_ = angle == angle ? angle : kMinAngle;
        typed_.reset();
    }

    // min + (angle + 2.3) × range / 4.6, clamped to [min, max].
    double LinearValue() const;
    // The value handed to the effect.
    double Value() const;
    // Turns the knob to where it delivers `value` (fully left or right beyond the range);
    // inside the range it delivers `value` itself until the knob turns.
    void SetValue(double value);
    // A value picked from a list beside the knob: the knob turns as for SetValue, and it
    // delivers `value` itself, beyond the range too, until it turns.
    void Choose(double value);
    // The value typed in that the knob still delivers, if any.
    const std::optional<double>& Typed() const { return typed_; }
    // The text shown under the knob for Value().
    std::string DisplayText() const;
    // The text of `value` for a knob of stored type `type`; atTop: the knob stands at its
    // right end (a ratio shows "Inf:1" there).
    static std::string FormatValue(uint32_t type, double value, bool atTop);

  private:
    uint32_t type_ = 0;
    double min_ = 0.0;
    double max_ = 100.0;
    double range_ = 100.0;
    double sampleRate_ = 44100.0;
    double angle_ = 0.0;
    std::optional<double> typed_;
};

}  // namespace orvando
