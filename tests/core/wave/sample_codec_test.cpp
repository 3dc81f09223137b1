/*
 * Checks the conversion between stored sample bytes and float frames in 16-bit scale, where full
 * scale is 32768 whatever the file's depth. Single frames pin down the rounding, the clipping and
 * the mono average for each depth, and a last test sends a thousand frames through encoding and
 * decoding. Multi-byte samples are little-endian.
 */
#include "core/wave/sample_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace orvando;

namespace {

// Eight bytes hold the largest frame, two channels of 32 bits. The result is then cut to the real
// size, so a mono 8-bit frame gives one byte.
std::vector<uint8_t> Encode(uint32_t bits, uint32_t channels, StereoFrame f) {
    std::vector<uint8_t> out(8);
    EncodeFrames(bits, channels, &f, out.data(), 1);
    out.resize(channels * bits / 8);
    return out;
}

StereoFrame Decode(SampleEncoding encoding, uint32_t channels, std::vector<uint8_t> bytes) {
    // Both sides start at -1, so a mono decode that forgot the right side would be noticed.
    StereoFrame f{-1, -1};
    DecodeFrames(encoding, channels, bytes.data(), &f, 1);
    return f;
}

int32_t As24(const std::vector<uint8_t>& b) {
    // Moving the 24 bits to the top of the word and back copies the sign bit down: 00 00 80
    // becomes -8388608.
    return static_cast<int32_t>((uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16)
                                << 8) >>
           8;
}

// Looks at the first two bytes only, which in a stereo frame are the left sample.
int16_t As16(const std::vector<uint8_t>& b) {
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

}  // namespace

TEST(SampleCodec, DecodesEveryEncodingToSixteenBitScale) {
    // Eight-bit samples are centred on 128 and scaled by 256, so 255 gives 127 * 256 = 32512. One
    // 24-bit step is 1/256, so 0x80 gives 0.5.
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
    // The same bytes are decoded twice: as unit floats they are multiplied by 32768, as 16-bit
    // scale floats they pass unchanged.
    float unit[2] = {1.0f, -0.25f};
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), unit, 8);
    StereoFrame f = Decode(SampleEncoding::FloatUnit, 2, bytes);
    EXPECT_EQ(f.left, 32768.0f);
    EXPECT_EQ(f.right, -8192.0f);
    f = Decode(SampleEncoding::Float16, 2, bytes);
    EXPECT_EQ(f.left, 1.0f) << "the program's own 32-bit files are already in 16-bit scale";
}

TEST(SampleCodec, SixteenBitTruncatesThenClips) {
    const struct {
        float in;
        int16_t out;
    } cases[] = {{-32768.0f, -32768}, {40000.0f, 32767}, {-40000.0f, -32768}, {32767.9f, 32767},
                 {-0.9f, 0},          {0.9f, 0},         {-1.5f, -1},         {100.5f, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(As16(Encode(16, 2, {c.in, 0})), c.out) << c.in;
    // Converting a NaN to an integer is undefined in C++, so the encoder has to settle on a value
    // before the cast.
    EXPECT_EQ(As16(Encode(16, 2, {std::numeric_limits<float>::quiet_NaN(), 0})), -32768)
        << "a NaN must not be undefined behaviour";
}

TEST(SampleCodec, EightAndTwentyFourBitEdges) {
    EXPECT_EQ(Encode(8, 2, {-32768.0f, 32767.0f}), (std::vector<uint8_t>{0, 255}));
    // -255.9 is still less than one 8-bit step below zero and stays at 128; -256 is a whole step
    // and gives 127.
    EXPECT_EQ(Encode(8, 2, {0.0f, -255.9f}), (std::vector<uint8_t>{128, 128}));
    EXPECT_EQ(Encode(8, 2, {-256.0f, 1e9f}), (std::vector<uint8_t>{127, 255}));
    // 32768 * 256 is one more than 24 bits can hold, so it is clipped to the maximum.
    EXPECT_EQ(As24(Encode(24, 2, {32768.0f, 0})), 0x7FFFFF);
    EXPECT_EQ(As24(Encode(24, 2, {-32768.0f, 0})), -8388608);
    EXPECT_EQ(As24(Encode(24, 2, {1.5f, 0})), 384);
    EXPECT_EQ(As24(Encode(24, 2, {-0.001f, 0})), 0);
}

TEST(SampleCodec, MonoIsTheAverageOfBothSides) {
    // Each side is truncated before the sum.
    EXPECT_EQ(As16(Encode(16, 1, {100.9f, -100.9f})), 0) << "(100 + (-100)) / 2";
    EXPECT_EQ(As16(Encode(16, 1, {3.0f, 0.0f})), 1) << "toward zero";
    EXPECT_EQ(As16(Encode(16, 1, {-3.0f, 0.0f})), -1);
    EXPECT_EQ(As16(Encode(16, 1, {32767.0f, 32767.0f})), 32767);
    EXPECT_EQ(As16(Encode(16, 1, {40000.0f, 40000.0f})), 32767);
    // Dividing the sum by 512 halves it and scales it to 8 bits at once; with the centre 128
    // added, 3 becomes 131.
    EXPECT_EQ(Encode(8, 1, {1000.0f, 1000.0f}), (std::vector<uint8_t>{131})) << "2000 / 512 = 3";
    EXPECT_EQ(Encode(8, 1, {-1000.0f, -1000.0f}), (std::vector<uint8_t>{125}))
        << "-2000 / 512 = -3, toward zero";
    // The sides are not truncated first here, or the half would be lost and the result would be
    // 128.
    EXPECT_EQ(As24(Encode(24, 1, {1.0f, 0.5f})), 192) << "(1 + 0.5) * 128";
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
                // The factor runs from -127 to 127, so values stay within 31750 and are not
                // clipped. Rounding to whole steps leaves what the format can hold: at 8 bits
                // 31750 becomes 124 * 256 = 31744.
                const float v =
                    std::trunc((i * 37 % 255 - 127) * 250.0f / format.step) * format.step;
                // Equal sides let the mono average return the same value, so one comparison serves
                // both channel counts.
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
