/*
 * Turns each Edit command into a job of the document: a stage, effect or merge operation is made
 * as a local and passed by reference to the document method that runs it. Edits that read another
 * wave open it first and end there when that fails. Undo and redo meet in SwitchVersion, which
 * moves the store to another version and then brings the modified flag, the peaks and the play
 * range into line with it. The class keeps no state beyond its reference to the document, whose
 * store holds the selection that the commands read and sometimes move.
 */
#include "app/edit_commands.h"

#include <cstdio>

#include "app/orvando_doc.h"
#include "app/wave_file_dialog.h"
#include "core/pipeline/merge_operation.h"
#include "core/pipeline/runs.h"
#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "ops/cut_to_file_stage.h"
#include "ops/dc_adjust.h"
#include "ops/delete_stage.h"
#include "ops/fade_effect.h"
#include "ops/keep_range_stage.h"
#include "ops/mix_stage.h"
#include "ops/paste_stage.h"
#include "ops/silence_effect.h"
#include "ops/silence_insert_stage.h"

namespace orvando {

void EditCommands::Undo() {
    SwitchVersion(true);
}
void EditCommands::Redo() {
    SwitchVersion(false);
}

void EditCommands::SwitchVersion(bool back) {
    // The player lets go of the wave before the store changes version under it; AfterVersionSwitch
    // sets the play range again at the end.
    doc_.DetachPlayer();
    try {
        if (back)
            doc_.store_.Undo();
        else
            doc_.store_.Redo();
    } catch (const OrvandoError& e) {
        // A failed switch is only reported. AfterVersionSwitch still runs, so flag, peaks and play
        // range follow whichever version the store then holds.
        doc_.ShowStop(e.what());
    }
    AfterVersionSwitch();
}

// A negative savedVersion_ matches no version, so the wave counts as modified wherever undo leads.
// With savedVersion_ 3, an undo from 4 to 3 clears the flag and a redo to 4 sets it again.
void EditCommands::AfterVersionSwitch() {
    // Back at the version the file holds, there is nothing to save; anywhere else there is.
    doc_.SetModifiedFlag(doc_.savedVersion_ < 0 || doc_.store_.Current() != doc_.savedVersion_);
    if (doc_.store_.PeaksFromCache())
        doc_.PostUpdate();
    else
        doc_.StartPeakScan();
    doc_.RestorePlayRange();
}

void EditCommands::Cut() {
    CutToFileStage stage(doc_.services_.ui);
    // The clipboard file is opened before any job starts, so a failure here leaves the wave uncut.
    if (!stage.Open(doc_.store_.GetClipboardPath())) return;
    RunCutStage(stage);
}

void EditCommands::RunCutStage(CutToFileStage& stage) {
    // Comparing version numbers shows whether the job made a new version. With 5 before and 6
    // after, a failed cut is undone; with 5 and 5 there is nothing to take back, and an undo would
    // remove the user's previous edit.
    const int32_t before = doc_.store_.Current();
    doc_.RunStageJob(stage);
    // A cut that could not keep what it removed takes nothing away: the wave goes back to
    // the version before it (the incomplete file stays for the user to see).
    if (stage.CutFailed() && doc_.store_.Current() != before) {
        doc_.ShowStop(stage.CutFailureText());
        Undo();
    }
    doc_.ResetSelection();
}

void EditCommands::Copy() {
    // The false passed to StoreCopyRequest asks for the selection; saving passes true for the
    // whole wave.
    doc_.StartBackgroundCopy(StoreCopyRequest(doc_.store_, doc_.store_.GetClipboardPath(), false),
                             false);
}

void EditCommands::Paste() {
    if (doc_.HasWave()) {
        PasteFile(doc_.store_.GetClipboardPath());
        return;
    }
    // Into an empty document: the clipboard wave becomes a new file, "NewFile.wav", which is
    // then opened as the document (the clipboard stays as it was).
    doc_.store_.Load(doc_.store_.GetClipboardPath(), true);
    const std::string target = doc_.store_.NewWorkFile("NewFile.wav");
    // The copy must be complete before OnOpenDocument reads the target, so it does not go through
    // StartBackgroundCopy as Copy does.
    doc_.RunCopyJob(StoreCopyRequest(doc_.store_, target, true));
    doc_.store_.Format().Reset();
    // Unlike OpenPath, this asks no save question and leaves the document's title, path name and
    // saved mark alone.
    doc_.files_.OnOpenDocument(target);
}

void EditCommands::PasteFile(const std::string& path) {
    PasteStage stage;
    if (!stage.Open(path)) return;
    doc_.RunStageJob(stage);
    doc_.ResetSelection();
}

void EditCommands::Connect(bool after, const std::string& path) {
    SelectionRange& selection = doc_.store_.Selection();
    // The selection is a reference into the store, so moving it here tells the paste where to go.
    // For a wave of length 1000 it becomes 1000 to 1000 after, or 0 to 0 before. A locked
    // selection stays put, and `after` then has no effect.
    if (!selection.lock) {
        selection.start = selection.end = after ? doc_.store_.Format().GetLength() : 0;
    }
    PasteFile(path);
}

void EditCommands::Delete() {
    DeleteStage stage;
    doc_.RunStageJob(stage);
    doc_.ResetSelection();
}

void EditCommands::Trim() {
    KeepRangeStage stage;
    doc_.RunStageJob(stage);
    doc_.ResetSelection();
}

void EditCommands::Mix(const std::string& path) {
    MixStage stage;
    if (!stage.Open(path)) return;
    doc_.RunStageJob(stage);
}

void EditCommands::CrossFade(const std::string& path) {
    CrossFadeMerge operation;
    doc_.RunMergeJob(operation, path);
    doc_.ResetSelection();
}

void EditCommands::ReverseSelection() {
    doc_.RunVersionJob([this] {
        Reverse(doc_.store_);
        return true;
    });
}

void EditCommands::InsertSilence() {
    SilenceInsertStage stage;
    doc_.RunStageJob(stage);
    doc_.ResetSelection();
}

void EditCommands::Silence() {
    SilenceEffect effect;
    doc_.RunEffectJob(effect, doc_.ScopeOf(true));
}

void EditCommands::Fade(double startGain, double endGain) {
    const SelectionRange& selection = doc_.store_.Selection();
    FadeEffect effect(selection.start, selection.end, startGain, endGain);
    doc_.RunEffectJob(effect, doc_.ScopeOf(true));
}

void EditCommands::DcAdjustCommand() {
    doc_.RunVersionJob([this] { return DcAdjust(doc_.store_); });
}

void EditCommands::SetOutFormat() {
    WaveFormatInfo& format = doc_.store_.Format();
    const auto chosen =
        doc_.services_.ui->AskFormat({DialogBits(format.GetBits()), format.GetChannels()});
    if (!chosen) return;
    format.SetOutFormat(chosen->bits, chosen->channels);
    doc_.PostFormatStatus();
    doc_.Post(Target::View, cmd::kWaveChanged);
}

void EditCommands::ReDraw() {
    doc_.StartPeakScan();
}

void EditCommands::EditFromOutFile() {
    FileDialogRequest request;
    request.hideReadOnly = true;
    request.filter = kWaveFilter;
    request.folder = doc_.recentFolders_.Front();
    request.recentFolders = doc_.recentFolders_.Entries();
    const auto file = doc_.services_.ui->AskFile(request);
    if (!file) return;

    ChoiceRequest modes;
    const bool empty = doc_.SelectionEmpty();
    // The answer is an index into this list and is used directly as the edit mode, so the entries
    // must keep the order of the COrvandoDoc::kEdit constants.
    modes.options = {{"&Open", false},         {"&Paste", true},        {"&Mix", true},
                     {"&Real Mix", !empty},    {"&Cross Fade", !empty}, {"&Before Connect", true},
                     {"&After Connect", true}, {"&Copy", true}};
    modes.selected = COrvandoDoc::kEditPaste;
    const auto mode = doc_.services_.ui->AskChoice(modes);
    // The range is tested before the index is used. The enabled test refuses a disabled entry even
    // if the port returns one.
    if (!mode || *mode < COrvandoDoc::kEditPaste || *mode > COrvandoDoc::kEditCopy ||
        !modes.options[*mode].enabled)
        return;
    doc_.RememberFolder(file->path);
    EditFromFile(file->path, *mode);
}

void EditCommands::EditFromFile(const std::string& path, int mode) {
    switch (mode) {
        case COrvandoDoc::kEditPaste:
            PasteFile(path);
            break;
        case COrvandoDoc::kEditMix:
            Mix(path);
            break;
        case COrvandoDoc::kEditRealMix:
            // The selection is tested again because this method can be called without the dialog
            // that disables the entry.
            if (!doc_.SelectionEmpty()) doc_.effectCommands_.RealMix(path);
            break;
        case COrvandoDoc::kEditCrossFade:
            CrossFade(path);
            break;
        case COrvandoDoc::kEditBefore:
            Connect(false, path);
            break;
        case COrvandoDoc::kEditAfter:
            Connect(true, path);
            break;
        case COrvandoDoc::kEditCopy:
            ImportClipboard(path);
            break;
        default:
            break;
    }
}

void EditCommands::ImportClipboard(const std::string& path) {
    doc_.RunJob([&] { ImportToClipboard(doc_.store_, path); });
}

}  // namespace orvando
