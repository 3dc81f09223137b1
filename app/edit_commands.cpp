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

void COrvandoDoc::Undo() {
    SwitchVersion(true);
}
void COrvandoDoc::Redo() {
    SwitchVersion(false);
}

void COrvandoDoc::SwitchVersion(bool back) {
    DetachPlayer();
    try {
        if (back)
            store_.Undo();
        else
            store_.Redo();
    } catch (const OrvandoError& e) {
        ShowStop(e.what());
    }
    AfterVersionSwitch();
}

void COrvandoDoc::AfterVersionSwitch() {
    if (store_.PeaksFromCache())
        PostUpdate();
    else
        StartPeakScan();
    RestorePlayRange();
    PassRate();
}

void COrvandoDoc::Cut() {
    CutToFileStage stage(services_.ui);
    if (!stage.Open(store_.GetClipboardPath())) return;
    RunCutStage(stage);
}

void COrvandoDoc::RunCutStage(CutToFileStage& stage) {
    const int32_t before = store_.Current();
    RunStageJob(stage);
    // A cut that could not keep what it removed takes nothing away: the wave goes back to
    // the version before it (the incomplete file stays for the user to see).
    if (stage.CutFailed() && store_.Current() != before) {
        ShowStop(stage.CutFailureText());
        Undo();
    }
    ResetSelection();
}

void COrvandoDoc::Copy() {
    StartBackgroundCopy(StoreCopyRequest(store_, store_.GetClipboardPath(), false), false);
}

void COrvandoDoc::Paste() {
    if (HasWave()) {
        PasteFile(store_.GetClipboardPath());
        return;
    }
    // Into an empty document: the clipboard wave becomes a new file, "NewFile.wav", which is
    // then opened as the document (the clipboard stays as it was).
    store_.Load(store_.GetClipboardPath(), true);
    const std::string target = store_.NewWorkFile("NewFile.wav");
    RunCopyJob(StoreCopyRequest(store_, target, true));
    store_.Format().Reset();
    OnOpenDocument(target);
}

void COrvandoDoc::PasteFile(const std::string& path) {
    PasteStage stage;
    if (!stage.Open(path)) return;
    RunStageJob(stage);
    ResetSelection();
}

void COrvandoDoc::Connect(bool after, const std::string& path) {
    SelectionRange& selection = store_.Selection();
    if (!selection.lock) {
        selection.start = selection.end = after ? store_.Format().GetLength() : 0;
    }
    PasteFile(path);
}

void COrvandoDoc::Delete() {
    DeleteStage stage;
    RunStageJob(stage);
    ResetSelection();
}

void COrvandoDoc::Trim() {
    KeepRangeStage stage;
    RunStageJob(stage);
    ResetSelection();
}

void COrvandoDoc::Mix(const std::string& path) {
    MixStage stage;
    if (!stage.Open(path)) return;
    RunStageJob(stage);
}

void COrvandoDoc::CrossFade(const std::string& path) {
    CrossFadeMerge operation;
    RunMergeJob(operation, path);
    ResetSelection();
}

void COrvandoDoc::ReverseSelection() {
    RunVersionJob([this] {
        Reverse(store_);
        return true;
    });
}

void COrvandoDoc::InsertSilence() {
    SilenceInsertStage stage;
    RunStageJob(stage);
    ResetSelection();
}

void COrvandoDoc::Silence() {
    SilenceEffect effect;
    RunEffectJob(effect, ScopeOf(true));
}

void COrvandoDoc::Fade(double startGain, double endGain) {
    const SelectionRange& selection = store_.Selection();
    FadeEffect effect(selection.start, selection.end, startGain, endGain);
    RunEffectJob(effect, ScopeOf(true));
}

void COrvandoDoc::DcAdjustCommand() {
    RunVersionJob([this] { return DcAdjust(store_); });
}

void COrvandoDoc::SetOutFormat() {
    WaveFormatInfo& format = store_.Format();
    const auto chosen =
        services_.ui->AskFormat({DialogBits(format.GetBits()), format.GetChannels()});
    if (!chosen) return;
    format.SetOutFormat(chosen->bits, chosen->channels);
    PostFormatStatus();
    Post(Target::View, cmd::kWaveChanged);
}

void COrvandoDoc::ReDraw() {
    StartPeakScan();
}

void COrvandoDoc::EditFromOutFile() {
    FileDialogRequest request;
    request.hideReadOnly = true;
    request.filter = kWaveFilter;
    request.folder = recentFolders_.Front();
    request.recentFolders = recentFolders_.Entries();
    const auto file = services_.ui->AskFile(request);
    if (!file) return;

    ChoiceRequest modes;
    const bool empty = SelectionEmpty();
    modes.options = {{"&Open", false},         {"&Paste", true},        {"&Mix", true},
                     {"&Real Mix", !empty},    {"&Cross Fade", !empty}, {"&Before Connect", true},
                     {"&After Connect", true}, {"&Copy", true}};
    modes.selected = kEditPaste;
    const auto mode = services_.ui->AskChoice(modes);
    if (!mode || *mode < kEditPaste || *mode > kEditCopy || !modes.options[*mode].enabled) return;
    RememberFolder(file->path);
    EditFromFile(file->path, *mode);
}

void COrvandoDoc::EditFromFile(const std::string& path, int mode) {
    switch (mode) {
        case kEditPaste:
            PasteFile(path);
            break;
        case kEditMix:
            Mix(path);
            break;
        case kEditRealMix:
            if (!SelectionEmpty()) RealMix(path);
            break;
        case kEditCrossFade:
            CrossFade(path);
            break;
        case kEditBefore:
            Connect(false, path);
            break;
        case kEditAfter:
            Connect(true, path);
            break;
        case kEditCopy:
            ImportClipboard(path);
            break;
        default:
            break;
    }
}

void COrvandoDoc::ImportClipboard(const std::string& path) {
    RunJob([&] { ImportToClipboard(store_, path); });
}

}  // namespace orvando
