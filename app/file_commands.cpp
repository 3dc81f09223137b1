#include "app/file_commands.h"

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

FileDialogRequest FileCommands::WaveDialog(bool save, const std::string& folder) const {
    FileDialogRequest request;
    request.save = save;
    request.defaultExtension = "wav";
    request.filter = kWaveFilter;
    // A take starts where its path name says it would go.
    const std::string start =
        doc_.takePathName_ ? FolderOf(doc_.pathName_) : doc_.recentFolders_.Front();
    request.folder = folder.empty() ? start : folder;
    request.recentFolders = doc_.recentFolders_.Entries();
    return request;
}

bool FileCommands::IsDocumentFile(const std::string& path) const {
    for (auto which : {WaveStore::Version::Current, WaveStore::Version::Previous,
                       WaveStore::Version::Next, WaveStore::Version::New})
        if (SameFile(path, doc_.store_.GetVersionPath(which))) return true;
    return SameFile(path, doc_.store_.SourcePath()) || SameFile(path, doc_.store_.GetTempPath());
}

bool FileCommands::SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// ---- open and new ----

void FileCommands::OpenWithDialog(const std::string& folder) {
    FileDialogRequest request = WaveDialog(false, folder);
    request.filter = ConvertibleFilter(
        FormatConverter::Extensions(doc_.services_.folders, FormatConverter::Direction::Decode));
    const auto file = doc_.services_.ui->AskFile(request);
    if (file) OpenPath(file->path);
}

bool FileCommands::OpenPath(const std::string& path) {
    // While a job runs nothing is opened (and the name stays that of the open wave).
    if (doc_.IsBusy()) return false;
    if (!SaveModified()) return false;
    if (!OnOpenDocument(path)) return false;
    doc_.MarkSaved();
    doc_.title_ = FileNameOf(path);
    doc_.pathName_ = path;
    doc_.takePathName_ = false;
    doc_.recentFiles_.Add(path);
    return true;
}

bool FileCommands::OnOpenDocument(const std::string& path) {
    if (doc_.IsBusy()) return true;
    doc_.JoinBackground();
    const std::string kept = doc_.store_.GetVersionPath(WaveStore::Version::Current);
    doc_.DetachPlayer();
    if (path != doc_.store_.OwnFolder() + "RecFile.wav") doc_.RememberFolder(path);
    try {
        // A missing path, a folder or a FIFO is told as such before anything reads it.
        if (const std::string problem = UnopenableFileText(path); !problem.empty())
            throw OrvandoError(problem);
        if (IsPcmWave(path)) {
            doc_.store_.Load(path, true);
        } else {
            const std::string wave = doc_.store_.NewWorkFile(FileTitle(path) + ".wav");
            if (!ConvertFile(path, wave, true)) throw OrvandoError("Cannot convert!");
            // The converter ran; what it wrote (if anything) must load.
            try {
                doc_.store_.Load(wave, true);
            } catch (const OrvandoError&) {
                throw OrvandoError("Loading error!");
            }
        }
    } catch (const OrvandoError& e) {
        doc_.ShowStop(e.what());
        bool recovered = false;
        if (!kept.empty()) {
            try {
                doc_.store_.Load(kept, false);
                recovered = true;
            } catch (const OrvandoError&) {
            }
        }
        if (recovered)
            doc_.RestorePlayRange();
        else
            doc_.Post(Target::MainWindow, cmdid::kNew);
        return false;
    }
    SelectionRange& selection = doc_.store_.Selection();
    selection.start = 0;
    selection.end = 0;
    selection.channel = SelectionRange::kBoth;
    doc_.RestorePlayRange();
    doc_.Post(Target::View, cmd::kInitialUpdate);
    if (doc_.store_.PeaksFromCache()) {
        doc_.PostUpdate();
        doc_.Post(Target::View, cmdid::kZoomNormal);
    } else {
        doc_.store_.Marks().Clear();
        doc_.StartPeakScan();
    }
    doc_.PlayAfterOpen();
    return true;
}

bool FileCommands::NewDocument() {
    if (!SaveModified()) return false;
    OnNewDocument();
    return true;
}

void FileCommands::OnNewDocument() {
    doc_.JoinBackground();
    doc_.DetachPlayer();
    doc_.store_.Reset(true);
    doc_.SetModifiedFlag(false);
    doc_.savedVersion_ = -1;
    doc_.title_ = kUntitled;
    doc_.pathName_.clear();
    doc_.takePathName_ = false;
    doc_.Post(Target::View, cmd::kInitialUpdate);
    doc_.Post(Target::View, cmd::kWaveChanged);
}

// ---- saving ----

bool FileCommands::SaveModified() {
    if (!doc_.IsModified()) {
        if (doc_.HasWave() && !doc_.pathName_.empty()) doc_.store_.SavePeakCache(doc_.pathName_);
        return true;
    }
    const std::string title = doc_.title_.empty() ? kUntitled : doc_.title_;
    switch (doc_.services_.ui->AskYesNoCancel(title + " , do you save?")) {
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
    doc_.SetModifiedFlag(false);
    return true;
}

void FileCommands::Save() {
    // A take's path name was never chosen: a file of that name may be the user's, so the
    // dialog (with its overwrite question) chooses.
    if (doc_.pathName_.empty() || doc_.takePathName_) {
        SaveAs();
        return;
    }
    SaveTo(doc_.pathName_, false, 0, 0);
}

void FileCommands::SaveAs() {
    WaveFormatInfo& format = doc_.store_.Format();
    FileDialogRequest request = WaveDialog(true, std::string());
    request.filter = ConvertibleFilter(
        FormatConverter::Extensions(doc_.services_.folders, FormatConverter::Direction::Encode));
    request.fileName = doc_.title_;
    request.overwritePrompt = true;
    request.showFormat = true;
    request.bits = DialogBits(format.GetBits());
    request.channels = format.GetChannels();
    request.rate = format.GetRate();
    const auto file = doc_.services_.ui->AskFile(request);
    if (!file) return;
    SaveTo(WithTypeExtension(file->path, file->typeIndex, request.filter), true, file->bits,
           file->channels);
}

void FileCommands::SaveTo(const std::string& target, bool changeFormat, uint32_t bits,
                          uint32_t channels) {
    if (!HasExtension(target, ".wav")) {
        if (!SaveConverted(target)) return;
    } else {
        // The user's own file may be saved over once it is no longer the current version;
        // the other files of the document are the program's own.
        const bool usersFile =
            SameFile(target, doc_.store_.SourcePath()) &&
            !SameFile(target, doc_.store_.GetVersionPath(WaveStore::Version::Current));
        if (IsDocumentFile(target) && !usersFile) {
            doc_.ShowStop("Cannot save this file.");
            return;
        }
        if (usersFile) doc_.store_.KeepSourceAside();
        CopyRequest request = StoreCopyRequest(doc_.store_, target, true);
        if (changeFormat) {
            request.bits = bits;
            request.channels = channels;
        }
        if (!doc_.StartBackgroundCopy(request, true)) return;
    }
    doc_.pathName_ = target;
    doc_.takePathName_ = false;
    doc_.title_ = FileNameOf(target);
    doc_.recentFiles_.Add(target);
    doc_.RememberFolder(target);
    doc_.MarkSaved();
}

bool FileCommands::SaveConverted(const std::string& target) {
    std::string source = doc_.store_.GetVersionPath(WaveStore::Version::Current);
    // A plug-in that reads any depth (FLAC, AIFF) keeps 24 bits and floats as they are.
    const bool copy16 = doc_.store_.Format().GetBits() > 23 &&
                        !FormatConverter::TakesAnyDepth(doc_.services_.folders, target);
    if (copy16) {
        // The encoders take 16-bit waves: a 16-bit copy goes through the temp file.
        CopyRequest request = StoreCopyRequest(doc_.store_, doc_.store_.GetTempPath(), true);
        request.bits = 16;
        doc_.RunCopyJob(request);
        source = doc_.store_.GetTempPath();
    }
    bool converted = false;
    try {
        converted = ConvertFile(source, target, false);
    } catch (const OrvandoError& e) {
        doc_.ShowStop(e.what());
    }
    if (copy16) {
        // Re-opening the writer on the temp path deletes the copy.
        std::string ignored;
        doc_.store_.Writer().Open(doc_.store_.GetTempPath(), &ignored);
    }
    return converted;
}

void FileCommands::SaveAndClose() {
    doc_.StopPlayback();
    if (!SaveAndCloseMove()) return;
    OnNewDocument();
}

bool FileCommands::SaveAndCloseMove() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.fileName = WaveFileName(doc_.title_);
    request.overwritePrompt = true;
    const auto chosen = AskWaveName(*doc_.services_.ui, request);
    if (!chosen) return false;
    // Onto a symbolic link the version goes to the file the link names; the link stays.
    const std::string target = ResolveLinks(*chosen);
    const std::string source = doc_.store_.GetVersionPath(WaveStore::Version::Current);

    doc_.JoinBackground();
    doc_.DetachPlayer();
    doc_.store_.Writer().Close();
    doc_.store_.ViewReader().Close();
    doc_.store_.PlayReader().Close();
    // Closing onto the file itself needs no move (and deleting the target would delete it).
    if (!SameFile(source, target)) {
        RemoveFile(target);
        std::string error;
        if (!MoveFile(source, target, &error)) {
            doc_.ShowStop(error);
            doc_.store_.Load(source, false);
            return false;
        }
    }
    RemoveLeftoverParts(FolderOf(target));
    doc_.store_.SavePeakCache(target);
    doc_.MarkSaved();
    doc_.RememberFolder(*chosen);
    return true;
}

// ---- writing parts to files ----

std::optional<std::string> FileCommands::AskTarget(FileDialogRequest request) {
    const auto chosen = AskWaveName(*doc_.services_.ui, request);
    if (!chosen) return std::nullopt;
    const std::string& target = *chosen;
    // Writing over one of the document's own files would change a version under it.
    if (IsDocumentFile(target)) {
        doc_.ShowStop("Cannot save this file.");
        return std::nullopt;
    }
    return target;
}

void FileCommands::CopyToFile() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.hideReadOnly = true;
    const auto target = AskTarget(request);
    if (!target) return;
    // The copy writes beside the target until it is complete: its folder is the one to keep.
    if (doc_.StartBackgroundCopy(StoreCopyRequest(doc_.store_, *target, false), true))
        doc_.recentFolders_.Add(FolderOf(*target));
}

void FileCommands::CutToFile() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.hideReadOnly = true;
    const auto target = AskTarget(request);
    if (!target) return;
    doc_.DetachPlayer();
    CutToFileStage stage(doc_.services_.ui);
    if (!stage.Open(*target)) {
        doc_.ShowStop(stage.OpenFailureText());
        return;
    }
    doc_.edit_.RunCutStage(stage);
    doc_.RememberFolder(*target);
}

void FileCommands::DivideByMark() {
    FileDialogRequest request = WaveDialog(true, std::string());
    request.overwritePrompt = true;
    const auto file = AskWaveName(*doc_.services_.ui, request);
    if (!file) return;
    // The chosen name is only the pattern: the numbered files are the ones written.
    const std::string& chosen = *file;
    const std::vector<uint32_t> marks = doc_.store_.Marks().Positions();
    for (size_t i = 0; i <= marks.size(); ++i)
        if (IsDocumentFile(NumberedName(chosen, i))) {
            doc_.ShowStop("Cannot save this file.");
            return;
        }
    const uint32_t length = doc_.store_.Format().GetLength();
    for (size_t i = 0; i <= marks.size(); ++i) {
        CopyRequest request = StoreCopyRequest(doc_.store_, NumberedName(chosen, i), false);
        // A locked selection is kept: every file then receives it.
        if (!doc_.store_.Selection().lock) {
            request.start = i == 0 ? 0 : marks[i - 1];
            request.length = (i < marks.size() ? marks[i] : length) - request.start;
        }
        doc_.RunCopyJob(request);
        if (doc_.Aborted()) break;
    }
    doc_.RememberFolder(NumberedName(chosen, 0));
}

void FileCommands::SeparateChannels() {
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
    doc_.StopPlayback();
    doc_.RunJob([&] { SplitChannels(doc_.store_, *left, *right); });
    doc_.RememberFolder(*left);
}

}  // namespace orvando
