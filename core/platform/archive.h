#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvando {

// The byte form of the old framework's archive, in which preset and customize set files are
// kept: integers are 32-bit little-endian, doubles 8-byte IEEE little-endian, and a string
// is its length followed by its bytes (UTF-8 here) without a terminator. The length is one
// byte below 255; otherwise 0xFF and a 16-bit length; from 0xFFFE on 0xFF, 0xFFFF and a
// 32-bit length.
class ArchiveWriter {
  public:
    void Int32(int32_t value);
    void UInt32(uint32_t value);
    void Double(double value);
    // Throws std::length_error for a string of 4 GiB or more, which the form cannot hold.
    void String(const std::string& value);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

  private:
    void Put16(uint16_t value);
    void Put32(uint32_t value);

    std::vector<uint8_t> bytes_;
};

// Reads that form from bytes it does not own (they must outlive the reader). A read that
// would run past the end, or meets a malformed length, returns false, leaves its output
// alone and fails every later read too, so a caller may read a whole record and test once.
class ArchiveReader {
  public:
    ArchiveReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ArchiveReader(const std::vector<uint8_t>& bytes)
        : ArchiveReader(bytes.data(), bytes.size()) {}

    bool Int32(int32_t* value);
    bool UInt32(uint32_t* value);
    bool Double(double* value);
    bool String(std::string* value);

    // Bytes not read yet.
    size_t Remaining() const { return size_ - position_; }
    // False once a read has failed.
    bool Ok() const { return ok_; }

  private:
    bool Take(size_t bytes, const uint8_t** start);
    bool Get8(uint8_t* value);
    bool Get16(uint16_t* value);
    bool Get32(uint32_t* value);
    bool Fail();

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace orvando
