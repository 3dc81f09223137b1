/* sndfile.kfm: opens and saves FLAC, Ogg Vorbis, Opus and AIFF through libsndfile, both ways
 * in one library (GetKfmDataFor). Opening writes a wave of the file's own depth: 8, 16 and
 * 24-bit integers as they are, floats (and 32-bit integers) as 32-bit floats, the lossy
 * codecs as 16 bits, like the MP3 decoder. Saving reads the editor's wave at its own depth
 * (KfmTakesAnyDepth), so that FLAC and AIFF keep every bit. The length in frames is kept
 * exactly both ways: libsndfile takes Opus's pre-skip and the end padding of both Ogg codecs
 * off the granule positions.
 *
 * A damaged or cut-off file is told in a message and leaves no wave behind, so the document
 * keeps what it had; a failed save leaves any file of the target's name as it was. */
#define _GNU_SOURCE

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <sndfile.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/fileformat/kfm_description.h"
#include "sdk/host_window.h"
#include "sdk/kfm_plugin.h"

#define COUNT(array) ((int32_t)(sizeof(array) / sizeof((array)[0])))

/* What the host matches a file's extension against: whole entries, separated by ";". */
static const char kExtensions[] = "flac;ogg;oga;opus;aif;aiff";

enum { kBlockFrames = 4096, kHeaderBytes = 44 };
enum { kWaveFormatPcm = 1, kWaveFormatFloat = 3, kWaveFormatExtensible = 0xFFFE };

/* The formats a wave is saved in, chosen by the target's extension. */
typedef enum Target { kNoTarget, kFlac, kVorbis, kOpus, kAiff } Target;

/* How the samples of a wave are stored. */
typedef enum Encoding {
    kUInt8, /* 8-bit, offset by 128 */
    kInt16,
    kInt24,
    kFloat16,  /* format 1 with 32 bits: the editor's own floats, 32768 = full scale */
    kFloatUnit /* format 3: floats with 1.0 = full scale */
} Encoding;

/* Opus keeps these rates only. */
static const int kOpusRates[] = {8000, 12000, 16000, 24000, 48000};

static const char* const kLevels[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
static const char* const kQualities[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
static const char* const kBitrateTexts[] = {"6",  "12", "16",  "24",  "32",  "48",
                                            "64", "96", "128", "160", "192", "256"};
static const int kBitrates[] = {6, 12, 16, 24, 32, 48, 64, 96, 128, 160, 192, 256};
enum { kDefaultLevel = 5, kDefaultQuality = 4, kDefaultBitrate = 6 /* 64 kbit/s */ };

static KfmData decodeData;
static KfmData encodeData;
static KfmInit received;
/* The direction the host last asked for; Init and Process work in it. */
static int32_t decoding = 1;
/* From Init to Process when saving: the format and the index chosen in its dialog. */
static Target target = kNoTarget;
static int32_t choice;

/* ---- messages ---- */

static void Tell(const char* text) {
    HostShowMessage(received.window, text, HOST_ICON_STOP);
}

/* The file's name without its folder, for messages. */
static const char* NameOf(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

/* libsndfile's texts start with "Error : " in some cases. */
static const char* Reason(SNDFILE* file) {
    const char* text = sf_strerror(file);
    if (strncmp(text, "Error : ", 8) == 0) text += 8;
    return text;
}

static void TellAbout(const char* format, const char* path, const char* detail) {
    char text[1024];
    snprintf(text, sizeof text, format, NameOf(path), detail ? detail : "");
    Tell(text);
}

/* ---- the waves on the editor's side ---- */

static void Put16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

static void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

static uint32_t Get16(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8);
}
static uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

static uint32_t BytesOf(Encoding encoding) {
    switch (encoding) {
        case kUInt8:
            return 1;
        case kInt16:
            return 2;
        case kInt24:
            return 3;
        default:
            return 4;
    }
}

static int IsFloat(Encoding encoding) {
    return encoding == kFloat16 || encoding == kFloatUnit;
}

/* The 44-byte header of a wave; floats are written as format 3, readable everywhere. */
static void MakeHeader(uint8_t* h, Encoding encoding, uint32_t channels, uint32_t rate,
                       uint32_t frames) {
    const uint32_t bytes = BytesOf(encoding);
    const uint32_t align = channels * bytes;
    const uint32_t data = frames * align;
    memcpy(h, "RIFF", 4);
    Put32(h + 4, data + 36);
    memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, IsFloat(encoding) ? kWaveFormatFloat : kWaveFormatPcm);
    Put16(h + 22, channels);
    Put32(h + 24, rate);
    Put32(h + 28, align * rate);
    Put16(h + 32, align);
    Put16(h + 34, bytes * 8);
    memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
}

/* A wave the editor wrote or opened, positioned at its first sample. */
typedef struct WaveInput {
    FILE* file;
    Encoding encoding;
    uint32_t channels;
    uint32_t rate;
    uint32_t frames;
} WaveInput;

/* Opens a wave: format 1 (8, 16, 24 or 32 bits), 3 (32-bit floats) or the extensible form of
 * either, mono or stereo. 0 when it is none of these. */
static int OpenWave(const char* path, WaveInput* wave) {
    memset(wave, 0, sizeof *wave);
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    uint8_t riff[12];
    int haveFormat = 0;
    uint32_t tag = 0, bits = 0;
    if (fread(riff, 1, 12, file) != 12 || memcmp(riff, "RIFF", 4) != 0 ||
        memcmp(riff + 8, "WAVE", 4) != 0)
        goto fail;
    for (;;) {
        uint8_t chunk[8];
        if (fread(chunk, 1, 8, file) != 8) goto fail;
        const uint32_t size = Get32(chunk + 4);
        if (memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t f[40];
            if (size < 16) goto fail;
            const uint32_t take = size < sizeof f ? size : (uint32_t)sizeof f;
            if (fread(f, 1, take, file) != take) goto fail;
            tag = Get16(f);
            wave->channels = Get16(f + 2);
            wave->rate = Get32(f + 4);
            bits = Get16(f + 14);
            if (tag == kWaveFormatExtensible && take >= 26) tag = Get16(f + 24);
            haveFormat = 1;
            if (fseeko(file, (off_t)(size - take + (size & 1)), SEEK_CUR) != 0) goto fail;
        } else if (memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) goto fail;
            break;
        } else if (fseeko(file, (off_t)size + (size & 1), SEEK_CUR) != 0) {
            goto fail;
        }
        if (feof(file)) goto fail;
    }
    if (tag == kWaveFormatPcm && bits == 8)
        wave->encoding = kUInt8;
    else if (tag == kWaveFormatPcm && bits == 16)
        wave->encoding = kInt16;
    else if (tag == kWaveFormatPcm && bits == 24)
        wave->encoding = kInt24;
    else if (tag == kWaveFormatPcm && bits == 32)
        wave->encoding = kFloat16;
    else if (tag == kWaveFormatFloat && bits == 32)
        wave->encoding = kFloatUnit;
    else
        goto fail;
    if (wave->channels < 1 || wave->channels > 2 || wave->rate == 0) goto fail;
    /* The samples the file holds, whatever the data chunk claims. */
    const off_t start = ftello(file);
    if (start < 0 || fseeko(file, 0, SEEK_END) != 0) goto fail;
    const off_t end = ftello(file);
    if (end < start || fseeko(file, start, SEEK_SET) != 0) goto fail;
    const uint64_t frames = (uint64_t)(end - start) / (wave->channels * BytesOf(wave->encoding));
    wave->frames = frames > UINT32_MAX ? UINT32_MAX : (uint32_t)frames;
    wave->file = file;
    return 1;
fail:
    fclose(file);
    return 0;
}

/* Reads up to `frames` frames as left-justified integers (integer waves) or unit floats. */
static uint32_t ReadWave(WaveInput* wave, uint32_t frames, int32_t* ints, float* floats) {
    static uint8_t raw[kBlockFrames * 2 * 4];
    const uint32_t bytes = BytesOf(wave->encoding);
    const size_t got = fread(raw, bytes * wave->channels, frames, wave->file);
    const size_t samples = got * wave->channels;
    for (size_t i = 0; i < samples; ++i) {
        const uint8_t* p = raw + i * bytes;
        switch (wave->encoding) {
            case kUInt8:
                ints[i] = (int32_t)((uint32_t)(p[0] ^ 0x80) << 24);
                break;
            case kInt16:
                ints[i] = (int32_t)(Get16(p) << 16);
                break;
            case kInt24:
                ints[i] = (int32_t)(((uint32_t)p[0] << 8) | ((uint32_t)p[1] << 16) |
                                    ((uint32_t)p[2] << 24));
                break;
            case kFloat16:
            case kFloatUnit: {
                const uint32_t word = Get32(p);
                float value;
                memcpy(&value, &word, sizeof value);
                floats[i] = wave->encoding == kFloat16 ? value * (1.0f / 32768.0f) : value;
                break;
            }
        }
    }
    return (uint32_t)got;
}

/* ---- opening: a foreign file into a wave ---- */

/* The wave's encoding for what the file holds: lossless integers keep their depth. */
static Encoding DecodedEncoding(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return kUInt8;
        case SF_FORMAT_PCM_16:
            return kInt16;
        case SF_FORMAT_PCM_24:
            return kInt24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
            return kFloatUnit;
        default:
            return kInt16;
    }
}

/* An AIFF whose FORM chunk claims more than the file holds was cut off: libsndfile would
 * quietly open the part that is there. */
static int AiffCutOff(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    uint8_t head[12];
    int cut = 0;
    if (fread(head, 1, 12, file) == 12 && memcmp(head, "FORM", 4) == 0 &&
        fseeko(file, 0, SEEK_END) == 0) {
        const uint64_t claimed =
            ((uint64_t)head[4] << 24 | (uint64_t)head[5] << 16 | (uint64_t)head[6] << 8 | head[7]) +
            8;
        const off_t size = ftello(file);
        cut = size >= 0 && claimed > (uint64_t)size;
    }
    fclose(file);
    return cut;
}

/* The Ogg pages' checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first,
 * from 0, without a final inversion. */
static uint32_t OggCrc(uint32_t crc, const uint8_t* bytes, size_t size) {
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = r & 0x80000000u ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
    }
    for (size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

typedef enum OggState { kOggWhole, kOggCutOff, kOggDamaged, kOggNone } OggState;

/* Walks an Ogg file's pages: every one complete and with its checksum, the last one ending
 * its stream. libsndfile would open a cut-off stream as far as it goes, and gives up on some
 * damaged headers without freeing what it took for them. */
static OggState CheckOgg(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return kOggNone;
    static uint8_t page[27 + 255 + 255 * 255];
    OggState state = kOggNone;
    int pages = 0;
    int ended = 0;
    for (;;) {
        const size_t head = fread(page, 1, 27, file);
        if (head == 0) {
            state = pages == 0 ? kOggNone : ended ? kOggWhole : kOggCutOff;
            break;
        }
        if (head < 27 || memcmp(page, "OggS", 4) != 0) {
            state = pages == 0 ? kOggNone : head < 27 ? kOggCutOff : kOggDamaged;
            break;
        }
        const size_t segments = page[26];
        if (fread(page + 27, 1, segments, file) != segments) {
            state = kOggCutOff;
            break;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += page[27 + i];
        const size_t size = 27 + segments + body;
        if (fread(page + 27 + segments, 1, body, file) != body) {
            state = kOggCutOff;
            break;
        }
        const uint32_t stored = Get32(page + 22);
        memset(page + 22, 0, 4);
        if (page[4] != 0 || OggCrc(0, page, size) != stored) {
            state = kOggDamaged;
            break;
        }
        ++pages;
        ended = (page[5] & 0x04) != 0;
    }
    fclose(file);
    return state;
}

/* Whether the file starts as FLAC (after an ID3v2 tag, as some taggers leave), Ogg or AIFF
 * do. libsndfile would guess at anything else, MP3 among it, which stays with the MP3
 * plug-ins. */
static int OursByContent(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    uint8_t head[12] = {0};
    size_t got = fread(head, 1, sizeof head, file);
    if (got >= 10 && memcmp(head, "ID3", 3) == 0) {
        const long tag = 10 + (((long)(head[6] & 0x7f) << 21) | ((long)(head[7] & 0x7f) << 14) |
                               ((long)(head[8] & 0x7f) << 7) | (long)(head[9] & 0x7f));
        got = fseek(file, tag, SEEK_SET) == 0 ? fread(head, 1, 4, file) : 0;
        fclose(file);
        return got == 4 && memcmp(head, "fLaC", 4) == 0;
    }
    fclose(file);
    return (got >= 4 && (memcmp(head, "fLaC", 4) == 0 || memcmp(head, "OggS", 4) == 0)) ||
           (got == 12 && memcmp(head, "FORM", 4) == 0 &&
            (memcmp(head + 8, "AIFF", 4) == 0 || memcmp(head + 8, "AIFC", 4) == 0));
}

/* Opens the foreign file for reading, or tells why it cannot be opened and returns NULL. */
static SNDFILE* OpenForeign(const char* path, SF_INFO* info) {
    memset(info, 0, sizeof *info);
    if (!OursByContent(path)) {
        TellAbout("\"%s\" cannot be opened: %s", path, "it is not a FLAC, Ogg or AIFF file.");
        return NULL;
    }
    switch (CheckOgg(path)) {
        case kOggCutOff:
            TellAbout("\"%s\" ends early: the file is damaged or was not written to its end.", path,
                      NULL);
            return NULL;
        case kOggDamaged:
            TellAbout("\"%s\" is damaged: %s", path, "a page of the Ogg stream fails its check.");
            return NULL;
        default:
            break;
    }
    SNDFILE* file = sf_open(path, SFM_READ, info);
    if (!file) {
        TellAbout("\"%s\" cannot be opened: %s", path, Reason(NULL));
        return NULL;
    }
    const int major = info->format & SF_FORMAT_TYPEMASK;
    /* Without a last page that gives the length, an Ogg stream was cut off. */
    if (info->frames == SF_COUNT_MAX || info->frames < 0 ||
        (major == SF_FORMAT_AIFF && AiffCutOff(path))) {
        TellAbout("\"%s\" ends early: the file is damaged or was not written to its end.", path,
                  NULL);
    } else if (info->channels < 1 || info->channels > 2) {
        char detail[32];
        snprintf(detail, sizeof detail, "%d", info->channels);
        TellAbout("\"%s\" has %s channels: only mono and stereo files can be opened.", path,
                  detail);
    } else if (info->samplerate <= 0) {
        TellAbout("\"%s\" cannot be opened: it gives no sample rate.", path, NULL);
    } else if ((uint64_t)info->frames * (uint64_t)info->channels *
                       BytesOf(DecodedEncoding(info->format)) >
                   (uint64_t)UINT32_MAX - kHeaderBytes ||
               (uint64_t)info->frames > UINT32_MAX) {
        TellAbout("\"%s\" is too long to open as a wave file.", path, NULL);
    } else {
        return file;
    }
    sf_close(file);
    return NULL;
}

/* Converts a block of samples read from libsndfile into the wave's bytes. */
static void EncodeBlock(Encoding encoding, const int32_t* ints, const float* floats, size_t samples,
                        uint8_t* out) {
    for (size_t i = 0; i < samples; ++i) {
        switch (encoding) {
            case kUInt8:
                out[i] = (uint8_t)(((uint32_t)ints[i] >> 24) ^ 0x80);
                break;
            case kInt16:
                Put16(out + 2 * i, (uint32_t)ints[i] >> 16);
                break;
            case kInt24: {
                const uint32_t v = (uint32_t)ints[i] >> 8;
                out[3 * i] = (uint8_t)v;
                out[3 * i + 1] = (uint8_t)(v >> 8);
                out[3 * i + 2] = (uint8_t)(v >> 16);
                break;
            }
            default: {
                uint32_t word;
                memcpy(&word, &floats[i], sizeof word);
                Put32(out + 4 * i, word);
                break;
            }
        }
    }
}

/* The lossy codecs decode to floats; the wave takes them rounded and clipped to 16 bits. */
static void RoundTo16(const float* floats, size_t samples, int32_t* ints) {
    for (size_t i = 0; i < samples; ++i) {
        float v = floats[i] * 32768.0f;
        if (!(v > -32768.0f)) v = -32768.0f; /* also NaN */
        if (v > 32767.0f) v = 32767.0f;
        ints[i] = (int32_t)((uint32_t)(int32_t)lrintf(v) << 16);
    }
}

static int32_t Decode(void) {
    SF_INFO info;
    SNDFILE* in = OpenForeign(received.inputPath, &info);
    if (!in) return 1;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const Encoding encoding = DecodedEncoding(info.format);
    const int exactIntegers =
        encoding != kFloatUnit && (subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 ||
                                   subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_24);
    const uint32_t channels = (uint32_t)info.channels;
    const uint32_t total = (uint32_t)info.frames;
    FILE* out = fopen(received.outputPath, "wb");
    if (!out) {
        TellAbout("\"%s\" cannot be written: %s", received.outputPath, strerror(errno));
        sf_close(in);
        return 1;
    }
    static int32_t ints[kBlockFrames * 2];
    static float floats[kBlockFrames * 2];
    static uint8_t bytes[kBlockFrames * 2 * 4];
    uint8_t header[kHeaderBytes];
    MakeHeader(header, encoding, channels, (uint32_t)info.samplerate, total);
    int ok = fwrite(header, 1, sizeof header, out) == sizeof header;
    uint32_t done = 0;
    while (ok && done < total) {
        const uint32_t want = total - done < kBlockFrames ? total - done : kBlockFrames;
        sf_count_t got;
        if (exactIntegers) {
            got = sf_readf_int(in, ints, want);
        } else {
            got = sf_readf_float(in, floats, want);
            if (encoding != kFloatUnit && got > 0) RoundTo16(floats, (size_t)got * channels, ints);
        }
        if (got <= 0) break;
        EncodeBlock(encoding, ints, floats, (size_t)got * channels, bytes);
        const size_t size = (size_t)got * channels * BytesOf(encoding);
        ok = fwrite(bytes, 1, size, out) == size;
        done += (uint32_t)got;
        HostPost(received.window, HOST_COMMAND_PROGRESS, (int64_t)done * 100 / total);
    }
    const int writeError = !ok || fflush(out) != 0;
    const int savedErrno = errno;
    fclose(out);
    if (writeError) {
        TellAbout("\"%s\" cannot be written: %s", received.outputPath, strerror(savedErrno));
    } else if (done < total) {
        if (sf_error(in) != SF_ERR_NO_ERROR)
            TellAbout("\"%s\" is damaged: %s", received.inputPath, Reason(in));
        else
            TellAbout("\"%s\" ends early: the file is damaged or was not written to its end.",
                      received.inputPath, NULL);
    }
    sf_close(in);
    if (writeError || done < total) {
        remove(received.outputPath);
        return 1;
    }
    return 0;
}

/* ---- saving: a wave into a foreign file ---- */

static Target TargetOf(const char* path) {
    const char* name = NameOf(path);
    const char* dot = strrchr(name, '.');
    if (!dot) return kNoTarget;
    char extension[8];
    size_t n = 0;
    for (const char* p = dot + 1; *p && n + 1 < sizeof extension; ++p, ++n)
        extension[n] = (char)(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    extension[n] = '\0';
    if (strlen(dot + 1) != n) return kNoTarget;
    if (strcmp(extension, "flac") == 0) return kFlac;
    if (strcmp(extension, "ogg") == 0 || strcmp(extension, "oga") == 0) return kVorbis;
    if (strcmp(extension, "opus") == 0) return kOpus;
    if (strcmp(extension, "aif") == 0 || strcmp(extension, "aiff") == 0) return kAiff;
    return kNoTarget;
}

static int OpusHolds(uint32_t rate) {
    for (int32_t i = 0; i < COUNT(kOpusRates); ++i)
        if ((uint32_t)kOpusRates[i] == rate) return 1;
    return 0;
}

/* The format libsndfile writes for the wave: FLAC and AIFF keep the depth (FLAC has no
 * floats, so they go to 24 bits), the lossy codecs take what they take. */
static int FormatFor(Target to, Encoding encoding) {
    int depth;
    switch (encoding) {
        case kUInt8:
            depth = SF_FORMAT_PCM_S8;
            break;
        case kInt16:
            depth = SF_FORMAT_PCM_16;
            break;
        case kInt24:
            depth = SF_FORMAT_PCM_24;
            break;
        default:
            depth = to == kFlac ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT;
            break;
    }
    switch (to) {
        case kFlac:
            return SF_FORMAT_FLAC | depth;
        case kVorbis:
            return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        case kOpus:
            return SF_FORMAT_OGG | SF_FORMAT_OPUS;
        default:
            return SF_FORMAT_AIFF | depth;
    }
}

/* The settings dialog of the target's format, on its default. 1 for OK (or no window to ask
 * with), 0 for Cancel. AIFF has nothing to ask. */
static int AskSettings(Target to) {
    HostDialogField field = {HOST_FIELD_LIST, "", NULL, 0, 0, 0};
    HostDialog dialog = {"", &field, 1, NULL, NULL};
    switch (to) {
        case kFlac:
            dialog.title = "FLAC Settings";
            field.label = "Compression level (0 fastest, 8 smallest)";
            field.items = kLevels;
            field.itemCount = COUNT(kLevels);
            field.selected = kDefaultLevel;
            break;
        case kVorbis:
            dialog.title = "Ogg Vorbis Settings";
            field.label = "Quality (0 smallest, 10 best)";
            field.items = kQualities;
            field.itemCount = COUNT(kQualities);
            field.selected = kDefaultQuality;
            break;
        case kOpus:
            dialog.title = "Opus Settings";
            field.label = "Bitrate per channel (kbit/s)";
            field.items = kBitrateTexts;
            field.itemCount = COUNT(kBitrateTexts);
            field.selected = kDefaultBitrate;
            break;
        default:
            return 1;
    }
    choice = field.selected;
    const int32_t answer = HostRunDialog(received.window, &dialog);
    if (answer == 0) return 0;
    if (answer > 0 && field.selected >= 0 && field.selected < field.itemCount)
        choice = field.selected;
    return 1;
}

/* libsndfile's one knob, from 0 (least compression) to 1, for the chosen setting. Its Opus
 * encoder maps the knob linearly from 256 kbit/s per channel down to 6. */
static double CompressionFor(Target to, int32_t index) {
    switch (to) {
        case kFlac:
            return index / 8.0;
        case kVorbis:
            return 1.0 - index / 10.0;
        default:
            return (256.0 - kBitrates[index]) / 250.0;
    }
}

static int32_t EncodeInit(void) {
    target = TargetOf(received.outputPath);
    if (target == kNoTarget) {
        TellAbout("\"%s\": this plug-in saves .flac, .ogg, .oga, .opus, .aif and .aiff files.",
                  received.outputPath, NULL);
        return 0;
    }
    WaveInput wave;
    if (!OpenWave(received.inputPath, &wave)) {
        TellAbout("\"%s\" is no wave this plug-in can read.", received.inputPath, NULL);
        return 0;
    }
    fclose(wave.file);
    if (target == kOpus && !OpusHolds(wave.rate)) {
        char text[512];
        snprintf(text, sizeof text,
                 "Opus holds 8000, 12000, 16000, 24000 or 48000 Hz only, and this wave is %u "
                 "Hz: convert its rate first (Sample Rate Convert), then save it as Opus.",
                 wave.rate);
        Tell(text);
        return 0;
    }
    return AskSettings(target);
}

static void PutBig32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)(v >> 24);
    p[1] = (uint8_t)(v >> 16);
    p[2] = (uint8_t)(v >> 8);
    p[3] = (uint8_t)v;
}

/* libsndfile counts the pad byte after an odd number of sample bytes (8-bit mono) as one more
 * frame in the COMM and SSND chunks; the true length is written over its count. */
static int SetAiffLength(const char* path, uint32_t frames, uint32_t frameBytes) {
    FILE* file = fopen(path, "r+b");
    if (!file) return 0;
    uint8_t head[12];
    int ok = fread(head, 1, 12, file) == 12 && memcmp(head, "FORM", 4) == 0;
    off_t at = 12;
    while (ok) {
        uint8_t chunk[8];
        if (fseeko(file, at, SEEK_SET) != 0 || fread(chunk, 1, 8, file) != 8) break;
        const uint32_t size = (uint32_t)chunk[4] << 24 | (uint32_t)chunk[5] << 16 |
                              (uint32_t)chunk[6] << 8 | chunk[7];
        uint8_t value[4];
        if (memcmp(chunk, "COMM", 4) == 0) {
            PutBig32(value, frames);
            ok = fseeko(file, at + 10, SEEK_SET) == 0 && fwrite(value, 1, 4, file) == 4;
        } else if (memcmp(chunk, "SSND", 4) == 0) {
            /* The offset and block size fields, then the samples. */
            PutBig32(value, 8 + frames * frameBytes);
            ok = fseeko(file, at + 4, SEEK_SET) == 0 && fwrite(value, 1, 4, file) == 4;
        }
        at += 8 + (off_t)size + (size & 1);
    }
    return fclose(file) == 0 && ok;
}

static int32_t Encode(void) {
    WaveInput wave;
    if (!OpenWave(received.inputPath, &wave)) {
        TellAbout("\"%s\" is no wave this plug-in can read.", received.inputPath, NULL);
        return 1;
    }
    /* Written beside the target and put in its place when complete. */
    char part[PATH_MAX];
    if (snprintf(part, sizeof part, "%s.part", received.outputPath) >= (int)sizeof part) {
        fclose(wave.file);
        TellAbout("\"%s\" cannot be written: the name is too long.", received.outputPath, NULL);
        return 1;
    }
    SF_INFO info;
    memset(&info, 0, sizeof info);
    info.samplerate = (int)wave.rate;
    info.channels = (int)wave.channels;
    info.format = FormatFor(target, wave.encoding);
    SNDFILE* out = sf_open(part, SFM_WRITE, &info);
    if (!out) {
        TellAbout("\"%s\" cannot be written: %s", received.outputPath, Reason(NULL));
        fclose(wave.file);
        return 1;
    }
    if (target != kAiff) {
        double level = CompressionFor(target, choice);
        sf_command(out, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    /* Floats into FLAC's integers clip instead of wrapping. */
    sf_command(out, SFC_SET_CLIPPING, NULL, SF_TRUE);
    static int32_t ints[kBlockFrames * 2];
    static float floats[kBlockFrames * 2];
    const int floatInput = IsFloat(wave.encoding);
    uint32_t done = 0;
    int ok = 1;
    while (ok && done < wave.frames) {
        const uint32_t want = wave.frames - done < kBlockFrames ? wave.frames - done : kBlockFrames;
        const uint32_t got = ReadWave(&wave, want, ints, floats);
        if (got == 0) break;
        const sf_count_t put =
            floatInput ? sf_writef_float(out, floats, got) : sf_writef_int(out, ints, got);
        ok = put == (sf_count_t)got;
        done += got;
        HostPost(received.window, HOST_COMMAND_PROGRESS, (int64_t)done * 100 / wave.frames);
    }
    fclose(wave.file);
    if (!ok) TellAbout("\"%s\" cannot be written: %s", received.outputPath, Reason(out));
    if (sf_close(out) != 0 && ok) {
        TellAbout("\"%s\" cannot be written: %s", received.outputPath,
                  "the file could not be closed.");
        ok = 0;
    }
    if (ok && target == kAiff) {
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        const uint32_t sampleBytes = subtype == SF_FORMAT_PCM_S8   ? 1
                                     : subtype == SF_FORMAT_PCM_16 ? 2
                                     : subtype == SF_FORMAT_PCM_24 ? 3
                                                                   : 4;
        if (!SetAiffLength(part, done, wave.channels * sampleBytes)) {
            TellAbout("\"%s\" cannot be written: %s", received.outputPath, strerror(errno));
            ok = 0;
        }
    }
    if (ok && rename(part, received.outputPath) != 0) {
        TellAbout("\"%s\" cannot be written: %s", received.outputPath, strerror(errno));
        ok = 0;
    }
    if (!ok) {
        remove(part);
        return 1;
    }
    return 0;
}

/* ---- the exports ---- */

static void FillRecords(void) {
    FillKfmData(&decodeData, "libsndfile Wrapping ... FLAC, Ogg Vorbis, Opus and AIFF Decoder", 1,
                kExtensions);
    FillKfmData(&encodeData, "libsndfile Wrapping ... FLAC, Ogg Vorbis, Opus and AIFF Encoder", 0,
                kExtensions);
    /* The library is linked, so it is always there; the handle only says so. */
    void* library = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    decodeData.library = encodeData.library = library;
}

KFM_EXPORT KfmData* GetKfmDataFor(int32_t decodes) {
    FillRecords();
    decoding = decodes != 0;
    return decoding ? &decodeData : &encodeData;
}

KFM_EXPORT KfmData* GetKfmData(void) {
    return GetKfmDataFor(1);
}

KFM_EXPORT int32_t KfmTakesAnyDepth(void) {
    return 1;
}

KFM_EXPORT int32_t Init(KfmInit* init) {
    if (!init) return 0;
    received = *init;
    if (!received.inputPath || !received.outputPath) return 0;
    if (!decoding) return EncodeInit();
    /* A file that cannot be opened at all is told before any progress is shown. */
    SF_INFO info;
    SNDFILE* file = OpenForeign(received.inputPath, &info);
    if (!file) return 0;
    sf_close(file);
    return 1;
}

KFM_EXPORT int32_t Process(void) {
    if (!received.inputPath || !received.outputPath) return 1;
    return decoding ? Decode() : Encode();
}
