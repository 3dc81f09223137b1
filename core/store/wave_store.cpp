#include "core/store/wave_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"

namespace orvando {
namespace {

// Works byte by byte; the cast to unsigned char matters because tolower is undefined for negative
// char values, which bytes above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// In a program's own folder: version files, the temp file, and the unfinished copies a crash
// left (".name.wav.part").
bool IsLeftover(const std::string& path) {
    const std::string name = Lower(FileNameOf(path));
    return EndsWith(name, ".wav") || EndsWith(name, ".wav.part");
}

// The leftovers of `folder`, sorted.
std::vector<std::string> LeftoversIn(const std::string& folder) {
    std::vector<std::string> files = ListFiles(folder);
    std::erase_if(files, [](const std::string& path) { return !IsLeftover(path); });
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int WaveStore::UndoDepthSetting(const Profile* settings) {
    const int stored =
        settings ? settings->GetInt("File", "UndoDepth", kDefaultUndoDepth) : kDefaultUndoDepth;
    return std::clamp(stored, kLeastUndoDepth, kGreatestUndoDepth);
}

WaveStore::WaveStore(const Services& services)
    : services_(services),
      undoDepth_(UndoDepthSetting(services.profile)),
      writer_(services.poster) {
    CreateFolders();
    CheckLeftovers();
    EnsureOwnFolder();
    writer_.SetObserver(&peaks_);
    peaks_.Attach(&marks_, &selection_, &zoom_, &format_);
}

WaveStore::~WaveStore() {
    DeleteWorkFiles();
}

// Reads the setting afresh on each call, so a changed folder shows up at the next call;
// EnsureOwnFolder compares against it. A setting that is present but empty counts as the default.
std::string WaveStore::WorkingFolder() const {
    const std::string fallback = services_.folders.home + "Temp/";
    std::string folder = services_.profile
                             ? services_.profile->GetString("File", "WorkingFolder", fallback)
                             : fallback;
    if (folder.empty()) folder = fallback;
    folder = WithTrailingSlash(services_.folders.InHome(folder));
    CreateFolder(folder);
    return folder;
}

void WaveStore::EnsureOwnFolder() {
    const std::string parent = WorkingFolder();
    std::error_code ec;
    // The last character of the own path is its slash; it is cut off so that FolderOf gives the
    // parent and not the folder itself. With parent "W/" and own folder "W/x/", "W/x" yields "W/"
    // and the folder is kept.
    if (own_.IsHeld() && FolderOf(own_.Path().substr(0, own_.Path().size() - 1)) == parent &&
        std::filesystem::is_directory(own_.Path(), ec))
        return;
    own_.Release();
    std::string error;
    // A failure is only remembered here; NewWorkFile and Load raise it later, when a file is
    // really needed.
    ownFolderError_ = own_.Acquire(parent, &error) ? std::string() : error;
}

std::string WaveStore::WorkFolderTrouble(const std::string& reason) const {
    return "Cannot write in the working folder " + WorkingFolder() + " (" + reason +
           "). Choose another one in the settings.";
}

std::string WaveStore::GetTempPath() const {
    return own_.IsHeld() ? own_.Path() + "ProcessTemp.wav" : std::string();
}

std::string WaveStore::NewWorkFile(const std::string& name) {
    if (!own_.IsHeld()) throw OrvandoError(WorkFolderTrouble(ownFolderError_));
    std::string path = own_.Path() + name;
    // Entered before the file exists, so that a conversion that breaks off halfway still has its
    // file deleted.
    created_.insert(path);
    return path;
}

void WaveStore::CreateFolders() const {
    for (const char* name : {"Effect", "Cache", "Temp", "Skin", "Skin/CustomizeSet"})
        CreateFolder(services_.folders.home + name);
    for (const char* name : {"Kfx", "Kan", "Kvs", "Kfm"})
        CreateFolder(services_.folders.program + name);
}

void WaveStore::CheckLeftovers() {
    const std::string folder = WorkingFolder();
    // The working folder itself may be the user's music folder: of its files only the
    // unfinished copies that no live save holds are ours. Everything in the own folder of a
    // program that has ended is ours; those folders stay locked until the question is
    // answered, and go once they are empty.
    const std::vector<std::string> parts = LeftoverParts(folder);
    std::vector<std::string> files;
    const auto ended = OwnWorkFolder::TakeOverEnded(folder);
    for (const auto& other : ended) {
        const std::vector<std::string> more = LeftoversIn(other->Path());
        files.insert(files.end(), more.begin(), more.end());
    }
    OfferInterruptedTake(files);
    if (parts.empty() && files.empty()) return;
    const UiPort::Answer answer = services_.ui
                                      ? services_.ui->AskYesNoCancel("Opening the Work Folder?")
                                      : UiPort::Answer::Cancel;
    if (answer == UiPort::Answer::Yes) {
        if (!services_.ui->OpenFolder(folder))
            services_.ui->ShowMessage("起動に失敗しました。", UiPort::Icon::Stop);
        return;
    }
    if (answer == UiPort::Answer::Cancel) return;
    RemoveLeftoverParts(folder);
    for (const std::string& path : files)
        RemoveFile(path);
}

void WaveStore::OfferInterruptedTake(std::vector<std::string>& files) {
    // The recorder keeps its file a whole wave at every moment, so what an ended program
    // was recording is worth opening. Only one can become the document: the newest.
    std::string take;
    // One cut off before its first block holds a header and nothing else: nothing to offer.
    constexpr uint64_t kHeaderBytes = 44;
    for (const std::string& path : files)
        if (FileNameOf(path) == "RecFile.wav" && FileSize(path).value_or(0) > kHeaderBytes &&
            (take.empty() || FileModTime(path).value_or(0) > FileModTime(take).value_or(0)))
            take = path;
    if (take.empty() || !services_.ui) return;
    if (services_.ui->AskYesNoCancel(kInterruptedRecording) != UiPort::Answer::Yes) return;
    // Out of the ended program's folder, which goes once it is empty, into ours.
    EnsureOwnFolder();
    if (!own_.IsHeld()) {
        services_.ui->ShowMessage(WorkFolderTrouble(ownFolderError_), UiPort::Icon::Stop);
        return;
    }
    const std::string safe = own_.Path() + "RecFile.wav";
    if (!RenameFile(take, safe)) {
        services_.ui->ShowMessage(
            "Cannot move the interrupted recording " + take + " into the working folder.",
            UiPort::Icon::Stop);
        return;
    }
    created_.insert(safe);
    interruptedTake_ = safe;
    std::erase(files, take);
}

std::string WaveStore::TakeInterruptedRecording() {
    return std::exchange(interruptedTake_, std::string());
}

std::string WaveStore::NumberedPath(int32_t n) const {
    return versionBase_ + std::to_string(n) + ".wav";
}

// With base "song", current_ 2 and top_ 3: Current is song2.wav, Previous song1.wav, and both Next
// and New song3.wav, so an edit after an undo takes the place of the redo version. Next is empty
// when there is nothing to redo, and everything is empty before a document is loaded.
std::string WaveStore::GetVersionPath(Version which) const {
    if (sourcePath_.empty()) return std::string();
    switch (which) {
        case Version::Current:
            return current_ > 0 ? NumberedPath(current_) : sourcePath_;
        case Version::Previous:
            return current_ > 1 ? NumberedPath(current_ - 1) : sourcePath_;
        case Version::Next:
            return top_ > current_ ? NumberedPath(current_ + 1) : std::string();
        case Version::New:
            return NumberedPath(current_ + 1);
    }
    return std::string();
}

void WaveStore::RecomputeZoomBlock() {
    zoom_.block = ZoomState::BlockFor(format_.GetLength());
}

void WaveStore::Load(const std::string& path, bool asNewDocument) {
    // Format and zoom block are set first because the peak summary takes its expected entry count
    // from them when the cache is checked at the end.
    format_.LoadWaveFormat(path, services_.profile);
    RecomputeZoomBlock();
    if (asNewDocument) {
        // Opening one of the files made for the previous document (the converted wave, say)
        // must not delete it first.
        ResetKeeping(false, path);
        // Checked after the reset, which has just tried again to get a folder.
        if (!own_.IsHeld()) throw OrvandoError(WorkFolderTrouble(ownFolderError_));
        versionBase_ = own_.Path() + FileTitle(path);
        sourcePath_ = path;
    }
    // Undo and Redo arrive with current_ at or below top_, so this leaves the redo range alone:
    // going from version 2 back to 1 keeps top_ at 2.
    if (current_ >= top_) top_ = current_;
    std::string error;
    if (!playReader_.Open(path, &error)) throw OrvandoError(error.substr(0, 255));
    if (!viewReader_.Open(path, &error)) throw OrvandoError("Cannot open the file.");
    const std::string temp = GetTempPath();
    if (temp.empty()) throw OrvandoError(WorkFolderTrouble(ownFolderError_));
    if (!writer_.Open(temp, &error)) throw OrvandoError(WorkFolderTrouble(error));
    created_.insert(temp);
    peaksFromCache_.store(LoadPeakCache(path) ? 1 : 0);
}

void WaveStore::ResetKeeping(bool asNewDocument, const std::string& keep) {
    if (asNewDocument) {
        peaks_.Clear();
        format_.Reset();
        selection_.Clear();
    }
    CreateFolders();
    DeleteCreatedFiles(keep);
    // A setting may have moved the working folder, or someone removed ours.
    EnsureOwnFolder();
    sourcePath_.clear();
    versionBase_.clear();
    current_ = 0;
    top_ = 0;
    oldest_ = 0;
    undoDepth_ = UndoDepthSetting(services_.profile);
}

void WaveStore::DeleteCreatedFiles(const std::string& keep) {
    writer_.Close();
    viewReader_.Close();
    playReader_.Close();
    for (auto it = created_.begin(); it != created_.end();) {
        std::error_code ec;
        if (!keep.empty() && std::filesystem::equivalent(*it, keep, ec)) {
            ++it;
            continue;
        }
        RemoveFile(*it);
        // A version's cache describes a file that is gone now.
        RemoveFile(CachePath(*it));
        it = created_.erase(it);
    }
}

void WaveStore::Undo() {
    if (!CanUndo()) return;
    // An empty path means the current version, so the cache must be saved before current_ moves,
    // or the summary would be stored under the wrong version.
    SavePeakCache();
    --current_;
    try {
        Load(GetVersionPath(Version::Current), false);
    } catch (const OrvandoError&) {
        ++current_;
        throw;
    }
}

void WaveStore::Redo() {
    if (!CanRedo()) return;
    SavePeakCache();
    // top_ is not touched, so further redo steps stay available.
    ++current_;
    try {
        Load(GetVersionPath(Version::Current), false);
    } catch (const OrvandoError&) {
        --current_;
        throw;
    }
}

void WaveStore::RemoveVersion(int32_t n) {
    const std::string path = NumberedPath(n);
    if (created_.erase(path) == 0) return;
    RemoveFile(path);
    RemoveFile(CachePath(path));
}

void WaveStore::PruneVersions() {
    undoDepth_ = UndoDepthSetting(services_.profile);
    // The current version and what lies above it stay, whatever the depth says now.
    const int32_t keepFrom = std::max(oldest_, std::min(top_ - undoDepth_, current_));
    for (int32_t n = std::max(oldest_, 1); n < keepFrom; ++n)
        RemoveVersion(n);
    oldest_ = keepFrom;
}

bool WaveStore::CommitTemp() {
    const std::string target = GetVersionPath(Version::New);
    if (target.empty()) return false;
    writer_.Close();
    viewReader_.Close();
    playReader_.Close();
    CreateFolders();
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)) &&
        created_.count(target) == 0)
        return false;
    // A cache left by an older file of this number would describe other samples.
    RemoveFile(CachePath(target));
    if (!RenameFile(GetTempPath(), target)) return false;
    created_.insert(target);
    ++current_;
    // The redo list is cut: the new version replaced its first file, the rest are lost.
    for (int32_t n = current_ + 1; n <= top_; ++n)
        RemoveVersion(n);
    top_ = current_;
    return true;
}

void WaveStore::KeepSourceAside() {
    // Once pruning has gone past version 0, undo never comes back to the user's file.
    if (current_ == 0 || oldest_ > 0 || sourcePath_ == NumberedPath(0)) return;
    const std::string kept = NumberedPath(0);
    std::error_code ec;
    // A file of that name that the store did not make stays as it is.
    if (!std::filesystem::copy_file(sourcePath_, kept, ec)) {
        if (ec != std::errc::file_exists) RemoveFile(kept);
        throw OrvandoError("Cannot keep the wave before the edit for Undo in the working folder (" +
                           ec.message() + "). The file was not saved.");
    }
    created_.insert(kept);
    sourcePath_ = kept;
}

bool WaveStore::IsKeptVersionCache(const std::string& cache) const {
    if (versionBase_.empty()) return false;
    for (int32_t n = std::max(oldest_, 1); n <= top_; ++n) {
        const std::string version = NumberedPath(n);
        if (created_.count(version) && FileNameOf(CachePath(version)) == FileNameOf(cache))
            return true;
    }
    return false;
}

std::string WaveStore::CachePath(const std::string& wavePath) const {
    return services_.folders.home + "Cache/" + FileTitle(wavePath) + ".kpc";
}

bool WaveStore::LoadPeakCache(const std::string& path) {
    if (!services_.profile || services_.profile->GetInt("File", "UseCache", 1) == 0) return false;
    const std::string cache = CachePath(path);
    if (!peaks_.IsCacheValid(cache, path)) return false;
    // An invalid cache leaves peaks_ as it is, so entries the writer has just fed it survive. A
    // cache that passes the check but fails to load resets the summary, with room for a new scan.
    if (peaks_.LoadCache(cache)) return true;
    peaks_.Reset();
    return false;
}

void WaveStore::SavePeakCache(const std::string& path) {
    if (!services_.profile || services_.profile->GetInt("File", "UseCache", 1) == 0) return;
    const std::string wave = path.empty() ? GetVersionPath(Version::Current) : path;
    if (wave.empty()) return;
    // Keeps at most CacheNum files: the oldest goes first, one per save.
    const int keep = std::max(0, services_.profile->GetInt("File", "CacheNum", 10) - 1);
    std::vector<std::string> caches = ListFiles(services_.folders.home + "Cache/");
    // The caches of the versions undo can reach carry their marks and selections: they go
    // with their versions, not to make room.
    const auto candidates = std::partition(caches.begin(), caches.end(),
                                           [this](const auto& c) { return IsKeptVersionCache(c); });
    if (static_cast<int>(caches.size()) > keep && candidates != caches.end()) {
        auto oldest = std::min_element(candidates, caches.end(), [](const auto& a, const auto& b) {
            return FileModTime(a).value_or(0) < FileModTime(b).value_or(0);
        });
        RemoveFile(*oldest);
    }
    peaks_.SaveCache(CachePath(wave), wave);
}

void WaveStore::ScanPeaks() {
    peaks_.Reset();
    Poster* poster = services_.poster;
    if (poster) poster->Post(Target::MainWindow, cmdid::kZoomNormal, 0);
    const uint32_t total = viewReader_.GetFrames();
    uint32_t position = 0;
    while (position < total) {
        uint32_t count = kBlockFrames;
        const StereoFrame* frames = viewReader_.ReadFrames(position, &count);
        // ReadFrames puts the number of frames it delivered into count; without this stop a read
        // that yields nothing would loop forever. The finish is posted in that case too.
        if (count == 0) break;
        peaks_.Add(frames, count);
        position += count;
        if (poster) PostProgress(*poster, position, total);
    }
    if (poster) poster->Post(Target::MainWindow, cmd::kJobFinished, 0);
}

uint32_t WaveStore::SnapToZero(uint32_t position, int channel) {
    constexpr uint32_t kHalf = 1000;
    // Slot i stands for frame position + i - 1000, so the position itself is slot 1000. For
    // position 300, filling starts at slot 700 with frame 0.
    float values[2 * kHalf] = {};
    // Slots before frame 0 and past the end stay zero, which counts as a crossing there.
    const uint32_t first = position < kHalf ? 0 : position - kHalf;
    uint32_t slot = position < kHalf ? kHalf - position : 0;
    uint32_t frame = first;
    while (slot < 2 * kHalf) {
        uint32_t count = 2 * kHalf - slot;
        const StereoFrame* frames = viewReader_.ReadFrames(frame, &count);
        if (count == 0) break;
        for (uint32_t i = 0; i < count; ++i, ++slot) {
            const StereoFrame& f = frames[i];
            values[slot] = channel == 0 ? f.left : channel == 2 ? f.right : (f.left + f.right) / 2;
        }
        frame += count;
    }
    int best = -1;
    for (int i = 1; i < int(2 * kHalf); ++i) {
        // A product of zero or less means the sign changes between the two slots or one of them is
        // silent; the later slot is the crossing. At equal distance the earlier one wins, as only
        // a strictly nearer slot replaces it. Slot 997 gives position - 3.
        if (values[i - 1] * values[i] > 0) continue;
        if (best < 0 || std::abs(i - int(kHalf)) < std::abs(best - int(kHalf))) best = i;
    }
    if (best < 0) return position;
    return uint32_t(std::max<int64_t>(0, int64_t(position) + best - int64_t(kHalf)));
}

}  // namespace orvando
