#pragma once

#include <QPointer>
#include <QWidget>

#include "core/platform/ui_port.h"
#include "ui/recording_window.h"

namespace orvando {

class QtPoster;
class ProgressWindow;

// The user port with Qt dialogs, on the user-interface thread. Messages and questions from a
// worker thread are carried over to the user-interface thread and waited for; when that
// thread does not take them up within two seconds (it is waiting for the worker itself), a
// message is shown once it is free and a question is answered Cancel, so neither side hangs.
// Dialogs are modal to the window on top: an open modal window, else the parent window (the
// main window, or none). The port outlives the windows and messages it shows.
class QtUiPort : public UiPort {
  public:
    QtUiPort(QtPoster& poster, QWidget* parent = nullptr);
    ~QtUiPort() override;

    void SetParent(QWidget* parent) { parent_ = parent; }
    // The main window's meters and visual window, which the recording window feeds.
    void SetRecordingParts(const RecordingWindow::Parts& parts) { recordingParts_ = parts; }

    void ShowMessage(const std::string& text, Icon icon) override;
    Answer AskYesNoCancel(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    bool OpenFolder(const std::string& path) override;
    std::optional<FileDialogResult> AskFile(const FileDialogRequest& request) override;
    std::optional<Format> AskFormat(Format current) override;
    std::optional<int> AskChoice(const ChoiceRequest& request) override;
    // The effect dialog over the request's model, which it edits; false without a model.
    bool RunEffectDialog(EffectDialogRequest& request) override;
    bool RunPluginDialog(PluginDialog& dialog) override;
    // The "Effecting Now !" window, modal; the window it shows is registered with the poster
    // as Target::JobProgress while open, so that cmd::kCloseProgress closes it.
    void RunProgress(JobProgress& dialog) override;
    // The recording window over the request, modal; nothing is shown when it has no input
    // device to record from (it says so).
    bool RunRecording(const RecordingRequest& request) override;

    // The main window's progress report (cmd::kProgress) for the open progress window: its
    // remaining-time text. Nothing when no progress window is open.
    void ShowProgress(double percent);

  private:
    // The window dialogs are modal to.
    QWidget* DialogParent() const;

    QtPoster& poster_;
    QWidget* parent_;
    QPointer<ProgressWindow> progress_;
    RecordingWindow::Parts recordingParts_;
};

}  // namespace orvando
