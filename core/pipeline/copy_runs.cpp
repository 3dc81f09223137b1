#include <algorithm>
#include <memory>
#include <vector>

#include "core/pipeline/runs.h"

#include "core/pipeline/run_reports.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"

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
    FinishRun(store);
}

}  // namespace orvando
