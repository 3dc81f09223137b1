#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/store/selection_range.h"

namespace orvando {

class Analyzer;
class FrameEffect;
class MergeOperation;
class StreamStage;
class WaveStore;

// The runs of a document. Each reads the current version through the view reader in blocks
// of at most 65,536 frames and writes through the store's writer; each runs on the worker
// thread of a job, which clears the abort flag before it starts. A run stops after the block
// during which the abort flag was set or a write failed, and then keeps the current version.
// Progress goes to the main window as cmd::kProgress, the end as cmd::kJobFinished.

// Streams the current version through `stage` into the next version; newRate 0 keeps the
// rate. False when the stage's Begin refused (no version is made then).
bool RunStage(WaveStore& store, StreamStage& stage, uint32_t newRate);

// The current version up to the selection start, then the selection combined with the wave
// at `otherPath`, then the rest of that wave. An unreadable other file does nothing.
void RunMerge(WaveStore& store, MergeOperation& operation, const std::string& otherPath);

// The ending of every run that makes a version: commit "ProcessTemp.wav" unless the run was
// aborted or a write failed (the user is told why), re-load the current version, prune the
// versions undo no longer needs, post cmd::kJobFinished.
void FinishRun(WaveStore& store);

// Whether the run must stop now: the abort flag, raised too when the writer failed.
bool RunStopped(WaveStore& store);

// What a copy run writes: `length` frames of the current version from `start`, at its rate,
// in `bits` and `channels`, to `target`.
struct CopyRequest {
    std::string target;
    uint32_t start = 0;
    uint32_t length = 0;
    uint32_t bits = 16;
    uint32_t channels = 2;
    // Told once, from the copy's thread, whether it has begun: true once the header is out,
    // false when the target could not be created. May be empty.
    std::function<void(bool begun)> started;
};

// The selection (or with `whole` the whole wave) of `store` to `target`, in the output
// format of its format record.
CopyRequest StoreCopyRequest(const WaveStore& store, const std::string& target, bool whole);

// Writes what `request` says. The target is written beside itself and replaces the old file
// only when complete, so a failure or a crash leaves the old file untouched.
void CopyRange(WaveStore& store, const CopyRequest& request);

// The left and the right channel of the current version as two mono files.
void SplitChannels(WaveStore& store, const std::string& leftPath, const std::string& rightPath);

// Copies the wave at `path` into the clipboard file, in the document's output format and
// rate (the samples are not resampled).
void ImportToClipboard(WaveStore& store, const std::string& path);

// The next version with the selected frames in reverse order.
void Reverse(WaveStore& store);

// Where an effect run processes: the whole wave, or only the frames [start, end) of one
// channel or both.
struct EffectScope {
    bool selectionOnly = false;
    uint32_t start = 0;
    uint32_t end = 0;
    int32_t channel = SelectionRange::kBoth;

    static EffectScope WholeWave() { return EffectScope{}; }
    static EffectScope Of(const SelectionRange& selection) {
        return EffectScope{true, selection.start, selection.end, selection.channel};
    }
};

// Streams the current version through `effect`, frame by frame, into the next version. With
// a selection-only scope only its frames and channel are processed (the others pass
// bit-exact); otherwise every frame is, the effect's tail is fed as silence after the end,
// and its latency is dropped from the start. Calls Start, then ApplyParams.
void RunEffect(WaveStore& store, FrameEffect& effect, const EffectScope& scope);

// Feeds the selection (or the whole wave, when nothing is selected or the analyser asks for
// it) to `analyzer` and calls its Finish, also after a cancel. With showResult its text is
// shown to the user unless the pass was cancelled. False when it was cancelled.
bool RunAnalysis(WaveStore& store, Analyzer& analyzer, bool showResult);

}  // namespace orvando
