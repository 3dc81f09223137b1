#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/ui_port.h"

namespace orvando {

// Answers from a script and records what was asked. An unscripted question gets the answer
// that changes nothing: Cancel. Thread safe.
class ScriptedUi : public UiPort {
  public:
    struct Message {
        std::string text;
        Icon icon;
    };

    void ShowMessage(const std::string& text, Icon icon) override;
    Answer AskYesNoCancel(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    bool OpenFolder(const std::string& path) override;
    std::optional<FileDialogResult> AskFile(const FileDialogRequest& request) override;
    std::optional<Format> AskFormat(Format current) override;
    std::optional<int> AskChoice(const ChoiceRequest& request) override;
    bool RunEffectDialog(EffectDialogRequest& request) override;
    bool RunPluginDialog(PluginDialog& dialog) override;
    // Needs Attach; presses Cancel once the dialog is up when SetCancelProgress asked so.
    void RunProgress(JobProgress& dialog) override;
    // Runs what SetRecording gave (the test's window: it records through the request or
    // not); without it the window is closed at once and nothing is recorded.
    bool RunRecording(const RecordingRequest& request) override;

    // The queue a progress dialog's loop takes its posts from, and where the other posts go
    // meanwhile (nothing: they stay queued).
    void Attach(QueuePoster* posts, std::function<void(const PostedCommand&)> deliver = nullptr);

    void QueueAnswer(Answer answer);
    void QueueOkCancel(bool ok);
    void SetOpenFolderResult(bool ok);
    // A path alone answers with type 0 and the request's own format.
    void QueueFile(std::optional<FileDialogResult> result);
    void QueueFile(const std::string& path);
    void QueueFormat(std::optional<Format> format);
    void QueueChoice(std::optional<int> choice);
    // OK with these values (missing ones keep the request's) or, with nothing, Cancel.
    void QueueEffect(std::optional<std::vector<double>> values,
                     std::optional<bool> selectionOnly = std::nullopt);
    // OK after this change of the fields, or Cancel when nothing is given.
    void QueuePluginDialog(std::function<void(PluginDialog&)> answer);
    void SetCancelProgress(bool cancel);
    void SetRecording(std::function<bool(const RecordingRequest&)> window);

    std::vector<Message> Messages() const;
    // Every question of either kind, in order.
    std::vector<std::string> Questions() const;
    std::vector<std::string> OpenedFolders() const;
    std::vector<FileDialogRequest> FileRequests() const;
    std::vector<ChoiceRequest> ChoiceRequests() const;
    std::vector<EffectDialogRequest> EffectRequests() const;
    std::vector<PluginDialog> PluginDialogs() const;
    int ProgressRuns() const;
    int RecordingRuns() const;

  private:
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::deque<bool> okCancel_;
    std::deque<std::optional<FileDialogResult>> files_;
    std::deque<std::optional<Format>> formats_;
    std::deque<std::optional<int>> choices_;
    struct EffectAnswer {
        std::optional<std::vector<double>> values;
        std::optional<bool> selectionOnly;
    };
    std::deque<EffectAnswer> effects_;
    std::deque<std::function<void(PluginDialog&)>> pluginAnswers_;
    bool openFolderResult_ = true;
    bool cancelProgress_ = false;
    QueuePoster* posts_ = nullptr;
    std::function<void(const PostedCommand&)> deliver_;
    std::vector<Message> messages_;
    std::vector<std::string> questions_;
    std::vector<std::string> openedFolders_;
    std::vector<FileDialogRequest> fileRequests_;
    std::vector<ChoiceRequest> choiceRequests_;
    std::vector<EffectDialogRequest> effectRequests_;
    std::vector<PluginDialog> pluginDialogs_;
    int progressRuns_ = 0;
    std::function<bool(const RecordingRequest&)> recording_;
    int recordingRuns_ = 0;
};

}  // namespace orvando
