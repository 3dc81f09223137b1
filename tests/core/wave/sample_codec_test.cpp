/*
 * Checks the conversion between file bytes and float stereo frames, whose full scale is that of
 * 16-bit samples whatever the file's width. The fixed cases push one frame at a time through
 * Encode or Decode, and As16 and As24 turn the written bytes back into signed numbers to compare.
 * The last two tests call EncodeFrames and DecodeFrames on runs of frames instead, first as a
 * round trip and then against the 24-bit rule worked out in the test itself. The tests share no
 * state, so their order does not matter.
 */
#include "core/wave/sample_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace orvando;

namespace {

// The buffer has room for the largest frame, two 32-bit samples, and is cut to the real frame size
// after the call: 24-bit mono leaves 1 * 24 / 8 = 3 bytes. The comparisons of whole vectors below
// depend on that cut.
std::vector<uint8_t> Encode(uint32_t bits, uint32_t channels, StereoFrame f) {
    std::vector<uint8_t> out(8);
    EncodeFrames(bits, channels, &f, out.data(), 1);
    out.resize(channels * bits / 8);
    return out;
}

StereoFrame Decode(SampleEncoding encoding, uint32_t channels, std::vector<uint8_t> bytes) {
    // No case below expects -1, so a side that the decoder leaves unwritten fails its comparison.
    StereoFrame f{-1, -1};
    DecodeFrames(encoding, channels, bytes.data(), &f, 1);
    return f;
}

// Moving the value up 8 bits puts its sign bit at the top of the word, and the signed shift back
// down copies it into the high byte: FF FF FF becomes 0xFFFFFF00, which is -256, and then -1.
int32_t As24(const std::vector<uint8_t>& b) {
    return static_cast<int32_t>((uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16)
                                << 8) >>
           8;
}

int16_t As16(const std::vector<uint8_t>& b) {
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

}  // namespace

// Exact comparison works because each scaling is by a power of two: 8-bit 255 gives (255 - 128) *
// 256 = 32512, and 24-bit 0x80 gives 128 / 256 = 0.5.
TEST(SampleCodec, DecodesEveryEncodingToSixteenBitScale) {
    struct Case {
        SampleEncoding encoding;
        std::vector<uint8_t> bytes;
        float expected;
    } cases[] = {
        {SampleEncoding::UInt8, {0}, -32768.0f},
        {SampleEncoding::UInt8, {128}, 0.0f},
        {SampleEncoding::UInt8, {255}, 32512.0f},
        {SampleEncoding::Int16, {0x00, 0x80}, -32768.0f},
        {SampleEncoding::Int16, {0xFF, 0x7F}, 32767.0f},
        {SampleEncoding::Int24, {0x00, 0x00, 0x80}, -32768.0f},
        {SampleEncoding::Int24, {0x80, 0x00, 0x00}, 0.5f},
        {SampleEncoding::Int24, {0xFF, 0xFF, 0xFF}, -0.00390625f},
        {SampleEncoding::Int32, {0x00, 0x00, 0x00, 0x80}, -32768.0f},
    };
    for (const Case& c : cases) {
        const StereoFrame f = Decode(c.encoding, 1, c.bytes);
        EXPECT_EQ(f.left, c.expected) << int(c.encoding);
        EXPECT_EQ(f.right, c.expected) << "a mono sample goes to both sides";
    }
    float unit[2] = {1.0f, -0.25f};
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), unit, 8);
    // The same eight bytes are decoded under both float encodings, so only the scale differs:
    // FloatUnit multiplies by 32768, Float16 leaves the value alone.
    StereoFrame f = Decode(SampleEncoding::FloatUnit, 2, bytes);
    EXPECT_EQ(f.left, 32768.0f);
    EXPECT_EQ(f.right, -8192.0f);
    f = Decode(SampleEncoding::Float16, 2, bytes);
    EXPECT_EQ(f.left, 1.0f) << "the program's own 32-bit files are already in 16-bit scale";
}

TEST(SampleCodec, SixteenBitTruncatesThenClips) {
    // -1.5 and -0.9 tell truncation from rounding down, which would give -2 and -1.
    const struct {
        float in;
        int16_t out;
    } cases[] = {{-32768.0f, -32768}, {40000.0f, 32767}, {-40000.0f, -32768}, {32767.9f, 32767},
                 {-0.9f, 0},          {0.9f, 0},         {-1.5f, -1},         {100.5f, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(As16(Encode(16, 2, {c.in, 0})), c.out) << c.in;
    EXPECT_EQ(As16(Encode(16, 2, {std::numeric_limits<float>::quiet_NaN(), 0})), -32768)
        << "a NaN must not be undefined behaviour";
}

TEST(SampleCodec, EightAndTwentyFourBitEdges) {
    EXPECT_EQ(Encode(8, 2, {-32768.0f, 32767.0f}), (std::vector<uint8_t>{0, 255}));
    // Everything strictly between -256 and 256 lands on the midpoint 128, and -256 is the first
    // value to reach 127.
    EXPECT_EQ(Encode(8, 2, {0.0f, -255.9f}), (std::vector<uint8_t>{128, 128}));
    EXPECT_EQ(Encode(8, 2, {-256.0f, 1e9f}), (std::vector<uint8_t>{127, 255}));
    // 32768 * 256 is 8388608, one more than 24 bits can hold, so it clips to 0x7FFFFF.
    EXPECT_EQ(As24(Encode(24, 2, {32768.0f, 0})), 0x7FFFFF);
    EXPECT_EQ(As24(Encode(24, 2, {-32768.0f, 0})), -8388608);
    EXPECT_EQ(As24(Encode(24, 2, {1.5f, 0})), 384);
    EXPECT_EQ(As24(Encode(24, 2, {-0.001f, 0})), 0);
}

TEST(SampleCodec, MonoIsTheAverageOfBothSides) {
    EXPECT_EQ(As16(Encode(16, 1, {100.9f, -100.9f})), 0) << "(100 + (-100)) / 2";
    EXPECT_EQ(As16(Encode(16, 1, {3.0f, 0.0f})), 1) << "toward zero";
    EXPECT_EQ(As16(Encode(16, 1, {-3.0f, 0.0f})), -1);
    // The two sides add up to 65534, so the sum needs more than 16 bits before it is halved.
    EXPECT_EQ(As16(Encode(16, 1, {32767.0f, 32767.0f})), 32767);
    EXPECT_EQ(As16(Encode(16, 1, {40000.0f, 40000.0f})), 32767);
    EXPECT_EQ(Encode(8, 1, {1000.0f, 1000.0f}), (std::vector<uint8_t>{131})) << "2000 / 512 = 3";
    EXPECT_EQ(Encode(8, 1, {-1000.0f, -1000.0f}), (std::vector<uint8_t>{125}))
        << "-2000 / 512 = -3, toward zero";
    EXPECT_EQ(As24(Encode(24, 1, {1.0f, 0.5f})), 192) << "(1 + 0.5) * 128";
    // Float output keeps the fraction: (1 + 2) / 2 stays 1.5.
    std::vector<uint8_t> f = Encode(32, 1, {1.0f, 2.0f});
    float v;
    std::memcpy(&v, f.data(), 4);
    EXPECT_EQ(v, 1.5f);
}

TEST(SampleCodec, EveryWrittenFormatReadsBackWhatWasRepresentable) {
    const struct {
        uint32_t bits;
        SampleEncoding encoding;
        float step;
    } formats[] = {{8, SampleEncoding::UInt8, 256.0f},
                   {16, SampleEncoding::Int16, 1.0f},
                   {24, SampleEncoding::Int24, 0.00390625f},
                   {32, SampleEncoding::Float16, 0.1f}};
    for (const auto& format : formats) {
        for (uint32_t channels : {1u, 2u}) {
            std::vector<StereoFrame> in(1000), back(1000);
            for (int i = 0; i < 1000; ++i) {
                // 37 and 255 share no factor, so the frames pass through all 255 levels from -127
                // to 127, at most 31750 in size and so never clipped. Cutting to a multiple of the
                // step leaves what the format can hold: for 8 bits, -31750 / 256 truncates to
                // -124, giving -31744.
                const float v =
                    std::trunc((i * 37 % 255 - 127) * 250.0f / format.step) * format.step;
                // Equal sides let mono pass the same check, since averaging them on writing
                // changes nothing.
                in[i] = {v, v};
            }
            std::vector<uint8_t> bytes(1000 * 8);
            EncodeFrames(format.bits, channels, in.data(), bytes.data(), in.size());
            DecodeFrames(format.encoding, channels, bytes.data(), back.data(), back.size());
            for (int i = 0; i < 1000; ++i) {
                ASSERT_EQ(back[i].left, in[i].left) << format.bits << " bits, frame " << i;
                ASSERT_EQ(back[i].right, in[i].right);
            }
        }
    }
}

// The wide loops of 24-bit samples take eight at a time and leave the tail to the per-sample
// rule; every length up to a few steps, at every misalignment of the buffers, must give what
// that rule gives sample by sample, at the extremes too, and write nothing past the frames.
TEST(SampleCodec, TwentyFourBitBlocksMatchTheRuleAtEveryLengthAndOffset) {
    const int32_t extremes[] = {-8388608, 8388607, -1, 0, 1, 0x123456, -0x654321, 0x800000 - 2};
    std::vector<int32_t> samples(2 * 41);
    // After the eight extremes, the multiplied index keeps its top 24 bits and is moved down by
    // 0x800000, which spreads the rest over the whole signed 24-bit range.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            i < 8 ? extremes[i] : static_cast<int32_t>((uint32_t(i) * 2654435761u) >> 8) - 0x800000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {32768.0f, -32768.1f, 1e30f,       -1e30f,   nan,        inf,
                         -inf,     -0.0f,     0.00390625f, -0.0039f, 32767.996f, 12.34567f};
    for (uint32_t channels : {1u, 2u}) {
        for (size_t frames = 0; frames <= 40; ++frames) {
            for (size_t shift = 0; shift < 4; ++shift) {
                const size_t n = frames * channels;
                std::vector<uint8_t> bytes(3 * n + shift + 8, 0xA5);
                uint8_t* in = bytes.data() + shift;
                for (size_t i = 0; i < n; ++i) {
                    const auto u = static_cast<uint32_t>(samples[i]);
                    in[3 * i] = uint8_t(u), in[3 * i + 1] = uint8_t(u >> 8),
                           in[3 * i + 2] = uint8_t(u >> 16);
                }
                // The spare frames hold a marker, and exist even when there are no frames to
                // decode.
                std::vector<StereoFrame> decoded(frames + 2, StereoFrame{-7.0f, -7.0f});
                DecodeFrames(SampleEncoding::Int24, channels, in, decoded.data(), frames);
                for (size_t f = 0; f < frames; ++f) {
                    const float l = samples[f * channels] / 256.0f;
                    // For mono this is the left sample's index again; for stereo it is the next
                    // one.
                    const float r = samples[f * channels + channels - 1] / 256.0f;
                    ASSERT_EQ(decoded[f].left, l) << channels << " ch, " << frames << " frames";
                    ASSERT_EQ(decoded[f].right, r) << channels << " ch, " << frames << " frames";
                }
                ASSERT_EQ(decoded[frames].left, -7.0f) << "decoded past the frames";

                if (channels == 1) continue;  // mono averages: per sample
                std::vector<StereoFrame> floats(frames + 1);
                // The right side meets only the odd-numbered entries of the table; the shift lets
                // the left reach both kinds. With shift 0, frame 2 pairs entry 4, NaN, with entry
                // 5, infinity. Every third frame also multiplies the left by a decoded sample, for
                // values outside the table.
                for (size_t f = 0; f < frames; ++f)
                    floats[f] = {odd[(2 * f + shift) % 12] * (f % 3 ? 1.0f : decoded[f].left),
                                 odd[(2 * f + 1) % 12]};
                std::vector<uint8_t> out(3 * n + shift + 8, 0x5A);
                EncodeFrames(24, 2, floats.data(), out.data() + shift, frames);
                for (size_t i = 0; i < n; ++i) {
                    const float v = (&floats[0].left)[i] * 256.0f;
                    // NaN is picked out first because it compares false with both limits, and the
                    // clamp comes before the cast because converting an out-of-range float to an
                    // integer is undefined. -0.0039 * 256 is about -0.998 and truncates to 0.
                    const int32_t expected =
                        std::isnan(v)
                            ? -8388608
                            : static_cast<int32_t>(std::clamp(v, -8388608.0f, 8388607.0f));
                    ASSERT_EQ(
                        As24({out[shift + 3 * i], out[shift + 3 * i + 1], out[shift + 3 * i + 2]}),
                        expected)
                        << frames << " frames, sample " << i << " = " << v;
                }
                // The eight bytes after the last sample must keep their filler, which shows up a
                // wide store that spills over.
                for (size_t b = shift + 3 * n; b < out.size(); ++b)
                    ASSERT_EQ(out[b], 0x5A) << "written past the frames, " << frames << " frames";
            }
        }
    }
}
