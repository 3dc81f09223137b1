#include "core/store/wave_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"

namespace orvando {
namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Version files, the temp file, and the unfinished copies a crash left (".name.wav.part").
bool IsLeftover(const std::string& path) {
    const std::string name = Lower(FileNameOf(path));
    return name != "clipbord.wav" && (EndsWith(name, ".wav") || EndsWith(name, ".wav.part"));
}

}  // namespace

WaveStore::WaveStore(const Services& services)
    : services_(services), writer_(services.poster, services.ui) {
    CreateFolders();
    CheckLeftovers();
    writer_.SetObserver(&peaks_);
    peaks_.Attach(&marks_, &selection_, &zoom_, &format_);
}

WaveStore::~WaveStore() {
    DeleteWorkFiles();
}

std::string WaveStore::WorkingFolder() const {
    const std::string fallback = services_.folders.home + "Temp/";
    std::string folder = services_.profile
                             ? services_.profile->GetString("File", "WorkingFolder", fallback)
                             : fallback;
    if (folder.empty()) folder = fallback;
    folder = WithTrailingSlash(folder);
    CreateFolder(folder);
    return folder;
}

void WaveStore::CreateFolders() const {
    for (const char* name : {"Effect", "Cache", "Temp", "Skin", "Skin/CustomizeSet"})
        CreateFolder(services_.folders.home + name);
    for (const char* name : {"Kfx", "Kan", "Kvs", "Kfm"})
        CreateFolder(services_.folders.program + name);
}

void WaveStore::CheckLeftovers() {
    const std::string folder = WorkingFolder();
    std::vector<std::string> files = ListFiles(folder);
    std::sort(files.begin(), files.end());
    bool asked = false;
    bool deleting = false;
    for (const std::string& path : files) {
        if (!IsLeftover(path)) continue;
        if (!asked) {
            asked = true;
            UiPort::Answer answer = services_.ui
                                        ? services_.ui->AskYesNoCancel("Opening the Work Folder?")
                                        : UiPort::Answer::Cancel;
            if (answer == UiPort::Answer::Yes) {
                if (!services_.ui->OpenFolder(folder))
                    services_.ui->ShowMessage("起動に失敗しました。", UiPort::Icon::Stop);
                return;
            }
            if (answer == UiPort::Answer::Cancel) return;
            deleting = true;
        }
        if (deleting) RemoveFile(path);
    }
}

std::string WaveStore::NumberedPath(int32_t n) const {
    return versionBase_ + std::to_string(n) + ".wav";
}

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
    format_.LoadWaveFormat(path, services_.profile);
    RecomputeZoomBlock();
    if (asNewDocument) {
        // Opening one of our own working files (a leftover, say) must not delete it first.
        keepOnDelete_ = path;
        Reset(false);
        keepOnDelete_.clear();
        versionBase_ = WorkingFolder() + FileTitle(path);
        sourcePath_ = path;
        current_ = 0;
        top_ = 0;
    }
    if (current_ >= top_) top_ = current_;
    std::string error;
    if (!playReader_.Open(path, &error)) throw OrvandoError(error.substr(0, 255));
    if (!viewReader_.Open(path, &error) || !writer_.Open(GetTempPath(), &error))
        throw OrvandoError("Cannot open the file.");
    peaksFromCache_.store(LoadPeakCache(path) ? 1 : 0);
}

void WaveStore::Reset(bool asNewDocument) {
    if (asNewDocument) {
        peaks_.Clear();
        format_.Reset();
        selection_.Clear();
    }
    CreateFolders();
    DeleteWorkFiles();
    sourcePath_.clear();
    versionBase_.clear();
}

void WaveStore::DeleteWorkFiles() {
    writer_.Close();
    viewReader_.Close();
    playReader_.Close();
    const std::string clipboard = GetClipboardPath();
    auto remove = [&](const std::string& path) {
        if (path != clipboard && path != keepOnDelete_) RemoveFile(path);
    };
    remove(GetTempPath());
    if (versionBase_.empty()) return;
    remove(versionBase_ + ".wav");
    for (int32_t n = 1; n <= top_; ++n)
        remove(NumberedPath(n));
}

void WaveStore::Undo() {
    if (!CanUndo()) return;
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
    ++current_;
    try {
        Load(GetVersionPath(Version::Current), false);
    } catch (const OrvandoError&) {
        --current_;
        throw;
    }
}

void WaveStore::PruneVersions() {
    for (int32_t n = 1; n <= top_ - undoDepth_ - 1; ++n) {
        const std::string path = NumberedPath(n);
        RemoveFile(path);
        RemoveFile(CachePath(path));
    }
}

bool WaveStore::CommitTemp() {
    const std::string target = GetVersionPath(Version::New);
    if (target.empty()) return false;
    writer_.Close();
    viewReader_.Close();
    playReader_.Close();
    CreateFolders();
    // A cache left by an older file of this number would describe other samples.
    RemoveFile(CachePath(target));
    if (!RenameFile(GetTempPath(), target)) return false;
    ++current_;
    top_ = current_;
    return true;
}

std::string WaveStore::CachePath(const std::string& wavePath) const {
    return services_.folders.home + "Cache/" + FileTitle(wavePath) + ".kpc";
}

bool WaveStore::LoadPeakCache(const std::string& path) {
    if (!services_.profile || services_.profile->GetInt("File", "UseCache", 1) == 0) return false;
    const std::string cache = CachePath(path);
    if (!peaks_.IsCacheValid(cache, path)) return false;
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
    if (static_cast<int>(caches.size()) > keep) {
        auto oldest =
            std::min_element(caches.begin(), caches.end(), [](const auto& a, const auto& b) {
                return FileModTime(a).value_or(0) < FileModTime(b).value_or(0);
            });
        RemoveFile(*oldest);
    }
    peaks_.SaveCache(CachePath(wave), wave);
}

void WaveStore::ScanPeaks() {
    peaks_.Reset();
    Poster* poster = services_.poster;
    if (poster) poster->Post(Target::MainWindow, cmd::kZoomNormal, 0);
    const uint32_t total = viewReader_.GetFrames();
    uint32_t position = 0;
    while (position < total) {
        uint32_t count = kBlockFrames;
        const StereoFrame* frames = viewReader_.ReadFrames(position, &count);
        if (count == 0) break;
        peaks_.Add(frames, count);
        position += count;
        if (poster) PostProgress(*poster, position, total);
    }
    if (poster) poster->Post(Target::MainWindow, cmd::kJobFinished, 0);
}

uint32_t WaveStore::SnapToZero(uint32_t position, int channel) {
    constexpr uint32_t kHalf = 1000;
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
        if (values[i - 1] * values[i] > 0) continue;
        if (best < 0 || std::abs(i - int(kHalf)) < std::abs(best - int(kHalf))) best = i;
    }
    if (best < 0) return position;
    return uint32_t(std::max<int64_t>(0, int64_t(position) + best - int64_t(kHalf)));
}

}  // namespace orvando
