/*
 * Builds a two-page settings dialog and carries values between its controls and a Profile. Each
 * page fills its controls from the Profile in its constructor and gives them back only in Write,
 * which the sheet's done calls when the dialog is accepted. The view page gathers its controls
 * into a CustomizeSet, and that one form serves both the settings and the files behind the set
 * combo. The sheet keeps references to the Profile and the Folders, so both must outlive it.
 */
#include "ui/customize_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/preset_combo.h"
#include "view/customize_set.h"
#include "view/general_customize.h"

namespace orvando {

namespace {

constexpr const char* kSection = "Customize";

// Settings colours are 0x00BBGGRR.
QColor ToQColor(uint32_t colour) {
    // The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is
    // dropped.
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

// The reverse of ToQColor, with a top byte of 0. A value such as 0x01FF8000 therefore does not
// survive a trip through QColor, which is why ColourButton keeps the number itself.
uint32_t FromQColor(const QColor& colour) {
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

// A button showing a colour as a swatch; a click offers the colour picker.
class ColourButton : public QPushButton {
  public:
    // Leaves the button without a swatch until the first SetColour, which draws at the icon size
    // set here.
    ColourButton(const QString& objectName, QWidget* parent) : QPushButton(parent) {
        setObjectName(objectName);
        setIconSize(QSize(40, 14));
        connect(this, &QPushButton::clicked, this, &ColourButton::Pick);
    }

    uint32_t Colour() const { return colour_; }

    void SetColour(uint32_t colour) {
        colour_ = colour;
        // A value from a set file is kept whole, even its unused top byte; the swatch shows
        // the colour bytes.
        setProperty("colour", QVariant::fromValue(colour));
        QPixmap swatch(iconSize());
        swatch.fill(ToQColor(colour));
        QPainter painter(&swatch);
        painter.setPen(Qt::black);
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height. Taking
        // one off each puts the right edge of a 40-pixel swatch on column 39, inside the picture.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        // The painter has to let go of the pixmap before it is copied into the icon.
        painter.end();
        setIcon(QIcon(swatch));
    }

  private:
    // A cancelled picker leaves the value as it was, top byte included; an accepted one stores a
    // colour whose top byte is 0.
    void Pick() {
        QColorDialog picker(ToQColor(colour_), this);
        picker.setOption(QColorDialog::DontUseNativeDialog);
        if (picker.exec() == QDialog::Accepted) SetColour(FromQColor(picker.selectedColor()));
    }

    uint32_t colour_ = 0;
};

}  // namespace

// 全般: how the visual window follows the main window, and the toolbar's button size.
class GeneralCustomizePage : public QWidget {
  public:
    explicit GeneralCustomizePage(const Profile& settings, QWidget* parent = nullptr)
        : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);

        auto* visual = new QGroupBox(QStringLiteral("ヴィジュアル(&V)"), this);
        auto* visualColumn = new QVBoxLayout(visual);
        moves_ = new QButtonGroup(this);
        // The order of this table is part of the saved settings: a row's index becomes its
        // button's id, and Write stores that id as moveWithOv. Moving a row would change what
        // existing settings select.
        const struct {
            const char* text;
            const char* name;
        } radios[] = {
            {"本体にくっつけない", "moveApartRadio"},
            {"本体の右側にくっつける", "moveRightSideRadio"},
            {"本体の任意の位置にくっつける", "moveAnywhereRadio"},
        };
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton(QString::fromUtf8(radios[i].text), visual);
            radio->setObjectName(QString::fromLatin1(radios[i].name));
            moves_->addButton(radio, i);
            visualColumn->addWidget(radio);
        }
        layout->addWidget(visual);

        auto* toolBar = new QGroupBox(QStringLiteral("ツールバー(&T)"), this);
        auto* toolBarColumn = new QVBoxLayout(toolBar);
        big_ = new QCheckBox(QStringLiteral("大きいボタンを使用する(&B)"), toolBar);
        big_->setObjectName(QStringLiteral("bigToolBarCheck"));
        toolBarColumn->addWidget(big_);
        // The label tells the user that the button size takes effect at the next start.
        toolBarColumn->addWidget(new QLabel(QStringLiteral("☆ 次回起動時有効"), toolBar));
        layout->addWidget(toolBar);

        auto* habits = new QGroupBox(QStringLiteral("Habits of other editors"), this);
        auto* habitsColumn = new QVBoxLayout(habits);
        zoomKeeps_ =
            new QCheckBox(QStringLiteral("&Zoom In and Out keep the selection in view"), habits);
        zoomKeeps_->setObjectName(QStringLiteral("zoomKeepsSelectionCheck"));
        habitsColumn->addWidget(zoomKeeps_);
        wheelUp_ = new QCheckBox(QStringLiteral("The &wheel rolled up turns a knob up"), habits);
        wheelUp_->setObjectName(QStringLiteral("knobWheelUpCheck"));
        habitsColumn->addWidget(wheelUp_);
        layout->addWidget(habits);
        layout->addStretch();

        // Read only now, when all the controls exist to take the values.
        const GeneralCustomize general = GeneralCustomize::ReadFromSettings(settings);
        // moveWithOv must be 0, 1 or 2 here, since button() returns null for an id that no radio
        // button has.
        moves_->button(general.moveWithOv)->setChecked(true);
        big_->setChecked(general.bigToolBar);
        zoomKeeps_->setChecked(general.zoomKeepsSelection);
        wheelUp_->setChecked(general.knobWheelUp);
    }

    // Starts from a default GeneralCustomize and fills in what the controls hold. A field without
    // a control would be written with its default, so a new setting needs a line both here and in
    // the constructor. One radio button is checked from the start and the group is exclusive, so
    // checkedId() finds one.
    void Write(Profile& settings) const {
        GeneralCustomize general;
        general.moveWithOv = moves_->checkedId();
        general.bigToolBar = big_->isChecked();
        general.zoomKeepsSelection = zoomKeeps_->isChecked();
        general.knobWheelUp = wheelUp_->isChecked();
        general.WriteToSettings(settings);
    }

  private:
    QButtonGroup* moves_;
    QCheckBox* big_;
    QCheckBox* zoomKeeps_;
    QCheckBox* wheelUp_;
};

// 表示: the view's colours and background picture, and the customize sets that hold them.
class ViewCustomizePage : public QWidget {
  public:
    // Makes the controls, connects the set combo to them, and only then fills both. The combo
    // works through Current and Show, which use all four colour buttons and the path field.
    ViewCustomizePage(const Profile& settings, const Folders& folders, QWidget* parent = nullptr)
        : QWidget(parent), folders_(folders) {
        auto* layout = new QVBoxLayout(this);

        auto* setRow = new QHBoxLayout;
        sets_ = new PresetCombo(this);
        sets_->setObjectName(QStringLiteral("customizeSetCombo"));
        sets_->setMinimumContentsLength(16);
        auto* save = new QToolButton(this);
        save->setObjectName(QStringLiteral("saveSetButton"));
        save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        save->setToolTip(QStringLiteral("保存"));
        auto* remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("deleteSetButton"));
        remove->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
        remove->setToolTip(QStringLiteral("削除"));
        setRow->addWidget(new QLabel(QStringLiteral("カスタマイズセット"), this));
        setRow->addWidget(sets_, 1);
        setRow->addWidget(save);
        setRow->addWidget(remove);
        layout->addLayout(setRow);

        auto* colours = new QGridLayout;
        back_ = AddColour(colours, 0, QStringLiteral("背景色"), QStringLiteral("backColorButton"));
        fat_ = AddColour(colours, 1, QStringLiteral("太線の色"), QStringLiteral("fatColorButton"));
        line_ =
            AddColour(colours, 2, QStringLiteral("波形の色"), QStringLiteral("lineColorButton"));
        dot_ = AddColour(colours, 3, QStringLiteral("点線の色"), QStringLiteral("dotColorButton"));
        // The empty third column takes the spare width, so the buttons stay beside their labels.
        colours->setColumnStretch(2, 1);
        layout->addLayout(colours);

        auto* bitmapRow = new QHBoxLayout;
        bitmap_ = new QLineEdit(this);
        bitmap_->setObjectName(QStringLiteral("bitmapPathEdit"));
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        browse->setObjectName(QStringLiteral("browseButton"));
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        bitmapRow->addWidget(new QLabel(QStringLiteral("背景画像"), this));
        bitmapRow->addWidget(bitmap_, 1);
        bitmapRow->addWidget(browse);
        layout->addLayout(bitmapRow);
        layout->addStretch();

        // The first function gives the bytes of the set to save, the second takes the bytes of a
        // set that was loaded. Bytes that FromBytes refuses return false before Show, so the
        // controls keep what they had.
        sets_->Bind({[this] { return Current().ToBytes(); },
                     [this](const std::vector<uint8_t>& bytes) {
                         CustomizeSet set;
                         if (!set.FromBytes(bytes)) return false;
                         Show(set);
                         return true;
                     }});
        // Saving and deleting sets happens at the click and does not wait for the sheet's OK.
        connect(save, &QToolButton::clicked, sets_, [this] { sets_->SavePreset(); });
        connect(remove, &QToolButton::clicked, sets_, [this] { sets_->DeletePreset(); });
        connect(browse, &QPushButton::clicked, this, [this] { Browse(); });

        sets_->Fill(folders_.InHome("Skin/CustomizeSet/"), ".kcs");
        // Comes last, so the page opens with the colours and picture from the settings.
        Show(CustomizeSet::ReadFromSettings(settings));
    }

    void Write(Profile& settings) const { Current().WriteToSettings(settings); }

  private:
    // Returns the button for Current and Show to use; it belongs to the page through its Qt
    // parent. It has no swatch until Show runs.
    ColourButton* AddColour(QGridLayout* grid, int row, const QString& text, const QString& name) {
        auto* button = new ColourButton(name, this);
        auto* label = new QLabel(text, this);
        label->setBuddy(button);
        grid->addWidget(label, row, 0);
        grid->addWidget(button, row, 1);
        return button;
    }

    // The single place where the controls become a set, used for the settings and for set files
    // alike. It must cover the same fields as Show: one left out here would be saved with its
    // default, and one left out there would keep the old value when a set is loaded.
    CustomizeSet Current() const {
        CustomizeSet set;
        set.back = back_->Colour();
        set.dot = dot_->Colour();
        set.fat = fat_->Colour();
        set.line = line_->Colour();
        set.bitmap = bitmap_->text().toUtf8().toStdString();
        return set;
    }

    void Show(const CustomizeSet& set) {
        back_->SetColour(set.back);
        dot_->SetColour(set.dot);
        fat_->SetColour(set.fat);
        line_->SetColour(set.line);
        // The length is passed along, so the text does not depend on a terminating zero. Current
        // turns it back into UTF-8.
        bitmap_->setText(QString::fromUtf8(set.bitmap.data(), qsizetype(set.bitmap.size())));
    }

    // Puts the chosen file's path into the field and nothing more; the settings get it from Write.
    // A cancelled dialog leaves the path alone.
    void Browse() {
        QFileDialog dialog(this, QString(), QString::fromStdString(folders_.InProgram("Skin/")),
                           QStringLiteral("ビットマップファイル (*.bmp)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        bitmap_->setText(dialog.selectedFiles().first());
    }

    // A reference, not a copy: Browse reads it long after the constructor has returned.
    const Folders& folders_;
    PresetCombo* sets_;
    ColourButton* back_;
    ColourButton* fat_;
    ColourButton* line_;
    ColourButton* dot_;
    QLineEdit* bitmap_;
};

// The pages are built from the settings before the remembered page is chosen, because the index is
// checked against the number of tabs.
CustomizeSheet::CustomizeSheet(Profile& settings, const Folders& folders, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("カスタマイズ"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("customizePages"));
    general_ = new GeneralCustomizePage(settings, pages_);
    view_ = new ViewCustomizePage(settings, folders, pages_);
    pages_->addTab(general_, QStringLiteral("全般"));
    pages_->addTab(view_, QStringLiteral("表示"));
    const int active = settings.GetInt(kSection, "ActiveIndex", 0);
    // A stored index that fits no tab falls back to the first page: with two tabs, both -1 and 5
    // become 0.
    pages_->setCurrentIndex(active >= 0 && active < pages_->count() ? active : 0);
    layout->addWidget(pages_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// QDialog's accept and reject both end here, so OK, Cancel, Escape and the window's close button
// need no handling of their own. The settings are written before QDialog::done, which hides the
// dialog and emits finished; whoever listens to that already finds the new values.
void CustomizeSheet::done(int result) {
    // The page is remembered however the sheet closes; the settings only on OK.
    settings_.WriteInt(kSection, "ActiveIndex", pages_->currentIndex());
    if (result == QDialog::Accepted) {
        general_->Write(settings_);
        view_->Write(settings_);
    }
    QDialog::done(result);
}

// By the time exec returns, done has written the settings, so the caller can read them as soon as
// this returns true.
bool RunCustomizeSheet(QWidget* parent, Profile& settings, const Folders& folders) {
    CustomizeSheet sheet(settings, folders, parent);
    return sheet.exec() == QDialog::Accepted;
}

}  // namespace orvando
