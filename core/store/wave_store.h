#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/platform/own_work_folder.h"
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
// edit streams the current version into "ProcessTemp.wav", which then becomes the next
// version file (base + n + ".wav"); undo and redo re-open a kept version. It owns the format
// record, the readers, the writer, the edit records and the peak summary. Its working files
// lie in a folder of its own inside the working folder, so that programs sharing a home never
// meet; only "Clipbord.wav" is shared, in the working folder itself. It deletes only the
// files it made.
//
// Load, Undo and Redo run on the user-interface thread, or at the end of a run on its worker;
// playback has been stopped before either. During a run the worker owns the view reader and
// the writer.
class WaveStore {
  public:
    enum class Version { Current = 0, Previous = 1, Next = 2, New = 3 };

    // Setting File/UndoDepth: how many edits Undo can take back.
    static constexpr int kLeastUndoDepth = 1;
    static constexpr int kGreatestUndoDepth = 20;
    static constexpr int kDefaultUndoDepth = 1;
    // The setting as the store takes it: held within kLeastUndoDepth … kGreatestUndoDepth.
    static int UndoDepthSetting(const Profile* settings);

    // Creates the program's folders and its own working folder, and asks about files left
    // in the working folder by a program that did not end well (a crash), offering to show
    // them; a live program's files are never taken for such leftovers.
    explicit WaveStore(const Services& services);
    ~WaveStore();
    WaveStore(const WaveStore&) = delete;
    WaveStore& operator=(const WaveStore&) = delete;

    // Makes `path` the current version; asNewDocument starts a new history (the previous
    // document's working files are deleted). Raises OrvandoError with the text to show.
    void Load(const std::string& path, bool asNewDocument);
    // Closes the document's files and deletes its working files, and starts a new history;
    // asNewDocument also clears the format, the peak summary and the selection.
    void Reset(bool asNewDocument) { ResetKeeping(asNewDocument, std::string()); }
    // Closes the files and deletes the working files this store made (temp file, versions,
    // converted and pasted files); the user's files and the clipboard are never among them.
    void DeleteWorkFiles() { DeleteCreatedFiles(std::string()); }

    std::string GetVersionPath(Version which) const;
    // One step back or forward (nothing when not allowed); Load's errors pass to the caller,
    // the version stays put then.
    void Undo();
    void Redo();
    // Undo walks back until it has taken back UndoDepth edits from the newest version, or
    // reaches the oldest version kept.
    bool CanUndo() const { return current_ > oldest_ && top_ - current_ < undoDepth_; }
    bool CanRedo() const { return top_ > current_; }
    // Takes the depth from the setting, then deletes the versions (and their caches) that
    // undo can no longer reach. Never the current version nor what Redo gives back: a lower
    // depth set while undone takes those once an edit has cut the redo list.
    void PruneVersions();
    // Makes the finished temp file the next version, cutting the redo list (its files go):
    // false when it could not be moved, or when a file the store did not make has that name.
    bool CommitTemp();
    // Before the user's own file is written over: when undo can still reach it, its wave is
    // kept as a working file (base + "0.wav") that becomes version 0. Raises OrvandoError
    // when it cannot be kept.
    void KeepSourceAside();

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

    // Setting File/WorkingFolder (default: home + "Temp/"; relative to the home folder),
    // created when missing.
    std::string WorkingFolder() const;
    // This program's folder inside the working folder; empty when none could be made.
    const std::string& OwnFolder() const { return own_.Path(); }
    std::string GetClipboardPath() const { return WorkingFolder() + "Clipbord.wav"; }
    // Empty when there is no own folder.
    std::string GetTempPath() const;
    // A file `name` in the own folder, deleted with the working files (a converted wave, the
    // pasted "NewFile.wav"). Raises OrvandoError when the working folder cannot be used.
    std::string NewWorkFile(const std::string& name);
    void CreateFolders() const;

    // Asked at start-up before any leftover goes, when a program ended while it recorded.
    static constexpr const char* kInterruptedRecording =
        "A recording that was interrupted (Orvando ended while it recorded) was found in the "
        "working folder. Open it as a new document?";
    // The take of an interrupted recording that the user chose to open at start-up, moved into
    // this program's own folder (a working file, deleted with the others unless saved);
    // empty when there is none. Hands it over once.
    std::string TakeInterruptedRecording();

    int32_t Current() const { return current_; }
    int32_t Top() const { return top_; }
    int32_t UndoDepth() const { return undoDepth_; }
    const std::string& SourcePath() const { return sourcePath_; }
    const std::string& VersionBase() const { return versionBase_; }

    std::atomic<int32_t>& AbortFlag() { return abort_; }
    // Whether the peak summary of the current version came from its cache file.
    bool PeaksFromCache() const { return peaksFromCache_.load() != 0; }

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
    // Offers the newest take among `files` (the leftovers of ended programs) and moves it
    // into the own folder when the user wants it; removes it from `files` then.
    void OfferInterruptedTake(std::vector<std::string>& files);
    // (Re)makes the own folder when there is none in the working folder of now.
    void EnsureOwnFolder();
    // What is wrong with the working folder, as the user is told.
    std::string WorkFolderTrouble(const std::string& reason) const;
    void ResetKeeping(bool asNewDocument, const std::string& keep);
    // Deletes the files the store made, but `keep` (the file about to be opened).
    void DeleteCreatedFiles(const std::string& keep);
    std::string NumberedPath(int32_t n) const;
    // Deletes version n and its peak cache, when the store made it.
    void RemoveVersion(int32_t n);
    // Whether `cache` is the peak cache of a version undo or redo can still reach.
    bool IsKeptVersionCache(const std::string& cache) const;

    Services services_;
    int32_t current_ = 0;
    int32_t top_ = 0;
    int32_t undoDepth_ = kDefaultUndoDepth;
    int32_t oldest_ = 0;  // the oldest version Undo may still reach; older ones are gone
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
    OwnWorkFolder own_;
    std::string ownFolderError_;  // why there is no own folder
    std::set<std::string> created_;
    std::string interruptedTake_;
};

}  // namespace orvando
