/*
 * Writes and reads integers, doubles and length-prefixed strings as a flat byte sequence, low byte
 * first whatever the machine's own order. The writer appends to a growing buffer. On the reading
 * side everything goes through Take, which checks the bounds and moves the position, and a failed
 * read makes the following ones fail as well.
 */
#include "core/platform/archive.h"

#include <cstring>
#include <stdexcept>

namespace orvando {

namespace {

constexpr uint8_t kLongerLength8 = 0xFF;
constexpr uint16_t kLongerLength16 = 0xFFFF;
// 0xFFFE is never written as a 16-bit length: the old framework used it to mark wide text.
constexpr uint16_t kLargest16 = 0xFFFD;

}  // namespace

// 0x1234 becomes the bytes 34 12; the casts keep just the low eight bits.
void ArchiveWriter::Put16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

void ArchiveWriter::Put32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<uint8_t>(value >> shift));
}

void ArchiveWriter::Int32(int32_t value) {
    Put32(static_cast<uint32_t>(value));
}

void ArchiveWriter::UInt32(uint32_t value) {
    Put32(value);
}

// The bit pattern is stored, low half first, so the value comes back exactly, including NaN
// payloads and negative zero.
void ArchiveWriter::Double(double value) {
    static_assert(sizeof(double) == 8);
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put32(static_cast<uint32_t>(bits));
    Put32(static_cast<uint32_t>(bits >> 32));
}

void ArchiveWriter::String(const std::string& value) {
    const size_t n = value.size();
    // A length of 0xFFFFFFFF is refused because the reader takes that value as an announcement of
    // a longer form.
    if (n >= 0xFFFFFFFFu) throw std::length_error("string too long for an archive");
    // The shortest prefix that fits is used: length 254 is the single byte FE, 300 is FF 2C 01,
    // and 65,534 is FF FF FF followed by the four bytes FE FF 00 00.
    if (n < kLongerLength8) {
        bytes_.push_back(static_cast<uint8_t>(n));
    } else {
        bytes_.push_back(kLongerLength8);
        if (n <= kLargest16) {
            Put16(static_cast<uint16_t>(n));
        } else {
            Put16(kLongerLength16);
            Put32(static_cast<uint32_t>(n));
        }
    }
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

bool ArchiveReader::Fail() {
    ok_ = false;
    return false;
}

bool ArchiveReader::Take(size_t bytes, const uint8_t** start) {
    // Comparing with what remains, rather than adding to the position, keeps a huge length from
    // wrapping past the check.
    if (!ok_ || bytes > Remaining()) return Fail();
    *start = data_ + position_;
    position_ += bytes;
    return true;
}

bool ArchiveReader::Get8(uint8_t* value) {
    const uint8_t* p;
    if (!Take(1, &p)) return false;
    *value = p[0];
    return true;
}

bool ArchiveReader::Get16(uint16_t* value) {
    const uint8_t* p;
    if (!Take(2, &p)) return false;
    *value = static_cast<uint16_t>(p[0] | p[1] << 8);
    return true;
}

bool ArchiveReader::Get32(uint32_t* value) {
    const uint8_t* p;
    if (!Take(4, &p)) return false;
    *value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

bool ArchiveReader::Int32(int32_t* value) {
    uint32_t bits;
    if (!Get32(&bits)) return false;
    *value = static_cast<int32_t>(bits);
    return true;
}

bool ArchiveReader::UInt32(uint32_t* value) {
    return Get32(value);
}

bool ArchiveReader::Double(double* value) {
    uint32_t low, high;
    // If the second half is missing, the position returns to before the first, so a failed read
    // consumes nothing.
    const size_t start = position_;
    if (!Get32(&low) || !Get32(&high)) {
        position_ = start;
        return false;
    }
    const uint64_t bits = uint64_t(high) << 32 | low;
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool ArchiveReader::String(std::string* value) {
    // Several reads make up one string, so a failure at any of them rewinds to the start of the
    // prefix.
    const size_t start = position_;
    const auto failAt = [&] {
        position_ = start;
        return Fail();
    };
    uint8_t n8;
    if (!Get8(&n8)) return failAt();
    size_t n = n8;
    if (n8 == kLongerLength8) {
        uint16_t n16;
        if (!Get16(&n16)) return failAt();
        n = n16;
        if (n16 == kLongerLength16) {
            uint32_t n32;
            // 0xFFFFFFFF would announce a 64-bit length: no file of ours is that long.
            if (!Get32(&n32) || n32 == 0xFFFFFFFFu) return failAt();
            n = n32;
        }
    }
    const uint8_t* p;
    // The announced length is checked against the remaining bytes before assign allocates, and the
    // caller's string is untouched on failure.
    if (!Take(n, &p)) return failAt();
    value->assign(reinterpret_cast<const char*>(p), n);
    return true;
}

}  // namespace orvando
