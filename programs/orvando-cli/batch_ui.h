#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/ui_port.h"

namespace orvando::cli {

// One file dialog's answer. Bits and channels the statement leaves open are the dialog's own
// (the document's format, as the dialog presets it).
struct FileAnswer {
    std::string path;
    int typeIndex = 0;
    std::optional<uint32_t> bits;
    std::optional<uint32_t> channels;
};

// What the effect dialog answers: OK with these delivered values (the rest keep the knob
// positions the dialog was preset with).
struct EffectAnswer {
    std::vector<double> values;
    bool selectionOnly = false;
};

// The answers one statement gives to the dialogs of the command it runs, in the order the
// command asks. A dialog without an answer is cancelled.
struct Answers {
    std::deque<FileAnswer> files;
    std::optional<int> choice;  // the mode dialog of Edit from Out File, by index
    std::optional<UiPort::Format> format;
    std::optional<EffectAnswer> effect;
    // The command's name in messages about its answers.
    std::string commandName;
    // Information messages are the statement's result (an analysis): standard output.
    bool resultsToStdout = false;
};

// The MP3 encoder's settings dialog, answered by matching its fields: the list that holds
// `mode` among its items, the list that holds the bitrate, and the check box.
struct Mp3Answer {
    std::string mode;  // an item text of the encode mode list
    uint32_t bitrate = 128;
    bool psychoAcoustic = false;
};

// The user of the batch program: every dialog is answered from the running statement, every
// message box is a line on standard error ("error: " with the stop icon, "note: " otherwise),
// and every question gets the answer that loses nothing. Messages may come from workers;
// everything else is asked on the main thread.
class BatchUi : public UiPort {
  public:
    // Messages go to `err`, results to `out`; the progress bar is drawn on `err` when
    // `drawProgress` (standard error is a terminal).
    BatchUi(std::FILE* out, std::FILE* err, bool drawProgress);

    void ShowMessage(const std::string& text, Icon icon) override;
    // "Opening the Work Folder?" (files left by a crash) keeps them: Cancel. Saving before
    // the document is replaced is declined (No): the statements say when to save. Anything
    // else: Cancel.
    Answer AskYesNoCancel(const std::string& text) override;
    // OK: the statement asked for the command that asks.
    bool AskOkCancel(const std::string& text) override;
    // There is no desktop to show a folder on.
    bool OpenFolder(const std::string& path) override;
    std::optional<FileDialogResult> AskFile(const FileDialogRequest& request) override;
    std::optional<Format> AskFormat(Format current) override;
    std::optional<int> AskChoice(const ChoiceRequest& request) override;
    bool RunEffectDialog(EffectDialogRequest& request) override;
    bool RunPluginDialog(PluginDialog& dialog) override;
    void RunProgress(JobProgress& dialog) override;
    // There is no sound card to record from here: says so, and nothing is recorded.
    bool RunRecording(const RecordingRequest& request) override;

    // The queue a progress dialog takes its posts from, and what gets the others meanwhile.
    void Attach(QueuePoster* posts, std::function<void(const PostedCommand&)> deliver);
    // The answers of the next statement; forgets what the last one left and its stop icon.
    void BeginStatement(Answers answers);
    // Takes the progress bar off the terminal line.
    void EndStatement();
    // Whether a message with the stop icon was shown since BeginStatement.
    bool StopShown() const;
    // A failure of the batch program itself, shown as the document's failures are.
    void Error(const std::string& text) { ShowMessage(text, Icon::Stop); }
    void Note(const std::string& text) { ShowMessage(text, Icon::Information); }
    // A result line on standard output.
    void Print(const std::string& line);
    // cmd::kProgress: the percent of the running job.
    void ShowProgress(int64_t percent);
    // The answer of every later MP3 encoder settings dialog.
    void SetMp3(Mp3Answer answer);
    // The answer of every later settings dialog of the other encoders (FLAC, Ogg Vorbis,
    // Opus): the list entry of that text.
    void SetEncode(std::string entry);

  private:
    void ClearBarLocked();
    void WriteLineLocked(std::FILE* to, const std::string& text);

    std::FILE* out_;
    std::FILE* err_;
    const bool drawProgress_;
    mutable std::mutex mutex_;
    Answers answers_;
    std::optional<Mp3Answer> mp3_;
    std::optional<std::string> encode_;
    bool stopShown_ = false;
    int barPercent_ = -1;  // drawn percent, or -1: no bar on the line
    QueuePoster* posts_ = nullptr;
    std::function<void(const PostedCommand&)> deliver_;
};

}  // namespace orvando::cli
