/*
 * Serves frames of a wave file from one decoded window, which Fill loads from the data chunk and
 * pads with zeros. ReadFrames restarts that window at the position asked for, while LockedRead
 * slides it forward under lock_ and keeps frames behind the position. ReadForPlay builds on
 * LockedRead: it runs the preview effect on the window's own frames, then encodes them to 16 bits.
 * DecodeInto and ReadRaw bypass the window but may use raw_, the buffer Fill converts from. Open
 * has to succeed first, since frames_ stays 0 until then.
 */
#include "core/wave/wave_file_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/platform/poster.h"
#include "sdk/frame_effect.h"

namespace orvando {
namespace {

// Room for a full window in the widest accepted format: 65,536 frames of two 4-byte samples are
// 524,288 bytes. Fill, DecodeInto and ReadRaw depend on this size without testing it, so a larger
// kBlockFrames needs a larger buffer.
constexpr uint32_t kRawBytes = 0x80000;
// What the window keeps before the read position: the play monitor reads what is being heard,
// eight 50 ms buffers and the card's latency (about 22,000 frames) behind the feeder's last
// block, and during a preview those frames must still be the processed ones.
constexpr uint32_t kLookBack = 32768;

}  // namespace

WaveFileReader::WaveFileReader() = default;
WaveFileReader::~WaveFileReader() = default;

// A windowEnd_ of 0 marks the window as empty, so the next read loads it. Neither lock is taken
// here, so Open and Close must not overlap a read on another thread. The preview channel is kept.
void WaveFileReader::Reset() {
    frames_ = 0;
    windowStart_ = windowEnd_ = 0;
    previewHook_.store(nullptr);
    clipReports_.store(nullptr);
    reload_.store(0);
    previewBypass_.store(0);
}

bool WaveFileReader::Open(const std::string& path, std::string* error) {
    if (!raw_) {
        raw_ = std::make_unique<uint8_t[]>(kRawBytes);
        window_ = std::make_unique<StereoFrame[]>(kBlockFrames);
    }
    Close();
    WaveHeader header;
    // The header's sample width must match the encoding's, as 3 * 8 = 24 does for Int24:
    // blockAlign_ comes from the header's bits, while the encoding decides how the bytes are
    // decoded.
    const bool valid = ReadWaveHeader(path, &header, true) &&
                       (header.format.channels == 1 || header.format.channels == 2) &&
                       BytesPerSample(header.encoding) * 8 == header.format.bitsPerSample;
    if (!valid || !file_.Open(path, File::Mode::Read)) {
        if (error) *error = valid ? file_.Error() : "The file is not a readable wave file.";
        file_.Close();
        return false;
    }
    format_ = header.format;
    encoding_ = header.encoding;
    dataOffset_ = header.dataOffset;
    channels_ = format_.channels;
    bits_ = format_.bitsPerSample;
    blockAlign_ = channels_ * (bits_ / 8);
    Reset();
    frames_ = header.frames;
    return true;
}

void WaveFileReader::Close() {
    file_.Close();
    Reset();
}

// Loads window slots a to b with the file frames from windowStart_ + a on, so windowStart_ must be
// set before the call. Slots past the end of the data, or left over by a short read, become zeros.
void WaveFileReader::Fill(uint32_t a, uint32_t b) {
    uint32_t got = 0;
    const uint64_t first = uint64_t(windowStart_) + a;
    if (file_.IsOpen() && first < frames_) {
        // Only what the data chunk holds: chunks after it are no samples.
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(b - a, frames_ - first));
        // Stereo Float16 already has the layout of StereoFrame and is read straight into the
        // window; other formats pass through raw_.
        const bool direct = encoding_ == SampleEncoding::Float16 && channels_ == 2;
        uint8_t* target = direct ? reinterpret_cast<uint8_t*>(window_.get() + a)
                                 : raw_.get() + size_t(a) * blockAlign_;
        const size_t bytes =
            file_.ReadAt(dataOffset_ + first * blockAlign_, target, size_t(want) * blockAlign_);
        // The division drops a frame cut off in the middle: 10 bytes at a blockAlign_ of 4 count
        // as 2 frames.
        got = static_cast<uint32_t>(bytes / blockAlign_);
        if (!direct) DecodeFrames(encoding_, channels_, target, window_.get() + a, got);
    }
    if (a + got < b) std::memset(window_.get() + a + got, 0, size_t(b - a - got) * 8);
}

const StereoFrame* WaveFileReader::ReadFrames(uint32_t position, uint32_t* count) {
    if (!window_) {
        *count = 0;
        static const StereoFrame kNone{0, 0};
        return &kNone;
    }
    *count = std::min(*count, kBlockFrames);
    // The sum is taken in 64 bits because position + *count can wrap in 32. With 100,000 frames in
    // the file, a request for 65,536 at 90,000 is lowered to 10,000.
    if (uint64_t(position) + *count > frames_) {
        if (position > frames_) {
            *count = 0;
            return window_.get();
        }
        *count = frames_ - position;
    }
    if (windowStart_ <= position && uint64_t(position) + *count <= windowEnd_ && windowEnd_)
        return window_.get() + (position - windowStart_);
    // A miss loads a whole window from position on, so sequential reads of 4,096 frames touch the
    // file once in 16 calls.
    windowStart_ = position;
    Fill(0, kBlockFrames);
    windowEnd_ = position + kBlockFrames;
    return window_.get();
}

// Leaves the window alone but overwrites raw_ when a conversion is needed, and with it the bytes
// of an earlier ReadRaw without `into`. A short read does not lower *count, unlike in ReadRaw; the
// gap is zeroed.
void WaveFileReader::DecodeInto(uint32_t position, uint32_t* count, StereoFrame* out) {
    if (!window_ || position >= frames_) {
        *count = 0;
        return;
    }
    *count = std::min({*count, kBlockFrames, frames_ - position});
    const bool direct = encoding_ == SampleEncoding::Float16 && channels_ == 2;
    uint8_t* target = direct ? reinterpret_cast<uint8_t*>(out) : raw_.get();
    const size_t bytes = file_.IsOpen()
                             ? file_.ReadAt(dataOffset_ + uint64_t(position) * blockAlign_, target,
                                            size_t(*count) * blockAlign_)
                             : 0;
    const auto got = static_cast<uint32_t>(bytes / blockAlign_);
    if (!direct) DecodeFrames(encoding_, channels_, target, out, got);
    // Zeros where a read came short, as the window has them.
    if (got < *count) std::memset(out + got, 0, size_t(*count - got) * sizeof(StereoFrame));
}

const uint8_t* WaveFileReader::ReadRaw(uint32_t position, uint32_t* count, uint8_t* into) {
    *count = std::min(*count, kBlockFrames);
    uint8_t* target = into ? into : raw_.get();
    if (!raw_ || !file_.IsOpen() || position >= frames_) {
        *count = 0;
        return target;
    }
    const uint32_t n = std::min<uint32_t>(*count, frames_ - position);
    const size_t bytes = file_.ReadAt(dataOffset_ + uint64_t(position) * blockAlign_, target,
                                      size_t(n) * blockAlign_);
    *count = static_cast<uint32_t>(bytes / blockAlign_);
    return target;
}

StereoFrame* WaveFileReader::LockedRead(uint32_t position, uint32_t* count) {
    // Polled rather than timed: the thread sanitizer cannot follow a timed lock here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!lock_.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return window_.get();  // stale, but playback must not stall
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Recorded before the first return that holds the lock, so Release also works after the
    // nullptr result.
    lockOwner_.store(std::this_thread::get_id());
    if (!window_) {
        *count = 0;
        return nullptr;
    }
    *count = std::min(*count, kBlockFrames - kLookBack);
    if (position > frames_) {
        std::memset(window_.get(), 0, size_t(*count) * 8);
        *count = 0;
        reload_.store(0);
        return window_.get();
    }
    const uint64_t end = uint64_t(position) + *count;
    const bool reload = reload_.load() != 0;
    const bool inside = windowEnd_ && windowStart_ <= position && end <= windowEnd_;
    if (!(inside && !reload)) {
        // Sliding keeps the last 32,768 frames, including what the preview made of them, and reads
        // just the other half. With a window of 0 to 65,536 and a request at 40,000 ending at
        // 70,000, slidStart is 32,768 and Fill loads frames 65,536 to 98,304. With windowEnd_ at 0
        // the subtraction wraps, hence the test of windowEnd_ first.
        const uint64_t slidStart = uint64_t(windowEnd_) - kLookBack;
        if (windowEnd_ && !reload && windowStart_ <= position && position >= slidStart &&
            end <= slidStart + kBlockFrames) {
            std::memmove(window_.get(), window_.get() + (kBlockFrames - kLookBack),
                         kLookBack * sizeof(StereoFrame));
            windowStart_ = static_cast<uint32_t>(slidStart);
            Fill(kLookBack, kBlockFrames);
        } else {
            // Position 100,000 starts the window at 67,232. The clamp of *count to 32,768 above
            // guarantees that the request then still ends inside the window.
            windowStart_ = position > kLookBack ? position - kLookBack : position;
            Fill(0, kBlockFrames);
        }
        windowEnd_ = windowStart_ + kBlockFrames;
        reload_.store(0);
    }
    if (end > frames_) *count = frames_ - position;
    return window_.get() + (position - windowStart_);
}

void WaveFileReader::Release() {
    // After a timed-out LockedRead the caller does not own the mutex, and unlocking it would be
    // undefined; the owner test turns that Release into a no-op.
    if (lockOwner_.load() != std::this_thread::get_id()) return;
    // Cleared before the unlock: afterwards it could erase the id just stored by the next holder,
    // whose own Release would then leave the mutex locked.
    lockOwner_.store(std::thread::id());
    lock_.unlock();
}

void WaveFileReader::ReadForPlay(uint32_t position, uint32_t count, int16_t* destination) {
    const uint32_t n = count;
    uint32_t delivered = count;
    LockedRead(position, &delivered);
    // With a stale window (the lock was not had) the frames may lie outside it: silence.
    const uint64_t offset = uint64_t(position) - windowStart_;
    const bool held = window_ && position >= windowStart_ && offset < kBlockFrames;
    const uint32_t inWindow =
        held ? static_cast<uint32_t>(std::min<uint64_t>(n, kBlockFrames - offset)) : 0;
    // The hook is taken under the lock, so an effect unhooked through SetPreview is never
    // used afterwards.
    std::unique_lock<std::mutex> processing(previewLock_);
    FrameEffect* hook = previewHook_.load();
    if (hook && !previewBypass_.load() && held) {
        hook->SetPosition(position);
        // `delivered` ends at the last frame of the file, so the effect does not run on the
        // padding zeros, though these are still encoded for the card.
        const uint32_t todo = std::min(delivered, inWindow);
        const int32_t channel = previewChannel_.load();
        float lo = 0.0f, hi = 0.0f;
        StereoFrame* f = window_.get() + offset;
        for (uint32_t i = 0; i < todo; ++i) {
            // The effect works in place on both sides, so the side it may not change is put back
            // from this copy.
            const StereoFrame keep = f[i];
            hook->ProcessFrame(&f[i]);
            if (channel == kLeftOnly) f[i].right = keep.right;
            if (channel == kRightOnly) f[i].left = keep.left;
            lo = std::min({lo, f[i].left, f[i].right});
            hi = std::max({hi, f[i].left, f[i].right});
        }
        Poster* reports = clipReports_.load();
        // The larger deviation from zero on either side: lo = -40,000 and hi = 30,000 give 40,000,
        // which is reported. The cap at 2e9 keeps the cast to an integer defined even for an
        // infinite peak.
        const float peak = std::max(hi, -lo);
        if (reports && peak > 32767.0f)
            reports->Post(Target::EffectDialog, cmd::kClipReport,
                          static_cast<int64_t>(std::min(peak, 2e9f)));
    }
    processing.unlock();
    if (inWindow)
        EncodeFrames(16, 2, window_.get() + offset, reinterpret_cast<uint8_t*>(destination),
                     inWindow);
    std::fill(destination + 2 * size_t(inWindow), destination + 2 * size_t(n), int16_t(0));
    Release();
}

// Waits for a block in process, so once this returns ReadForPlay no longer uses the previous
// effect.
void WaveFileReader::SetPreview(FrameEffect* hook, int32_t channel, Poster* clipReports) {
    const std::lock_guard<std::mutex> processing(previewLock_);
    previewHook_.store(hook);
    previewChannel_.store(channel);
    clipReports_.store(clipReports);
}

}  // namespace orvando
