/*
 * Lays out the playback controls and carries data both ways between them and the rest of the
 * program. Button clicks leave as command ids through the runner, while speed, volume and slider
 * moves go to the model. In the other direction, the owner calls the show, set and clear methods
 * to refresh the displays. The position slider is shared by both directions, so playback leaves it
 * alone while the user drags it.
 */
#include "ui/play_control_bar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>

#include "app/command_ids.h"
#include "app/command_table.h"
#include "audio/wave_player.h"
#include "ui/bar_slider.h"
#include "ui/time_display.h"
#include "ui/transport_icons.h"

namespace orvando {
namespace {

// The transport buttons, left to right.
constexpr uint32_t kTransport[] = {cmdid::kRecord,  cmdid::kPlay,     cmdid::kStop,
                                   cmdid::kPlayAll, cmdid::kPlayLoop, cmdid::kPlayRegion};
// Sizes that keep the whole bar within the narrowest main window.
constexpr int kIconSize = 20;
// With one pixel between them, six buttons take 6 × 26 + 5 = 161 pixels.
constexpr int kButtonSize = 26;
constexpr int kDisplayWidth = 90;
constexpr int kDisplayHeight = 22;
constexpr int kIndicatorWidth = 164;
constexpr int kIndicatorHeight = 56;
constexpr int kSetWidth = 40;

QString FromView(std::string_view text) {
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Play (F9)": the command's name and its key.
QString CommandTip(uint32_t command) {
    const CommandInfo* info = FindCommand(command);
    // A command missing from the table gets an empty tip, for which Qt shows nothing.
    if (!info) return QString();
    const QString name = QString::fromStdString(PlainMenuText(info->text));
    return info->key.empty() ? name : QStringLiteral("%1 (%2)").arg(name, FromView(info->key));
}

// A transport button: Space clicks it as any button, and so do Enter and Return.
class TransportButton : public QToolButton {
  public:
    using QToolButton::QToolButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            // click() emits the same signal as a mouse click and does nothing on a disabled
            // button. Key combinations with modifiers go to the base class.
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

}  // namespace

PlayControlBar::PlayControlBar(QWidget* parent) : QWidget(parent) {
    Build();
}

// Runs once, from the constructor, before other methods use the widget pointers it fills in. The
// widgets are children of the bar, which deletes them. The grid has two rows: buttons above
// selection in column 0, slider labels and sliders in columns 1 and 2, and the indicator in column
// 3.
void PlayControlBar::Build() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);

    // Top left: the buttons, the speed and the name.
    auto* top = new QHBoxLayout;
    top->setSpacing(1);
    for (uint32_t command : kTransport) {
        auto* button = new TransportButton(this);
        button->setIcon(TransportIcon(command));
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setAutoRaise(true);
        // Reachable with Tab, but a mouse click does not take the keyboard focus from the widget
        // that has it.
        button->setFocusPolicy(Qt::TabFocus);
        const QString tip = CommandTip(command);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        // The command is captured by value, since the loop variable changes. The runner is looked
        // up at click time, so it may be set after the bar is built; until then a click does
        // nothing.
        connect(button, &QToolButton::clicked, this, [this, command] {
            if (runner_) runner_(command);
        });
        top->addWidget(button);
        buttons_[command] = button;
    }
    top->addSpacing(8);
    auto* speedLabel = new QLabel(QStringLiteral("Play Speed"), this);
    top->addWidget(speedLabel);
    speed_ = new QComboBox(this);
    speed_->setEditable(true);
    // A typed speed is used without being added to the list.
    speed_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : kPlaySpeeds)
        speed_->addItem(QString::fromLatin1(item));
    // Starts blank with no item chosen. This comes before the signals are connected, so filling
    // the box does not reach the model.
    speed_->setCurrentIndex(-1);
    speed_->setEditText(QString());
    speed_->setMinimumContentsLength(4);
    speedLabel->setBuddy(speed_);
    // A chosen item sets the edit text as well; the model leaves an unchanged speed alone.
    connect(speed_, &QComboBox::editTextChanged, this, &PlayControlBar::SpeedChosen);
    connect(speed_, &QComboBox::textActivated, this, &PlayControlBar::SpeedChosen);
    top->addWidget(speed_);
    top->addStretch(1);
    auto* name = new QLabel(QStringLiteral("Orvando"), this);
    QFont nameFont = name->font();
    nameFont.setItalic(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 0.8);
    name->setFont(nameFont);
    name->setEnabled(false);
    top->addWidget(name);
    grid->addLayout(top, 0, 0);

    // Bottom left: the selection.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(3);
    // Adds a label and its time display to the bottom row and returns the display, so the three
    // fields below differ only in their letter.
    auto display = [this, bottom](const char* label) {
        bottom->addWidget(new QLabel(QString::fromLatin1(label), this));
        auto* shown = new TimeDisplay(this);
        shown->setFixedSize(kDisplayWidth, kDisplayHeight);
        shown->setAccessibleName(QString::fromLatin1(label));
        bottom->addWidget(shown);
        return shown;
    };
    start_ = display("S");
    end_ = display("E");
    length_ = display("B");
    set_ = new QPushButton(QStringLiteral("Set"), this);
    set_->setToolTip(CommandTip(cmdid::kSetSelection));
    set_->setAutoDefault(false);
    set_->setFixedWidth(kSetWidth);
    set_->setFocusPolicy(Qt::TabFocus);
    connect(set_, &QPushButton::clicked, this, [this] {
        if (runner_) runner_(cmdid::kSetSelection);
    });
    bottom->addWidget(set_);
    bottom->addStretch(1);
    grid->addLayout(bottom, 1, 0);

    // The sliders.
    auto* positionLabel = new QLabel(QStringLiteral("Play Pos"), this);
    position_ = new BarSlider(this);
    position_->setAccessibleName(positionLabel->text());
    positionLabel->setBuddy(position_);
    connect(position_, &BarSlider::Scrolled, this, &PlayControlBar::PositionScrolled);
    auto* volumeLabel = new QLabel(QStringLiteral("Volume"), this);
    volume_ = new BarSlider(this);
    volume_->setAccessibleName(volumeLabel->text());
    volumeLabel->setBuddy(volume_);
    // Volume is applied at each scroll step, so it changes during a drag; the position slider
    // waits for the end of the scroll before it plays.
    connect(volume_, &BarSlider::Scrolled, this,
            [this](int) { model_.ApplyVolume(volume_->GetValue()); });
    grid->addWidget(positionLabel, 0, 1);
    grid->addWidget(position_, 0, 2);
    grid->addWidget(volumeLabel, 1, 1);
    grid->addWidget(volume_, 1, 2);

    indicator_ = new PlayStateIndicator(this);
    indicator_->setFixedSize(kIndicatorWidth, kIndicatorHeight);
    indicator_->setAccessibleName(QStringLiteral("Play position"));
    // Starts at row 0, column 3 and spans both rows.
    grid->addWidget(indicator_, 0, 3, 2, 1);
    // Only the slider column stretches, so a wider window lengthens the sliders.
    grid->setColumnStretch(2, 1);
}

QAbstractButton* PlayControlBar::Button(uint32_t command) const {
    const auto it = buttons_.find(command);
    // Null for a command without a transport button. That includes Set Selection, whose button is
    // kept apart from this map.
    return it == buttons_.end() ? nullptr : it->second;
}

void PlayControlBar::ReadVolume() {
    // Without a player there is no volume to read, and the slider keeps its value.
    if (model_.Player()) volume_->SetValue(model_.CurrentVolumeValue());
}

// The callback must not be empty, as calling an empty std::function throws. The speed box and the
// sliders are not affected.
void PlayControlBar::UpdateCommandStates(const std::function<bool(uint32_t)>& enabled) {
    for (auto [command, button] : buttons_)
        button->setEnabled(enabled(command));
    set_->setEnabled(enabled(cmdid::kSetSelection));
}

void PlayControlBar::SpeedChosen(const QString& text) {
    // Runs on each edit, so half-typed text reaches the model too: typing 120 passes 1, 12 and 120
    // in turn.
    model_.ApplySpeedText(text.toStdString());
}

// While the thumb is dragged, this only shows where playback would start. The end-of-scroll code
// hides that tip and starts playing from the slider's final value.
void PlayControlBar::PositionScrolled(int code) {
    if (code == BarSliderModel::kEndScroll) {
        QToolTip::hideText();
        model_.PlayFromSlider(position_->GetValue());
        return;
    }
    const QString text = DragTimeText();
    if (text.isEmpty()) return;
    const int thumb = position_->Model().ThumbColumn() + BarSliderModel::kThumbWidth / 2;
    // Tooltips are placed in screen coordinates, hence the mapping. The negative y asks for a
    // point above the slider: for one 20 pixels high, 20 pixels over its top edge.
    QToolTip::showText(position_->mapToGlobal(QPoint(thumb, -position_->height())), text,
                       position_);
}

QString PlayControlBar::DragTimeText() const {
    const uint32_t length = model_.Length();
    // An empty result tells PositionScrolled to show no tip, as when the slider moves without a
    // drag or there is no length to play.
    if (!position_->Dragging() || length == 0) return QString();
    const uint32_t start = StartForSlider(position_->GetValue(), length);
    return QStringLiteral("Play from ") +
           QString::fromStdString(DisplayTime(start, model_.Player()->Rate()));
}

void PlayControlBar::SetState(int state) {
    indicator_->SetState(state);
}

void PlayControlBar::SetSecondLine(const QString& text) {
    indicator_->SetSecondLine(text);
}

void PlayControlBar::ClearSecondLine() {
    indicator_->ClearSecondLine();
}

void PlayControlBar::ShowSelection(uint32_t start, uint32_t end, uint32_t rate) {
    start_->SetTime(start, rate);
    end_->SetTime(end, rate);
    // The difference is unsigned, so the end must not lie before the start. A selection from 44100
    // to 88200 gives a length of 44100, one second at a rate of 44100.
    length_->SetTime(end - start, rate);
}

void PlayControlBar::ShowPlayPosition() {
    const std::optional<PlayPositionReadout> readout = model_.PlayPosition();
    // With no position to report, the time and the slider keep what they last showed.
    if (!readout) return;
    indicator_->SetTime(readout->position, model_.Player()->Rate());
    // Moving the slider during a drag would pull the thumb from under the pointer; the time above
    // still follows playback.
    if (!position_->Dragging()) position_->SetValue(readout->share);
}

// Blanks the texts only: the sliders, the speed and the indicator's state are not set here.
void PlayControlBar::Clear() {
    indicator_->ClearText();
    indicator_->ClearSecondLine();
    start_->ClearText();
    end_->ClearText();
    length_->ClearText();
}

}  // namespace orvando
