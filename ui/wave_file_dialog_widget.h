#pragma once

#include <QFileDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "core/platform/ui_port.h"

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace orvando {

// The file types of a "Text|*.ext|...||" filter as Qt's name filters "Text (*.ext)". A type
// may list several patterns separated by ";"; "*.*" means every file, as it did where the
// filters were first written.
QStringList QtNameFilters(const std::string& filter);

// The wave file dialog: Qt's own file dialog (never the desktop's, so that the extension row
// can sit under it) with the "&Folder" list of recent folders and, when asked, the output
// format with its "&Change" button.
class CWaveFileDialog : public QFileDialog {
    Q_OBJECT
  public:
    explicit CWaveFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

    // What was chosen: the path as typed, the file type, the output format.
    FileDialogResult Result() const;
    int TypeIndex() const;
    uint32_t Bits() const { return bits_; }
    uint32_t Channels() const { return channels_; }

    QComboBox* FolderList() const { return folderList_; }
    QLabel* FormatText() const { return formatText_; }
    QPushButton* ChangeButton() const { return change_; }

  protected:
    // The overwrite question asks about the file that will be written: the typed name with
    // the extension of the chosen type.
    void accept() override;

  private:
    void AddExtensionRow();
    void FitDetailsColumns();
    void GoToRecentFolder(int item);
    void ChangeFormat();
    void RefreshFormatText();
    // The path the document writes for `typed`.
    QString TargetOf(const QString& typed) const;

    FileDialogRequest request_;
    uint32_t bits_;
    uint32_t channels_;
    QComboBox* folderList_ = nullptr;
    QWidget* formatRow_ = nullptr;
    QLabel* formatText_ = nullptr;
    QPushButton* change_ = nullptr;
};

}  // namespace orvando
