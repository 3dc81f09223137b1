#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/platform/file.h"
#include "sdk/stereo_frame.h"

namespace orvando {

class BackgroundWriter;
class BlockObserver;
class WaveFileReader;
class Poster;

// The sink of every run: converts frames to the target format, writes them after a 44-byte
// header, feeds the peak summary and posts progress (cmd::kProgress to the main window). Used
// by one thread at a time. A failed write is remembered (Failed) and stops nothing by
// itself: the run that drives the writer tests it after each block.
class WaveFileWriter {
  public:
    // Why BeginFile did not begin, or Started.
    enum class Begin {
        Started,
        NotOpen,       // no file: Open told why
        TooLarge,      // the RIFF sizes are 32-bit
        NoSpace,       // the disk cannot hold the result
        HeaderFailed,  // writing the header failed: FailureText tells why
    };

    // May be null (no progress posts).
    explicit WaveFileWriter(Poster* poster);
    virtual ~WaveFileWriter();
    WaveFileWriter(const WaveFileWriter&) = delete;
    WaveFileWriter& operator=(const WaveFileWriter&) = delete;

    // Deletes the file at `path` and creates it; false with *error set by the system.
    bool Open(const std::string& path, std::string* error);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }

    // Appends frames already in the target format as they are, with no total to keep to and
    // no progress post (a recording, whose length nobody knows beforehand). Never past
    // RoomFrames: the excess is dropped. Frames count as written only once they are.
    virtual void WriteRaw(const uint8_t* bytes, uint32_t frames);
    // Frames that can still be written before the RIFF sizes (32-bit) would wrap.
    uint32_t RoomFrames() const;
    // `frames` frames of `reader`'s file from `position`, already in the target format,
    // copied as they are.
    void WriteFrom(WaveFileReader& reader, uint32_t position, uint32_t frames);
    // Converts and writes `count` frames; what goes beyond the announced total is dropped.
    virtual bool Write(const StereoFrame* frames, uint32_t count);
    // Writes `count` frames already in the target format (WritesAsIs), counted and shown to
    // the peak summary as Write would: what goes beyond the announced total is dropped.
    void WriteEncoded(const uint8_t* bytes, uint32_t count);
    // From here until Settle (or Open, Close, BeginFile), WriteEncoded of bytes that lie in a
    // buffer of NextBlockBuffer writes them on a thread of the writer's own, meanwhile the
    // caller goes on; every other write waits for those first.
    void StartWriteThread();
    // Room for the next block the caller reads (65,536 frames of any format), nullptr
    // without the thread. Valid until two more have been asked for.
    uint8_t* NextBlockBuffer();
    // Waits for the writes of that thread and ends it; a failed one makes the writer Failed.
    void Settle();
    // Writes `count` silent frames in the target format, as Write would write zeros.
    void WriteSilence(uint32_t count);
    // Whether the file bytes of `reader` are frames of the format begun here, so that they
    // can be written as they are: decoding and encoding them would give the same bytes.
    bool WritesAsIs(const WaveFileReader& reader) const;
    // Sets the header's sizes to `frames` (0: the frames written so far).
    virtual void FixSizes(uint32_t frames);
    // Checks that the result fits a wave file and the disk, then writes the header for
    // `total` frames and starts counting. The caller tells the user a refusal (RefusalText).
    virtual Begin BeginFile(uint32_t rate, uint32_t bits, uint32_t channels, uint32_t total);

    void GetFormat(uint32_t* rate, uint32_t* bits, uint32_t* channels, uint32_t* total) const;
    const std::string& GetFilePath() const { return file_.Path(); }
    uint32_t Written() const { return written_; }
    uint32_t Total() const { return total_; }

    // The peak summary that sees every block; not owned; may be null.
    void SetObserver(BlockObserver* observer) { observer_ = observer; }

    // The largest file RoomFrames allows for; tests lower it to reach the limit quickly.
    static constexpr uint64_t kLargestFile = 8 + 0xFFFFFFFFull;
    void SetLargestFile(uint64_t bytes) { largestFile_ = bytes; }

    // A write or the header failed since BeginFile (a full disk, an I/O error).
    bool Failed() const;
    // "Cannot write "take1.wav": No space left on device."
    std::string FailureText() const;
    // Flushes to the disk; a failure counts as a failed write.
    bool Sync();

  private:
    bool Put(const void* bytes, size_t size);
    // Counts written frames and posts the progress.
    void Count(uint32_t frames);

    // Waits for the writes handed to the write thread.
    void Drain();
    // Shows `count` frames in the target format to the observer.
    void Observe(const uint8_t* bytes, uint32_t count);

    BlockObserver* observer_ = nullptr;
    std::unique_ptr<BackgroundWriter> background_;
    // The observer's frames of an encoded block; made at the first such block.
    std::unique_ptr<StereoFrame[]> decoded_;
    // One block of silence in the target format, made at the first silence.
    std::unique_ptr<uint8_t[]> silence_;
    uint32_t silenceBits_ = 0, silenceChannels_ = 0;
    uint32_t written_ = 0;
    double percent_ = 0.0;
    std::unique_ptr<uint8_t[]> buffer_;
    File file_;
    uint32_t rate_ = 0, bits_ = 16, channels_ = 2, total_ = 0;
    bool failed_ = false;
    std::string failure_;
    uint64_t largestFile_ = kLargestFile;
    Poster* poster_;
};

// What the user is told of a refusal of BeginFile; empty for Started and for the refusals
// told elsewhere (NotOpen, HeaderFailed).
std::string RefusalText(WaveFileWriter::Begin begin);

}  // namespace orvando
