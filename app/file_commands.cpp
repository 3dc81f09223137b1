#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "app/wave_file_dialog.h"
#include "core/pipeline/runs.h"
#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "core/wave/wave_header.h"
#include "hosts/format_converter.h"
#include "ops/cut_to_file_stage.h"

namespace orvando {
namespace {

constexpr const char* kUntitled = "Untitled";

// Moves a file; where a rename cannot cross file systems, copies and then deletes. The
// source stays when the copy fails.
bool MoveFile(const std::string& from, const std::string& to, std::string* error) {
    if (RenameFile(from, to)) return true;
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = ec.message();
        std::filesystem::remove(to, ec);
        return false;
    }
    RemoveFile(from);
    return true;
}

// "name00.wav" for "name.wav" and 0: the number goes before the extension.
std::string NumberedName(const std::string& path, size_t index) {
    char number[16];
    std::snprintf(number, sizeof number, "%.2d", int(index));
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

// The wave file a wave dialog chose, with the extension of its type; a name of another type
// is refused with a message, so that no wave is written under it.
std::optional<std::string> AskWaveName(UiPort& ui, const FileDialogRequest& request) {
    const auto file = ui.AskFile(request);
    if (!file) return std::nullopt;
    const std::string path = WithTypeExtension(file->path, 0);
    if (const std::string problem = WaveNameProblem(path); !problem.empty()) {
        ui.ShowMessage(problem, UiPort::Icon::Stop);
        return std::nullopt;
    }
    return path;
}

}  // namespace

FileDialogRequest COrvandoDoc::WaveDialog(bool save, const std::string& folder) const {
    FileDialogRequest request;
    request.save = save;
    request.defaultExtension = "wav";
    request.filter = kWaveFilter;
    request.folder = folder.empty() ? recentFolders_.Front() : folder;
    request.recentFolders = recentFolders_.Entries();
    return request;
}

bool COrvandoDoc::IsDocumentFile(const std::string& path) const {
    for (auto which : {WaveStore::Version::Current, WaveStore::Version::Previous,
                       WaveStore::Version::Next, WaveStore::Version::New})
        if (SameFile(path, store_.GetVersionPath(which))) return true;
    return SameFile(path, store_.SourcePath()) || SameFile(path, store_.GetTempPath());
}

bool COrvandoDoc::SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// ---- open and new ----

void COrvandoDoc::OpenWithDialog(const std::string& folder) {
    FileDialogRequest request = WaveDialog(false, folder);
    request.filter = kWaveMp3Filter;
    const auto file = services_.ui->AskFile(request);
    if (file) OpenPath(file->path);
}

bool COrvandoDoc::OpenPath(const std::string& path) {
    // While a job runs nothing is opened (and the name stays that of the open wave).
    if (IsBusy()) return false;
    if (!SaveModified()) return false;
    if (!OnOpenDocument(path)) return false;
    SetModifiedFlag(false);
    title_ = FileNameOf(path);
    pathName_ = path;
    recentFiles_.Add(path);
    return true;
}

bool COrvandoDoc::OnOpenDocument(const std::string& path) {
    if (IsBusy()) return true;
    JoinBackground();
    const std::string kept = store_.GetVersionPath(WaveStore::Version::Current);
    DetachPlayer();
    if (path != store_.OwnFolder() + "RecFile.wav") RememberFolder(path);
    try {
        // A missing path, a folder or a FIFO is told as such before anything reads it.
        if (const std::string problem = UnopenableFileText(path); !problem.empty())
            throw OrvandoError(problem);
        if (IsPcmWave(path)) {
            store_.Load(path, true);
        } else {
            const std::string wave = store_.NewWorkFile(FileTitle(path) + ".wav");
            if (!ConvertFile(path, wave, true)) throw OrvandoError("Cannot convert!");
            // The converter ran; what it wrote (if anything) must load.
            try {
                store_.Load(wave, true);
            } catch (const OrvandoError&) {
                throw OrvandoError("Loading error!");
            }
        }
    } catch (const OrvandoError& e) {
        ShowStop(e.what());
        bool recovered = false;
        if (!kept.empty()) {
            try {
                store_.Load(kept, false);
                recovered = true;
            } catch (const OrvandoError&) {
            }
        }
        if (recovered)
            RestorePlayRange();
        else
            Post(Target::MainWindow, cmdid::kNew);
        return false;
    }
    SelectionRange& selection = store_.Selection();
    selection.start = 0;
    selection.end = 0;
    selection.channel = SelectionRange::kBoth;
    RestorePlayRange();
    PassRate();
    Post(Target::View, cmd::kInitialUpdate);
    if (store_.PeaksFromCache()) {
        PostUpdate();
        Post(Target::View, cmd::kZoomNormal);
    } else {
        store_.Marks().Clear();
        StartPeakScan();
    }
    return true;
}

bool COrvandoDoc::NewDocument() {
    if (!SaveModified()) return false;
    OnNewDocument();
    return true;
}

void COrvandoDoc::OnNewDocument() {
    JoinBackground();
    DetachPlayer();
    store_.Reset(true);
    SetModifiedFlag(false);
    title_ = kUntitled;
    pathName_.clear();
    Post(Target::View, cmd::kInitialUpdate);
    Post(Target::View, cmd::kWaveChanged);
}

// ---- saving ----

bool COrvandoDoc::SaveModified() {
    if (!IsModified()) {
        if (HasWave() && !pathName_.empty()) store_.SavePeakCache(pathName_);
        return true;
    }
    const std::string title = title_.empty() ? kUntitled : title_;
    switch (services_.ui->AskYesNoCancel(title + " , do you save?")) {
        case UiPort::Answer::Yes:
            // Cancelling the save dialog keeps the document: the pending New, Open or Exit is
            // abandoned rather than the changes.
            if (!SaveAndCloseMove()) return false;
            break;
        case UiPort::Answer::No:
            break;
        case UiPort::Answer::Cancel:
            return false;
    }
    SetModifiedFlag(false);
    return true;
}

void COrvandoDoc::Save() {
    if (pathName_.empty()) {
        SaveAs();
        return;
    }
    SaveTo(pathName_, false, 0, 0);
}

void COrvandoDoc::SaveAs() {
    WaveFormatInfo& format = store_.Format();
    FileDialogRequest request = WaveDialog(true, std::string());
    request.filter = kWaveMp3Filter;
    request.fileName = title_;
    request.overwritePrompt = true;
    request.showFormat = true;
    request.bits = DialogBits(format.GetBits());
    request.channels = format.GetChannels();
    request.rate = format.GetRate();
    const auto file = services_.ui->AskFile(request);
    if (!file) return;
    SaveTo(WithTypeExtension(file->path, file->typeIndex), true, file->bits, file->channels);
}

void COrvandoDoc::SaveTo(const std::string& target, bool changeFormat, uint32_t bits,
                         uint32_t channels) {
    if (!HasExtension(target, ".wav")) {
        if (!SaveConverted(target)) return;
    } else {
        // The user's own file may be saved over once it is no longer the current version;
        // the other files of the document are the program's own.
        const bool usersFile =
            SameFile(target, store_.SourcePath()) &&
            !SameFile(target, store_.GetVersionPath(WaveStore::Version::Current));
        if (IsDocumentFile(target) && !usersFile) {
            ShowStop("Cannot save this file.");
            return;
        }
        if (usersFile) store_.KeepSourceAside();
        CopyRequest request = StoreCopyRequest(store_, target, true);
        if (changeFormat) {
            request.bits = bits;
            request.channels = channels;
        }
        if (!StartBackgroundCopy(request, true)) return;
    }
    pathName_ = target;
    title_ = FileNameOf(target);
    recentFiles_.Add(target);
    RememberFolder(target);
    SetModifiedFlag(false);
}

bool COrvandoDoc::SaveConverted(const std::string& target) {
    std::string source = store_.GetVersionPath(WaveStore::Version::Current);
    const bool copy16 = store_.Format().GetBits() > 23;
    if (copy16) {
        // The encoders take 16-bit waves: a 16-bit copy goes through the temp file.
        CopyRequest request = StoreCopyRequest(store_, store_.GetTempPath(), true);
        request.bits = 16;
        RunCopyJob(request);
        source = store_.GetTempPath();
    }
    bool converted = false;
    try {
        converted = ConvertFile(source, target, false);
    } catch (const OrvandoError& e) {
        ShowStop(e.what());
    }
    if (copy16) {
        // Re-opening the writer on the temp path deletes the copy.
        std::string ignored;
        store_.Writer().Open(store_.GetTempPath(), &ignored);
    }
    return converted;
}

void COrvandoDoc::SaveAndClose() {
    StopPlayback();
    if (!SaveAndCloseMove()) return;
    OnNewDocument();
}

bool COrvandoDoc::SaveAndCloseMove() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.fileName = WaveFileName(title_);
    request.overwritePrompt = true;
    const auto chosen = AskWaveName(*services_.ui, request);
    if (!chosen) return false;
    // Onto a symbolic link the version goes to the file the link names; the link stays.
    const std::string target = ResolveLinks(*chosen);
    const std::string source = store_.GetVersionPath(WaveStore::Version::Current);

    JoinBackground();
    DetachPlayer();
    store_.Writer().Close();
    store_.ViewReader().Close();
    store_.PlayReader().Close();
    // Closing onto the file itself needs no move (and deleting the target would delete it).
    if (!SameFile(source, target)) {
        RemoveFile(target);
        std::string error;
        if (!MoveFile(source, target, &error)) {
            ShowStop(error);
            store_.Load(source, false);
            return false;
        }
    }
    RemoveLeftoverParts(FolderOf(target));
    store_.SavePeakCache(target);
    SetModifiedFlag(false);
    RememberFolder(*chosen);
    return true;
}

// ---- writing parts to files ----

std::optional<std::string> COrvandoDoc::AskTarget(FileDialogRequest request) {
    const auto chosen = AskWaveName(*services_.ui, request);
    if (!chosen) return std::nullopt;
    const std::string& target = *chosen;
    // Writing over one of the document's own files would change a version under it.
    if (IsDocumentFile(target)) {
        ShowStop("Cannot save this file.");
        return std::nullopt;
    }
    return target;
}

void COrvandoDoc::CopyToFile() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.hideReadOnly = true;
    const auto target = AskTarget(request);
    if (!target) return;
    // The copy writes beside the target until it is complete: its folder is the one to keep.
    if (StartBackgroundCopy(StoreCopyRequest(store_, *target, false), true))
        recentFolders_.Add(FolderOf(*target));
}

void COrvandoDoc::CutToFile() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.hideReadOnly = true;
    const auto target = AskTarget(request);
    if (!target) return;
    DetachPlayer();
    CutToFileStage stage(services_.ui);
    if (!stage.Open(*target)) {
        ShowStop(stage.OpenFailureText());
        return;
    }
    RunCutStage(stage);
    RememberFolder(*target);
}

void COrvandoDoc::DivideByMark() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.overwritePrompt = true;
    const auto file = AskWaveName(*services_.ui, request);
    if (!file) return;
    // The chosen name is only the pattern: the numbered files are the ones written.
    const std::string& chosen = *file;
    const std::vector<uint32_t> marks = store_.Marks().Positions();
    for (size_t i = 0; i <= marks.size(); ++i)
        if (IsDocumentFile(NumberedName(chosen, i))) {
            ShowStop("Cannot save this file.");
            return;
        }
    const uint32_t length = store_.Format().GetLength();
    for (size_t i = 0; i <= marks.size(); ++i) {
        CopyRequest request = StoreCopyRequest(store_, NumberedName(chosen, i), false);
        // A locked selection is kept: every file then receives it.
        if (!store_.Selection().lock) {
            request.start = i == 0 ? 0 : marks[i - 1];
            request.length = (i < marks.size() ? marks[i] : length) - request.start;
        }
        RunCopyJob(request);
        if (Aborted()) break;
    }
    RememberFolder(NumberedName(chosen, 0));
}

void COrvandoDoc::SeparateChannels() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.overwritePrompt = true;
    request.title = "Save L Ch";
    request.fileName = "NewWaveL.wav";
    const auto left = AskTarget(request);
    if (!left) return;
    request.title = "Save R Ch";
    request.fileName = "NewWaveR.wav";
    request.folder = FolderOf(*left);
    const auto right = AskTarget(request);
    if (!right) return;
    StopPlayback();
    RunJob([&] { SplitChannels(store_, *left, *right); });
    RememberFolder(*left);
}

}  // namespace orvando
