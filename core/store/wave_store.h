#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/platform/services.h"
#include "core/store/mark_list.h"
#include "core/store/peak_summary.h"
#include "core/store/selection_range.h"
#include "core/store/zoom_state.h"
#include "core/wave/wave_file_reader.h"
#include "core/wave/wave_file_writer.h"
#include "core/wave/wave_format_info.h"

namespace orvando {

// The storage engine of a document. Its audio is always one wave file on disk, the current
// version: right after opening, the user's own file, read in place and never written. Every
// edit streams the current version into "ProcessTemp.wav" in the working folder, which then
// becomes the next version file (base + n + ".wav"); undo and redo re-open a kept version.
// It owns the format record, the readers, the writer, the edit records and the peak summary.
//
// Load, Undo and Redo run on the user-interface thread, or at the end of a run on its worker;
// playback has been stopped before either. During a run the worker owns the view reader and
// the writer.
class WaveStore {
  public:
    enum class Version { Current = 0, Previous = 1, Next = 2, New = 3 };

    // Creates the program's folders and asks about files left in the working folder by a
    // run that did not end (a crash), offering to show them.
    explicit WaveStore(const Services& services);
    ~WaveStore();
    WaveStore(const WaveStore&) = delete;
    WaveStore& operator=(const WaveStore&) = delete;

    // Makes `path` the current version; asNewDocument starts a new history (the previous
    // document's working files are deleted). Raises OrvandoError with the text to show.
    void Load(const std::string& path, bool asNewDocument);
    // Closes the document's files and deletes its working files; asNewDocument also clears
    // the format, the peak summary and the selection.
    void Reset(bool asNewDocument);
    // Deletes the temp file, the converted file and the version files 1 … top; the
    // clipboard file and the file that is about to be opened are kept.
    void DeleteWorkFiles();

    std::string GetVersionPath(Version which) const;
    // One step back or forward (nothing when not allowed); Load's errors pass to the caller,
    // the version stays put then.
    void Undo();
    void Redo();
    bool CanUndo() const { return current_ > 0 && top_ - current_ < undoDepth_; }
    bool CanRedo() const { return top_ > current_; }
    // Deletes the versions (and their caches) that undo can no longer reach.
    void PruneVersions();
    // Makes the finished temp file the next version: false when it could not be moved.
    bool CommitTemp();

    // Peak caches of a wave (Cache/<title>.kpc), when setting File/UseCache allows them.
    bool LoadPeakCache(const std::string& path);
    // Saves the cache of `path`, or of the current version when path is empty.
    void SavePeakCache(const std::string& path = std::string());
    std::string CachePath(const std::string& wavePath) const;
    // Rebuilds the peak summary from the current version (the peak scan job's work).
    void ScanPeaks();
    // The zero crossing nearest to `position` within 1000 frames either way, of the left
    // channel (0), the mean of both (1) or the right channel (2); `position` when there is
    // none. Reads through the view reader.
    uint32_t SnapToZero(uint32_t position, int channel);
    // Block size for the current length.
    void RecomputeZoomBlock();

    // Setting File/WorkingFolder (default: home + "Temp/"), created when missing.
    std::string WorkingFolder() const;
    std::string GetClipboardPath() const { return WorkingFolder() + "Clipbord.wav"; }
    std::string GetTempPath() const { return WorkingFolder() + "ProcessTemp.wav"; }
    void CreateFolders() const;

    int32_t Current() const { return current_; }
    int32_t Top() const { return top_; }
    int32_t UndoDepth() const { return undoDepth_; }
    const std::string& SourcePath() const { return sourcePath_; }
    const std::string& VersionBase() const { return versionBase_; }

    std::atomic<int32_t>& AbortFlag() { return abort_; }
    std::atomic<int32_t>& SelectionOnlyFlag() { return selectionOnly_; }
    // Whether the peak summary of the current version came from its cache file.
    bool PeaksFromCache() const { return peaksFromCache_.load() != 0; }
    // Raised by a copy run once its target's header is written; saving waits for it (or for
    // the copy's end: a target that cannot be created never raises it).
    std::atomic<int32_t>& CopyStarted() { return copyStarted_; }

    WaveFileReader& PlayReader() { return playReader_; }
    WaveFileReader& ViewReader() { return viewReader_; }
    WaveFileWriter& Writer() { return writer_; }
    WaveFormatInfo& Format() { return format_; }
    const WaveFormatInfo& Format() const { return format_; }
    ZoomState& Zoom() { return zoom_; }
    SelectionRange& Selection() { return selection_; }
    const SelectionRange& Selection() const { return selection_; }
    PeakSummary& Peaks() { return peaks_; }
    MarkList& Marks() { return marks_; }
    const Services& GetServices() const { return services_; }

  private:
    void CheckLeftovers();
    std::string NumberedPath(int32_t n) const;

    Services services_;
    int32_t current_ = 0;
    int32_t top_ = 0;
    int32_t undoDepth_ = 1;
    std::atomic<int32_t> selectionOnly_{0};
    std::atomic<int32_t> abort_{0};
    WaveFileReader playReader_;
    WaveFileWriter writer_;
    WaveFileReader viewReader_;
    WaveFormatInfo format_;
    ZoomState zoom_;
    SelectionRange selection_;
    PeakSummary peaks_;
    MarkList marks_;
    std::string versionBase_;
    std::string sourcePath_;
    std::atomic<int32_t> peaksFromCache_{0};
    std::atomic<int32_t> copyStarted_{0};
    std::string keepOnDelete_;
};

}  // namespace orvando
