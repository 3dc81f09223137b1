#include "shims/gogo/gogo.h"

#include <lame.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the wave's samples are handed to the encoder as they are read: little-endian only"
#endif

namespace {

constexpr uint32_t kDefaultMode = 2;
constexpr uint32_t kDefaultBitrate = 128;
constexpr size_t kInputBuffer = size_t(1) << 20;

// The encode mode indexes in LAME's terms:
//  0 mono          -> MONO (LAME mixes a stereo input down)
//  1 stereo        -> STEREO
//  2 joint stereo  -> JOINT_STEREO (LAME picks L/R or M/S per frame)
//  3 mid/side      -> JOINT_STEREO with M/S forced on every frame
//  4 dual channel  -> STEREO: LAME writes no dual-channel frames; plain stereo codes the two
//                     channels independently, which is what dual channel is for
bool ApplyMode(lame_t lame, uint32_t mode, int channels) {
    if (channels == 1) return lame_set_mode(lame, MONO) == 0;
    switch (mode) {
        case 0:
            return lame_set_mode(lame, MONO) == 0;
        case 1:
            return lame_set_mode(lame, STEREO) == 0;
        case 2:
            return lame_set_mode(lame, JOINT_STEREO) == 0;
        case 3:
            return lame_set_mode(lame, JOINT_STEREO) == 0 && lame_set_force_ms(lame, 1) == 0;
        case 4:
            return lame_set_mode(lame, STEREO) == 0;
        default:
            return false;
    }
}

bool IsMp3Rate(uint32_t rate) {
    constexpr std::array<uint32_t, 9> rates = {8000,  11025, 12000, 16000, 22050,
                                               24000, 32000, 44100, 48000};
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
}

uint32_t Le(const unsigned char* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

struct WaveShape {
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;
};

// Walks the chunks to "fmt " and "data" and leaves the file at the first sample. The data
// size is trusted only as far as the file goes.
uint32_t ReadWaveHeader(FILE* file, WaveShape& shape) {
    unsigned char riff[12];
    if (std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return MPGE_ERR_FORMAT;
    if (std::fseek(file, 0, SEEK_END) != 0) return MPGE_ERR_READ;
    const long fileSize = std::ftell(file);
    if (fileSize < 0 || std::fseek(file, 12, SEEK_SET) != 0) return MPGE_ERR_READ;
    bool haveFormat = false;
    uint64_t at = 12;
    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8) return MPGE_ERR_FORMAT;
        const uint32_t size = Le(chunk + 4, 4);
        at += 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[40] = {};
            if (size < 16 || std::fread(format, 1, std::min<uint32_t>(size, 40), file) !=
                                 std::min<uint32_t>(size, 40))
                return MPGE_ERR_FORMAT;
            uint32_t tag = Le(format, 2);
            if (tag == 0xFFFE && size >= 26) tag = Le(format + 24, 2);  // extensible: sub-format
            shape.channels = Le(format + 2, 2);
            shape.rate = Le(format + 4, 4);
            const uint32_t blockAlign = Le(format + 12, 2);
            const uint32_t bits = Le(format + 14, 2);
            if (tag != 1 || bits != 16 || (shape.channels != 1 && shape.channels != 2) ||
                blockAlign != 2 * shape.channels || shape.rate == 0)
                return MPGE_ERR_FORMAT;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return MPGE_ERR_FORMAT;
            const uint64_t present = uint64_t(fileSize) > at ? uint64_t(fileSize) - at : 0;
            shape.frames = std::min<uint64_t>(size, present) / (2 * shape.channels);
            return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 ? MPGE_OK : MPGE_ERR_READ;
        }
        at += size + (size & 1);
        if (at >= uint64_t(fileSize) || std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
            return MPGE_ERR_FORMAT;
    }
}

// The encoder of the process: settings from setConfigure, then the open files and LAME.
struct Coder {
    bool initialized = false;
    std::string input;
    std::string output;
    uint32_t mode = kDefaultMode;
    uint32_t bitrate = kDefaultBitrate;
    uint32_t psy = 0;

    FILE* in = nullptr;
    FILE* out = nullptr;
    lame_t lame = nullptr;
    uint32_t channels = 0;
    uint32_t frameSize = 0;  // samples per channel in one MP3 frame
    uint64_t remaining = 0;  // input frames not encoded yet
    uint32_t calls = 0;      // processFrame calls the encoding takes
    bool ready = false;
    bool finished = false;
    std::vector<short> pcm;
    std::vector<unsigned char> mp3;

    void Close() {
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        if (lame) lame_close(lame);
        in = nullptr;
        out = nullptr;
        lame = nullptr;
        ready = false;
        finished = false;
    }

    void Reset() {
        Close();
        *this = Coder();
    }

    bool Write(const unsigned char* bytes, int count) {
        return count >= 0 && std::fwrite(bytes, 1, size_t(count), out) == size_t(count);
    }

    // LAME set up for the settings, or null when it refuses them. Constant bitrate, or when
    // `pinned` an average bitrate held to the same rate above and below: every frame of
    // sound still has that bitrate, but the info tag goes into a frame of LAME's own, larger
    // rate, where it always fits.
    lame_t Configure(const WaveShape& shape, bool pinned) const {
        lame_t flags = lame_init();
        if (!flags) return nullptr;
        lame_set_num_channels(flags, int(channels));
        lame_set_in_samplerate(flags, int(shape.rate));
        // A rate MP3 has stays as it is, so the decoded wave has the frames of this one;
        // LAME resamples any other to a rate of its choice.
        lame_set_out_samplerate(flags, IsMp3Rate(shape.rate) ? int(shape.rate) : 0);
        if (pinned) {
            lame_set_VBR(flags, vbr_abr);
            lame_set_VBR_mean_bitrate_kbps(flags, int(bitrate));
            lame_set_VBR_min_bitrate_kbps(flags, int(bitrate));
            lame_set_VBR_max_bitrate_kbps(flags, int(bitrate));
            lame_set_VBR_hard_min(flags, 1);
        } else {
            lame_set_brate(flags, int(bitrate));
        }
        lame_set_quality(flags, psy ? 2 : 5);
        lame_set_bWriteVbrTag(flags, 1);
        lame_set_write_id3tag_automatic(flags, 0);
        if (!ApplyMode(flags, mode, int(channels)) || lame_init_params(flags) < 0) {
            lame_close(flags);
            return nullptr;
        }
        return flags;
    }

    // Whether LAME's tag fits into a frame of the constant bitrate: it needs the header, the
    // side information and 156 bytes, and LAME drops it silently where they do not fit (from
    // 56 kbit/s down at 44.1 kHz), which would leave the decoder without the exact length.
    static bool TagFits(lame_t flags) {
        const int version = lame_get_version(flags);  // 1 for MPEG-1, 0 or 2 for MPEG-2 and 2.5
        const bool mono = lame_get_mode(flags) == MONO;
        const int sideInfo = version == 1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
        const int frameBytes = (version == 1 ? 144000 : 72000) * lame_get_brate(flags) /
                               lame_get_out_samplerate(flags);
        return frameBytes >= sideInfo + 156;
    }

    uint32_t Detect() {
        if (!initialized || ready || input.empty() || output.empty()) return MPGE_ERR_STATE;
        in = std::fopen(input.c_str(), "rb");
        if (!in) return MPGE_ERR_INPUT;
        WaveShape shape;
        if (const uint32_t error = ReadWaveHeader(in, shape)) {
            Close();
            return error;
        }
        std::setvbuf(in, nullptr, _IOFBF, kInputBuffer);
        channels = shape.channels;
        lame = Configure(shape, false);
        if (lame && !TagFits(lame)) {
            lame_close(lame);
            lame = Configure(shape, true);
        }
        if (!lame) {
            Close();
            return MPGE_ERR_SETTINGS;
        }
        out = std::fopen(output.c_str(), "wb");
        if (!out) {
            Close();
            return MPGE_ERR_OUTPUT;
        }
        frameSize = uint32_t(lame_get_framesize(lame));
        remaining = shape.frames;
        calls = static_cast<uint32_t>(
            std::min<uint64_t>((remaining + frameSize - 1) / frameSize, UINT32_MAX));
        pcm.resize(size_t(frameSize) * channels);
        mp3.resize(size_t(frameSize) * 5 / 4 + 7200);
        ready = true;
        return MPGE_OK;
    }

    uint32_t ProcessFrame() {
        if (!ready) return MPGE_ERR_STATE;
        if (finished) return MPGE_END;
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(remaining, frameSize));
        if (count) {
            if (std::fread(pcm.data(), 2 * channels, count, in) != count) return MPGE_ERR_READ;
            const int bytes = channels == 2
                                  ? lame_encode_buffer_interleaved(lame, pcm.data(), int(count),
                                                                   mp3.data(), int(mp3.size()))
                                  : lame_encode_buffer(lame, pcm.data(), pcm.data(), int(count),
                                                       mp3.data(), int(mp3.size()));
            if (bytes < 0) return MPGE_ERR_ENCODE;
            if (!Write(mp3.data(), bytes)) return MPGE_ERR_WRITE;
            remaining -= count;
        }
        if (remaining) return MPGE_OK;
        return Finish();
    }

    // The encoder's delayed frames, then the info tag over the empty frame LAME put first.
    uint32_t Finish() {
        const int bytes = lame_encode_flush(lame, mp3.data(), int(mp3.size()));
        if (bytes < 0) return MPGE_ERR_ENCODE;
        if (!Write(mp3.data(), bytes)) return MPGE_ERR_WRITE;
        std::vector<unsigned char> tag(lame_get_lametag_frame(lame, nullptr, 0));
        if (!tag.empty()) {
            if (lame_get_lametag_frame(lame, tag.data(), tag.size()) != tag.size())
                return MPGE_ERR_ENCODE;
            if (std::fseek(out, 0, SEEK_SET) != 0 || !Write(tag.data(), int(tag.size())))
                return MPGE_ERR_WRITE;
        }
        if (std::fflush(out) != 0) return MPGE_ERR_WRITE;
        finished = true;
        return MPGE_END;
    }
};

Coder coder;

}  // namespace

extern "C" {

MPGE_EXPORT uint32_t MPGE_initializeWork(void) {
    coder.Reset();
    coder.initialized = true;
    return MPGE_OK;
}

MPGE_EXPORT uint32_t MPGE_setConfigure(uint32_t item, uint32_t value, const void* pointer) {
    if (!coder.initialized || coder.ready) return MPGE_ERR_STATE;
    switch (item) {
        case MPGE_INPUTFILE:
        case MPGE_OUTPUTFILE:
            if (!pointer) return MPGE_ERR_ITEM;
            (item == MPGE_INPUTFILE ? coder.input : coder.output) =
                static_cast<const char*>(pointer);
            return MPGE_OK;
        case MPGE_ENCODEMODE:
            if (value > 4) return MPGE_ERR_ITEM;
            coder.mode = value;
            return MPGE_OK;
        case MPGE_BITRATE:
            if (value < 8 || value > 320) return MPGE_ERR_ITEM;
            coder.bitrate = value;
            return MPGE_OK;
        case MPGE_USEPSY:
            coder.psy = value ? 1 : 0;
            return MPGE_OK;
        default:
            return MPGE_ERR_ITEM;
    }
}

MPGE_EXPORT uint32_t MPGE_getConfigure(uint32_t item, void* out) {
    if (!out) return MPGE_ERR_ITEM;
    uint32_t value = 0;
    switch (item) {
        case MPGE_ENCODEMODE:
            value = coder.mode;
            break;
        case MPGE_BITRATE:
            value = coder.bitrate;
            break;
        case MPGE_USEPSY:
            value = coder.psy;
            break;
        case MPGE_FRAMES:
            if (!coder.ready) return MPGE_ERR_STATE;
            value = coder.calls;
            break;
        default:
            return MPGE_ERR_ITEM;
    }
    std::memcpy(out, &value, sizeof value);
    return MPGE_OK;
}

MPGE_EXPORT uint32_t MPGE_detectConfigure(void) {
    return coder.Detect();
}

MPGE_EXPORT uint32_t MPGE_processFrame(void) {
    return coder.ProcessFrame();
}

MPGE_EXPORT uint32_t MPGE_closeCoder(void) {
    coder.Close();
    return MPGE_OK;
}

MPGE_EXPORT uint32_t MPGE_endCoder(void) {
    coder.Reset();
    return MPGE_OK;
}

MPGE_EXPORT uint32_t MPGE_getVersion(uint32_t* code, char* text) {
    if (code) *code = 0x100;
    if (text) std::snprintf(text, 260, "libgogo 1.0 over LAME %s", get_lame_version());
    return MPGE_OK;
}

MPGE_EXPORT uint32_t MPGE_getUnitStates(uint32_t* units) {
    if (units) *units = 0;
    return MPGE_OK;
}

}  // extern "C"
