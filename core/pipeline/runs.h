#pragma once

#include <cstdint>
#include <string>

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
// Progress goes to the main window as command 158, the end as command 140.

// Streams the current version through `stage` into the next version; newRate 0 keeps the
// rate. False when the stage's Begin refused (no version is made then).
bool RunStage(WaveStore& store, StreamStage& stage, uint32_t newRate);

// The current version up to the selection start, then the selection combined with the wave
// at `otherPath`, then the rest of that wave. An unreadable other file does nothing.
void RunMerge(WaveStore& store, MergeOperation& operation, const std::string& otherPath);

// The ending of every run that makes a version: commit "ProcessTemp.wav" unless the run was
// aborted or a write failed (the user is told why), re-load the current version, prune the
// versions undo no longer needs, post command 140.
void FinishRun(WaveStore& store);

// Whether the run must stop now: the abort flag, raised too when the writer failed.
bool RunStopped(WaveStore& store);

// Writes the selection (or the whole wave) to `target` in the output format. The target is
// written beside itself and replaces the old file only when complete, so a failure or a
// crash leaves the old file untouched. Raises the copy-started flag once the header is out.
void CopyRange(WaveStore& store, const std::string& target, bool whole);

// The left and the right channel of the current version as two mono files.
void SplitChannels(WaveStore& store, const std::string& leftPath, const std::string& rightPath);

// Copies the wave at `path` into the clipboard file, in the document's output format and
// rate (the samples are not resampled).
void ImportToClipboard(WaveStore& store, const std::string& path);

// The next version with the selected frames in reverse order.
void Reverse(WaveStore& store);

// Streams the current version through `effect`, frame by frame, into the next version. With
// the store's selection-only flag only the selected frames and channel are processed (the
// others pass bit-exact); otherwise every frame is, the effect's tail is fed as silence after
// the end, and its latency is dropped from the start. Calls Start, then ApplyParams.
void RunEffect(WaveStore& store, FrameEffect& effect);

// Feeds the selection (or the whole wave, when nothing is selected or the analyser asks for
// it) to `analyzer` and calls its Finish, also after a cancel. With showResult its text is
// shown to the user unless the pass was cancelled. False when it was cancelled.
bool RunAnalysis(WaveStore& store, Analyzer& analyzer, bool showResult);

}  // namespace orvando
