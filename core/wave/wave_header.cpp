/*
 * Reads and builds the RIFF header of wave files. ParseWaveHeader takes bytes through a
 * ByteSource, finds the fmt and data chunks with FindChunk, and turns format tag and bits into a
 * SampleEncoding through EncodingOf. ReadWaveHeader feeds it from a file, and IsPcmWave asks it
 * about the format alone. MakeWaveHeader goes the other way, with a fixed 44-byte layout that the
 * same parser can read back.
 */
#include "core/wave/wave_header.h"

#include <cstring>

#include "core/platform/file.h"

namespace orvando {
namespace {

// Put together low byte first, whatever the byte order of the machine: the bytes 44 AC give
// 0xAC44, or 44,100.
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (uint32_t(Get16(p + 2)) << 16);
}

// The casts drop the higher bits, which lets Put32 pass its whole value for the low half.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

struct Chunk {
    uint64_t bodyOffset;
    uint32_t size;
};

// The first chunk with this id from the start of the RIFF body; sizes are not trusted, only
// walked, so a lying size ends the search instead of reading outside the stream.
bool FindChunk(const ByteSource& source, uint64_t end, const char* id, Chunk* chunk) {
    uint64_t pos = 12;
    uint8_t head[8];
    while (pos + 8 <= end) {
        if (source(pos, head, 8) != 8) return false;
        const uint32_t size = Get32(head + 4);
        if (std::memcmp(head, id, 4) == 0) {
            *chunk = {pos + 8, size};
            return true;
        }
        // An odd-sized chunk is followed by a pad byte: a body of 5 bytes takes 14 with its head.
        // The sum is 64-bit, so a huge size moves pos past the end instead of wrapping back.
        pos += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

// The GUIDs of the extensible format end with this; their first two bytes are the format tag.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The encoding of a format, or false when the program cannot read its samples.
bool EncodingOf(uint16_t tag, uint16_t bits, SampleEncoding* encoding) {
    if (tag == kFormatPcm) {
        switch (bits) {
            case 8:
                *encoding = SampleEncoding::UInt8;
                return true;
            case 16:
                *encoding = SampleEncoding::Int16;
                return true;
            case 24:
                *encoding = SampleEncoding::Int24;
                return true;
            // Plain PCM with 32 bits is what MakeWaveHeader writes for float samples;
            // ParseWaveHeader changes this to Int32 for the extensible format.
            case 32:
                *encoding = SampleEncoding::Float16;
                return true;
            default:
                *encoding = SampleEncoding::Int16;
                return true;  // refused later by bits
        }
    }
    if (tag == kFormatFloat) {
        *encoding = SampleEncoding::FloatUnit;
        return true;
    }
    return false;
}

}  // namespace

bool ParseWaveHeader(const ByteSource& source, uint64_t size, bool wantData, WaveHeader* header) {
    *header = WaveHeader{};
    uint8_t riff[12];
    if (size < 12 || source(0, riff, 12) != 12) return false;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return false;
    // A crashed recording or a streamed file may claim any RIFF size: the file decides.
    const uint64_t end = size;

    Chunk fmt{};
    if (!FindChunk(source, end, "fmt ", &fmt) || fmt.size < 16) return false;
    uint8_t f[40] = {};
    // The GUID lies in bytes 24 to 39, so a block shorter than 40 is read as its 16 basic bytes.
    const size_t fmtBytes = fmt.size >= 40 ? 40 : 16;
    if (source(fmt.bodyOffset, f, fmtBytes) != fmtBytes) return false;
    WaveFormatBlock& format = header->format;
    format.formatTag = Get16(f);
    format.channels = Get16(f + 2);
    format.rate = Get32(f + 4);
    format.averageBytesPerSecond = Get32(f + 8);
    format.blockAlign = Get16(f + 12);
    format.bitsPerSample = Get16(f + 14);

    uint16_t tag = format.formatTag;
    // The local tag becomes the GUID's, while format.formatTag keeps the extensible value that the
    // Int32 test below needs.
    if (tag == kFormatExtensible && fmtBytes == 40 && std::memcmp(f + 26, kGuidTail, 14) == 0) {
        tag = Get16(f + 24);
    }
    header->readable = EncodingOf(tag, format.bitsPerSample, &header->encoding);
    if (header->readable && tag == kFormatPcm && format.formatTag == kFormatExtensible &&
        format.bitsPerSample == 32) {
        header->encoding = SampleEncoding::Int32;
    }
    // Without wantData an unreadable format still gives true; the caller has to look at readable.
    if (!wantData) return true;
    if (!header->readable) return false;

    Chunk data{};
    if (!FindChunk(source, end, "data", &data)) return false;
    header->dataOffset = data.bodyOffset;
    // A data chunk that claims 4 GB in a file of 1,044 bytes, with its body at 44, is cut to 1,000
    // bytes: 250 frames of 16-bit stereo.
    const uint64_t held = end > data.bodyOffset ? end - data.bodyOffset : 0;
    const uint64_t bytes = data.size < held ? data.size : held;
    // Computed from bits and channels, not from the blockAlign field. With no channels or fewer
    // than 8 bits it is 0, and frames becomes 0 instead of dividing by it.
    const uint32_t align = uint32_t(format.bitsPerSample / 8) * format.channels;
    header->frames = align ? static_cast<uint32_t>(bytes / align) : 0;
    return true;
}

bool ReadWaveHeader(const std::string& path, WaveHeader* header, bool wantData) {
    File file;
    if (!file.Open(path, File::Mode::Read)) return false;
    ByteSource source = [&file](uint64_t offset, void* buffer, size_t bytes) {
        return file.ReadAt(offset, buffer, bytes);
    };
    return ParseWaveHeader(source, file.Size(), wantData, header);
}

bool IsPcmWave(const std::string& path) {
    WaveHeader header;
    // Float files count too, since readable covers both tags EncodingOf accepts.
    return ReadWaveHeader(path, &header, false) && header.readable;
}

std::array<uint8_t, 44> MakeWaveHeader(uint32_t rate, uint32_t bits, uint32_t channels,
                                       uint32_t frames) {
    std::array<uint8_t, 44> h{};
    const uint32_t align = channels * (bits / 8);
    // A 32-bit product that wraps for results over 4 GB; BeginFile refuses such totals before it
    // calls this.
    const uint32_t dataBytes = frames * align;
    std::memcpy(h.data(), "RIFF", 4);
    Put32(h.data() + 4, dataBytes + 36);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    Put32(h.data() + 16, 16);
    Put16(h.data() + 20, kFormatPcm);
    Put16(h.data() + 22, channels);
    Put32(h.data() + 24, rate);
    Put32(h.data() + 28, align * rate);
    Put16(h.data() + 32, align);
    Put16(h.data() + 34, bits);
    std::memcpy(h.data() + 36, "data", 4);
    Put32(h.data() + 40, dataBytes);
    return h;
}

}  // namespace orvando
