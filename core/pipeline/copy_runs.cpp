#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "core/pipeline/runs.h"

#include "core/pipeline/run_reports.h"
#include "core/pipeline/write_behind.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"
#include "sdk/block_processing.h"

namespace orvando {
namespace {

// A file written beside its target and moved over it only when complete, so that the old
// target survives a failure, a cancel or a crash. A target that is a symbolic link stays one:
// the file it names is replaced. What earlier copies into that folder left unfinished goes.
class ReplacingTarget {
  public:
    explicit ReplacingTarget(const std::string& target)
        : target_(ResolveLinks(target)),
          part_(FolderOf(target_) + "." + FileNameOf(target_) + ".part") {
        RemoveLeftoverParts(FolderOf(part_).empty() ? "." : FolderOf(part_));
    }
    const std::string& PartPath() const { return part_; }
    // The file replaced: the one the target's links name.
    const std::string& TargetPath() const { return target_; }
    // Moves the finished part over the target, or removes it when `complete` is false.
    bool Finish(bool complete) {
        if (complete && RenameFile(part_, target_)) return true;
        RemoveFile(part_);
        return false;
    }

  private:
    std::string target_;
    std::string part_;
};

// Streams `length` frames from `position` of `reader` into `writer` until done, aborted,
// failed, or nothing more can be read.
void CopyFrames(WaveStore& store, WaveFileReader& reader, WaveFileWriter& writer, uint32_t position,
                uint32_t length) {
    // In the file's own sample format the bytes go across as they are.
    const bool raw = writer.WritesAsIs(reader);
    while (writer.Written() < length && !RunStopped(store)) {
        uint32_t count = kBlockFrames;
        if (raw) {
            count = std::min(count, reader.GetFrames() - std::min(position, reader.GetFrames()));
            if (count == 0) break;
            writer.WriteFrom(reader, position, count);
        } else {
            const StereoFrame* frames = reader.ReadFrames(position, &count);
            if (count == 0) break;
            writer.Write(frames, count);
        }
        position += count;
    }
}

// Ends a copy made by the store's writer into `target`: commits it when complete, tells the
// user when a write failed, and points the writer at the temp file again.
void EndStoreCopy(WaveStore& store, ReplacingTarget& target, uint32_t length, bool reopenTemp) {
    WaveFileWriter& writer = store.Writer();
    const bool complete = !RunStopped(store) && writer.Written() >= length && writer.Sync();
    if (writer.Failed()) TellUser(store, writer.FailureText() + " The file was not changed.");
    writer.Close();
    if (!target.Finish(complete) && complete)
        TellUser(store, "Cannot replace the file. It was not changed.");
    if (reopenTemp) writer.Open(store.GetTempPath(), nullptr);
}

// `n` frames of `in` into `out` in reverse order, each frame's bytes kept together. Frames of
// 2, 4 and 8 bytes (the 16-bit and 32-bit formats) move as whole words, in loops the
// compiler turns into vector shuffles.
ORVANDO_BLOCK_KERNEL void Reverse16(const uint16_t* __restrict in, uint16_t* __restrict out,
                                    size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = in[n - 1 - i];
}
ORVANDO_BLOCK_KERNEL void Reverse32(const uint32_t* __restrict in, uint32_t* __restrict out,
                                    size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = in[n - 1 - i];
}
ORVANDO_BLOCK_KERNEL void Reverse64(const uint64_t* __restrict in, uint64_t* __restrict out,
                                    size_t n) {
    for (size_t i = 0; i < n; ++i)
        out[i] = in[n - 1 - i];
}

void ReverseFrameBytes(const uint8_t* in, uint8_t* out, uint32_t n, uint32_t frameBytes) {
    // The buffers hold whole frames of these sizes, aligned as the allocator aligns.
    switch (frameBytes) {
        case 2:
            return Reverse16(reinterpret_cast<const uint16_t*>(in),
                             reinterpret_cast<uint16_t*>(out), n);
        case 4:
            return Reverse32(reinterpret_cast<const uint32_t*>(in),
                             reinterpret_cast<uint32_t*>(out), n);
        case 8:
            return Reverse64(reinterpret_cast<const uint64_t*>(in),
                             reinterpret_cast<uint64_t*>(out), n);
        default:
            for (uint32_t i = 0; i < n; ++i)
                std::memcpy(out + size_t(i) * frameBytes, in + size_t(n - 1 - i) * frameBytes,
                            frameBytes);
    }
}

// Reverse in the file's own format: the bytes of each block are reversed frame by frame
// and written as they are; only the peak summary needs the samples as frames. The file is
// written behind the reading, on a thread of its own.
void ReverseRaw(WaveStore& store, uint32_t start, uint32_t end, uint32_t length) {
    WaveFileReader& reader = store.ViewReader();
    WaveFileWriter& writer = store.Writer();
    Poster* poster = store.GetServices().poster;
    const uint32_t frameBytes = reader.GetBlockAlign();
    std::vector<StereoFrame> frames(kBlockFrames);
    std::atomic<bool> failed{false};
    WriteBehind<uint8_t> behind(kBlockFrames, frameBytes, [&](const uint8_t* bytes, uint32_t n) {
        writer.WriteRaw(bytes, n);
        if (writer.Failed()) failed.store(true);
        if (poster) PostProgress(*poster, writer.Written(), length);
    });
    // The writer belongs to the thread meanwhile: a failed write comes back through `failed`.
    auto stopped = [&] { return failed.load() || store.AbortFlag().load() != 0; };
    auto peaks = [&](const uint8_t* bytes, uint32_t n) {
        DecodeFrames(reader.GetEncoding(), reader.GetChannels(), bytes, frames.data(), n);
        store.Peaks().Add(frames.data(), n);
    };
    uint32_t position = 0;
    auto forward = [&](uint32_t until) {
        while (position < until && !stopped()) {
            uint32_t count = std::min(kBlockFrames, until - position);
            const uint8_t* bytes = reader.ReadRaw(position, &count);
            if (count == 0) break;
            peaks(bytes, count);
            behind.Put(bytes, count);
            position += count;
        }
    };
    forward(start);
    for (uint32_t e = end; position < end && e > start && !stopped();) {
        uint32_t n = std::min(kBlockFrames, e - start);
        e -= n;
        const uint8_t* bytes = reader.ReadRaw(e, &n);
        if (n == 0) break;
        uint8_t* reversed = behind.Next();
        ReverseFrameBytes(bytes, reversed, n, frameBytes);
        peaks(reversed, n);
        behind.Hand(n);
        position += n;
    }
    if (end != length) forward(length);
    behind.Drain();
}

// Reverse through frames, for an output format other than the file's.
void ReverseFrames(WaveStore& store, uint32_t start, uint32_t end, uint32_t length) {
    WaveFileReader& reader = store.ViewReader();
    WaveFileWriter& writer = store.Writer();
    std::vector<StereoFrame> buffer(kBlockFrames);
    uint32_t position = 0;
    auto forward = [&](uint32_t until) {
        while (position < until && !RunStopped(store)) {
            uint32_t count = std::min(kBlockFrames, until - position);
            const StereoFrame* frames = reader.ReadFrames(position, &count);
            if (count == 0) break;
            writer.Write(frames, count);
            position += count;
        }
    };
    forward(start);
    for (uint32_t e = end; position < end && e > start && !RunStopped(store);) {
        uint32_t n = std::min(kBlockFrames, e - start);
        e -= n;
        const StereoFrame* frames = reader.ReadFrames(e, &n);
        std::reverse_copy(frames, frames + n, buffer.begin());
        writer.Write(buffer.data(), n);
        position += n;
    }
    if (end != length) forward(length);
}

}  // namespace

CopyRequest StoreCopyRequest(const WaveStore& store, const std::string& target, bool whole) {
    const WaveFormatInfo& format = store.Format();
    const SelectionRange& selection = store.Selection();
    CopyRequest request;
    request.target = target;
    request.start = whole ? 0 : selection.start;
    request.length = whole ? format.GetLength() : selection.end - selection.start;
    request.bits = format.GetBits();
    request.channels = format.GetChannels();
    return request;
}

void CopyRange(WaveStore& store, const CopyRequest& request) {
    WaveFileWriter& writer = store.Writer();
    ReplacingTarget replacing(request.target);
    std::string error;
    writer.Close();
    if (!writer.Open(replacing.PartPath(), &error)) {
        TellUser(store, error);
        writer.Open(store.GetTempPath(), nullptr);
        if (request.started) request.started(false);
        return;
    }
    // Copy runs make no version: the peak summary stays that of the current version.
    writer.SetObserver(nullptr);
    const bool ok = BeginTelling(store, writer, store.Format().GetRate(), request.bits,
                                 request.channels, request.length);
    if (request.started) request.started(true);
    if (!ok) store.AbortFlag().store(1);  // a cancel that came first stands
    CopyFrames(store, store.ViewReader(), writer, request.start, request.length);
    PostRunFinished(store);
    // A copy into the temp file itself stays in place, writer closed, for the one who reads it.
    EndStoreCopy(store, replacing, request.length, request.target != store.GetTempPath());
    writer.SetObserver(&store.Peaks());
}

void SplitChannels(WaveStore& store, const std::string& leftPath, const std::string& rightPath) {
    WaveFormatInfo& format = store.Format();
    WaveFileReader& reader = store.ViewReader();
    const Services& services = store.GetServices();
    WaveFileWriter left(services.poster), right(services.poster);
    ReplacingTarget leftTarget(leftPath), rightTarget(rightPath);
    const uint32_t length = format.GetLength();
    bool ok = left.Open(leftTarget.PartPath(), nullptr) &&
              right.Open(rightTarget.PartPath(), nullptr) &&
              BeginTelling(store, left, format.GetRate(), format.GetBits(), 1, length) &&
              BeginTelling(store, right, format.GetRate(), format.GetBits(), 1, length);
    std::vector<StereoFrame> buffer(kBlockFrames);
    for (uint32_t position = 0; ok && left.Written() < length && !store.AbortFlag().load();) {
        uint32_t count = kBlockFrames;
        const StereoFrame* frames = reader.ReadFrames(position, &count);
        if (count == 0) break;
        for (uint32_t i = 0; i < count; ++i)
            buffer[i] = {frames[i].left, frames[i].left};
        left.Write(buffer.data(), count);
        for (uint32_t i = 0; i < count; ++i)
            buffer[i] = {frames[i].right, frames[i].right};
        right.Write(buffer.data(), count);
        position += count;
        ok = !left.Failed() && !right.Failed();
    }
    ok = ok && left.Written() >= length && left.Sync() && right.Sync();
    if (left.Failed() || right.Failed())
        TellUser(store, (left.Failed() ? left : right).FailureText() + " Nothing was written.");
    PostRunFinished(store);
    left.Close();
    right.Close();
    if (!leftTarget.Finish(ok)) ok = false;
    if (!rightTarget.Finish(ok) && ok) RemoveFile(leftTarget.TargetPath());
}

void ImportToClipboard(WaveStore& store, const std::string& path) {
    WaveFileWriter& writer = store.Writer();
    WaveFileReader& reader = store.ViewReader();
    WaveFormatInfo& format = store.Format();
    ReplacingTarget replacing(store.GetClipboardPath());
    writer.Close();
    reader.Close();
    const bool opened = writer.Open(replacing.PartPath(), nullptr) && reader.Open(path, nullptr);
    writer.SetObserver(nullptr);
    const uint32_t length = reader.GetFrames();
    const bool ok = opened && BeginTelling(store, writer, format.GetRate(), format.GetBits(),
                                           format.GetChannels(), length);
    if (!ok) store.AbortFlag().store(1);  // a cancel that came first stands
    CopyFrames(store, reader, writer, 0, length);
    PostRunFinished(store);
    EndStoreCopy(store, replacing, length, true);
    writer.SetObserver(&store.Peaks());
    reader.Open(store.GetVersionPath(WaveStore::Version::Current), nullptr);
}

void Reverse(WaveStore& store) {
    store.SavePeakCache();
    WaveFileReader& reader = store.ViewReader();
    WaveFileWriter& writer = store.Writer();
    WaveFormatInfo& format = store.Format();
    const uint32_t start = store.Selection().start;
    const uint32_t end = store.Selection().end;
    const uint32_t length = format.GetLength();
    const bool ok = BeginTelling(store, writer, format.GetRate(), format.GetBits(),
                                 format.GetChannels(), length);
    if (!ok) store.AbortFlag().store(1);  // a cancel that came first stands
    store.Peaks().Reset();
    if (writer.WritesAsIs(reader)) {
        ReverseRaw(store, start, end, length);
    } else {
        ReverseFrames(store, start, end, length);
    }
    FinishRun(store);
}

}  // namespace orvando
