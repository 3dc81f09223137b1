/*
 * Decodes one MP3 file at a time into a 16-bit PCM wave on a background thread, behind a small C
 * interface. Opening builds a Run with a configured decoder and fills the caller's record;
 * starting writes a placeholder header and hands decoder and wave file to the thread, which
 * streams the samples and then rewrites the header with the real size. Meanwhile the caller polls
 * atomic counters, and the callback registered before the start receives the codes. Closing,
 * freeing or opening again stops and joins the thread before the Run is released.
 */
#include "shims/vbmp3/vbmp3.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Five 4-byte fields and 248 reserved bytes put length at 20 + 248 = 268. A change that would
// shift a field under a caller built against this layout stops the build here.
static_assert(sizeof(Vbmp3Info) == 272 && offsetof(Vbmp3Info, length) == 268);
static_assert(sizeof(Vbmp3State) == 32 && offsetof(Vbmp3State, position) == 0);

constexpr size_t kHeaderBytes = 44;
constexpr size_t kReadBytes = size_t(1) << 20;

// Stores the low 16 bits with the low byte first, whatever the host's byte order or the alignment
// of the address: 0xAC44 is written as 44 AC.
void Put16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

// The 44-byte header of a 16-bit PCM wave; sizes past 4 GiB are clipped (the data still
// follows in full, as far as a reader that trusts the file length goes).
void WaveHeader(unsigned char* header, int32_t rate, int32_t channels, uint64_t dataBytes) {
    const uint32_t blockAlign = uint32_t(channels) * 2;
    // The largest whole number of sample frames whose size plus 36 still fits 32 bits. In stereo
    // that is 4294967259 less its remainder 3, so 4294967256. The channel count must not be 0
    // here, which vbmp3_open ensures.
    const uint64_t limit = UINT32_MAX - 36 - (UINT32_MAX - 36) % blockAlign;
    const uint32_t data = static_cast<uint32_t>(std::min(dataBytes, limit));
    std::memcpy(header, "RIFF", 4);
    Put32(header + 4, data + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);
    Put16(header + 22, uint32_t(channels));
    Put32(header + 24, uint32_t(rate));
    Put32(header + 28, uint32_t(rate) * blockAlign);
    Put16(header + 32, blockAlign);
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, data);
}

// Negative values become 0, so an error code returned by mpg123 in place of a length is reported
// as 0; larger values stop at INT32_MAX instead of wrapping.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

// One opened file and, once started, its decoding thread. The thread alone touches the
// decoder and the wave file while it runs; the counters are what getState reads meanwhile.
struct Run {
    mpg123_handle* decoder = nullptr;
    int32_t rate = 0;
    int32_t channels = 0;
    int32_t length = 0;
    Vbmp3Callback callback = nullptr;
    FILE* wave = nullptr;
    std::thread thread;
    bool started = false;
    bool complete = false;  // written by the thread, read after joining it
    std::atomic<int32_t> position{0};
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> written{0};
    std::atomic<int32_t> status{-1};
    std::atomic<bool> stop{false};

    ~Run() {
        // The order matters: the thread uses both the decoder and the wave file, so it is told to
        // stop and joined before either is closed. A finished Decode has already set wave to null.
        stop = true;
        if (thread.joinable()) thread.join();
        if (wave) std::fclose(wave);
        if (decoder) {
            mpg123_close(decoder);
            mpg123_delete(decoder);
        }
    }

    void Notify(int32_t code) {
        status = code;
        if (callback) callback(code, written.load());
    }

    void Decode() {
        Notify(VBMP3_STARTED);
        std::vector<unsigned char> buffer(kReadBytes);
        const size_t frameBytes = size_t(channels) * 2;
        uint64_t bytes = 0;
        bool ok = true;
        for (;;) {
            if (stop) {
                ok = false;
                break;
            }
            size_t done = 0;
            const int result = mpg123_read(decoder, buffer.data(), buffer.size(), &done);
            // The samples are written before the result is examined, because the read that reports
            // the end or an error can still have delivered data.
            if (done && std::fwrite(buffer.data(), 1, done, wave) != done) {
                ok = false;
                break;
            }
            bytes += done;
            written = Clamp32(int64_t(bytes / frameBytes));
            position = std::min(length, Clamp32(mpg123_tellframe(decoder)));
            if (result == MPG123_DONE) break;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
                ok = false;
                break;
            }
        }
        unsigned char header[kHeaderBytes];
        WaveHeader(header, rate, channels, bytes);
        // The header is rewritten even after a stop or an error, so a partial wave still states
        // its true size. The earlier ok comes last in the condition, as short-circuiting would
        // otherwise skip the write.
        ok = std::fseek(wave, 0, SEEK_SET) == 0 &&
             std::fwrite(header, 1, kHeaderBytes, wave) == kHeaderBytes && ok;
        ok = std::fclose(wave) == 0 && ok;
        wave = nullptr;
        if (ok) position = length;
        // The outcome is stored and notified before running drops to 0, so a poller that sees
        // running at 0 and then reads status finds the final code.
        complete = ok;
        Notify(ok ? VBMP3_DONE : VBMP3_FAILED);
        running = 0;
    }
};

// The library's one run, touched by the calling thread only.
std::unique_ptr<Run> current;
Vbmp3Callback registered = nullptr;

}  // namespace

extern "C" {

VBMP3_EXPORT int32_t vbmp3_init(void) {
    mpg123_init();
    return 1;
}

VBMP3_EXPORT int32_t vbmp3_free(void) {
    current.reset();
    registered = nullptr;
    return 1;
}

VBMP3_EXPORT int32_t vbmp3_open(const char* path, Vbmp3Info* info) {
    // The previous run ends before the arguments are checked, so even a call with a null path
    // closes it.
    current.reset();
    if (!path || !info) return 0;
    std::memset(info, 0, sizeof *info);
    auto run = std::make_unique<Run>();
    int error = MPG123_OK;
    run->decoder = mpg123_new(nullptr, &error);
    if (!run->decoder) return 0;
    // Gapless: the encoder's delay and padding go, so the wave has the encoded length.
    mpg123_param(run->decoder, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(run->decoder, path) != MPG123_OK ||
        mpg123_getformat(run->decoder, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 ||
        (channels != 1 && channels != 2))
        return 0;
    // Whatever the decoder would prefer, the wave is 16-bit at the MP3's own rate.
    mpg123_format_none(run->decoder);
    if (mpg123_format(run->decoder, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return 0;
    mpg123_frameinfo frame{};
    if (mpg123_info(run->decoder, &frame) != MPG123_OK) return 0;
    run->rate = static_cast<int32_t>(rate);
    run->channels = channels;
    run->length = Clamp32(mpg123_framelength(run->decoder));
    info->sampleRate = run->rate;
    info->channels = channels;
    info->bitrate = frame.bitrate;
    info->layer = frame.layer;
    info->pcmFrames = Clamp32(mpg123_length(run->decoder));
    info->length = run->length;
    current = std::move(run);
    return 1;
}

VBMP3_EXPORT int32_t vbmp3_callback(Vbmp3Callback callback) {
    registered = callback;
    return 1;
}

VBMP3_EXPORT int32_t vbmp3_decodeWave(const char* outputPath) {
    if (!current || current->started || !outputPath) return 0;
    Run& run = *current;
    run.wave = std::fopen(outputPath, "wb");
    if (!run.wave) return 0;
    unsigned char header[kHeaderBytes];
    WaveHeader(header, run.rate, run.channels, 0);
    if (std::fwrite(header, 1, kHeaderBytes, run.wave) != kHeaderBytes) {
        std::fclose(run.wave);
        run.wave = nullptr;
        std::remove(outputPath);
        return 0;
    }
    run.callback = registered;
    // Set before the thread exists; set afterwards, it could overwrite the 0 of a thread that had
    // already finished. The callback is copied first because Decode notifies at once.
    run.running = 1;
    try {
        run.thread = std::thread([&run] { run.Decode(); });
    } catch (...) {
        run.running = 0;
        std::fclose(run.wave);
        run.wave = nullptr;
        std::remove(outputPath);
        return 0;
    }
    run.started = true;
    return 1;
}

VBMP3_EXPORT int32_t vbmp3_getState(Vbmp3State* state) {
    if (!state) return 0;
    std::memset(state, 0, sizeof *state);
    if (!current) return 0;
    state->position = current->position;
    state->running = current->running;
    state->written = current->written;
    state->status = current->status;
    return 1;
}

VBMP3_EXPORT int32_t vbmp3_close(void) {
    if (!current) return 0;
    current->stop = true;
    if (current->thread.joinable()) current->thread.join();
    // complete is a plain bool, so it may be read only after the join. A run that finished before
    // the stop request still counts as complete.
    const bool complete = current->complete;
    current.reset();
    return complete ? 1 : 0;
}

}  // extern "C"
