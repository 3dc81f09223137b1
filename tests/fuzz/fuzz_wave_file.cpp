// Wave headers and the reader on arbitrary bytes: no crash, no read outside the file, no
// allocation beyond the fixed buffers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/wave/wave_file_reader.h"
#include "core/wave/wave_format_info.h"
#include "core/wave/wave_header.h"
#include "tests/fuzz/fuzz_file.h"

using namespace orvando;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteSource source = [&](uint64_t offset, void* buffer, size_t bytes) -> size_t {
        if (offset >= size) return 0;
        const size_t n = std::min<uint64_t>(bytes, size - offset);
        std::memcpy(buffer, data + offset, n);
        return n;
    };
    WaveHeader header;
    ParseWaveHeader(source, size, false, &header);
    if (!ParseWaveHeader(source, size, true, &header)) return 0;
    // The frames claimed must be held by the input.
    const uint64_t align = uint64_t(header.format.bitsPerSample / 8) * header.format.channels;
    if (header.dataOffset + header.frames * align > size) std::abort();

    const std::string& path = FuzzInputFile(data, size);
    WaveFormatInfo info;
    try {
        info.LoadWaveFormat(path, nullptr);
    } catch (...) {
    }
    WaveFileReader reader;
    if (!reader.Open(path, nullptr)) return 0;
    const uint32_t frames = reader.GetFrames();
    for (uint32_t position : {0u, frames / 2, frames > 0 ? frames - 1 : 0u, frames, frames + 7}) {
        uint32_t count = kBlockFrames;
        reader.ReadFrames(position, &count);
        count = 100;
        reader.ReadRaw(position, &count);
        std::vector<int16_t> pcm(2 * 300);
        reader.ReadForPlay(position, 300, pcm.data());
    }
    return 0;
}
