/*
 * Writes a wave file front to back: BeginFile checks the size and puts down the header, the write
 * methods append frames, and FixSizes corrects the header's sizes when the length turned out
 * different. Appends go through Put, through AppendFrom or to the optional write thread, and Drain
 * keeps them in order by waiting for that thread before another kind of access to the file. The
 * first failure stays in failed_ and failure_ and blocks later appends until Open or BeginFile
 * clears it. Frames still count towards written_ after a failure, except in WriteRaw.
 */
#include "core/wave/wave_file_writer.h"

#include <algorithm>
#include <vector>

#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/wave/background_writer.h"
#include "core/wave/block_observer.h"
#include "core/wave/sample_codec.h"
#include "core/wave/wave_file_reader.h"
#include "core/wave/wave_header.h"

namespace orvando {
namespace {

// One block of 65,536 frames at the widest output, two 4-byte samples each.
constexpr size_t kBufferBytes = 0x80000;

}  // namespace

WaveFileWriter::WaveFileWriter(Poster* poster) : poster_(poster) {}
WaveFileWriter::~WaveFileWriter() {
    // The write thread works on file_, which is declared after background_ and so destroyed before
    // it; the thread has to end here, while the file still exists.
    Settle();
}

bool WaveFileWriter::Open(const std::string& path, std::string* error) {
    Settle();
    if (!buffer_) buffer_ = std::make_unique<uint8_t[]>(kBufferBytes);
    Close();
    RemoveFile(path);
    if (!file_.Open(path, File::Mode::CreateWrite)) {
        if (error) *error = file_.Error();
        return false;
    }
    failed_ = false;
    return true;
}

void WaveFileWriter::Close() {
    Settle();
    file_.Close();
}

bool WaveFileWriter::Put(const void* bytes, size_t size) {
    // Blocks handed to the write thread come earlier in the file, so they must be written before
    // these bytes are appended.
    Drain();
    if (failed_) return false;
    if (!file_.Append(bytes, size)) {
        failed_ = true;
        failure_ = file_.Error();
    }
    return !failed_;
}

std::string RefusalText(WaveFileWriter::Begin begin) {
    switch (begin) {
        case WaveFileWriter::Begin::TooLarge:
            return "The result is too large for a wave file (4 GB).";
        case WaveFileWriter::Begin::NoSpace:
            return "Disk Free Space is not enough!";
        default:
            return std::string();
    }
}

WaveFileWriter::Begin WaveFileWriter::BeginFile(uint32_t rate, uint32_t bits, uint32_t channels,
                                                uint32_t total) {
    Settle();
    // Zeroed ahead of the refusals: after one, Write, WriteFrom and WriteEncoded find no room
    // under the total and drop their frames.
    written_ = total_ = 0;
    if (!file_.IsOpen()) return Begin::NotOpen;
    // For 1,000 frames of 24-bit stereo this is 44 + 1,000 * 2 * 3 = 6,044 bytes. The RIFF size
    // leaves out the first 8 bytes of the file, hence the size - 8 below.
    const uint64_t size = 44 + uint64_t(total) * channels * (bits / 8);
    // The RIFF sizes are 32-bit: a larger result would be written with wrapped sizes.
    if (size - 8 > 0xFFFFFFFFull) return Begin::TooLarge;
    const auto free = DiskFreeBytes(file_.Path());
    // A free space that cannot be determined is no refusal; a full disk then shows up as a failed
    // write.
    if (free && *free < size) return Begin::NoSpace;
    rate_ = rate;
    bits_ = bits;
    channels_ = channels;
    total_ = total;
    written_ = 0;
    percent_ = 0.0;
    failed_ = false;
    const auto header = MakeWaveHeader(rate, bits, channels, total);
    // A file begun again (a second take) keeps nothing of what it held. An empty one is left
    // as it is: ext4 marks a file truncated while empty to be flushed when it is closed (its
    // guard for files rewritten in place), which would put the writeback of the whole new
    // version on the run's own time.
    if (!file_.Seek(0) || (file_.Size() > 0 && !file_.Truncate(0))) {
        failed_ = true;
        failure_ = file_.Error();
    }
    return Put(header.data(), header.size()) ? Begin::Started : Begin::HeaderFailed;
}

void WaveFileWriter::WriteRaw(const uint8_t* bytes, uint32_t frames) {
    frames = std::min(frames, RoomFrames());
    if (Put(bytes, size_t(frames) * (bits_ / 8) * channels_)) written_ += frames;
}

// With the default limit, an empty 16-bit stereo file has room for 1,073,741,814 frames. The test
// of `used` keeps the subtraction from wrapping once the limit is reached.
uint32_t WaveFileWriter::RoomFrames() const {
    const uint64_t frameBytes = uint64_t(bits_ / 8) * channels_;
    const uint64_t used = 44 + uint64_t(written_) * frameBytes;
    if (frameBytes == 0 || used >= largestFile_) return 0;
    return static_cast<uint32_t>(
        std::min<uint64_t>((largestFile_ - used) / frameBytes, 0xFFFFFFFFu));
}

void WaveFileWriter::WriteFrom(WaveFileReader& reader, uint32_t position, uint32_t frames) {
    // The inner min matters because WriteRaw can carry written_ past total_, where a plain
    // subtraction would wrap. With a total of 1,000 and 900 written, 200 frames become 100; with
    // 1,100 written, none.
    frames = std::min(frames, total_ - std::min(written_, total_));
    // AppendFrom does not pass through Put, so the wait for the write thread and the test of
    // failed_ are repeated here. The observer is not shown these frames.
    Drain();
    if (!failed_ && !file_.AppendFrom(reader.RawFile(), reader.RawOffset(position),
                                      uint64_t(frames) * (bits_ / 8) * channels_)) {
        failed_ = true;
        failure_ = file_.Error();
    }
    Count(frames);
}

// The observer gets the frames as they come, before they are clipped and truncated by the
// encoding. The result is true even after a failed write, so callers have to ask Failed.
bool WaveFileWriter::Write(const StereoFrame* frames, uint32_t count) {
    count = std::min(count, total_ - std::min(written_, total_));
    if (observer_ && count) observer_->Add(frames, count);
    const size_t frameBytes = size_t(bits_ / 8) * channels_;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, kBlockFrames);
        EncodeFrames(bits_, channels_, frames + done, buffer_.get(), n);
        Put(buffer_.get(), n * frameBytes);
        done += n;
    }
    Count(count);
    return true;
}

// Decodes with the encoding EncodeFrames writes, so the observer sees the values as stored in the
// file.
void WaveFileWriter::Observe(const uint8_t* bytes, uint32_t count) {
    if (!observer_) return;
    if (!decoded_) decoded_ = std::make_unique<StereoFrame[]>(kBlockFrames);
    const SampleEncoding encoding = OutputEncoding(bits_);
    const size_t frameBytes = size_t(bits_ / 8) * channels_;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, kBlockFrames);
        DecodeFrames(encoding, channels_, bytes + done * frameBytes, decoded_.get(), n);
        observer_->Add(decoded_.get(), n);
        done += n;
    }
}

void WaveFileWriter::WriteEncoded(const uint8_t* bytes, uint32_t count) {
    count = std::min(count, total_ - std::min(written_, total_));
    if (count == 0) return;
    const size_t size = count * (size_t(bits_ / 8) * channels_);
    // Only bytes in the thread's own buffers may be handed over, since they must stay unchanged
    // until written. Others, such as silence_, take the Put path, which waits for the thread
    // first.
    if (background_ && background_->Owns(bytes, size)) {
        // Handed over first, so the kernel takes the bytes while the summary takes the frames.
        if (!failed_) background_->Append(bytes, size);
    } else {
        Put(bytes, size);
    }
    Observe(bytes, count);
    Count(count);
}

// Belongs after BeginFile, whose Settle would end the thread again.
void WaveFileWriter::StartWriteThread() {
    Settle();
    if (file_.IsOpen()) background_ = std::make_unique<BackgroundWriter>(file_);
}

uint8_t* WaveFileWriter::NextBlockBuffer() {
    return background_ ? background_->NextBuffer() : nullptr;
}

void WaveFileWriter::Drain() {
    if (!background_) return;
    background_->Drain();
    // An earlier failure keeps its text; the thread's error is taken over only when it is the
    // first.
    if (background_->Failed() && !failed_) {
        failed_ = true;
        failure_ = background_->Error();
    }
}

void WaveFileWriter::Settle() {
    // The thread's error has to be copied before background_ goes, as it is lost with that object.
    Drain();
    background_.reset();
}

bool WaveFileWriter::Failed() const {
    // Asks the thread too, because failed_ learns of its errors only at the next Drain.
    return failed_ || (background_ && background_->Failed());
}

void WaveFileWriter::WriteSilence(uint32_t count) {
    // The cached block depends on the format, so a BeginFile with other bits or channels has it
    // rebuilt.
    if (!silence_ || silenceBits_ != bits_ || silenceChannels_ != channels_) {
        // Zeros as every other frame is written: 8-bit silence is 128, not 0.
        const std::vector<StereoFrame> zeros(kBlockFrames, StereoFrame{0.0f, 0.0f});
        silence_ = std::make_unique<uint8_t[]>(size_t(kBlockFrames) * 8);
        EncodeFrames(bits_, channels_, zeros.data(), silence_.get(), kBlockFrames);
        silenceBits_ = bits_;
        silenceChannels_ = channels_;
    }
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(count - done, kBlockFrames);
        WriteEncoded(silence_.get(), n);
        done += n;
    }
}

bool WaveFileWriter::WritesAsIs(const WaveFileReader& reader) const {
    const SampleEncoding encoding = OutputEncoding(bits_);
    // Equal width is not enough: FloatUnit and Int32 also take 32 bits but are scaled differently
    // from the Float16 written here, so files in those encodings need converting.
    return reader.GetEncoding() == encoding && reader.GetChannels() == channels_ &&
           reader.GetBlockAlign() == channels_ * BytesPerSample(encoding);
}

void WaveFileWriter::Count(uint32_t frames) {
    written_ += frames;
    // Whole hundredths of the total, as the progress display has always counted them.
    percent_ =
        total_ > 100 ? written_ / double(total_ / 100) : 0.0;  // NOLINT(bugprone-integer-division)
    // The fraction is cut off: 65,536 of 100,000 frames post 65. Totals up to 100 frames post 0
    // throughout.
    if (poster_) poster_->Post(Target::MainWindow, cmd::kProgress, static_cast<int64_t>(percent_));
}

void WaveFileWriter::FixSizes(uint32_t frames) {
    Drain();
    if (!file_.IsOpen()) return;
    if (frames == 0) frames = written_;
    const auto header = MakeWaveHeader(rate_, bits_, channels_, frames);
    // Only the RIFF size at byte 4 and the data size at byte 40 are replaced. For 1,000 frames of
    // 16-bit stereo the data size is 4,000.
    if (!file_.WriteAt(4, header.data() + 4, 4) || !file_.WriteAt(40, header.data() + 40, 4)) {
        failed_ = true;
        failure_ = file_.Error();
    }
}

void WaveFileWriter::GetFormat(uint32_t* rate, uint32_t* bits, uint32_t* channels,
                               uint32_t* total) const {
    *rate = rate_;
    *bits = bits_;
    *channels = channels_;
    *total = total_;
}

std::string WaveFileWriter::FailureText() const {
    // failure_ receives an error of the write thread in Drain, so Settle or Sync has to come
    // before this text is asked for.
    return "Cannot write \"" + FileNameOf(file_.Path()) + "\": " + failure_ + ".";
}

bool WaveFileWriter::Sync() {
    // Blocks still with the write thread would otherwise miss the flush.
    Drain();
    if (!failed_ && !file_.Sync()) {
        failed_ = true;
        failure_ = file_.Error();
    }
    return !failed_;
}

}  // namespace orvando
