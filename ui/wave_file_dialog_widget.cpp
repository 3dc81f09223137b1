/*
 * Sets up a Qt file dialog from a FileDialogRequest and adds a row with recent folders and the
 * output format. The constructor translates the filter string, sets mode, folder and name, and
 * then builds the row into the dialog's layout. bits_ and channels_ start from the request, change
 * when ChangeFormat() is accepted, and leave through Result() with the path and the type index.
 * accept() stands between the user's choice and Qt's own handling, and may keep the dialog open
 * after the overwrite question.
 */
#include "ui/wave_file_dialog_widget.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/recent_list.h"
#include "app/wave_file_dialog.h"
#include "ui/format_dialog.h"

namespace orvando {

namespace {

// Folder names in the list are shortened to this many characters.
constexpr size_t kFolderDisplayLength = 20;
// A width that shows a name, a size, a type and a date beside the sidebar.
constexpr int kDetailsWidth = 780;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The patterns of one type for Qt, separated by spaces.
QString QtPatterns(const QString& patterns) {
    QStringList list;
    // "*.wav; *.mp3" becomes "*.wav *.mp3". "*.*" is turned into "*" because as a wildcard it
    // would leave out names without a dot. A list with no usable pattern also ends up as "*".
    for (QString pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty()) continue;
        list << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    return list.isEmpty() ? QStringLiteral("*") : list.join(u' ');
}

// The extension of a type with one pattern "*.ext", or empty.
QString SingleExtension(const QString& nameFilter) {
    // "MP3 (*.mp3)" gives "mp3". "Sound (*.wav *.mp3)" and "All (*)" give nothing, because the
    // captured part may not hold a space, a dot or a wildcard.
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.([^ *?.()]+)\\)$"));
    const QRegularExpressionMatch match = single.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QStringList QtNameFilters(const std::string& filter) {
    const QStringList parts = Text(filter).split(u'|');
    // Qt reads the patterns from the last parentheses, so patterns the text shows itself
    // are replaced by those Qt should use.
    static const QRegularExpression trailingPatterns(
        QStringLiteral("\\s*\\([^()]*[*?][^()]*\\)\\s*$"));
    QStringList filters;
    // Texts and patterns alternate, hence the step of two. "Wave (*.wav)|*.wav|All|*.*||" gives
    // "Wave (*.wav)" and "All (*)".
    for (int i = 0; i < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        if (text.isEmpty()) break;  // "||" ends the list
        const QString patterns = QtPatterns(i + 1 < parts.size() ? parts[i + 1] : QString());
        // Only closing parentheses that hold a * or ? are cut, so "Sound (mono)" keeps its ending.
        text.remove(trailingPatterns);
        filters << text + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

// When the format row is shown the bits go through DialogBits() first; otherwise the request's
// value passes unchanged to Result().
CWaveFileDialog::CWaveFileDialog(const FileDialogRequest& request, QWidget* parent)
    : QFileDialog(parent),
      request_(request),
      bits_(request.showFormat ? DialogBits(request.bits) : request.bits),
      channels_(request.channels) {
    // AddExtensionRow() and FitDetailsColumns() reach into the layout and child widgets of Qt's
    // own dialog, which a native dialog would not offer.
    setOption(QFileDialog::DontUseNativeDialog);
    // A save dialog gets no default suffix here; TargetOf() works out the extension for the
    // overwrite question.
    if (request.save) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // Asked in accept(), about the name with its extension.
        setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFile);
        // An open dialog finds "take" as "take.wav".
        if (!request.defaultExtension.empty()) setDefaultSuffix(Text(request.defaultExtension));
    }
    if (!request.title.empty())
        setWindowTitle(Text(request.title));
    else
        setWindowTitle(request.save ? QStringLiteral("Save As") : QStringLiteral("Open"));

    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) setNameFilters(filters);
    // The folder is set before the name, so that a bare file name is selected inside it.
    if (!request.folder.empty()) setDirectory(Text(request.folder));
    if (!request.fileName.empty()) selectFile(Text(request.fileName));
    AddExtensionRow();
    FitDetailsColumns();
}

void CWaveFileDialog::FitDetailsColumns() {
    // "treeView" is the object name Qt gives its details list. If the lookup finds nothing, the
    // dialog keeps its own column widths and size.
    auto* details = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details) return;
    // Size, type and date take what their texts need, the name what is left; the dialog is
    // made wide enough for all of them beside the sidebar.
    QHeaderView* header = details->header();
    // Otherwise the last column would also claim the spare width that is meant for the name.
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(
            column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    // This only widens: 600 becomes 780, while 900 stays 900.
    resize(std::max(width(), kDetailsWidth), height());
}

void CWaveFileDialog::AddExtensionRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("extensionRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);

    auto* folderRow = new QHBoxLayout;
    auto* folderLabel = new QLabel(QStringLiteral("&Folder"), row);
    folderList_ = new QComboBox(row);
    folderList_->setObjectName(QStringLiteral("folderList"));
    folderLabel->setBuddy(folderList_);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(folderList_, 1);
    column->addLayout(folderRow);
    // Each item carries its index in recentFolders, because skipped empty entries shift the rows:
    // with an empty first entry, row 0 carries index 1. GoToRecentFolder() relies on that number
    // and not on the row. The tool tip keeps the full path, since the visible text is shortened.
    for (size_t i = 0; i < request_.recentFolders.size(); ++i) {
        const std::string& folder = request_.recentFolders[i];
        if (folder.empty()) continue;
        folderList_->addItem(Text(ShortenedPath(folder, kFolderDisplayLength)), int(i));
        folderList_->setItemData(folderList_->count() - 1, Text(folder), Qt::ToolTipRole);
    }
    if (folderList_->count() > 0) folderList_->setCurrentIndex(0);
    // activated is sent for a user's choice and not for setCurrentIndex(), so preselecting the
    // first entry does not move the dialog away from the requested folder.
    connect(folderList_, &QComboBox::activated, this, &CWaveFileDialog::GoToRecentFolder);

    auto* separator = new QFrame(row);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    column->addWidget(separator);

    formatRow_ = new QWidget(row);
    auto* formatLayout = new QHBoxLayout(formatRow_);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    auto* formatLabel = new QLabel(QStringLiteral("Fo&rmat"), formatRow_);
    formatText_ = new QLabel(formatRow_);
    formatText_->setObjectName(QStringLiteral("formatText"));
    change_ = new QPushButton(QStringLiteral("&Change"), formatRow_);
    change_->setObjectName(QStringLiteral("changeButton"));
    // Keeps Enter from pressing this button in place of the dialog's default one.
    change_->setAutoDefault(false);
    formatLabel->setBuddy(change_);
    formatLayout->addWidget(formatLabel);
    formatLayout->addWidget(formatText_, 1);
    formatLayout->addWidget(change_);
    column->addWidget(formatRow_);
    connect(change_, &QPushButton::clicked, this, &CWaveFileDialog::ChangeFormat);
    // The format widgets are created even when they stay hidden, so FormatText() and
    // ChangeButton() return valid pointers either way.
    formatRow_->setVisible(request_.showFormat);
    if (request_.showFormat) RefreshFormatText();

    // In a grid the row goes below the last one and spans all columns; another kind of layout
    // simply gets it appended.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(row, grid->rowCount(), 0, 1, grid->columnCount());
    else if (layout())
        layout()->addWidget(row);
}

void CWaveFileDialog::GoToRecentFolder(int item) {
    const int entry = folderList_->itemData(item).toInt();
    if (entry < 0 || size_t(entry) >= request_.recentFolders.size()) return;
    const QString folder = Text(request_.recentFolders[size_t(entry)]);
    // A folder that has gone away leaves the dialog where it is.
    if (!QFileInfo(folder).isDir()) return;
    // The typed name stays in its field.
    setDirectory(folder);
}

void CWaveFileDialog::ChangeFormat() {
    FormatDialog dialog({bits_, channels_}, this);
    // Cancelling leaves the stored format and its text as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    const UiPort::Format chosen = dialog.Chosen();
    bits_ = chosen.bits;
    channels_ = chosen.channels;
    RefreshFormatText();
}

void CWaveFileDialog::RefreshFormatText() {
    // The qualifier is needed because the member FormatText() hides the free function of the same
    // name.
    formatText_->setText(Text(orvando::FormatText(request_.rate, bits_, channels_)));
}

int CWaveFileDialog::TypeIndex() const {
    // The position counts from zero in the order of the request's filter, and a filter that is not
    // found counts as the first. Two types with identical text and patterns would both give the
    // earlier position.
    const int index = nameFilters().indexOf(selectedNameFilter());
    return index < 0 ? 0 : index;
}

QString CWaveFileDialog::TargetOf(const QString& typed) const {
    // Only the last path component is checked, so a dot in a folder name does not count as an
    // extension. "/music/take" becomes "/music/take.mp3" under "MP3 (*.mp3)", and
    // "/music/take.wav" under "All (*)" with the default "wav"; "take.v2" stays as it is.
    if (request_.defaultExtension.empty() || QFileInfo(typed).fileName().contains(u'.'))
        return typed;
    QString extension = SingleExtension(selectedNameFilter());
    if (extension.isEmpty()) extension = Text(request_.defaultExtension);
    return typed + u'.' + extension;
}

void CWaveFileDialog::accept() {
    const QStringList files = selectedFiles();
    // A folder is left out of the question, because accepting one makes Qt open it instead of
    // returning it.
    if (request_.save && request_.overwritePrompt && files.size() == 1 &&
        !QFileInfo(files.front()).isDir()) {
        const QFileInfo target(TargetOf(files.front()));
        if (target.exists()) {
            // No is the default button, so pressing Enter alone does not replace the file.
            const auto answer = QMessageBox::warning(
                this, windowTitle(),
                QStringLiteral("%1 already exists.\nDo you want to replace it?")
                    .arg(target.fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            // Returning without the base call keeps the dialog open for another name.
            if (answer != QMessageBox::Yes) return;
        }
    }
    QFileDialog::accept();
}

FileDialogResult CWaveFileDialog::Result() const {
    FileDialogResult result;
    const QStringList files = selectedFiles();
    // Just the first file is reported, and an empty selection leaves the path at its initial
    // value.
    if (!files.isEmpty()) result.path = files.front().toStdString();
    result.typeIndex = TypeIndex();
    result.bits = bits_;
    result.channels = channels_;
    return result;
}

}  // namespace orvando
