/*
 * Pins down the byte format that ArchiveWriter produces and ArchiveReader takes back, both as
 * exact bytes and as round trips. Numbers are little-endian, and strings are raw bytes behind a
 * length prefix that grows with the length. Values have to be read in the order they were written,
 * since the tests show no type tags between them. Each read reports success and stores through a
 * pointer; a failed one leaves the output alone and puts the reader in a failed state that lasts.
 */
#include "core/platform/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orvando {
namespace {

using Bytes = std::vector<uint8_t>;

// Archives one string on its own, so the result is just the length prefix followed by the text.
Bytes Written(const std::string& text) {
    ArchiveWriter archive;
    archive.String(text);
    return archive.Bytes();
}

TEST(ArchiveTest, NumbersAreLittleEndian) {
    ArchiveWriter archive;
    archive.Int32(-2);
    archive.UInt32(0x11223344u);
    archive.Double(1.0);
    // In two's complement −2 is 0xFFFFFFFE, stored low byte first. The double 1.0 is
    // 0x3FF0000000000000, so its only nonzero bytes, F0 and 3F, come last.
    EXPECT_EQ(archive.Bytes(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, 0,
                                      0, 0xF0, 0x3F}));

    ArchiveReader reader(archive.Bytes());
    int32_t i = 0;
    uint32_t u = 0;
    double d = 0;
    EXPECT_TRUE(reader.Int32(&i));
    EXPECT_TRUE(reader.UInt32(&u));
    EXPECT_TRUE(reader.Double(&d));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(u, 0x11223344u);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(reader.Remaining(), 0u);
    EXPECT_TRUE(reader.Ok());
}

TEST(ArchiveTest, ExtremeNumbersComeBackAsWritten) {
    // 2.3 has no exact binary form, so getting an equal value back means the double was not
    // rounded or passed through text.
    const double doubles[] = {-0.0,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::infinity(),
                              2.3,
                              -2.3};
    ArchiveWriter archive;
    archive.Int32(std::numeric_limits<int32_t>::min());
    archive.UInt32(std::numeric_limits<uint32_t>::max());
    for (double d : doubles)
        archive.Double(d);
    archive.Double(std::nan(""));

    ArchiveReader reader(archive.Bytes());
    int32_t i = 0;
    uint32_t u = 0;
    ASSERT_TRUE(reader.Int32(&i));
    ASSERT_TRUE(reader.UInt32(&u));
    EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(u, std::numeric_limits<uint32_t>::max());
    for (double expected : doubles) {
        double d = 0;
        ASSERT_TRUE(reader.Double(&d));
        EXPECT_EQ(d, expected);
        // −0.0 compares equal to 0.0, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(d), std::signbit(expected));
    }
    double nan = 0;
    ASSERT_TRUE(reader.Double(&nan));
    // NaN is unequal even to itself, which is why it stays out of the array and its comparison.
    EXPECT_TRUE(std::isnan(nan));
}

TEST(ArchiveTest, StringLengthTakesOneThreeOrSevenBytes) {
    // Lengths up to 254 fit in one byte. 0xFF announces a 16-bit length, and 0xFFFF in that place
    // announces a 32-bit one, so 255 already needs three bytes and 256 is FF 00 01.
    const struct {
        size_t length;
        Bytes head;
    } cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        // 0xFFFE once marked wide text, so from there on the 32-bit form is used.
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        const std::string text(c.length, 'x');
        const Bytes bytes = Written(text);
        // This has to stop the test on a mismatch, because the next line slices off the head and
        // would run past the end of a shorter result.
        ASSERT_EQ(bytes.size(), c.head.size() + c.length) << c.length;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(c.head.size())), c.head) << c.length;

        ArchiveReader reader(bytes);
        std::string back;
        EXPECT_TRUE(reader.String(&back)) << c.length;
        EXPECT_EQ(back, text) << c.length;
        EXPECT_EQ(reader.Remaining(), 0u) << c.length;
    }
}

TEST(ArchiveTest, StringsKeepTheirBytes) {
    // The text mixes multi-byte UTF-8, a zero byte and a byte that is not valid UTF-8; the length
    // counts bytes, and none of them ends or alters the string.
    const std::string text = std::string("/home/あ/Skin/back.bmp") + '\0' + "\xFF";
    const Bytes bytes = Written(text);
    ArchiveReader reader(bytes);
    std::string back;
    ASSERT_TRUE(reader.String(&back));
    EXPECT_EQ(back, text);
}

TEST(ArchiveTest, LongerLengthFormsAreReadEvenForShortStrings) {
    // Other writers may use a longer form than needed.
    const Bytes cases[] = {
        {0xFF, 0x02, 0x00, 'a', 'b'},
        {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'a', 'b'},
        {0xFF, 0xFE, 0xFF},  // too short for its 16-bit length of 0xFFFE
    };
    // Only the first two cases hold a complete string; the third is checked for failure below.
    for (size_t i = 0; i < 2; ++i) {
        ArchiveReader reader(cases[i]);
        std::string back;
        EXPECT_TRUE(reader.String(&back)) << i;
        EXPECT_EQ(back, "ab") << i;
    }
    ArchiveReader reader(cases[2]);
    std::string back;
    EXPECT_FALSE(reader.String(&back));
}

TEST(ArchiveTest, ShortOrMalformedDataFailsWithoutTouchingTheOutput) {
    const struct {
        const char* what;
        Bytes bytes;
    } strings[] = {
        {"nothing", {}},
        {"length beyond the data", {0x05, 'a', 'b'}},
        {"16-bit length cut", {0xFF, 0x10}},
        {"16-bit length beyond the data", {0xFF, 0x00, 0x01, 'a'}},
        {"32-bit length cut", {0xFF, 0xFF, 0xFF, 0x01, 0x00}},
        {"32-bit length beyond the data", {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 'a'}},
        {"64-bit length announced", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const auto& c : strings) {
        ArchiveReader reader(c.bytes);
        std::string out = "kept";
        EXPECT_FALSE(reader.String(&out)) << c.what;
        EXPECT_EQ(out, "kept") << c.what;
        EXPECT_FALSE(reader.Ok()) << c.what;
        // The prefix counts as unread too: after the cut length {0xFF, 0x10} both bytes remain.
        EXPECT_EQ(reader.Remaining(), c.bytes.size()) << c.what;
    }

    // Each buffer is one byte short of its number: 3 of 4 for the int, 7 of 8 for the double.
    const Bytes three = {1, 2, 3};
    ArchiveReader forInt(three);
    int32_t i = 7;
    EXPECT_FALSE(forInt.Int32(&i));
    EXPECT_EQ(i, 7);
    const Bytes seven = {1, 2, 3, 4, 5, 6, 7};
    ArchiveReader forDouble(seven);
    double d = 7;
    EXPECT_FALSE(forDouble.Double(&d));
    EXPECT_EQ(d, 7);
    EXPECT_EQ(forDouble.Remaining(), 7u);
}

TEST(ArchiveTest, AFailedReadFailsEveryLaterRead) {
    // An int cut short, then bytes that would read as a string of length 0.
    const Bytes bytes = {0x01, 0x00};
    ArchiveReader reader(bytes);
    uint32_t u = 0;
    EXPECT_FALSE(reader.UInt32(&u));
    std::string s = "kept";
    // Taken alone, 01 00 is a valid string of one zero byte, so this read can fail only because
    // the earlier failure sticks.
    EXPECT_FALSE(reader.String(&s));
    EXPECT_EQ(s, "kept");
    EXPECT_FALSE(reader.Ok());
}

TEST(ArchiveTest, ReaderStopsAtItsOwnSize) {
    // A reader over the first bytes of a buffer never looks beyond them.
    const Bytes buffer = {0x03, 'a', 'b', 'c'};
    // The prefix promises three characters but the reader is given only two of them; the 'c' lies
    // in memory just past its end.
    ArchiveReader reader(buffer.data(), 3);
    std::string s;
    EXPECT_FALSE(reader.String(&s));
}

}  // namespace
}  // namespace orvando
