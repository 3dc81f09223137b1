/*
 * Fills a document's format record from the header of a wave file, or sets it to the defaults of a
 * new document.
 */
#include "core/wave/wave_format_info.h"

#include "core/platform/error.h"
#include "core/platform/profile.h"

namespace orvando {

void WaveFormatInfo::Reset() {
    length_ = 0;
    bits_ = 16;
    channels_ = 2;
    rate_ = 0;
}

void WaveFormatInfo::LoadWaveFormat(const std::string& path, const Profile* profile) {
    WaveHeader header;
    if (!ReadWaveHeader(path, &header, true))
        throw OrvandoError("Cannot load for wrong format or file is broken.");
    const WaveFormatBlock& f = header.format;
    if (f.channels != 1 && f.channels != 2) throw OrvandoError("Wave is not mono or stereo.");
    // 32 bits are floats; the message predates them.
    if (BytesPerSample(header.encoding) * 8 != f.bitsPerSample)
        throw OrvandoError("Wave is not 8, 16, 24bit.");
    // Stored after the last check, so an exception leaves the record as it was.
    source_ = f;
    source_.extraSize = 0;
    length_ = header.frames;
    bits_ = f.bitsPerSample;
    channels_ = f.channels;
    rate_ = f.rate;
    // source_ keeps the file's own bits: a 16-bit file then reports 24 from GetBits and 16 in
    // SourceFormat.
    if (profile && profile->GetInt("File", "Always24bit", 0) == 1) bits_ = 24;
}

}  // namespace orvando
