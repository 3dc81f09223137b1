#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvando {

class ProgressDialog;
class QueuePoster;
struct PostedCommand;

// A file dialog as the document asks for it. The filter is written as "Text|*.ext|...||",
// one text and one pattern per file type.
struct FileDialogRequest {
    bool save = false;  // save mode; otherwise open mode
    std::string title;  // empty: the dialog's own title
    std::string fileName;
    std::string defaultExtension;  // without the dot; appended when the name has none
    std::string folder;            // where the dialog starts
    std::string filter;
    std::vector<std::string> recentFolders;  // the dialog's "&Folder" list, most recent first
    bool overwritePrompt = false;
    bool hideReadOnly = false;
    // Save As shows the output format with its "&Change" button.
    bool showFormat = false;
    uint32_t bits = 16;
    uint32_t channels = 1;
    uint32_t rate = 44100;
};

struct FileDialogResult {
    std::string path;   // as typed or chosen, before the document appends an extension
    int typeIndex = 0;  // the file type chosen in the filter, from 0
    uint32_t bits = 16;
    uint32_t channels = 1;
};

// A choice of one among labelled options (the mode dialog of Edit from Out File).
struct ChoiceRequest {
    std::string title;
    struct Option {
        std::string text;
        bool enabled = true;
    };
    std::vector<Option> options;
    int selected = 0;
};

// An effect's parameter dialog, as far as the document needs it: the values it delivers,
// preset from the knob positions remembered in the settings, and the selection-only box.
class EffectDialogModel;

// The effect dialog as the document hands it to a port. A port with a window edits the model
// itself; a scripted one changes the values and the check box here, and the document takes
// whatever it changed.
struct EffectDialogRequest {
    EffectDialogModel* model = nullptr;  // not owned; the whole dialog's state
    std::string title;
    std::vector<std::string> paramNames;
    std::vector<double> values;  // delivered values, one per parameter; changed on OK
    bool selectionOnly = false;  // changed on OK
    bool selectionOnlyAllowed = true;
};

// A dialog a plug-in describes as data: labelled drop-down lists and check boxes, OK and
// Cancel. On OK the selections and checks hold what the user chose.
struct PluginDialog {
    std::string title;
    struct Field {
        enum class Kind { List, Check } kind = Kind::List;
        std::string label;
        std::vector<std::string> items;  // a list's entries
        int selected = 0;                // a list's chosen entry
        bool checked = false;            // a check box's state
    };
    std::vector<Field> fields;
};

// Everything below the user interface talks to the user through this port. The editor
// implements it with Qt dialogs, tests and the batch program with scripted answers. Dialogs
// are modal and asked on the user-interface thread; ShowMessage may also be called from a
// worker, and an implementation that needs its own thread marshals the call there.
class UiPort {
  public:
    enum class Icon { Information, Warning, Stop };
    enum class Answer { Yes, No, Cancel };

    virtual ~UiPort() = default;

    // A message box with an OK button, titled with the application name.
    virtual void ShowMessage(const std::string& text, Icon icon) = 0;
    // A question with Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    // Shows a folder in the desktop's file browser; false when that could not be started.
    virtual bool OpenFolder(const std::string& path) = 0;

    // The wave file dialog; nothing when cancelled.
    virtual std::optional<FileDialogResult> AskFile(const FileDialogRequest& request) = 0;
    // The "Setting Format" dialog: bits 8, 16 or 24 and 1 or 2 channels; nothing on Cancel.
    struct Format {
        uint32_t bits;
        uint32_t channels;
    };
    virtual std::optional<Format> AskFormat(Format current) = 0;
    // The index of the chosen option; nothing on Cancel.
    virtual std::optional<int> AskChoice(const ChoiceRequest& request) = 0;
    // An effect's dialog; true for OK.
    virtual bool RunEffectDialog(EffectDialogRequest& request) = 0;
    // A plug-in's own dialog; true for OK.
    virtual bool RunPluginDialog(PluginDialog& dialog) = 0;
    // Shows the progress dialog modally. It calls the dialog's Opened first and returns once
    // cmd::kCloseProgress has closed it; posted commands keep being delivered meanwhile.
    virtual void RunProgress(ProgressDialog& dialog) = 0;
};

// The modal loop of a progress dialog without a window: opens the dialog, takes posts from
// the queue until cmd::kCloseProgress for the progress dialog closes it, and hands every other
// post to `deliver` (or, without one, puts it back in the queue, in order, once closed).
void RunProgressFromQueue(ProgressDialog& dialog, QueuePoster& posts,
                          const std::function<void(const PostedCommand&)>& deliver,
                          bool cancelOnceOpened = false);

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
    void RunProgress(ProgressDialog& dialog) override;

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

    std::vector<Message> Messages() const;
    // Every question of either kind, in order.
    std::vector<std::string> Questions() const;
    std::vector<std::string> OpenedFolders() const;
    std::vector<FileDialogRequest> FileRequests() const;
    std::vector<ChoiceRequest> ChoiceRequests() const;
    std::vector<EffectDialogRequest> EffectRequests() const;
    std::vector<PluginDialog> PluginDialogs() const;
    int ProgressRuns() const;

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
};

}  // namespace orvando
