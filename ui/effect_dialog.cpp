/*
 * Shows an EffectDialogModel as a fixed-size dialog of knobs, presets and switches, and sends the
 * user's input back to it. The model holds the state: a handler changes the model first, then
 * refreshes the controls from it. Besides ordinary signals, input arrives through an event filter
 * on the whole application, for keys and the wheel, and through commands posted by the QtPoster.
 * RunEffectDialog creates the dialog, waits for the answer and deletes it; model and poster are
 * held by reference and must outlive it.
 */
#include "ui/effect_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "core/platform/poster.h"
#include "ui/knob.h"
#include "ui/preset_combo.h"
#include "ui/qt_poster.h"

namespace orvando {

namespace {

// The places of the layout, in dialog units.
constexpr int kKnobColumns[] = {14, 55, 96, 137, 178};
constexpr int kKnobRows[] = {33, 110};
constexpr int kNameRows[] = {88, 166};
// How long a preset's help text stays up.
constexpr int kHelpShownMs = 30000;

// Scales dialog units to pixels, across by kUnitX and down by kUnitY. Position and size are
// rounded separately, so a right edge can be a pixel off the rounded sum of x and width.
QRect Units(double x, double y, double width, double height) {
    return QRect(int(std::lround(x * EffectDialog::kUnitX)),
                 int(std::lround(y * EffectDialog::kUnitY)),
                 int(std::lround(width * EffectDialog::kUnitX)),
                 int(std::lround(height * EffectDialog::kUnitY)));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A 16 x 16 picture drawn on a transparent ground.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    QPixmap picture(16, 16);
    // A new QPixmap has undefined contents, so it must be filled before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ends the painting before the pixmap is copied into the icon.
    painter.end();
    return QIcon(picture);
}

// A floppy disk: store the knobs under the typed name.
QIcon SaveIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(30, 50, 110), 1.0));
        p.setBrush(QColor(60, 90, 170));
        // The half coordinates centre the one-pixel pen on whole pixels: a line at 2.5 covers 2 to
        // 3, so it stays sharp with antialiasing on.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 2.5, 7, 4));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(5.5, 9.5, 5, 4));
    });
}

// A red cross: remove the typed name's preset.
QIcon DeleteIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

// A question mark in a ring: the preset's help text in its tooltip.
QIcon HelpIcon() {
    return Drawn([](QPainter& p) {
        p.setPen(QPen(QColor(30, 80, 160), 1.5));
        p.setBrush(QColor(225, 235, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QPushButton* SmallButton(QWidget* parent, const QString& name, const QIcon& icon, double x) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
    // would then take Enter from OK.
    button->setAutoDefault(false);
    button->setGeometry(Units(x, 7, 13, 15));
    return button;
}

// Being checkable, the button flips its own state before clicked is emitted. The handlers
// therefore set the state again from the model.
QPushButton* ToggleButton(QWidget* parent, const QString& name, const QString& text, double x,
                          double y) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setGeometry(Units(x, y, 49, 15));
    return button;
}

}  // namespace

EffectDialog::EffectDialog(EffectDialogModel& model, QtPoster& poster, QWidget* parent)
    : QDialog(parent), model_(model), poster_(poster) {
    setWindowTitle(Text(model_.Title()));
    setFixedSize(Units(0, 0, 223, 241).size());
    // The controls are built before the filter is installed and the dialog registered, since both
    // lead to code that uses knobs_, presets_ and library_. The help text needs the widgets from
    // BuildTop.
    BuildTop();
    BuildKnobs();
    BuildBottom();
    ShowHelpText();
    // The dialog's keys and the wheel must be seen before the control with the focus (or
    // under the pointer) takes them.
    qApp->installEventFilter(this);
    poster_.Register(Target::EffectDialog, this);
}

// Clears the poster's entry, so that nothing is posted to a dialog that is gone. Qt drops the
// application's event filter by itself when the object is destroyed.
EffectDialog::~EffectDialog() {
    poster_.Register(Target::EffectDialog, nullptr);
}

void EffectDialog::BuildTop() {
    library_ = new QLabel(QStringLiteral("Library"), this);
    library_->setObjectName(QStringLiteral("libraryLabel"));
    library_->setGeometry(Units(6, 11, 28, 9));

    presets_ = new PresetCombo(this);
    presets_->setObjectName(QStringLiteral("presetList"));
    presets_->setGeometry(Units(36, 8, 75, 14));
    presets_->SetSorted(true);
    // The combo saves what SavePreset returns and hands loaded bytes to TakePreset, whose false
    // means that they were refused. Bound before Fill, so the combo has its functions by the time
    // it has entries.
    presets_->Bind({[this] { return model_.SavePreset(); },
                    [this](const std::vector<uint8_t>& bytes) { return TakePreset(bytes); }});
    presets_->Fill(model_.PresetFolder(), EffectDialogModel::kPresetExtension);
    // The remembered entry is only shown: the knobs keep their remembered angles.
    const int initial = model_.InitialPreset();
    // The remembered index may no longer fit the entries found in the folder, so it is used only
    // when it is within the list.
    if (initial >= 0 && initial < presets_->count()) presets_->setCurrentIndex(initial);
    connect(presets_, &PresetCombo::LoadRefused, this, &EffectDialog::ShowRefusal);

    save_ = SmallButton(this, QStringLiteral("saveButton"), SaveIcon(), 115);
    delete_ = SmallButton(this, QStringLiteral("deleteButton"), DeleteIcon(), 130);
    help_ = SmallButton(this, QStringLiteral("helpButton"), HelpIcon(), 147);
    // Fixed for the life of the dialog; ShowHelpText asks the same setting before it fills the
    // tooltips.
    help_->setEnabled(model_.ShowHelp());
    connect(save_, &QPushButton::clicked, presets_, &PresetCombo::SavePreset);
    connect(delete_, &QPushButton::clicked, presets_, &PresetCombo::DeletePreset);

    bypass_ = ToggleButton(this, QStringLiteral("bypassButton"), QStringLiteral("Bypass"), 164, 7);
    bypass_->setChecked(model_.Bypass());
    connect(bypass_, &QPushButton::clicked, this, [this] {
        model_.ToggleBypass();
        // The model has the last word: if its state did not change, the button goes back to what
        // the model says.
        bypass_->setChecked(model_.Bypass());
    });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(Units(6, 27, 211, 2).adjusted(0, 0, 0, -1));
}

void EffectDialog::BuildKnobs() {
    for (int i = 0; i < kKnobPlaces; ++i) {
        // Places run along the rows, five to a row: place 7 is column 2 and row 1, so its knob
        // starts at 96, 110 and its name's row is 166. The tables hold two rows, so kKnobPlaces
        // must not exceed 10.
        const int column = kKnobColumns[i % 5];
        const int row = i / 5;
        auto* knob = new Knob(model_.Knob(i), this);
        knob->setObjectName(QStringLiteral("knob%1").arg(i));
        // The face is smaller than its place: centred across it, at its top.
        const QRect place = Units(column, kKnobRows[row], 30, 50);
        knob->setGeometry(place.x() + (place.width() - Knob::kWidth) / 2, place.y(), Knob::kWidth,
                          Knob::kHeight);
        auto* name = new QLabel(Text(model_.ParamName(i)), this);
        name->setObjectName(QStringLiteral("knobName%1").arg(i));
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // As wide as the knob's column; a long name takes a smaller font rather than lose
        // its ends.
        name->setGeometry(Units(column - 5, kNameRows[row], 40, 16));
        QFont font = name->font();
        // Goes down by half a point until the name fits or the size reaches 6.5, so 9 points takes
        // five steps at most. A font set in pixels reports a size of -1 and skips the loop. The
        // tooltip below gives the whole name even if it still does not fit.
        while (font.pointSizeF() > 6.5 &&
               QFontMetrics(font).horizontalAdvance(name->text()) > name->width())
            font.setPointSizeF(font.pointSizeF() - 0.5);
        name->setFont(font);
        name->setToolTip(name->text());
        // Places no parameter claims stay empty.
        knob->setVisible(model_.KnobShown(i));
        name->setVisible(model_.KnobShown(i));
        // The knob has already moved when this arrives, so only the model and the value lists need
        // to follow.
        connect(knob, &Knob::Changed, this, [this] {
            model_.KnobsChanged();
            RefreshChoices();
        });
        knobs_[size_t(i)] = knob;
        names_[size_t(i)] = name;
        // A list of values to pick takes the next place of the row, which no parameter of
        // such an effect claims.
        if (!model_.KnobShown(i) || model_.Choices(i).empty() || i % 5 == 4) continue;
        auto* list = new QComboBox(this);
        list->setObjectName(QStringLiteral("choiceList%1").arg(i));
        // The check above skips the last column, so i % 5 + 1 is at most 4 and stays inside
        // kKnobColumns. For knob 6 the list starts at 96, 128; its 71 units also reach over the
        // column at 137.
        list->setGeometry(Units(kKnobColumns[i % 5 + 1], kKnobRows[row] + 18, 71, 14));
        for (int entry = 0; entry < int(model_.Choices(i).size()); ++entry)
            list->addItem(Text(model_.ChoiceText(i, entry)));
        // activated comes only from a choice by the user, not from setCurrentIndex, so
        // RefreshChoices cannot trigger a Choose. The model moves the knob's value, and Refresh
        // makes the knob show it.
        connect(list, &QComboBox::activated, this, [this, i](int entry) {
            model_.Choose(i, entry);
            knobs_[size_t(i)]->Refresh();
        });
        choices_[size_t(i)] = list;
    }
    RefreshChoices();
}

// Brings each value list in line with the model after a knob has changed by any route. Places
// without a list hold null and are skipped.
void EffectDialog::RefreshChoices() {
    for (int i = 0; i < kKnobPlaces; ++i) {
        QComboBox* list = choices_[size_t(i)];
        if (!list) continue;
        // Keeps the list from sending index signals for a change that did not come from the user.
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(model_.ChosenEntry(i));
    }
}

void EffectDialog::BuildBottom() {
    autoVolume_ = new QCheckBox(QStringLiteral("&Auto Volume Ctrl"), this);
    autoVolume_->setObjectName(QStringLiteral("autoVolumeCheck"));
    autoVolume_->setGeometry(Units(15, 199, 80, 10));
    autoVolume_->setChecked(model_.AutoVolume());
    autoVolume_->setEnabled(model_.AutoVolumeEnabled());
    connect(autoVolume_, &QCheckBox::clicked, this, [this](bool on) { model_.SetAutoVolume(on); });

    preview_ =
        ToggleButton(this, QStringLiteral("previewButton"), QStringLiteral("Preview"), 20, 214);
    preview_->setEnabled(model_.PreviewEnabled());
    connect(preview_, &QPushButton::clicked, this, [this] {
        // The button shows whether the preview really runs after the toggle, not merely that it
        // was clicked.
        model_.TogglePreview();
        preview_->setChecked(model_.Previewing());
    });

    selectionOnly_ = new QCheckBox(QStringLiteral("&Effect for only selection"), this);
    selectionOnly_->setObjectName(QStringLiteral("selectionOnlyCheck"));
    selectionOnly_->setGeometry(Units(99, 199, 118, 10));
    selectionOnly_->setChecked(model_.SelectionOnly());
    selectionOnly_->setEnabled(model_.SelectionOnlyEnabled());
    // Reads the answer back from the model, so a change that the model does not take up is undone
    // in the box.
    connect(selectionOnly_, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetSelectionOnly(on);
        selectionOnly_->setChecked(model_.SelectionOnly());
    });

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setGeometry(Units(103, 214, 50, 15));
    // Enter presses this button; the other buttons have auto-default switched off so that it stays
    // so.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(Units(158, 214, 50, 15));
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the result in lastLoad_ because the combo only learns true or false, while ShowRefusal
// needs the reason to choose its message. A refused preset returns before the refresh, so the
// knobs and the help text on show stay as they are.
bool EffectDialog::TakePreset(const std::vector<uint8_t>& bytes) {
    lastLoad_ = model_.LoadPreset(bytes);
    if (lastLoad_ != EffectDialogModel::PresetLoad::kLoaded) return false;
    RefreshKnobs();
    ShowHelpText();
    return true;
}

// Any result other than kForeignEffect gets the broken-preset message. It runs on the combo's
// LoadRefused, after TakePreset has set lastLoad_.
void EffectDialog::ShowRefusal() {
    const bool foreign = lastLoad_ == EffectDialogModel::PresetLoad::kForeignEffect;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Orvando"),
                    Text(foreign ? EffectDialogModel::kForeignPreset : kBrokenPreset),
                    QMessageBox::Ok, this);
    box.exec();
}

// For changes that may touch any knob, such as a loaded preset or a clip report. Hidden knobs are
// refreshed too, which does no more than update widgets nobody sees.
void EffectDialog::RefreshKnobs() {
    for (Knob* knob : knobs_)
        knob->Refresh();
    RefreshChoices();
}

// Runs at the start and after each loaded preset, since the text comes from the model's current
// preset. An empty string removes the tooltip.
void EffectDialog::ShowHelpText() {
    // With the help switched off in the settings the tooltips stay silent.
    const QString text = model_.ShowHelp() ? Text(model_.HelpText()) : QString();
    for (QWidget* widget : {static_cast<QWidget*>(help_), static_cast<QWidget*>(library_),
                            static_cast<QWidget*>(presets_)}) {
        widget->setToolTip(text);
        widget->setToolTipDuration(kHelpShownMs);
    }
}

// Climbs the parents, so an event for a child widget inside a knob counts as the knob's. Returns
// -1 for null or for an object outside the knobs.
int EffectDialog::KnobOf(const QObject* object) const {
    for (; object; object = object->parent())
        for (int i = 0; i < kKnobPlaces; ++i)
            if (object == knobs_[size_t(i)]) return i;
    return -1;
}

// Goes by the pointer, not the focus: the arrow keys turn the knob that the mouse rests on. Hidden
// knobs do not count, so an empty place gives -1.
int EffectDialog::KnobUnderPointer() const {
    const QPoint pointer = QCursor::pos();
    for (int i = 0; i < kKnobPlaces; ++i) {
        const Knob* knob = knobs_[size_t(i)];
        if (knob->isVisible() && knob->rect().contains(knob->mapFromGlobal(pointer))) return i;
    }
    return -1;
}

// Returns true when the key was used, which stops it in eventFilter; false lets it go on to its
// widget.
bool EffectDialog::HandleKey(QWidget* receiver, QKeyEvent* event) {
    // What is typed into a text field (a preset's name, a knob's value) is the field's.
    bool inText = false;
    // Looks at the receiver and at the widget with the focus, as they can differ. A null focus
    // widget passes both casts as null and counts as no text field.
    for (const QWidget* widget : {receiver, QApplication::focusWidget()}) {
        const auto* combo = qobject_cast<const QComboBox*>(widget);
        inText = inText || qobject_cast<const QLineEdit*>(widget) || (combo && combo->isEditable());
    }
    // Shift is not in this list: it goes on to KeyTurn as a flag.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (event->key() == Qt::Key_R) {
        // Stricter than the knob keys below: R in the Library field is a letter of the name even
        // before the user has typed anything.
        if (inText) return false;
        model_.TogglePreview();
        preview_->setChecked(model_.Previewing());
        return true;
    }
    // Plus and minus count only on the keypad; the arrow keys count wherever they are.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    int direction = 0;
    if (event->key() == Qt::Key_Left || (keypad && event->key() == Qt::Key_Minus)) direction = -1;
    if (event->key() == Qt::Key_Right || (keypad && event->key() == Qt::Key_Plus)) direction = 1;
    if (direction == 0) return false;
    // The Library field has the focus from the start: only once the user types a name
    // into it are the knob keys the name's.
    const bool libraryIdle =
        (receiver == presets_ || presets_->isAncestorOf(receiver)) && !presets_->Typing();
    if (inText && !libraryIdle) return false;
    const int index = KnobUnderPointer();
    // With no knob under the pointer the key is not used, and an arrow does what it normally does
    // in the widget.
    if (index < 0) return false;
    model_.KeyTurn(index, direction, event->modifiers() & Qt::ShiftModifier);
    knobs_[size_t(index)]->Refresh();
    RefreshChoices();
    return true;
}

bool EffectDialog::event(QEvent* event) {
    if (event->type() == PostedCommandEvent::EventType()) {
        const auto* post = static_cast<PostedCommandEvent*>(event);
        if (post->id == cmd::kClipReport && model_.ClipReport(post->param)) RefreshKnobs();
        // Every posted command ends here, including those with another id; the knobs are redrawn
        // only when ClipReport returns true.
        return true;
    }
    return QDialog::event(event);
}

// Sits on the application, so it sees events for all objects, those of other windows included.
// Each case must first make sure that the event concerns this dialog, and returning true keeps the
// event from its receiver.
bool EffectDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Only this window's keys: with the main window usable, its keys are its own.
            auto* widget = qobject_cast<QWidget*>(watched);
            // watched need not be a widget, in which case the cast gives null. A message box
            // opened by the dialog is a window of its own, so its keys pass through.
            if (widget && widget->window() == this &&
                HandleKey(widget, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        }
        case QEvent::Wheel: {
            // The wheel is matched by the receiving object, so it works on the knob it was sent
            // to. Returning true keeps the knob from handling the same step a second time.
            const int index = KnobOf(watched);
            if (index < 0) break;
            const auto* wheel = static_cast<QWheelEvent*>(event);
            model_.Wheel(index, wheel->angleDelta().y(), wheel->modifiers() & Qt::ShiftModifier);
            knobs_[size_t(index)]->Refresh();
            RefreshChoices();
            return true;
        }
        case QEvent::MouseButtonPress:
            if (watched == library_) {
                // Clicking the label moves the focus to the preset list.
                presets_->setFocus(Qt::MouseFocusReason);
                return true;
            }
            break;
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

bool RunEffectDialog(QWidget* parent, QtPoster& poster, EffectDialogModel& model) {
    // On the heap and watched: a parent that goes away takes the dialog with it.
    QPointer<EffectDialog> dialog = new EffectDialog(model, poster, parent);
    // Stands as the answer when the dialog is destroyed before it finishes, so that case counts as
    // cancelled.
    int result = QDialog::Rejected;
    if (model.EnableParent()) {
        // Plug-in effects leave the main window usable: the dialog is modeless, and the
        // caller still waits for its answer.
        dialog->setWindowModality(Qt::NonModal);
        QEventLoop loop;
        QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        // A dialog deleted along with its parent never emits finished; without this second
        // connection the loop would go on waiting.
        QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        dialog->show();
        loop.exec();
        // The QPointer is null if the dialog was destroyed during the loop, so the result is read
        // only while there is one.
        if (dialog) result = dialog->result();
    } else {
        result = dialog->exec();
    }
    // Does nothing when the pointer has already become null. Otherwise the destructor also takes
    // the dialog off the poster before the caller goes on.
    delete dialog;
    return result == QDialog::Accepted;
}

}  // namespace orvando
