#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/command_router.h"
#include "app/edit_commands.h"
#include "app/effect_commands.h"
#include "app/file_commands.h"
#include "app/job_runner.h"
#include "app/play_commands.h"
#include "app/recent_list.h"
#include "audio/wave_player.h"
#include "core/pipeline/runs.h"
#include "core/platform/job_progress.h"
#include "core/platform/poster.h"
#include "core/platform/services.h"
#include "core/store/wave_store.h"
#include "effects/effect_dialog_model.h"
#include "effects/effect_table.h"
#include "hosts/analysis_runner.h"

namespace orvando {

class FrameEffect;
class InputSystem;
class MergeOperation;
class OutputSystem;
class RecordCommand;
class StreamStage;
struct PostedCommand;

// The one document of the program: the open wave with its versions, and every File, Edit and
// effect command (their handlers in EditCommands, FileCommands and EffectCommands). A command that
// changes the wave runs as a job: its handler prepares a processing object, starts one worker
// thread and shows the progress dialog until the worker closes it. Handlers run on the
// user-interface thread; workers only post.
class COrvandoDoc : public CommandTarget {
  public:
    // `output` is the sound cards the player plays through; without it the document has no
    // player and the play commands are not available. `input` is the sound cards the record
    // command records from; without it (or without `output`, which monitors) there is no
    // record command.
    explicit COrvandoDoc(const Services& services, OutputSystem* output = nullptr,
                         InputSystem* input = nullptr);
    // Writes the recent folders back; the store deletes the working files.
    ~COrvandoDoc();
    COrvandoDoc(const COrvandoDoc&) = delete;
    COrvandoDoc& operator=(const COrvandoDoc&) = delete;

    // Runs `id` when it is a command of the document or the effect table that is enabled
    // now. False when it is not one, or disabled (nothing happens then). The CommandRouter
    // swallows it first while a plug-in's dialog is open.
    bool OnCommand(uint32_t id);
    // Whether `id`, a command of the document or the effect table, is enabled now.
    bool IsEnabled(uint32_t id) const;
    // The document's own rules of its kOwnRule commands (Undo, Redo, the level commands, the
    // recent folders).
    bool OwnRule(uint32_t id) const override;
    bool Run(uint32_t id) override { return OnCommand(id); }
    // Whether a command exists with this id, in the command table or the effect table.
    bool IsCommand(uint32_t id) const;

    // What a main window does with the commands posted to it while there is none: Cancel
    // (cmd::kCancelJob) raises the abort flag, New starts a new document, the player's stops
    // and the preview's loop play go to the play commands; the rest is for views.
    void DeliverToMainWindow(const PostedCommand& post);

    // The file commands that a window or the batch program calls directly: OpenPath, NewDocument,
    // SaveModified, OnOpenDocument, OnNewDocument, SaveTo.
    FileCommands& Files() { return files_; }

    // The modes of the drop dialog and of Edit from Out File, in their order ("&Open" first).
    enum EditMode {
        kEditOpen,
        kEditPaste,
        kEditMix,
        kEditRealMix,
        kEditCrossFade,
        kEditBefore,
        kEditAfter,
        kEditCopy
    };
    // The edit from a chosen file with mode kEditPaste … kEditCopy, as the drop dialog and
    // Edit from Out File hand it over.
    void EditFromFile(const std::string& path, int mode);

    // Waits until a background copy (Copy, Save) has ended.
    void WaitForJobs();

    bool HasWave() const;
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified) { modified_ = modified; }
    // The current version is what the document's file now holds (after an open or a save):
    // not modified, and Undo or Redo back to this version is not modified either.
    void MarkSaved();
    bool IsBusy() const { return runner_.IsBusy(); }
    const std::string& Title() const { return title_; }
    const std::string& PathName() const { return pathName_; }
    WaveStore& Store() { return store_; }
    const WaveStore& Store() const { return store_; }
    EffectTable& Effects() { return effects_; }
    // The player and the target of the play commands; nullptr without sound cards.
    WavePlayer* Player() { return player_.get(); }
    // The sound cards the player plays through (their device list); nullptr without them.
    OutputSystem* Output() { return output_; }
    CommandTarget* PlayerCommands() { return playCommands_.get(); }
    // The target of the record command; nullptr without sound cards to record from.
    CommandTarget* RecordCommands();
    // A take that the start-up found left by a program that ended while recording, and that
    // the user chose to open: it becomes the document as a new recording does. Nothing when
    // there is none.
    void OpenInterruptedTake();
    // The path name is the one the record command gave its take: Save asks where first.
    bool HasTakePathName() const { return takePathName_; }
    JobProgress& Progress() { return progress_; }
    const RecentList& RecentFolders() const { return recentFolders_; }
    const RecentList& RecentFiles() const { return recentFiles_; }
    double LastAnalysisResult() const { return lastAnalysisResult_; }
    std::atomic<int32_t>& BusyFlag() { return runner_.BusyFlag(); }
    std::atomic<int32_t>& DialogOpenFlag() { return dialogOpen_; }

  private:
    // The effect table's rule of `id`; nothing when the table has no rule for it.
    std::optional<bool> EffectTableRule(uint32_t id) const;

    friend class EditCommands;
    friend class EffectCommands;
    friend class FileCommands;
    friend class PlayCommands;
    friend class RecordCommand;

    // Shared steps of the commands.
    void PostUpdate();
    void RestorePlayRange();
    void PostFormatStatus();
    void ResetSelection();
    void RememberFolder(const std::string& path);
    void StopPlayback();
    void DetachPlayer();
    // Play after an open when setting Play/OpenSoonPlay (default 1) says so.
    void PlayAfterOpen();
    bool SelectionEmpty() const;
    void Post(Target target, uint32_t id, int64_t param = 0);
    void ShowStop(const std::string& text);
    // A finished take as the document: new and modified, with the take's path name.
    void OpenTake(const std::string& path);

    // Jobs. RunJob stops playback and runs `body` as a job with the progress dialog.
    void RunJob(const std::function<void()>& body);
    // A job that makes a version when `run` says so and the job was not cancelled.
    void RunVersionJob(const std::function<bool()>& run);
    // Before a job that makes a version: the versions the undo depth no longer keeps go.
    void MakeRoomForVersion();
    // The success steps of a worker: the document is modified and the views refresh.
    void Succeeded();
    bool Aborted();
    void RunStageJob(StreamStage& stage, uint32_t newRate = 0);
    // The selection, or the whole wave.
    EffectScope ScopeOf(bool selectionOnly) const;
    void RunEffectJob(FrameEffect& effect, const EffectScope& scope);
    void RunMergeJob(MergeOperation& operation, const std::string& otherPath);
    // A copy with the progress dialog.
    void RunCopyJob(const CopyRequest& request);
    // With waitForStart, returns once the copy has written its target's header: false when
    // it ended without (it could not create the target and told the user).
    bool StartBackgroundCopy(CopyRequest request, bool waitForStart);
    void StartPeakScan();
    void JoinBackground();

    Services services_;
    OutputSystem* output_;
    EffectTable effects_;
    JobProgress progress_;
    WaveStore store_;
    // Before the runner: a job's worker re-attaches it.
    std::unique_ptr<WavePlayer> player_;
    std::unique_ptr<PlayCommands> playCommands_;
    std::unique_ptr<RecordCommand> recordCommand_;
    JobRunner runner_;
    double lastAnalysisResult_ = 0.0;
    RecentList recentFolders_{"FileOpen", "Folder%d", 10};
    RecentList recentFiles_{"Recent File List", "File%d", 9};

    std::atomic<int32_t> dialogOpen_{0};
    std::atomic<bool> modified_{false};
    // The version the document's file holds; -1 when none does (a new document, a take).
    int32_t savedVersion_ = -1;
    std::string title_;
    std::string pathName_;
    bool takePathName_ = false;
    // The commands, over the state above.
    EditCommands edit_{*this};
    EffectCommands effectCommands_{*this};
    FileCommands files_{*this};
};

}  // namespace orvando
