/*
 * Drives the runs that turn the current version of a wave into its next one, each on one thread
 * that reads, hands blocks to a stage or merge operation and lets that write to the store's
 * writer. RunStage and RunMerge first fix the length of the result, then begin the version, stream
 * the blocks and end in FinishRun. The abort flag is the state they share: a cancel, a failed
 * write and a failed commit all end up in it, and FinishRun commits only while it is zero. The
 * current version is loaded again at the end whether or not a new one was made.
 */
#include "core/pipeline/runs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/pipeline/merge_operation.h"
#include "core/pipeline/passing_stage.h"
#include "core/pipeline/run_reports.h"
#include "core/pipeline/stream_stage.h"
#include "core/platform/error.h"
#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"

namespace orvando {
namespace {

// Starts the writer for a new version of `length` frames; a refusal aborts the run.
void BeginVersion(WaveStore& store, uint32_t rate, uint32_t length) {
    WaveFormatInfo& format = store.Format();
    const bool ok =
        BeginTelling(store, store.Writer(), rate, format.GetBits(), format.GetChannels(), length);
    if (!ok) store.AbortFlag().store(1);  // a cancel that came first stands
    store.Peaks().Reset();
}

}  // namespace

// Not a plain query: a writer failure is turned into the abort flag here, so later code that tests
// the flag alone also sees it.
bool RunStopped(WaveStore& store) {
    if (store.Writer().Failed()) store.AbortFlag().store(1);
    return store.AbortFlag().load() != 0;
}

bool RunStage(WaveStore& store, StreamStage& stage, uint32_t newRate) {
    store.SavePeakCache();
    const SelectionRange& selection = store.Selection();
    WaveFileReader& reader = store.ViewReader();
    WaveFormatInfo& format = store.Format();
    // A copy, because AdjustLength moves the live marks through stage.marks before it is known
    // whether the run will succeed.
    const MarkList marksBefore = store.Marks();
    stage.sink = &store.Writer();
    stage.marks = &store.Marks();
    stage.selectionStart = selection.start;
    stage.selectionEnd = selection.end;
    stage.selectionChannel = selection.channel;
    stage.channels = reader.GetChannels();
    stage.sampleRate = format.GetRate();
    stage.fullScale = kFullScale;

    // The length goes in as the current one and comes out as the result's: a stage that cuts
    // 30,000 of 100,000 frames leaves 70,000. The stage's fields must be set by now, since
    // AdjustLength may use the selection and the marks.
    uint32_t length = reader.GetFrames();
    stage.AdjustLength(&length);
    format.SetLength(length);
    store.RecomputeZoomBlock();
    BeginVersion(store, newRate ? newRate : format.GetRate(), length);
    if (!stage.Begin()) {
        // Nothing was made: show the current version as it was.
        store.Marks() = marksBefore;
        try {
            store.Load(store.GetVersionPath(WaveStore::Version::Current), false);
        } catch (const OrvandoError& e) {
            TellUser(store, e.what());
        }
        return false;
    }
    // Null for a stage that may change samples; such a stage gets decoded frames through Process.
    auto* passing = dynamic_cast<PassingStage*>(&stage);
    bool raw = passing && store.Writer().WritesAsIs(reader);
    // The kernel takes the kept bytes on the writer's thread while this one reads on and
    // feeds the summary.
    if (raw) store.Writer().StartWriteThread();
    uint32_t position = 0;
    // The end is judged by frames written, not read, so a stage that inserts at the end still gets
    // its empty blocks. The body runs once even for a result of no frames, and the continue below
    // goes to this loop's condition, so a cancel is noticed on the raw path too.
    do {
        uint32_t count = kBlockFrames;
        if (raw) {
            // With 100,000 frames, position 65,536 expects 34,464 and position 100,000 expects 0.
            // The inner min keeps the unsigned subtraction from wrapping once position is past the
            // end.
            const uint32_t expected =
                std::min(count, reader.GetFrames() - std::min(position, reader.GetFrames()));
            const uint8_t* bytes =
                reader.ReadRaw(position, &count, store.Writer().NextBlockBuffer());
            if (count == expected) {
                passing->Pass(StageBlock(bytes, reader.GetBlockAlign()), count, position);
                position += count;
                continue;
            }
            // A short read: the decoded frames go on where the file ends, with the zeros
            // the reader gives there.
            raw = false;
            // ReadRaw has overwritten count. Position has not moved, so the decoded read starts at
            // the same frame and nothing is skipped or doubled.
            count = kBlockFrames;
        }
        const StereoFrame* frames = reader.ReadFrames(position, &count);
        stage.Process(frames, count, position);
        position += count;
    } while (store.Writer().Written() < store.Writer().Total() && !RunStopped(store));
    store.Writer().Settle();
    // An abandoned edit leaves the marks where they were.
    if (RunStopped(store)) store.Marks() = marksBefore;
    FinishRun(store);
    // True after a cancel or a failed write as well; false is kept for a refusal by Begin.
    return true;
}

void RunMerge(WaveStore& store, MergeOperation& operation, const std::string& otherPath) {
    store.SavePeakCache();
    WaveFileReader other;
    if (!other.Open(otherPath, nullptr)) return;
    WaveFileReader& reader = store.ViewReader();
    WaveFormatInfo& format = store.Format();
    const SelectionRange& selection = store.Selection();
    const uint32_t start = selection.start;
    // For a selection of 1,000 to 5,000 and another wave of 10,000 frames, overlap is 4,000, rest
    // 6,000 and the result 11,000 frames long. With only 3,000 frames in the other wave, overlap
    // is 3,000, rest 0 and the result ends at 4,000.
    const uint32_t overlap = std::min(selection.end - selection.start, other.GetFrames());
    const uint32_t rest = other.GetFrames() - overlap;
    operation.sink = &store.Writer();
    operation.selectionStart = start;
    operation.overlapLength = overlap;
    operation.restLength = rest;
    operation.channels = reader.GetChannels();
    operation.sampleRate = format.GetRate();
    operation.fullScale = kFullScale;

    // Widening the first operand makes the whole sum 64-bit; in 32 bits a sum past 4,294,967,295
    // would wrap to a small length and pass the test. The refusal comes before the format or the
    // writer is touched.
    const uint64_t length = uint64_t(start) + overlap + rest;
    if (length > 0xFFFFFFFFull) {
        RefuseTooLarge(store);
        return;
    }
    format.SetLength(static_cast<uint32_t>(length));
    store.RecomputeZoomBlock();
    BeginVersion(store, format.GetRate(), static_cast<uint32_t>(length));
    operation.Begin();

    for (uint32_t position = 0; position < start && !RunStopped(store);) {
        uint32_t count = std::min(kBlockFrames, start - position);
        const StereoFrame* frames = reader.ReadFrames(position, &count);
        // An empty read would leave position where it is and the loop would never end.
        if (count == 0) break;
        operation.PassFirst(frames, count, position);
        position += count;
    }
    // The document block is combined in a buffer of its own: the reader's window stays as read.
    std::vector<StereoFrame> document(kBlockFrames);
    for (uint32_t i = 0; i < overlap && !RunStopped(store);) {
        uint32_t count = std::min(kBlockFrames, overlap - i);
        // Kept apart from count because the current wave may end inside the block: if 1,000 of
        // 65,536 frames come back, the other 64,536 are filled with silence.
        uint32_t have = count;
        const StereoFrame* mine = reader.ReadFrames(start + i, &have);
        std::copy(mine, mine + have, document.begin());
        std::fill(document.begin() + have, document.begin() + count, StereoFrame{0, 0});
        // The other wave sets the pace: if it gives fewer frames, only those are combined and the
        // next turn reads both waves again from the new i.
        const StereoFrame* theirs = other.ReadFrames(i, &count);
        if (count == 0) break;
        operation.Combine(document.data(), theirs, count, i);
        i += count;
    }
    for (uint32_t i = 0; i < rest && !RunStopped(store);) {
        uint32_t count = std::min(kBlockFrames, rest - i);
        const StereoFrame* frames = other.ReadFrames(overlap + i, &count);
        if (count == 0) break;
        operation.PassSecond(frames, count, i);
        i += count;
    }
    FinishRun(store);
}

void FinishRun(WaveStore& store) {
    WaveFileWriter& writer = store.Writer();
    const bool failed = writer.Failed();
    if (failed) {
        store.AbortFlag().store(1);
        TellUser(store, writer.FailureText() + " The wave is unchanged.");
    }
    // The commit is tried only when nothing has stopped the run. A cancel therefore skips it
    // without a message, while a failed commit raises the flag and tells the user.
    if (!store.AbortFlag().load() && !store.CommitTemp()) {
        store.AbortFlag().store(1);
        TellUser(store,
                 "Cannot make the new version in the working folder. The wave is unchanged.");
    }
    try {
        store.Load(store.GetVersionPath(WaveStore::Version::Current), false);
    } catch (const OrvandoError& e) {
        // The files stay; the document shows nothing until the user opens a file again.
        store.Format().SetLength(0);
        TellUser(store, e.what());
    }
    // Reached after a failed load too, since the error is caught above; the finish is posted last,
    // when the store is settled.
    store.PruneVersions();
    PostRunFinished(store);
}

}  // namespace orvando
