#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/profile.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;

namespace orvando {

class COrvandoDoc;
struct OptionPages;

// Asks for a folder: the parent to own the browser, its title and the folder it starts in.
// An empty result is a cancel. Tests put their own in place of the desktop's dialog.
using FolderBrowser =
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
// QFileDialog::getExistingDirectory, folders only.
FolderBrowser DesktopFolderBrowser();

// "Setting": the pages System (the mark drag, the recording priority), File (the working
// folder, the peak caches, 24-bit working files, the undo depth) and Play (the output
// device, the play buffer, play at open, the play ticks' priority). It opens on the page it
// was closed on. OK checks every page first and, when something is refused, says why and
// stays open on that page with nothing stored; otherwise it writes every page. Cancel
// stores nothing but the page.
class OptionSheet : public QDialog {
    Q_OBJECT
  public:
    static constexpr const char* kBrowseTitle = "作業用フォルダの選択";

    // `workingFolder` is the folder in use now; `devices` the usable output devices (none:
    // the Play page says so and leaves the device alone). Relative folders typed are taken
    // from `homeFolder`.
    OptionSheet(Profile& settings, std::string homeFolder, const std::string& workingFolder,
                std::vector<std::string> devices, FolderBrowser browse, QWidget* parent = nullptr);
    ~OptionSheet() override;

    void done(int result) override;

  private:
    void BuildSystemPage(const OptionPages& pages);
    void BuildFilePage(const OptionPages& pages);
    void BuildPlayPage(const OptionPages& pages);
    void Browse();
    // The pages' values as the widgets show them now.
    OptionPages Shown() const;

    Profile& settings_;
    std::string homeFolder_;
    std::vector<std::string> devices_;
    FolderBrowser browse_;
    QTabWidget* pages_ = nullptr;
    QCheckBox* setSelWithMark_ = nullptr;
    QCheckBox* recPriority_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox* useCache_ = nullptr;
    QWidget* cacheNum_ = nullptr;
    QCheckBox* always24bit_ = nullptr;
    QWidget* undoDepth_ = nullptr;
    QComboBox* device_ = nullptr;
    int storedDev_ = 0;
    QSlider* bufSizeSlider_ = nullptr;
    QLineEdit* bufSizeEdit_ = nullptr;
    QCheckBox* openSoonPlay_ = nullptr;
    QComboBox* playPriority_ = nullptr;
};

// The sheet as the Setting command runs it over the document: playback stops before it
// opens; after OK the player takes its new buffer size. True for OK (the view should then
// reread its settings).
bool RunOptionSheet(QWidget* parent, COrvandoDoc& doc, Profile& settings,
                    const std::string& homeFolder, const FolderBrowser& browse);

}  // namespace orvando
