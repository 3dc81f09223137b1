#pragma once

#include <cstdint>

namespace orvando {

// The code a parameter declares for its knob: it fixes the knob's range, how the knob's
// position becomes the value handed to the effect, and how the value is shown.
namespace param_type {

inline constexpr uint32_t kPercent = 0;           // 0 .. 100
inline constexpr uint32_t kRatio = 1;             // 1 .. 50, "%3.1f:1", "Inf:1" at the top
inline constexpr uint32_t kPlusMinus40 = 2;       // -40 .. 40
inline constexpr uint32_t kLevelDb = 3;           // -96 .. 0
inline constexpr uint32_t kFrequency = 4;         // 20 .. 22049 Hz, capped at half the rate
inline constexpr uint32_t kOneToHundred = 5;      // 1 .. 100
inline constexpr uint32_t kZeroToFifty = 6;       // 0 .. 50
inline constexpr uint32_t kOneTo5000 = 7;         // 1 .. 5000
inline constexpr uint32_t kOneTo1000 = 8;         // 1 .. 1000
inline constexpr uint32_t kZeroTo400 = 9;         // 0 .. 400
inline constexpr uint32_t kZeroTo200 = 10;        // 0 .. 200
inline constexpr uint32_t kPowerOfTwo = 11;       // 2^(-2 .. 5)
inline constexpr uint32_t kWhole400 = 12;         // -400 .. 400, whole numbers, "%d"
inline constexpr uint32_t kWaveShape = 13;        // Sine, Squa, Tri
inline constexpr uint32_t kDegrees = 14;          // 0 .. 360
inline constexpr uint32_t kPlusMinus12 = 15;      // -12 .. 12
inline constexpr uint32_t kPlusMinus99 = 16;      // -99 .. 99
inline constexpr uint32_t kLimit = 17;            // 0 .. 32767, "No Lim" at the top
inline constexpr uint32_t kWetDry = 18;           // -20 .. 20, "W"/"D"
inline constexpr uint32_t kPlusMinus100 = 19;     // -100 .. 100
inline constexpr uint32_t kZeroTo4000 = 20;       // 0 .. 4000
inline constexpr uint32_t kThresholdDb = 21;      // -36 .. 0
inline constexpr uint32_t kPlusMinus1000 = 22;    // -1000 .. 1000
inline constexpr uint32_t kOneTo500 = 23;         // 1 .. 500
inline constexpr uint32_t kModulation = 24;       // EG, Sine, Squa, Tri, Rand
inline constexpr uint32_t kRoomType = 25;         // Normal, Long, Short, Metal
inline constexpr uint32_t kPlusMinus24 = 26;      // -24 .. 24
inline constexpr uint32_t kInOut = 27;            // In, Out
inline constexpr uint32_t kMilliseconds = 28;     // 0 .. 1000
inline constexpr uint32_t kSeconds = 29;          // 0 .. 10
inline constexpr uint32_t kFilterType = 30;       // LPF, HPF, BPF, Notch
inline constexpr uint32_t kOnOff = 31;            // Off, On
inline constexpr uint32_t kGainDb48 = 32;         // -48 .. 0
inline constexpr uint32_t kOctaveFrequency = 33;  // 22000 * 2^(v - 10), capped below half the rate
inline constexpr uint32_t kSampleRate = 34;       // 11025 .. 96000, shown in kHz

// A range of its own: bit 31 with A in bits 0-7 and B in bits 8-15.
inline constexpr uint32_t kCustomRange = 1u << 31;
inline constexpr uint32_t kNegativeB = 1u << 16;
inline constexpr uint32_t kNegativeA = 1u << 17;
inline constexpr uint32_t kIntegerLowerA = 1u << 18;  // A lowered by 0.01, whole numbers
inline constexpr uint32_t kHundredfold = 1u << 19;    // A and B times 100, without bit 18
// Any code: the delivered value truncated toward zero.
inline constexpr uint32_t kTruncate = 1u << 20;

// The code of a range from a to b (each 0 .. 255 before the flags).
constexpr uint32_t CustomRange(uint32_t a, uint32_t b, uint32_t flags = 0) {
    return kCustomRange | (a & 0xFF) | ((b & 0xFF) << 8) | flags;
}

}  // namespace param_type
}  // namespace orvando
