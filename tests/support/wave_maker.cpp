/*
 * Assembles wave files in memory from a WaveLayout and encoded samples, and reads simple ones
 * back. The Put helpers append little-endian fields to a string, MakeWave builds the chunks with
 * them, and the Write functions add the usual 16-bit stereo or mono cases on top. The staircase
 * gives each frame a value computable from its index, so a test can tell which frame it is looking
 * at.
 */
#include "tests/support/wave_maker.h"

#include <cstring>
#include <stdexcept>

#include "tests/support/test_env.h"

namespace orvando::test {
namespace {

void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
// An odd body gets a zero byte after it that the size leaves out: 3 bytes are stored as size 3
// followed by 4 bytes.
void PutChunk(std::string& s, const std::string& id, const std::string& body) {
    s += id.substr(0, 4);
    Put32(s, static_cast<uint32_t>(body.size()));
    s += body;
    if (body.size() % 2) s.push_back('\0');
}

}  // namespace

std::string EncodeInt16(const std::vector<int16_t>& samples) {
    std::string s;
    for (int16_t v : samples)
        Put16(s, static_cast<uint16_t>(v));
    return s;
}

std::string EncodeFloat(const std::vector<float>& samples) {
    std::string s(samples.size() * 4, '\0');
    if (!s.empty()) std::memcpy(s.data(), samples.data(), s.size());
    return s;
}

// Keeps the low 24 bits in two's complement: -2 becomes FE FF FF.
std::string EncodeInt24(const std::vector<int32_t>& samples) {
    std::string s;
    for (int32_t v : samples) {
        auto u = static_cast<uint32_t>(v);
        s.push_back(static_cast<char>(u & 0xFF));
        s.push_back(static_cast<char>((u >> 8) & 0xFF));
        s.push_back(static_cast<char>((u >> 16) & 0xFF));
    }
    return s;
}

std::string MakeWave(const WaveLayout& shape, const std::string& sampleBytes) {
    std::string fmt;
    Put16(fmt, shape.formatTag);
    Put16(fmt, shape.channels);
    Put32(fmt, shape.rate);
    // Bytes per frame: 2 channels of 16 bits give 4, and at 44100 Hz a byte rate of 176400.
    uint32_t align = shape.channels * (shape.bits / 8u);
    Put32(fmt, shape.rate * align);
    Put16(fmt, align);
    Put16(fmt, shape.bits);
    // The field counts the extension bytes that follow it: 18 + 22 = 40.
    if (shape.fmtSize >= 18) Put16(fmt, shape.fmtSize >= 40 ? 22 : 0);
    if (shape.fmtSize >= 40) {
        Put16(fmt, shape.bits);                       // valid bits
        Put32(fmt, shape.channels == 1 ? 0x4 : 0x3);  // channel mask
        Put16(fmt, shape.extensibleSubFormat);        // GUID: xxxx0000-0000-0010-8000-00aa00389b71
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.append(reinterpret_cast<const char*>(tail), 14);
    }
    // Cuts or pads to the asked size; a size of 14 drops the bits field.
    fmt.resize(shape.fmtSize, '\0');

    std::string body = shape.formType.substr(0, 4);
    PutChunk(body, "fmt ", fmt);
    for (const auto& [id, chunk] : shape.chunksBeforeData)
        PutChunk(body, id, chunk);
    // Written without PutChunk so that the size can differ from the bytes that follow; an odd
    // length gets no padding here.
    body += "data";
    Put32(body, shape.dataSizeOverride >= 0 ? static_cast<uint32_t>(shape.dataSizeOverride)
                                           : static_cast<uint32_t>(sampleBytes.size()));
    body += sampleBytes;

    std::string file = "RIFF";
    // Counts the bytes really present after this field, even when the data size is overridden.
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

void WriteWave16(const std::string& path, uint16_t channels, uint32_t rate,
                 const std::vector<int16_t>& interleaved) {
    WaveLayout shape;
    shape.channels = channels;
    shape.rate = rate;
    WriteAll(path, MakeWave(shape, EncodeInt16(interleaved)));
}

int16_t StairLeft(uint32_t i) {
    return static_cast<int16_t>(i % 30000);
}
int16_t StairRight(uint32_t i) {
    return static_cast<int16_t>(-static_cast<int32_t>(i % 30000));
}

void WriteStaircase(const std::string& path, uint32_t frames, uint32_t rate) {
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * i] = StairLeft(i);
        s[2 * i + 1] = StairRight(i);
    }
    WriteWave16(path, 2, rate, s);
}

// Each byte turns unsigned before widening; a plain char of 0xFF could otherwise spread its sign
// over the upper bits.
uint32_t Le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t Le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

std::vector<int16_t> ReadWave16(const std::string& path) {
    std::string bytes = ReadAll(path);
    // 44 = 12 for RIFF and form type, 24 for a 16-byte fmt chunk, 8 for the data header.
    if (bytes.size() < 44) throw std::runtime_error("not a wave: " + path);
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
}

}  // namespace orvando::test
