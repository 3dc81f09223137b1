#pragma once

#include <cstdint>
#include <string>

#include "core/wave/wave_header.h"

namespace orvando {

class Profile;

// The format record of a document: the length of the current version and the format in
// which the program writes new versions and saves.
class WaveFormatInfo {
  public:
    virtual ~WaveFormatInfo() = default;

    virtual void SetLength(uint32_t frames) { length_ = frames; }
    virtual uint32_t GetLength() const { return length_; }
    virtual uint32_t GetBits() const { return bits_; }
    virtual uint32_t GetChannels() const { return channels_; }
    virtual uint32_t GetRate() const { return rate_; }

    // Set Out Format: the bits and channels of the next version written.
    void SetOutFormat(uint32_t bits, uint32_t channels) {
        bits_ = bits;
        channels_ = channels;
    }

    // A new document: length 0, 16 bits, stereo, rate 0.
    void Reset();

    // Takes the format of `path`: length, bits, channels, rate and its format block; with
    // setting File/Always24bit = 1 the output bits become 24. Raises OrvandoError with
    // "Cannot load for wrong format or file is broken.", "Wave is not mono or stereo." or
    // "Wave is not 8, 16, 24bit.".
    void LoadWaveFormat(const std::string& path, const Profile* profile);

    const WaveFormatBlock& SourceFormat() const { return source_; }

  private:
    uint32_t length_ = 0;
    uint32_t bits_ = 16;
    uint32_t channels_ = 2;
    uint32_t rate_ = 0;
    WaveFormatBlock source_;
};

}  // namespace orvando
