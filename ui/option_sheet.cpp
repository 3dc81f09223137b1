/*
 * Shows the stored settings as a tabbed dialog and writes them back only when OK is accepted. The
 * constructor reads everything into an OptionPages value, and the three Build methods turn that
 * value into widgets. From then on the widgets hold the state: Shown collects them into a fresh
 * OptionPages, and done passes that to Accept, which either stores it or names the page and field
 * to correct. RunOptionSheet wraps this for a document, with playback stopped beforehand and the
 * player's buffer size loaded again after OK.
 */
#include "ui/option_sheet.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/orvando_doc.h"
#include "audio/output_device.h"
#include "audio/wave_player.h"
#include "core/store/wave_store.h"
#include "view/option_pages.h"

namespace orvando {
namespace {

// Settings and device names are UTF-8 in std::string, widgets hold QString; Text and Std convert
// between the two. The length is passed explicitly, so the bytes are not cut at an embedded zero.
QString Text(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string Std(const QString& text) {
    return text.toUtf8().toStdString();
}

// A number edit with spin arrows (the cache number, the undo depth). The arrows step within
// what OK accepts, so that every number the user can reach by them is one that can be
// stored; typing is limited to digits and checked on OK like the other number edits.
class NumberSpin : public QAbstractSpinBox {
  public:
    // Both bounds are inclusive. They limit the arrows and set the width of the box, but they do
    // not limit what can be typed.
    NumberSpin(int least, int greatest, QWidget* parent)
        : QAbstractSpinBox(parent), least_(least), greatest_(greatest) {}

    // The base class has no public way to set its text, so this goes to the line edit. No range is
    // applied: a stored number outside the bounds is shown as it is.
    void SetText(const QString& text) { lineEdit()->setText(text); }

    QValidator::State validate(QString& input, int&) const override {
        // An empty field has no wrong character and passes, so the user can clear it before typing
        // a new number. A number beyond greatest_ passes too, because the range is left to the
        // check on OK.
        for (const QChar c : input)
            if (!c.isDigit()) return QValidator::Invalid;
        return QValidator::Acceptable;
    }

    void stepBy(int steps) override {
        // Text that ParseWhole cannot read counts as 0 and the clamp then brings the result into
        // range. With bounds 2 and 50, a step up from such text gives 0 + 1 = 1 and shows 2, while
        // ten steps up from 45 give 55 and show 50.
        const int now = OptionPages::ParseWhole(Std(text())).value_or(0);
        SetText(QString::number(std::clamp(now + steps, least_, greatest_)));
    }

    // Wide enough for the greatest number: the base class knows no range to measure.
    QSize sizeHint() const override {
        // The style may change the font while polishing, so this has to come before the text is
        // measured.
        ensurePolished();
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        const QFontMetrics metrics(font());
        // One digit more than the greatest number needs, which leaves room for the text cursor.
        // The style then adds the frame and the arrows around this size.
        const QSize text(metrics.horizontalAdvance(QString::number(greatest_) + QLatin1Char('9')),
                         lineEdit()->sizeHint().height());
        return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this);
    }
    // The same as the preferred size, so a tight layout cannot squeeze the box until digits are
    // hidden.
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    // Both arrows stay enabled at the bounds as well; the clamp in stepBy then leaves the number
    // where it is.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

  private:
    int least_;
    int greatest_;
};

// The label is decoded as UTF-8, while the object name is a plain Latin-1 identifier by which
// findChild can reach the box. The parent owns the result.
QCheckBox* Check(const char* text, const char* name, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

}  // namespace

FolderBrowser DesktopFolderBrowser() {
    return [](QWidget* parent, const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    };
}

OptionSheet::OptionSheet(Profile& settings, std::string homeFolder,
                         const std::string& workingFolder, std::vector<std::string> devices,
                         FolderBrowser browse, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      homeFolder_(std::move(homeFolder)),
      devices_(std::move(devices)),
      browse_(browse ? std::move(browse) : DesktopFolderBrowser()) {
    setWindowTitle(QStringLiteral("Setting"));
    // The member devices_ is passed here because the parameter of the same meaning has already
    // been moved from.
    const OptionPages pages = OptionPages::Read(settings, workingFolder, devices_);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("optionPages"));
    // The order of these calls is the order of the tabs, and tab numbers are used elsewhere: the
    // stored active index refers to them, and done selects a refused page by its number.
    BuildSystemPage(pages);
    BuildFilePage(pages);
    BuildPlayPage(pages);
    // Read after the tabs exist, since an index can only be checked against their count. With
    // three pages a stored 2 opens the last one, while 3 or -1 opens the first.
    const int active = settings.GetInt(OptionPages::kSheetSection, OptionPages::kActiveIndexKey, 0);
    pages_->setCurrentIndex(active >= 0 && active < pages_->count() ? active : 0);
    layout->addWidget(pages_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both buttons end in done, which QDialog's accept and reject call with their result code.
    // That is why the checking lives there and not in these slots.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

OptionSheet::~OptionSheet() = default;

void OptionSheet::BuildSystemPage(const OptionPages& pages) {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    auto* mark = new QGroupBox(QStringLiteral("&Selection, Mark"), page);
    auto* markColumn = new QVBoxLayout(mark);
    setSelWithMark_ = Check("Moving the selection with the mark moving", "setSelWithMarkCheck",
                            pages.setSelWithMark, mark);
    markColumn->addWidget(setSelWithMark_);
    markColumn->addWidget(
        new QLabel(QStringLiteral("# When the selection and the mark are same position"), mark));
    layout->addWidget(mark);

    auto* rec = new QGroupBox(QStringLiteral("&Rec"), page);
    auto* recColumn = new QVBoxLayout(rec);
    recPriority_ =
        Check("&Process priority is up at rec", "recPriorityCheck", pages.recPriority, rec);
    recColumn->addWidget(recPriority_);
    layout->addWidget(rec);
    layout->addStretch();
    pages_->addTab(page, QStringLiteral("System"));
}

void OptionSheet::BuildFilePage(const OptionPages& pages) {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    auto* working = new QGroupBox(QStringLiteral("&Working folder"), page);
    auto* workingRow = new QHBoxLayout(working);
    folder_ = new QLineEdit(Text(pages.workingFolder), working);
    folder_->setObjectName(QStringLiteral("workingFolderEdit"));
    folder_->setMinimumWidth(folder_->fontMetrics().averageCharWidth() * 40);
    auto* browse = new QPushButton(QStringLiteral("..."), working);
    browse->setObjectName(QStringLiteral("browseFolderButton"));
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    // The sheet is the context object, so the connection ends with it and the captured pointer
    // cannot outlive it.
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    workingRow->addWidget(folder_, 1);
    workingRow->addWidget(browse);
    layout->addWidget(working);

    auto* cache = new QGroupBox(QStringLiteral("&Cache"), page);
    auto* cacheColumn = new QVBoxLayout(cache);
    useCache_ = Check("&Use cache", "useCacheCheck", pages.useCache, cache);
    cacheColumn->addWidget(useCache_);
    auto* numberRow = new QHBoxLayout;
    // Kept in a local of its own type for SetText. The member is a plain QWidget pointer, because
    // NumberSpin is known only inside this source file.
    auto* spin = new NumberSpin(OptionPages::kLeastCacheNum, OptionPages::kGreatestCacheNum, cache);
    spin->setObjectName(QStringLiteral("cacheNumSpin"));
    // The number travels as text in both directions, so a stored value that is no valid number is
    // still shown and is judged only on OK.
    spin->SetText(Text(pages.cacheNumText));
    cacheNum_ = spin;
    auto* numberLabel = new QLabel(QStringLiteral("Cache file &num"), cache);
    // The buddy makes the label's Alt shortcut move the focus to the box, as a label cannot take
    // the focus itself.
    numberLabel->setBuddy(spin);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(spin);
    numberRow->addStretch();
    cacheColumn->addLayout(numberRow);
    layout->addWidget(cache);

    auto* format = new QGroupBox(QStringLiteral("&Process wave file format"), page);
    auto* formatColumn = new QVBoxLayout(format);
    always24bit_ = Check("Always use 24bit pcm wave file format", "always24bitCheck",
                         pages.always24bit, format);
    formatColumn->addWidget(always24bit_);
    layout->addWidget(format);

    auto* undo = new QGroupBox(QStringLiteral("Un&do"), page);
    auto* undoColumn = new QVBoxLayout(undo);
    auto* undoRow = new QHBoxLayout;
    auto* depth =
        new NumberSpin(OptionPages::kLeastUndoDepth, OptionPages::kGreatestUndoDepth, undo);
    depth->setObjectName(QStringLiteral("undoDepthSpin"));
    depth->SetText(Text(pages.undoDepthText));
    undoDepth_ = depth;
    auto* depthLabel = new QLabel(QStringLiteral("Steps that can be &taken back"), undo);
    depthLabel->setBuddy(depth);
    undoRow->addWidget(depthLabel);
    undoRow->addWidget(depth);
    // Built from the same constants as the arrows' bounds, so the range shown and the range
    // stepped through cannot drift apart.
    undoRow->addWidget(new QLabel(QStringLiteral("(%1 to %2)")
                                      .arg(OptionPages::kLeastUndoDepth)
                                      .arg(OptionPages::kGreatestUndoDepth),
                                  undo));
    undoRow->addStretch();
    undoColumn->addLayout(undoRow);
    undoColumn->addWidget(
        new QLabel(QStringLiteral("# Every step keeps one wave file in the working folder"), undo));
    layout->addWidget(undo);
    layout->addStretch();
    pages_->addTab(page, QStringLiteral("File"));
}

void OptionSheet::BuildPlayPage(const OptionPages& pages) {
    auto* page = new QWidget(pages_);
    auto* layout = new QVBoxLayout(page);
    auto* device = new QGroupBox(QStringLiteral("Play &Device"), page);
    auto* deviceColumn = new QVBoxLayout(device);
    device_ = new QComboBox(device);
    device_->setObjectName(QStringLiteral("deviceCombo"));
    // Added in list order and never sorted, because the position in the combo box is the device
    // number that Shown reads back.
    for (const std::string& name : pages.devices)
        device_->addItem(Text(name));
    // Kept for Shown, which falls back to it when no entry is selected. With two devices and a
    // stored 4, the box shows nothing and OK passes 4 on again.
    storedDev_ = pages.dev;
    // A stored index the list does not have stays as it is unless the user picks one.
    device_->setCurrentIndex(pages.dev >= 0 && pages.dev < device_->count() ? pages.dev : -1);
    auto* deviceLabel = new QLabel(QStringLiteral("&Wave out device"), device);
    deviceLabel->setBuddy(device_);
    deviceColumn->addWidget(deviceLabel);
    deviceColumn->addWidget(device_);
    if (!pages.HasDevices()) {
        // The other pages stay usable: a machine without a card can still set its folders.
        device_->setEnabled(false);
        auto* none = new QLabel(QString::fromUtf8(OptionPages::kNoDevice), device);
        none->setObjectName(QStringLiteral("noDeviceLabel"));
        deviceColumn->addWidget(none);
    }
    layout->addWidget(device);

    auto* buffer = new QGroupBox(QStringLiteral("&Buffer Size"), page);
    auto* bufferColumn = new QVBoxLayout(buffer);
    auto* bufferRow = new QHBoxLayout;
    bufSizeSlider_ = new QSlider(Qt::Horizontal, buffer);
    bufSizeSlider_->setObjectName(QStringLiteral("bufSizeSlider"));
    bufSizeSlider_->setRange(OptionPages::kLeastBufSize, OptionPages::kGreatestBufSize);
    bufSizeSlider_->setPageStep(100);
    bufSizeEdit_ = new QLineEdit(Text(pages.bufSizeText), buffer);
    bufSizeEdit_->setObjectName(QStringLiteral("bufSizeEdit"));
    bufSizeEdit_->setMaximumWidth(
        bufSizeEdit_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    // Done before the slider is connected to the edit. The slider clamps a number outside its
    // range, and with the connection in place that clamped value would replace the stored text
    // before the user has touched anything.
    if (const auto shown = OptionPages::ParseWhole(pages.bufSizeText))
        bufSizeSlider_->setValue(*shown);
    // Both ways, so that the number shown is the one stored: typing moves the slider once
    // the number is one it has, moving the slider rewrites the number.
    connect(bufSizeEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<int> value = OptionPages::ParseWhole(Std(text));
        // Half-typed numbers are left alone. If the range began at 10, the 5 on the way to 50
        // would leave the slider where it was, and the second digit would move it.
        if (!value || *value < bufSizeSlider_->minimum() || *value > bufSizeSlider_->maximum())
            return;
        // Without the blocker the slider would answer with setText, which puts the text cursor at
        // the end while the user may be editing in the middle.
        const QSignalBlocker quiet(bufSizeSlider_);
        bufSizeSlider_->setValue(*value);
    });
    connect(bufSizeSlider_, &QSlider::valueChanged, this,
            [this](int value) { bufSizeEdit_->setText(QString::number(value)); });
    bufferRow->addWidget(bufSizeSlider_, 1);
    bufferRow->addWidget(bufSizeEdit_);
    bufferRow->addWidget(new QLabel(QStringLiteral("ms"), buffer));
    bufferColumn->addLayout(bufferRow);
    bufferColumn->addWidget(new QLabel(QStringLiteral("# Valid at restarting of Orvando"), buffer));
    bufferColumn->addWidget(
        new QLabel(QStringLiteral("（default 50ms、recommendation 30ms)"), buffer));
    layout->addWidget(buffer);

    auto* option = new QGroupBox(QStringLiteral("&Option"), page);
    auto* optionColumn = new QVBoxLayout(option);
    openSoonPlay_ =
        Check("&Soon play at file open", "openSoonPlayCheck", pages.openSoonPlay, option);
    optionColumn->addWidget(openSoonPlay_);
    auto* priorityRow = new QHBoxLayout;
    playPriority_ = new QComboBox(option);
    playPriority_->setObjectName(QStringLiteral("playPriorityCombo"));
    for (const std::string& name : OptionPages::PlayPriorityNames())
        playPriority_->addItem(Text(name));
    // The stored priority is a position in PlayPriorityNames, and Shown takes it back from the
    // current index, so the names have to keep their order.
    playPriority_->setCurrentIndex(pages.playPriority);
    auto* priorityLabel = new QLabel(QStringLiteral("Play timer priority"), option);
    priorityLabel->setBuddy(playPriority_);
    priorityRow->addWidget(priorityLabel);
    priorityRow->addWidget(playPriority_);
    priorityRow->addStretch();
    optionColumn->addLayout(priorityRow);
    layout->addWidget(option);
    layout->addStretch();
    pages_->addTab(page, QStringLiteral("Play"));
}

void OptionSheet::Browse() {
    // A sheet with a parent lends the browser that parent; one opened without a parent owns the
    // browser itself.
    QWidget* owner = parentWidget() ? parentWidget() : this;
    // Starts from the text in the edit now, which may be typed but not yet stored.
    const QString chosen = browse_(owner, QString::fromUtf8(kBrowseTitle), folder_->text());
    // A cancelled browser returns an empty string, and the folder typed before is kept. A chosen
    // folder goes only into the edit; it is stored on OK like the rest.
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

OptionPages OptionSheet::Shown() const {
    // Nothing is checked or converted here: the numbers are handed over as the text typed, and
    // Accept decides whether they can be stored.
    OptionPages pages;
    pages.setSelWithMark = setSelWithMark_->isChecked();
    pages.recPriority = recPriority_->isChecked();
    pages.workingFolder = Std(folder_->text());
    pages.useCache = useCache_->isChecked();
    // cacheNum_ and undoDepth_ are declared as QWidget but are set only to NumberSpin objects,
    // which makes the cast to its base class valid.
    pages.cacheNumText = Std(static_cast<QAbstractSpinBox*>(cacheNum_)->text());
    pages.always24bit = always24bit_->isChecked();
    pages.undoDepthText = Std(static_cast<QAbstractSpinBox*>(undoDepth_)->text());
    pages.playPriority = playPriority_->currentIndex();
    pages.devices = devices_;
    // An index of -1 means that nothing is selected, either because the list is empty or because
    // the stored device is not in it. The stored number is then passed through unchanged.
    pages.dev = device_->currentIndex() >= 0 ? device_->currentIndex() : storedDev_;
    pages.bufSizeText = Std(bufSizeEdit_->text());
    pages.openSoonPlay = openSoonPlay_->isChecked();
    return pages;
}

void OptionSheet::done(int result) {
    if (result == QDialog::Accepted) {
        // Filled in by Accept when it refuses: the page to show, the field to focus and the
        // message for the user.
        OptionPages::Refusal refusal{OptionPages::kSystemPage, std::string()};
        if (!Shown().Accept(settings_, homeFolder_, &refusal)) {
            // The page is switched first, because a field on a hidden tab cannot take the focus.
            pages_->setCurrentIndex(refusal.page);
            // Focused before the message, so that the sheet gives it back once the message
            // is gone.
            switch (refusal.field) {
                case OptionPages::kFolderField:
                    folder_->setFocus();
                    break;
                case OptionPages::kCacheNumField:
                    cacheNum_->setFocus();
                    break;
                case OptionPages::kUndoDepthField:
                    undoDepth_->setFocus();
                    break;
                case OptionPages::kBufSizeField:
                    bufSizeEdit_->setFocus();
                    break;
                case OptionPages::kNoField:
                    break;
            }
            QMessageBox::warning(this, QStringLiteral("Orvando"), Text(refusal.message));
            // Leaving without QDialog::done keeps the dialog open and its exec loop running, with
            // the entries still in the widgets.
            return;
        }
    }
    // The page is remembered however the sheet closes; the settings only on OK.
    settings_.WriteInt(OptionPages::kSheetSection, OptionPages::kActiveIndexKey,
                       pages_->currentIndex());
    // Hides the sheet and ends exec with this result, which RunOptionSheet compares with Accepted.
    QDialog::done(result);
}

bool RunOptionSheet(QWidget* parent, COrvandoDoc& doc, Profile& settings,
                    const std::string& homeFolder, const FolderBrowser& browse) {
    // The document may have no player and no output system. Without an output system the device
    // list stays empty, and the sheet opens with its device box disabled.
    WavePlayer* player = doc.Player();
    // The play buffers are remade after OK; nothing may be playing from them meanwhile.
    if (player) player->Stop();
    std::vector<std::string> devices;
    if (OutputSystem* output = doc.Output()) devices = output->UsableDevices();
    OptionSheet sheet(settings, homeFolder, doc.Store().WorkingFolder(), std::move(devices), browse,
                      parent);
    // exec returns once done has let the sheet close, so the settings are already written when
    // Accepted arrives. After a cancel the playback stopped above is not started again.
    if (sheet.exec() != QDialog::Accepted) return false;
    if (player) player->LoadBufferSize();
    return true;
}

}  // namespace orvando
