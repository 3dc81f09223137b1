#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/platform/file.h"
#include "core/wave/sample_codec.h"
#include "core/wave/wave_header.h"
#include "sdk/stereo_frame.h"

namespace orvando {

class FrameEffect;
class Poster;

// Random-access reading of a wave file through a window of 65,536 frames. Reading past the
// end of the file gives zeros, never an error.
//
// ReadFrames and ReadRaw take no lock: such a reader belongs to one thread at a time (while
// a job runs, the worker owns the view reader). LockedRead, ReadForPlay and Release share
// the window between the playback thread, the play monitor and the effect preview; a
// waiting reader gives up after 200 ms and uses the window as it is.
class WaveFileReader {
  public:
    // Which channels the preview effect may change.
    enum PreviewChannel : int32_t { kLeftOnly = 0, kBoth = 1, kRightOnly = 2 };

    WaveFileReader();
    virtual ~WaveFileReader();
    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;

    // Opens a readable wave; false with *error holding the system's text otherwise. Clears
    // the window, the preview hook and the flags.
    bool Open(const std::string& path, std::string* error);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // `*count` frames at `position` (lowered to what exists; 0 past the end). The pointer
    // stays valid until the next read.
    virtual const StereoFrame* ReadFrames(uint32_t position, uint32_t* count);
    // The same frames decoded straight into `out` (room for *count, at most 65,536), past
    // the reader's window: for a reader that hands its blocks on in buffers of another's.
    void DecodeInto(uint32_t position, uint32_t* count, StereoFrame* out);
    // The file bytes of `*count` frames (at most 65,536); *count becomes the frames read.
    // `into` is where they go (room for 65,536 frames), or nullptr for a buffer of the
    // reader's own.
    virtual const uint8_t* ReadRaw(uint32_t position, uint32_t* count, uint8_t* into = nullptr);

    // The window at `position`, kept 32,768 frames behind the read position so the play
    // monitor can look back without a reload. Always pair with Release.
    StereoFrame* LockedRead(uint32_t position, uint32_t* count);
    void Release();
    // `count` frames of interleaved 16-bit stereo for the sound card, through the preview
    // effect when one is set.
    void ReadForPlay(uint32_t position, uint32_t count, int16_t* destination);

    // The effect preview: not owned; nullptr for none. `clipReports` receives cmd::kClipReport
    // (to the effect dialog) with the peak of a block that clips.
    void SetPreview(FrameEffect* hook, int32_t channel, Poster* clipReports);
    void SetPreviewChannel(int32_t channel) { previewChannel_.store(channel); }
    void SetPreviewBypass(bool bypass) { previewBypass_.store(bypass ? 1 : 0); }
    // Held by ReadForPlay while the preview effect processes a block; whoever changes that
    // effect's parameters during the preview holds it too.
    std::mutex& PreviewLock() { return previewLock_; }
    // The next LockedRead reloads the window from the file (set at every play start and loop
    // wrap so that preview never processes a frame twice).
    void RequestReload() { reload_.store(1); }

    uint32_t GetFrames() const { return frames_; }
    uint32_t GetChannels() const { return channels_; }
    uint32_t GetBits() const { return bits_; }
    SampleEncoding GetEncoding() const { return encoding_; }
    uint32_t GetBlockAlign() const { return blockAlign_; }
    // Where frame `position` starts in the file, for a copy of the bytes as they are.
    uint64_t RawOffset(uint32_t position) const {
        return dataOffset_ + uint64_t(position) * blockAlign_;
    }
    File& RawFile() { return file_; }
    const WaveFormatBlock& GetFormat() const { return format_; }
    const std::string& GetPath() const { return file_.Path(); }
    uint32_t WindowStart() const { return windowStart_; }

  private:
    void Fill(uint32_t a, uint32_t b);
    void Reset();

    std::mutex lock_;
    std::mutex previewLock_;
    std::atomic<std::thread::id> lockOwner_{};
    std::unique_ptr<uint8_t[]> raw_;
    std::unique_ptr<StereoFrame[]> window_;
    std::atomic<FrameEffect*> previewHook_{nullptr};
    std::atomic<Poster*> clipReports_{nullptr};
    WaveFormatBlock format_;
    SampleEncoding encoding_ = SampleEncoding::Int16;
    uint64_t dataOffset_ = 0;
    uint32_t frames_ = 0;
    uint32_t windowStart_ = 0;
    uint32_t windowEnd_ = 0;
    std::atomic<int32_t> previewChannel_{kBoth};
    uint32_t channels_ = 0;
    uint32_t bits_ = 0;
    uint32_t blockAlign_ = 0;
    std::atomic<int32_t> reload_{0};
    std::atomic<int32_t> previewBypass_{0};
    File file_;
};

}  // namespace orvando
