// The knob's value model: range, delivered value and display text of every ParamType code,
// the custom ranges of bit 31, truncation by bit 20, and typing a value.

#include "effects/knob_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace orvando;

namespace {

// The ends lie at -2.3 and 2.3, and the angle maps linearly onto the range between them. For code
// 0, angle 0.1 gives 50 + 0.1 / 4.6 × 100 = 52.17.
constexpr double kLeft = KnobValue::kMinAngle;
constexpr double kRight = KnobValue::kMaxAngle;

// Builds a knob for a single check. The default rate equals the one a new KnobValue starts with,
// so tests that pass no rate see the normal limits.
KnobValue Knob(uint32_t code, double angle, double rate = 44100.0) {
    KnobValue knob;
    knob.SetSampleRate(rate);
    knob.SetType(code);
    knob.SetAngle(angle);
    return knob;
}

// What one code must give at three angles. The range is in knob units while the three values are
// what the effect receives. The two differ for codes 11 and 33, which are exponential: code 11
// runs from -2 to 5 but delivers 0.25 to 32.
struct CodeCase {
    uint32_t code;
    double min, max;
    double leftValue;
    const char* leftText;
    double centreValue;  // at angle 0
    double rightValue;
    const char* rightText;
};
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << "code " << c.code;
}

class CodeCases : public ::testing::TestWithParam<CodeCase> {};

// Range() stays in knob units as well, so it is 7 for code 11. The middle is checked at angle 0,
// where code 33 has the knob value 5 and delivers 22000 × 2^-5 = 687.5.
TEST_P(CodeCases, RangeValuesAndTextsAtBothEndsAndTheCentre) {
    const CodeCase c = GetParam();
    const KnobValue left = Knob(c.code, kLeft);
    EXPECT_DOUBLE_EQ(left.Min(), c.min);
    EXPECT_DOUBLE_EQ(left.Max(), c.max);
    EXPECT_DOUBLE_EQ(left.Range(), c.max - c.min);
    EXPECT_DOUBLE_EQ(left.Value(), c.leftValue);
    EXPECT_EQ(left.DisplayText(), c.leftText);
    // The middle comes out of scaling and, for some codes, a power of two, so a small absolute
    // tolerance allows for rounding.
    EXPECT_NEAR(Knob(c.code, 0.0).Value(), c.centreValue, 1e-9);
    const KnobValue right = Knob(c.code, kRight);
    EXPECT_DOUBLE_EQ(right.Value(), c.rightValue);
    // The text at the right end can be a word while the value stays a number: code 17 shows "No
    // Lim" and still delivers 32767.
    EXPECT_EQ(right.DisplayText(), c.rightText);
}

// Every code at 44.1 kHz. Default display: "%2.2f" strictly between -1 and 1, else "%4.1f".
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeCases,
    ::testing::Values(CodeCase{0, 0, 100, 0, "0.00", 50, 100, "100.0"},
                      CodeCase{1, 1, 50, 1, "1.0:1", 25.5, 50, "Inf:1"},
                      CodeCase{2, -40, 40, -40, "-40.0", 0, 40, "40.0"},
                      CodeCase{3, -96, 0, -96, "-96.0", -48, 0, "0.00"},
                      // Below 1000 Hz plain, from 1000 in kHz; never above half the rate.
                      CodeCase{4, 20, 22049, 20, "20.0", 11034.5, 22049, "22.05k"},
                      CodeCase{5, 1, 100, 1, " 1.0", 50.5, 100, "100.0"},
                      CodeCase{6, 0, 50, 0, "0.00", 25, 50, "50.0"},
                      CodeCase{7, 1, 5000, 1, " 1.0", 2500.5, 5000, "5000.0"},
                      CodeCase{8, 1, 1000, 1, " 1.0", 500.5, 1000, "1000.0"},
                      CodeCase{9, 0, 400, 0, "0.00", 200, 400, "400.0"},
                      CodeCase{10, 0, 200, 0, "0.00", 100, 200, "200.0"},
                      // 2 to the power of the knob: 0.25 … 32, 2^1.5 in the middle.
                      CodeCase{11, -2, 5, 0.25, "0.25", 2.8284271247461903, 32, "32.00"},
                      CodeCase{12, -400, 400, -400, "-400", 0, 400, "400"},
                      CodeCase{13, 0, 2.99, 0, "Sine", 1.495, 2.99, "Tri"},
                      CodeCase{14, 0, 360, 0, "0.00", 180, 360, "360.0"},
                      CodeCase{15, -12, 12, -12, "-12.0", 0, 12, "12.0"},
                      CodeCase{16, -99, 99, -99, "-99.0", 0, 99, "99.0"},
                      CodeCase{17, 0, 32767, 0, "0", 16383.5, 32767, "No Lim"},
                      CodeCase{18, -20, 20, -20, "D  20", 0, 20, "W  20"},
                      CodeCase{19, -100, 100, -100, "-100.0", 0, 100, "100.0"},
                      CodeCase{20, 0, 4000, 0, "0.00", 2000, 4000, "4000.0"},
                      CodeCase{21, -36, 0, -36, "-36.0", -18, 0, "0.00"},
                      CodeCase{22, -1000, 1000, -1000, "-1000.0", 0, 1000, "1000.0"},
                      CodeCase{23, 1, 500, 1, " 1.0", 250.5, 500, "500.0"},
                      CodeCase{24, 0, 4.99, 0, "EG", 2.495, 4.99, "Rand"},
                      CodeCase{25, 0, 3.99, 0, "Normal", 1.995, 3.99, "Metal"},
                      CodeCase{26, -24, 24, -24, "-24.0", 0, 24, "24.0"},
                      CodeCase{27, 0, 1.99, 0, "In", 0.995, 1.99, "Out"},
                      CodeCase{28, 0, 1000, 0, "0.00", 500, 1000, "1000.0"},
                      CodeCase{29, 0, 10, 0, "0.00", 5, 10, "10.0"},
                      CodeCase{30, 0, 3.99, 0, "LPF", 1.995, 3.99, "Notch"},
                      CodeCase{31, 0, 1.99, 0, "Off", 0.995, 1.99, "On"},
                      CodeCase{32, -48, 0, -48, "-48.0", -24, 0, "0.00"},
                      // 22000 × 2^(knob − 10), never above (rate − 100) / 2.
                      CodeCase{33, 0, 10, 22000.0 / 1024, "21.5", 687.5, 22000, "22.00k"},
                      CodeCase{34, 11025, 96000, 11025, "11.0k", 53512.5, 96000, "96.0k"},
                      CodeCase{35, 0, 100, 0, "0.00", 50, 100, "100.0"},
                      CodeCase{1000, 0, 100, 0, "0.00", 50, 100, "100.0"},
                      CodeCase{0x7FFFFFFF, 0, 100, 0, "0.00", 50, 100, "100.0"}));

TEST(KnobValueTest, StartsAsACodeZeroKnobPointingUpAtFifty) {
    const KnobValue knob;
    EXPECT_EQ(knob.Type(), 0u);
    EXPECT_EQ(knob.Angle(), 0.0);
    EXPECT_EQ(knob.Min(), 0.0);
    EXPECT_EQ(knob.Max(), 100.0);
    EXPECT_EQ(knob.SampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ(knob.Value(), 50.0);
    EXPECT_EQ(knob.DisplayText(), "50.0");
}

// The value is truncated to pick a word, which is why these ranges end just below a whole number:
// code 13 stops at 2.99, so its index never passes 2, the last of its three words.
TEST(KnobValueTest, WordsFollowTheIntegerPartOfTheValue) {
    struct Case {
        uint32_t code;
        double value;
        const char* text;
    };
    for (const Case c :
         {Case{13, 0.99, "Sine"}, Case{13, 1.0, "Squa"}, Case{13, 2.0, "Tri"},
          Case{24, 1.5, "Sine"}, Case{24, 3.2, "Tri"}, Case{25, 2.0, "Short"}, Case{27, 0.99, "In"},
          Case{27, 1.0, "Out"}, Case{30, 2.5, "BPF"}, Case{31, 1.0, "On"}}) {
        // FormatValue is static and works on a value already in delivered units, so exact
        // boundaries can be tried without finding an angle for them.
        EXPECT_EQ(KnobValue::FormatValue(c.code, c.value, false), c.text)
            << c.code << " at " << c.value;
    }
}

TEST(KnobValueTest, DisplayFormatsAtTheirBoundaries) {
    struct Case {
        uint32_t code;
        double value;
        const char* text;
    };
    // The form is chosen before rounding: 0.999 lies inside (-1, 1) and prints as 1.00, while 1.0
    // takes the other form and is padded to four characters. Codes 12 and 17 cut the fraction off,
    // so -3.9 shows -3, but code 18 rounds, so -7.6 shows D and 8.
    for (const Case c :
         {// Default: the two-decimal form only strictly inside (-1, 1).
          Case{2, 0.999, "1.00"}, Case{2, 1.0, " 1.0"}, Case{2, -1.0, "-1.0"},
          Case{2, -0.5, "-0.50"}, Case{2, 12.34, "12.3"},
          // Frequencies switch to kHz at 1000.
          Case{4, 999.9, "999.9"}, Case{4, 1000.0, "1.00k"}, Case{4, 12340.0, "12.34k"},
          Case{33, 999.0, "999.0"}, Case{33, 5500.0, "5.50k"}, Case{1, 3.0, "3.0:1"},
          Case{11, 1.0, "1.00"}, Case{12, -3.9, "-3"}, Case{17, 32766.9, "32766"},
          Case{18, 0.4, "W   0"}, Case{18, -7.6, "D   8"}, Case{34, 44100.0, "44.1k"},
          Case{34, 48000.0, "48.0k"}}) {
        EXPECT_EQ(KnobValue::FormatValue(c.code, c.value, false), c.text)
            << c.code << " at " << c.value;
    }
}

TEST(KnobValueTest, InfiniteRatioOnlyAtTheVeryTop) {
    EXPECT_EQ(Knob(1, kRight - 1e-9).DisplayText(), "50.0:1");
    EXPECT_EQ(KnobValue::FormatValue(1, 50.0, false), "50.0:1");
    EXPECT_EQ(Knob(1, kRight).DisplayText(), "Inf:1");
    EXPECT_DOUBLE_EQ(Knob(1, kRight).Value(), 50.0);
}

// The limit applies to what is delivered, and the smaller of range and limit wins. At 96000 Hz
// half the rate would be 48000, so code 4 stops at its own top of 22049.
TEST(KnobValueTest, FrequenciesNeverExceedWhatTheSampleRateCarries) {
    // Code 4: half the rate.
    EXPECT_DOUBLE_EQ(Knob(4, kRight, 32000).Value(), 16000.0);
    EXPECT_EQ(Knob(4, kRight, 32000).DisplayText(), "16.00k");
    EXPECT_DOUBLE_EQ(Knob(4, kRight, 96000).Value(), 22049.0);
    // Code 33: (rate − 100) / 2.
    EXPECT_DOUBLE_EQ(Knob(33, kRight, 32000).Value(), 15950.0);
    // Here (44100 − 100) / 2 is exactly 22000, the top of the curve, so the limit starts to bite
    // just below this rate, as the next line shows.
    EXPECT_DOUBLE_EQ(Knob(33, kRight, 44100).Value(), 22000.0);
    EXPECT_DOUBLE_EQ(Knob(33, kRight, 44000).Value(), 21950.0);
    // Below the cap the rate plays no part.
    EXPECT_DOUBLE_EQ(Knob(33, 0.0, 8000).Value(), 687.5);
}

// One custom code with the range it must produce. The bounds are listed in ascending order,
// whichever of A and B is the larger.
struct CustomCase {
    const char* name;
    uint32_t code;
    double min, max;
    // What Type() returns afterwards. An integer range is stored as 12 and keeps its own bounds,
    // so passing that type back to SetType would not restore it: a plain 12 means -400 to 400.
    uint32_t storedType;
};
void PrintTo(const CustomCase& c, std::ostream* os) {
    *os << c.name;
}

class CustomCases : public ::testing::TestWithParam<CustomCase> {};

// The ends are read through LinearValue because Value would truncate an integer range: a top of
// 2.99 would come back as 2. The tolerance is there because bounds such as 9.99 have no exact
// binary form.
TEST_P(CustomCases, BitThirtyOneDescribesTheRange) {
    const CustomCase c = GetParam();
    const KnobValue knob = Knob(c.code, 0.0);
    EXPECT_NEAR(knob.Min(), c.min, 1e-12);
    EXPECT_NEAR(knob.Max(), c.max, 1e-12);
    EXPECT_EQ(knob.Type(), c.storedType);
    EXPECT_NEAR(Knob(c.code, kLeft).LinearValue(), c.min, 1e-12);
    EXPECT_NEAR(Knob(c.code, kRight).LinearValue(), c.max, 1e-12);
}

constexpr uint32_t kCustom = KnobValue::kCustomRange;
// A fills the low eight bits. Nothing is masked, so an argument above 255 would spill into B.
constexpr uint32_t A(uint32_t a) {
    return a;
}
// B fills the next eight bits: A(10) | B(20) is 10 + 20 × 256 = 5130.
constexpr uint32_t B(uint32_t b) {
    return b << 8;
}

// The sign is applied first, then the bounds are sorted: A = 10 and B = 20 with both negative give
// -20 to -10. For integer ranges the 0.01 comes off the signed number, so a negative A of 10
// becomes -10.01 and not -9.99. The factor of 100 gives 1000 to 2000 in a plain range but is
// ignored in an integer one.
INSTANTIATE_TEST_SUITE_P(
    Custom, CustomCases,
    ::testing::Values(
        CustomCase{"AUpToB", kCustom | A(10) | B(20), 10, 20, kCustom | A(10) | B(20)},
        CustomCase{"BUpToA", kCustom | A(200) | B(5), 5, 200, kCustom | A(200) | B(5)},
        CustomCase{"NegativeB", kCustom | A(10) | B(20) | KnobValue::kNegativeB, -20, 10,
                   kCustom | A(10) | B(20) | KnobValue::kNegativeB},
        CustomCase{"NegativeA", kCustom | A(10) | B(20) | KnobValue::kNegativeA, -10, 20,
                   kCustom | A(10) | B(20) | KnobValue::kNegativeA},
        CustomCase{"BothNegative",
                   kCustom | A(10) | B(20) | KnobValue::kNegativeA | KnobValue::kNegativeB, -20,
                   -10, kCustom | A(10) | B(20) | KnobValue::kNegativeA | KnobValue::kNegativeB},
        CustomCase{"Hundredfold", kCustom | A(10) | B(20) | KnobValue::kHundredfold, 1000, 2000,
                   kCustom | A(10) | B(20) | KnobValue::kHundredfold},
        CustomCase{"LargestNumbers", kCustom | A(255) | B(255) | KnobValue::kNegativeB, -255, 255,
                   kCustom | A(255) | B(255) | KnobValue::kNegativeB},
        // Bit 18: A lowered by 0.01, and an integer parameter (code 12).
        CustomCase{"Integer", kCustom | A(3) | B(0) | KnobValue::kIntegerRange, 0, 2.99, 12},
        CustomCase{"IntegerIgnoresHundredfold",
                   kCustom | A(10) | B(20) | KnobValue::kIntegerRange | KnobValue::kHundredfold,
                   9.99, 20, 12},
        CustomCase{"IntegerNegativeA",
                   kCustom | A(10) | B(20) | KnobValue::kIntegerRange | KnobValue::kNegativeA,
                   -10.01, 20, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Lowering A by 0.01 makes it an exclusive top: A = 3 over B = 0 gives the three values 0, 1 and
// 2. The middle of the range is 1.495 and truncates to 1.
TEST(KnobValueTest, IntegerCustomRangeDeliversAndShowsWholeNumbers) {
    const uint32_t code = kCustom | A(3) | KnobValue::kIntegerRange;  // 0 … 2.99
    EXPECT_EQ(Knob(code, kLeft).Value(), 0.0);
    EXPECT_EQ(Knob(code, 0.0).Value(), 1.0);
    EXPECT_EQ(Knob(code, kRight).Value(), 2.0);
    EXPECT_EQ(Knob(code, kRight).DisplayText(), "2");
    // Without bit 18 the same numbers give a plain linear range with the default display.
    EXPECT_DOUBLE_EQ(Knob(kCustom | A(3), kRight).Value(), 3.0);
    EXPECT_EQ(Knob(kCustom | A(3), kRight).DisplayText(), " 3.0");
    EXPECT_EQ(Knob(kCustom | A(10) | B(20), 0.0).DisplayText(), "15.0");
}

// Range() is 0 here, so a plain conversion from value to angle would divide by zero and give a NaN
// for 5. The angle must stay a number, and typing 4 or 6 must still deliver 5.
TEST(KnobValueTest, OnePointRangeDeliversThatPointWherever) {
    const uint32_t code = kCustom | A(5) | B(5);
    EXPECT_EQ(Knob(code, 1.0).Value(), 5.0);
    KnobValue knob = Knob(code, 1.0);
    for (double v : {5.0, 4.0, 6.0}) {
        knob.SetValue(v);
        EXPECT_FALSE(std::isnan(knob.Angle())) << v;
        EXPECT_EQ(knob.Value(), 5.0) << v;
    }
}

// Truncation affects Value but not LinearValue, which keeps its fraction: 52.17 against 52. The
// text shows the truncated number in the default format.
TEST(KnobValueTest, BitTwentyTruncatesWhatAnyCodeDelivers) {
    constexpr uint32_t kTruncate = KnobValue::kTruncate;
    // With bit 31 clear the code is no longer one of the fixed ones: 0 … 100, default display.
    const KnobValue plain = Knob(kTruncate | 4, 0.1);
    EXPECT_EQ(plain.Min(), 0.0);
    EXPECT_EQ(plain.Max(), 100.0);
    EXPECT_NEAR(plain.LinearValue(), 52.1739, 1e-4);
    EXPECT_EQ(plain.Value(), 52.0);
    EXPECT_EQ(plain.DisplayText(), "52.0");
    // Code 11 alone would deliver 0.25 at this end. With the extra bit it falls back to the 0 to
    // 100 range, whose left end is 0.
    EXPECT_EQ(Knob(kTruncate | 11, kLeft).Value(), 0.0);  // no power of two either
    // With a custom range: that range, truncated toward zero on both sides of 0.
    const uint32_t code = kTruncate | kCustom | A(10) | B(10) | KnobValue::kNegativeA;
    EXPECT_EQ(Knob(code, kLeft).Value(), -10.0);
    KnobValue knob = Knob(code, 0.0);
    // Truncating toward zero gives -3; rounding down would give -4.
    knob.SetValue(-3.7);
    EXPECT_EQ(knob.Value(), -3.0);
    EXPECT_EQ(knob.DisplayText(), "-3.0");
    knob.SetValue(3.7);
    EXPECT_EQ(knob.Value(), 3.0);
}

// A number typed into a knob, the angle it must turn to, and what the effect then gets. The last
// two are listed apart because the angle follows the typed number even when delivery changes it.
struct TypedCase {
    uint32_t code;
    double typed;
    double angle;
    double delivered;
};

// Typing inverts the mapping. For code 0, 25 is a quarter of the way from -2.3 to 2.3, which is
// -1.15. Code 11 goes through a base-2 logarithm, so 0 and -4, which have none, must end fully
// left. Code 12 turns to 100.9 / 400 × 2.3 = 0.580175 but delivers 100.
TEST(KnobValueTest, TypedValuesTurnTheKnobToWhereItDeliversThem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TypedCase c :
         {TypedCase{0, 50, 0.0, 50}, TypedCase{0, 25, -1.15, 25},
          // Beyond the range: fully right or left; what is not a number: fully left.
          TypedCase{0, 150, kRight, 100}, TypedCase{0, -1, kLeft, 0}, TypedCase{0, nan, kLeft, 0},
          TypedCase{11, std::exp2(1.5), 0.0, std::exp2(1.5)}, TypedCase{11, 0.25, kLeft, 0.25},
          TypedCase{11, 0, kLeft, 0.25}, TypedCase{11, -4, kLeft, 0.25},
          TypedCase{33, 687.5, 0.0, 687.5}, TypedCase{33, 0, kLeft, 22000.0 / 1024},
          TypedCase{33, 30000, kRight, 22000},
          // Typed past the top of code 4: the top, and then at most half the rate.
          TypedCase{4, 30000, kRight, 22049}, TypedCase{12, 100.9, 0.580175, 100}}) {
        // Starts away from every expected angle, so a SetValue that did nothing could not pass.
        KnobValue knob = Knob(c.code, 1.0);
        knob.SetValue(c.typed);
        EXPECT_NEAR(knob.Angle(), c.angle, 1e-9) << c.code << " typed " << c.typed;
        EXPECT_NEAR(knob.Value(), c.delivered, 1e-9) << c.code << " typed " << c.typed;
    }
    // Both limits act in turn: 30000 is held to the range top of 22049, then to half of the 30000
    // Hz rate.
    KnobValue low = Knob(4, 0.0, 30000);
    low.SetValue(30000);
    EXPECT_DOUBLE_EQ(low.Value(), 15000.0);
    EXPECT_EQ(low.DisplayText(), "15.00k");
}

// The codes used here do not truncate, and none reaches its rate limit at angle 0.7. Either effect
// would lose part of the value, and the angle could not be recovered from it.
TEST(KnobValueTest, TypedValuesInsideTheRangeComeBackAsTyped) {
    for (uint32_t code : {0u, 2u, 3u, 4u, 7u, 11u, 14u, 22u, 33u, 34u}) {
        KnobValue knob = Knob(code, 0.0);
        const double value = Knob(code, 0.7).Value();
        knob.SetValue(value);
        EXPECT_NEAR(knob.Angle(), 0.7, 1e-9) << code;
        // The tolerance is relative because the values run from single digits to tens of
        // thousands, and abs keeps it positive for the negative ranges.
        EXPECT_NEAR(knob.Value(), value, 1e-9 * std::abs(value)) << code;
    }
}

// A typed value is what the effect gets, to the last bit: the angle only follows it. Going
// through the angle and back would hand 44099.99 Hz for 44100, or 9.99 ms for 10.
TEST(KnobValueTest, TypedValuesAreDeliveredExactly) {
    // The shift binds tighter than the bitwise or, so 10 lands in B and A stays 0. A is then
    // lowered, giving a range of -0.01 to 10 in which 10 itself can be reached.
    const uint32_t customInteger = KnobValue::kCustomRange | KnobValue::kIntegerRange | 10u << 8;
    // A null shown means the text is not checked. With a rate of 30000, code 33 may deliver at
    // most (30000 − 100) / 2 = 14950, so the typed 20000 is cut even though typed values otherwise
    // pass unchanged.
    const struct {
        uint32_t code;
        double rate;
        double typed;
        double delivered;
        const char* shown;
    } cases[] = {
        {34, 44100, 44100, 44100, "44.1k"},
        {34, 44100, 22050, 22050, "22.1k"},
        {34, 44100, 48000, 48000, "48.0k"},
        {28, 44100, 10, 10, "10.0"},
        {29, 44100, 0.3333, 0.3333, "0.33"},
        {0, 44100, 33.3, 33.3, "33.3"},
        {11, 44100, 3, 3, "3.00"},
        {4, 44100, 1234.5, 1234.5, "1.23k"},
        {4, 2000, 1500, 1000, "1.00k"},  // still at most half the rate
        {33, 44100, 1000, 1000, "1.00k"},
        {33, 30000, 20000, 14950, nullptr},  // still at most (rate - 100) / 2
        // Integer parameters stay integers: whole numbers come through, others truncate.
        {12, 44100, 7, 7, "7"},
        {12, 44100, -7.9, -7, "-7"},
        {customInteger, 44100, 3, 3, "3"},
        {KnobValue::kTruncate | 0u, 44100, 42, 42, "42.0"},
        {KnobValue::kTruncate | 0u, 44100, 42.9, 42, "42.0"},
    };
    for (const auto& c : cases) {
        KnobValue knob = Knob(c.code, 0.0, c.rate);
        knob.SetValue(c.typed);
        // Compared exactly on purpose: a tolerance would hide the small loss that going through
        // the angle causes.
        EXPECT_EQ(knob.Value(), c.delivered) << c.code << " typed " << c.typed;
        if (c.shown) {
            EXPECT_EQ(knob.DisplayText(), c.shown) << c.code << " typed " << c.typed;
        }
        // Once the knob turns, its angle gives the value again.
        const KnobValue turned = Knob(c.code, knob.Angle(), c.rate);
        // Even a turn by nothing must drop the remembered number, so the value is computed from
        // the angle again and equals that of a fresh knob at the same angle. If the number
        // survived a turn, the knob would move without changing what it delivers.
        knob.Turn(0.0);
        EXPECT_EQ(knob.Value(), turned.Value()) << c.code << " typed " << c.typed;
    }
}

// Overshooting lands exactly on the end, not merely near it, which matters because the infinite
// ratio is shown only there. Turning back then takes effect at once, as the excess is not stored.
TEST(KnobValueTest, TurningStopsAtBothEnds) {
    KnobValue knob;
    knob.Turn(1.0);
    EXPECT_DOUBLE_EQ(knob.Angle(), 1.0);
    knob.Turn(5.0);
    EXPECT_EQ(knob.Angle(), kRight);
    knob.Turn(-0.025);
    EXPECT_DOUBLE_EQ(knob.Angle(), kRight - 0.025);
    knob.Turn(-10.0);
    EXPECT_EQ(knob.Angle(), kLeft);
    // A NaN fails every comparison and could slip through a plain range check, so it has its own
    // rule: fully left.
    knob.SetAngle(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(knob.Angle(), kLeft);
}

// The angle is what persists and the value follows from it: at the right end code 2 delivers 40,
// and after the change code 3 delivers its own top, 0.
TEST(KnobValueTest, ChangingTheTypeKeepsTheAngle) {
    KnobValue knob = Knob(2, 2.3);
    knob.SetType(3);
    EXPECT_EQ(knob.Angle(), kRight);
    EXPECT_EQ(knob.Value(), 0.0);
}

}  // namespace
