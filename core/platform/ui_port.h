#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/services.h"

namespace orvando {

class InputSystem;
class JobProgress;
class OutputSystem;
class WaveFileWriter;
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

// The recording window as the record command hands it to a port: the sound cards to record
// from and to monitor through, and the document's writer, already open on the take's file.
// Nothing is owned.
struct RecordingRequest {
    InputSystem* input = nullptr;
    OutputSystem* output = nullptr;
    WaveFileWriter* writer = nullptr;
    // The document's surroundings: the settings the window reads and writes, the poster its
    // recorder posts through, the program folder its skins lie in.
    Services services{};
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
    virtual void RunProgress(JobProgress& dialog) = 0;
    // The recording window, modally, until the user closes it; true when a recording was
    // made (the writer's file then holds the last take).
    virtual bool RunRecording(const RecordingRequest& request) = 0;
};

// The modal loop of a progress dialog without a window: opens the dialog, takes posts from
// the queue until cmd::kCloseProgress for the progress dialog closes it, and hands every other
// post to `deliver` (or, without one, puts it back in the queue, in order, once closed).
void RunProgressFromQueue(JobProgress& dialog, QueuePoster& posts,
                          const std::function<void(const PostedCommand&)>& deliver,
                          bool cancelOnceOpened = false);

}  // namespace orvando
