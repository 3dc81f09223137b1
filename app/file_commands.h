#pragma once

#include <optional>
#include <string>

#include "core/platform/ui_port.h"

namespace orvando {

class COrvandoDoc;

// The File commands of the document: opening (with conversion), New, the saves and the
// commands that write parts of the wave to other files, with their dialogs.
class FileCommands {
  public:
    explicit FileCommands(COrvandoDoc& doc) : doc_(doc) {}
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // Opens `path` as the document after offering to save changes; false when not opened.
    bool OpenPath(const std::string& path);
    // The framework's New: offers to save changes, then starts an empty document.
    bool NewDocument();
    // Asked before the document's wave is discarded (New, Open, Exit): false keeps it.
    bool SaveModified();
    bool OnOpenDocument(const std::string& path);
    void OnNewDocument();
    // Save As without the dialog: the type follows the target's extension.
    void SaveTo(const std::string& target, bool changeFormat, uint32_t bits, uint32_t channels);

    void OpenWithDialog(const std::string& folder);
    void Save();
    void SaveAs();
    void SaveAndClose();
    // Save & Close's dialog and move; false when the dialog was cancelled or the move failed.
    bool SaveAndCloseMove();
    void CopyToFile();
    void CutToFile();
    void DivideByMark();
    void SeparateChannels();

    // A save or open dialog for waves starting in `folder` (empty: the most recent folder).
    FileDialogRequest WaveDialog(bool save, const std::string& folder) const;
    // The chosen target of a dialog, with ".wav" when typed without an extension; nothing on
    // Cancel or when it is one of the document's own files (the user is told).
    std::optional<std::string> AskTarget(FileDialogRequest request);
    // The current version, the versions next to it, the user's file or the temp file.
    bool IsDocumentFile(const std::string& path) const;
    static bool SameFile(const std::string& a, const std::string& b);
    // Saving under a foreign type: the current version (16 bits at most) through a
    // file-format plug-in. False when nothing was written.
    bool SaveConverted(const std::string& target);
    // A file-format plug-in converts `input` into `output`: decode into a wave, or encode a
    // wave. False when the plug-in refused; failures before that raise their text.
    bool ConvertFile(const std::string& input, const std::string& output, bool decode);

  private:
    COrvandoDoc& doc_;
};

}  // namespace orvando
