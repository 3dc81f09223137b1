#pragma once

#include <string>

namespace orvando {

class COrvandoDoc;
class CutToFileStage;

// The Edit commands of the document: undo and redo, the clipboard, the edit stages and the
// edits from another file. Each runs as a job of the document.
class EditCommands {
  public:
    explicit EditCommands(COrvandoDoc& doc) : doc_(doc) {}
    EditCommands(const EditCommands&) = delete;
    EditCommands& operator=(const EditCommands&) = delete;

    void Undo();
    void Redo();
    void SwitchVersion(bool back);
    void AfterVersionSwitch();
    void Cut();
    // Cut and Cut to File: a cut that could not keep what it removed is taken back.
    void RunCutStage(CutToFileStage& stage);
    void Copy();
    void Paste();
    void PasteFile(const std::string& path);
    void Connect(bool after, const std::string& path);
    void Delete();
    void Trim();
    void Mix(const std::string& path);
    void CrossFade(const std::string& path);
    void ReverseSelection();
    void InsertSilence();
    void Silence();
    void Fade(double startGain, double endGain);
    void DcAdjustCommand();
    void SetOutFormat();
    void ReDraw();
    void EditFromOutFile();
    // The edit from a chosen file with mode COrvandoDoc::kEditPaste … kEditCopy.
    void EditFromFile(const std::string& path, int mode);
    void ImportClipboard(const std::string& path);

  private:
    COrvandoDoc& doc_;
};

}  // namespace orvando
