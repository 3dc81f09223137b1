/*
 * Connects the open wave's store, player, recorder and job runner, decides which commands are
 * enabled and hands them to the edit, file and effect handlers. OnCommand asks IsEnabled first and
 * then looks for a handler. Work on the wave goes through the job functions near the end: they
 * stop playback, run the work on a worker and, when it succeeds, mark the document modified and
 * refresh the views. Workers touch the store, the player and the saved-version number too, so a
 * background job is joined before the document goes away.
 */
#include "app/orvando_doc.h"

#include <filesystem>
#include <future>
#include <memory>
#include <system_error>

#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/record_command.h"
#include "core/pipeline/runs.h"
#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"
#include "effects/effect_menu_rules.h"
#include "effects/plugin_files.h"
#include "hosts/analysis_commands.h"

namespace orvando {

// Members are initialised in the order the class declares them, not the order written here: store_
// must exist before player_ takes its PlayReader, player_ before playCommands_, and store_ before
// runner_ gets its abort flag. The player needs an output and the record command needs both an
// input and an output; otherwise their pointers stay null.
COrvandoDoc::COrvandoDoc(const Services& services, OutputSystem* output, InputSystem* input)
    : services_(services),
      output_(output),
      progress_(services.poster),
      store_(services),
      player_(output ? std::make_unique<WavePlayer>(*output, store_.PlayReader(), services)
                     : nullptr),
      playCommands_(player_ ? std::make_unique<PlayCommands>(*this, *player_) : nullptr),
      recordCommand_(input && output ? std::make_unique<RecordCommand>(*this, *input, *output)
                                     : nullptr),
      runner_(services, progress_, store_.AbortFlag()) {
    effects_.ScanEffectFolder(services_.folders);
    // The folders must be read before the clean-up loop below, which goes through them. Without a
    // profile nothing is read here or written back at the end.
    if (services_.profile) {
        recentFolders_.Read(*services_.profile);
        recentFiles_.Read(*services_.profile);
    }
    // Saves go into the recent folders: what a killed one left there goes at the next start.
    for (const std::string& folder : recentFolders_.Entries())
        RemoveLeftoverParts(folder);
}

COrvandoDoc::~COrvandoDoc() {
    // A background job holds a pointer to this document and uses its store and player, so it has
    // to end before any member is destroyed.
    JoinBackground();
    if (services_.profile) {
        recentFolders_.Write(*services_.profile);
        recentFiles_.Write(*services_.profile);
    }
}

// ---- state ----

CommandTarget* COrvandoDoc::RecordCommands() {
    return recordCommand_.get();
}

void COrvandoDoc::OpenTake(const std::string& path) {
    // A failed open returns before the title, path name and saved state are touched here. They are
    // set after the open, which works on the same document, so that the take's values are the ones
    // that stay.
    if (!files_.OnOpenDocument(path)) return;
    title_ = RecordCommand::kTakeFile;
    pathName_ = RecordCommand::TakePathName(*this);
    takePathName_ = true;
    // No file holds the take: an Undo back to it still has something to save.
    SetModifiedFlag(true);
    savedVersion_ = -1;
}

void COrvandoDoc::OpenInterruptedTake() {
    const std::string take = store_.TakeInterruptedRecording();
    if (!take.empty()) OpenTake(take);
}

// Presence is judged by length alone: a wave of length zero counts as none.
bool COrvandoDoc::HasWave() const {
    return store_.Format().GetLength() != 0;
}

bool COrvandoDoc::SelectionEmpty() const {
    return store_.Selection().IsEmpty();
}

void COrvandoDoc::Post(Target target, uint32_t id, int64_t param) {
    if (services_.poster) services_.poster->Post(target, id, param);
}

void COrvandoDoc::ShowStop(const std::string& text) {
    if (services_.ui) services_.ui->ShowMessage(text, UiPort::Icon::Stop);
}

// ---- routing and enable rules ----

bool COrvandoDoc::IsCommand(uint32_t id) const {
    return FindCommand(id) != nullptr || effects_.FindRow(id) != nullptr;
}

// The command table is asked first. An id found there is enabled here only if the document owns
// it; an id missing there is left to the effect table, where having no rule means disabled.
// OwnRule reads the same missing rule the other way, as enabled.
bool COrvandoDoc::IsEnabled(uint32_t id) const {
    const CommandInfo* info = FindCommand(id);
    if (!info) return EffectTableRule(id).value_or(false);
    return info->owner == CommandOwner::Document && RecordEnabled(*info, *this, *this);
}

// An empty result means that the table has no rule, which differs from false, a rule that
// disables; the callers choose their own default. The dialog flag is read once so that the menu
// rule and the analysis rule judge by the same value.
std::optional<bool> COrvandoDoc::EffectTableRule(uint32_t id) const {
    const bool dialogOpen = dialogOpen_.load() != 0;
    EffectMenuRules::Context context;
    context.hasWave = HasWave();
    context.busy = IsBusy();
    context.dialogOpen = dialogOpen;
    context.selectionEmpty = SelectionEmpty();
    context.pluginFileExists = [this](const std::string& file) {
        return PluginFileExists(services_.folders, file);
    };
    // A plug-in that is not in Kfx/ has no menu item, so its command cannot be given.
    if (const std::string* file = effects_.FindEffect(id); file && !context.pluginFileExists(*file))
        return false;
    // An item that is to be removed from the menu counts as disabled, whatever its enabled state
    // says.
    if (auto state = EffectMenuRules(effects_).StateOf(id, context))
        return state->enabled && !state->removeItem;
    if (effects_.IsAnalysisCommand(id))
        return AnalysisCommandEnabled(context.hasWave, context.busy, dialogOpen);
    return std::nullopt;
}

bool COrvandoDoc::OwnRule(uint32_t id) const {
    // The distance from the first recent-folder id is the index in the list: the first id plus 2
    // asks for entry 2, and an empty entry disables the command.
    if (CommandRouter::IsRecentFolder(id))
        return !recentFolders_.At(id - cmdid::kFirstRecentFolder).empty();
    switch (id) {
        case cmdid::kUndo:
            return store_.CanUndo();
        case cmdid::kRedo:
            return store_.CanRedo();
        case cmdid::kNormalize:
            return LevelCommandEnabled(services_.folders, kMaxPlugin, HasWave(), IsBusy(),
                                       dialogOpen_.load() != 0);
        case cmdid::kAutoMaximize:
            return LevelCommandEnabled(services_.folders, kFitMeanPlugin, HasWave(), IsBusy(),
                                       dialogOpen_.load() != 0);
        default:
            // Real Fade and Sample Rate Convert need their plug-in files.
            return EffectTableRule(id).value_or(true);
    }
}

// True means that the command was taken, not that it succeeded: an OrvandoError from a handler in
// the try block is shown to the user and the result is still true. False comes from a disabled id
// or from one that no handler here knows.
bool COrvandoDoc::OnCommand(uint32_t id) {
    if (!IsEnabled(id)) return false;
    if (CommandRouter::IsRecentFolder(id)) {
        files_.OpenWithDialog(recentFolders_.At(id - cmdid::kFirstRecentFolder));
        return true;
    }
    try {
        // The effect table gets the id first; the switch sees only what RunTableCommand did not
        // take.
        if (effectCommands_.RunTableCommand(id)) return true;
        switch (id) {
            case cmdid::kNew:
                files_.NewDocument();
                break;
            case cmdid::kOpen:
                files_.OpenWithDialog(recentFolders_.Front());
                break;
            case cmdid::kSave:
                files_.Save();
                break;
            case cmdid::kSaveAs:
                files_.SaveAs();
                break;
            case cmdid::kSaveAndClose:
                files_.SaveAndClose();
                break;
            case cmdid::kSeparateChannels:
                files_.SeparateChannels();
                break;
            case cmdid::kSetOutFormat:
                edit_.SetOutFormat();
                break;
            case cmdid::kUndo:
                edit_.Undo();
                break;
            case cmdid::kRedo:
                edit_.Redo();
                break;
            case cmdid::kCut:
                edit_.Cut();
                break;
            case cmdid::kCopy:
                edit_.Copy();
                break;
            case cmdid::kPaste:
                edit_.Paste();
                break;
            case cmdid::kDelete:
                edit_.Delete();
                break;
            case cmdid::kTrim:
                edit_.Trim();
                break;
            case cmdid::kMix:
                edit_.Mix(store_.GetClipboardPath());
                break;
            case cmdid::kCrossFade:
                edit_.CrossFade(store_.GetClipboardPath());
                break;
            case cmdid::kReverse:
                edit_.ReverseSelection();
                break;
            case cmdid::kConnectBefore:
                edit_.Connect(false, store_.GetClipboardPath());
                break;
            case cmdid::kConnectAfter:
                edit_.Connect(true, store_.GetClipboardPath());
                break;
            case cmdid::kInsertSilence:
                edit_.InsertSilence();
                break;
            case cmdid::kSilence:
                edit_.Silence();
                break;
            case cmdid::kEditFromOutFile:
                edit_.EditFromOutFile();
                break;
            case cmdid::kCutToFile:
                files_.CutToFile();
                break;
            case cmdid::kCopyToFile:
                files_.CopyToFile();
                break;
            case cmdid::kDivideByMark:
                files_.DivideByMark();
                break;
            case cmdid::kDcAdjust:
                edit_.DcAdjustCommand();
                break;
            case cmdid::kFadeIn:
                edit_.Fade(0.0, 1.0);
                break;
            case cmdid::kFadeOut:
                edit_.Fade(1.0, 0.0);
                break;
            case cmdid::kReDraw:
                edit_.ReDraw();
                break;
            default:
                return false;
        }
    } catch (const OrvandoError& e) {
        ShowStop(e.what());
    }
    return true;
}

void COrvandoDoc::DeliverToMainWindow(const PostedCommand& post) {
    if (post.target != Target::MainWindow) return;
    // Cancelling only raises the flag. The job functions read it once the work returns, and then
    // do not count the result as a success.
    if (post.id == cmd::kCancelJob) store_.AbortFlag().store(1);
    // A posted New does not pass through OnCommand and its enable check, so the busy flag is
    // tested here.
    if (post.id == cmdid::kNew && !IsBusy()) files_.NewDocument();
    const bool forPlayer =
        post.id == cmd::kStopPlay || post.id == cmd::kLoopPlaySelection || post.id == cmdid::kStop;
    if (forPlayer && playCommands_) playCommands_->Run(post.id);
}

// ---- shared steps ----

void COrvandoDoc::PostUpdate() {
    // This can run on a worker that has not ended yet. The flag must be clear before the views are
    // told, or they would refresh while the document still looks busy. A job started in that gap
    // is still kept apart, because the runner joins the background thread first.
    runner_.ClearBusy();
    Post(Target::View, cmd::kWaveChanged);
    RestorePlayRange();
    PostFormatStatus();
}

void COrvandoDoc::RestorePlayRange() {
    // A player that is still attached keeps its range; only one that was detached is attached
    // again and given the whole wave.
    if (!player_ || player_->IsAttached()) return;
    player_->Attach();
    player_->SetRange(0, store_.Format().GetLength());
}

void COrvandoDoc::StopPlayback() {
    if (player_) player_->Stop();
}

void COrvandoDoc::DetachPlayer() {
    if (player_) player_->Detach();
}

void COrvandoDoc::PlayAfterOpen() {
    if (!playCommands_) return;
    // Only a stored 0 prevents playing: a missing setting reads as 1, and without a profile the
    // test is skipped.
    if (services_.profile && services_.profile->GetInt("Play", "OpenSoonPlay", 1) == 0) return;
    playCommands_->Run(cmdid::kPlay);
}

// Packs the format into one number: channels in bits 0 to 3, sample bits from bit 4, rate from bit
// 12. Stereo, 16 bits, 44100 gives 2 + 256 + 180633600 = 180633858. Channels must stay below 16
// and sample bits below 256, or they run into the next field. With no path for the current
// version, both stay 0 and only the rate is sent.
void COrvandoDoc::PostFormatStatus() {
    if (!HasWave()) return;
    WaveFormatInfo& format = store_.Format();
    int64_t param = 0;
    if (!store_.GetVersionPath(WaveStore::Version::Current).empty())
        param = int64_t(format.GetChannels()) | int64_t(format.GetBits()) << 4;
    if (format.GetRate() != 0) param |= int64_t(format.GetRate()) << 12;
    Post(Target::MainWindow, cmd::kFormatStatus, param);
}

void COrvandoDoc::ResetSelection() {
    SelectionRange& selection = store_.Selection();
    // Equal start and end mean no selection to the play commands, which then take the whole wave.
    selection.start = 0;
    selection.end = 0;
    selection.channel = SelectionRange::kBoth;
    Post(Target::View, cmd::kWaveChanged);
}

void COrvandoDoc::RememberFolder(const std::string& path) {
    // A name relative to the current folder is remembered by that folder's full path.
    std::error_code ec;
    // The error_code form reports a failure in ec instead of raising it; the path as given is then
    // used. A path where no file exists is not remembered.
    const std::string full = std::filesystem::absolute(path, ec).string();
    if (FileExists(path)) recentFolders_.Add(FolderOf(ec ? path : full));
}

// ---- jobs ----

void COrvandoDoc::RunJob(const std::function<void()>& body) {
    StopPlayback();
    runner_.Run(body);
}

void COrvandoDoc::RunVersionJob(const std::function<bool()>& run) {
    MakeRoomForVersion();
    // Capturing by reference works because RunJob returns only after the worker has been joined,
    // so `run` outlives its use.
    RunJob([&] {
        if (run() && !Aborted()) Succeeded();
        // After a success PostUpdate has already attached the player and this does nothing; it
        // matters when `run` said no or the job was cancelled.
        RestorePlayRange();
    });
}

void COrvandoDoc::Succeeded() {
    SetModifiedFlag(true);
    // A new version takes the number of any version Redo could have given back.
    if (savedVersion_ >= store_.Current()) savedVersion_ = -1;
    PostUpdate();
}

void COrvandoDoc::MarkSaved() {
    SetModifiedFlag(false);
    savedVersion_ = store_.Current();
}

bool COrvandoDoc::Aborted() {
    // The runner clears this flag before each job's work, so a cancel of an earlier job does not
    // count against the present one.
    return store_.AbortFlag().load() != 0;
}

void COrvandoDoc::RunStageJob(StreamStage& stage, uint32_t newRate) {
    RunVersionJob([&] { return RunStage(store_, stage, newRate); });
}

EffectScope COrvandoDoc::ScopeOf(bool selectionOnly) const {
    return selectionOnly ? EffectScope::Of(store_.Selection()) : EffectScope::WholeWave();
}

void COrvandoDoc::MakeRoomForVersion() {
    // A depth lowered since the last edit gives back its disk space before the new version
    // asks for room; nothing Undo can reach at the new depth goes, even if the edit fails.
    store_.PruneVersions();
}

// Unlike RunVersionJob, no result of the run is looked at: unless it raises or is cancelled, the
// effect counts as a success.
void COrvandoDoc::RunEffectJob(FrameEffect& effect, const EffectScope& scope) {
    MakeRoomForVersion();
    RunJob([&] {
        RunEffect(store_, effect, scope);
        if (!Aborted())
            Succeeded();
        else
            RestorePlayRange();
    });
}

void COrvandoDoc::RunMergeJob(MergeOperation& operation, const std::string& otherPath) {
    RunVersionJob([&] {
        RunMerge(store_, operation, otherPath);
        // A merge that returns without raising counts as done, so only a cancel can still keep it
        // from being a success.
        return true;
    });
}

// A copy makes no version, so nothing is pruned and the document is not marked modified.
void COrvandoDoc::RunCopyJob(const CopyRequest& request) {
    RunJob([&] { CopyRange(store_, request); });
}

bool COrvandoDoc::StartBackgroundCopy(CopyRequest request, bool waitForStart) {
    // The promise is shared because a std::function must be copyable and a promise is not. The
    // callback may be called only once, as a second set_value raises.
    auto begun = std::make_shared<std::promise<bool>>();
    std::future<bool> started = begun->get_future();
    request.started = [begun](bool ok) { begun->set_value(ok); };
    // The request is captured by value because this function can return while the copy is still
    // running.
    runner_.StartBackground([this, request] { CopyRange(store_, request); });
    if (!waitForStart) return true;
    // A copy that ends without telling (it raised) has begun nothing: its promise is gone.
    try {
        return started.get();
    } catch (const std::future_error&) {
        return false;
    }
}

void COrvandoDoc::StartPeakScan() {
    // The scan changes no samples, so it ends with PostUpdate rather than Succeeded and leaves the
    // modified flag alone.
    runner_.StartBackground([this] {
        store_.ScanPeaks();
        PostUpdate();
    });
}

void COrvandoDoc::JoinBackground() {
    runner_.JoinBackground();
}

// ---- the commands windows and the batch program call directly ----

void COrvandoDoc::EditFromFile(const std::string& path, int mode) {
    edit_.EditFromFile(path, mode);
}

void COrvandoDoc::WaitForJobs() {
    // Only background jobs need waiting for; a job with the progress dialog has ended by the time
    // its call returns.
    JoinBackground();
}

}  // namespace orvando
