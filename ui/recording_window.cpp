/*
 * Puts a skinned, frameless face on a Recorder that the window owns. Clicks, Space and menu
 * commands call the recorder, and UpdateControls() then reads its state back, so the widgets keep
 * no recording state of their own. Posted commands come in through event() and drive the time and
 * the meters. LoadSkin() fills skin_ and back_, from which placing, repainting and the window's
 * shape all work. Open() must succeed before the window is shown, and closed_ makes sure that
 * done() and the destructor close the recorder only once between them.
 */
#include "ui/recording_window.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "app/command_router.h"
#include "core/platform/command_ids.h"
#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "ui/main_frame.h"
#include "ui/qt_poster.h"
#include "ui/rec_dialogs.h"
#include "ui/skin_button.h"
#include "ui/visual_window.h"
#include "view/level_meter_feed.h"
#include "view/time_format.h"

namespace orvando {
namespace {

// The texts are written on the skins' display glass.
const QColor kTextColour(150, 255, 170);

}  // namespace

// The request's input, output and writer are dereferenced here, so none of them may be null. The
// pointers in `parts` are tested at each use instead.
RecordingWindow::RecordingWindow(const RecordingRequest& request, QtPoster& poster,
                                 const Parts& parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      request_(request),
      poster_(poster),
      parts_(parts),
      recorder_(*request.input, *request.output, *request.writer, request.services),
      timeFace_(kTextWidth, kTextHeight, QImage::Format_RGB32) {
    setWindowTitle(QStringLiteral("Rec"));
    setModal(true);
    for (int b = 0; b < RecSkin::kButtons; ++b)
        buttons_[size_t(b)] = new SkinButton(this);
    // Rec and Stop share ToggleRecording(), so each tests the state first: a click on Rec must not
    // end a running take, nor one on Stop begin a new one.
    connect(Button(RecSkin::kRec), &QAbstractButton::clicked, this, [this] {
        if (!recorder_.IsRecording()) ToggleRecording();
    });
    connect(Button(RecSkin::kStop), &QAbstractButton::clicked, this, [this] {
        if (recorder_.IsRecording()) ToggleRecording();
    });
    connect(Button(RecSkin::kMonitor), &QAbstractButton::clicked, this,
            &RecordingWindow::ToggleMonitoring);
    // reject() ends in done(), so this button closes the recorder the same way Escape does.
    connect(Button(RecSkin::kClose), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(Button(RecSkin::kReset), &QAbstractButton::clicked, this, [this] {
        if (parts_.meters) parts_.meters->Run(cmdid::kResetMeters);
    });
    connect(Button(RecSkin::kChangeLevel), &QAbstractButton::clicked, this, [this] {
        if (parts_.meters) parts_.meters->Run(cmdid::kChangeMeterRange);
    });

    device_ = new QComboBox(this);
    rate_ = new QComboBox(this);
    for (const char* text : kRateTexts)
        rate_->addItem(QString::fromUtf8(text));
    connect(device_, &QComboBox::currentIndexChanged, this,
            [this](int index) { recorder_.SetDevice(index); });
    // Connected only after the rates were added: the first addItem() moves the index from -1 to 0,
    // which would otherwise reach SetRateIndex() as if the user had chosen it.
    connect(rate_, &QComboBox::currentIndexChanged, this,
            [this](int index) { recorder_.SetRateIndex(index); });
    // Space records wherever the focus is.
    device_->installEventFilter(this);
    rate_->installEventFilter(this);
    poster_.Register(Target::RecordingWindow, this);
}

RecordingWindow::~RecordingWindow() {
    // Unregistered first, so that the poster no longer holds this window while its members are
    // being destroyed.
    poster_.Register(Target::RecordingWindow, nullptr);
    // Needed when the window goes away without done(), for example after Open() returned false.
    if (!closed_) recorder_.Close();
}

bool RecordingWindow::Open() {
    if (!recorder_.Open()) return false;
    {
        // clear() and the first addItem() change the current index. Unblocked, those changes would
        // call SetDevice() and overwrite the very choice that Device() is asked for below.
        const QSignalBlocker deviceQuiet(device_);
        const QSignalBlocker rateQuiet(rate_);
        device_->clear();
        for (const std::string& name : recorder_.InputDevices())
            device_->addItem(QString::fromStdString(name));
        device_->setCurrentIndex(recorder_.Device());
        rate_->setCurrentIndex(recorder_.RateIndex());
    }
    // The skin comes first because ShowTime() and UpdateControls() ask for repaints at places
    // taken from skin_.
    LoadSkin();
    ShowTime(0);
    UpdateControls();
    return true;
}

QString RecordingWindow::StatusText() const {
    return QString::fromStdString(recorder_.Status());
}

// ---- the skin ----

void RecordingWindow::LoadSkin() {
    const std::string& program = request_.services.folders.program;
    Profile* settings = request_.services.profile;
    std::string name = settings ? RecSkin::CurrentName(*settings) : RecSkin::kDefaultName;
    skin_ = RecSkin::Read(program, name);
    // The background file decides whether a skin is usable. The browser is offered once per load:
    // the skin picked there is not tested again, and Cancel goes on with the first one and leaves
    // the settings as they were.
    if (!FileExists(skin_.BackPath())) {
        Tell(RecSkin::kMissingSkin);
        SkinBrowser browser(RecSkin::List(program), name, this);
        if (browser.exec() == QDialog::Accepted && !browser.Chosen().empty()) {
            name = browser.Chosen();
            if (settings) settings->WriteString(RecSkin::kSection, RecSkin::kKey, name);
            skin_ = RecSkin::Read(program, name);
        }
    }
    // A skin still without its background shows the controls on the bare window.
    back_.Load(skin_.BackPath());
    // One index serves the button, its images and its place, so buttons_ and skin_.buttons must
    // both follow the order of RecSkin::Button.
    for (int b = 0; b < RecSkin::kButtons; ++b) {
        SkinButton* button = buttons_[size_t(b)];
        button->LoadImages(skin_, RecSkin::Button(b));
        button->move(skin_.buttons[size_t(b)].x, skin_.buttons[size_t(b)].y);
    }
    font_ = QFont(QString::fromStdString(skin_.fontFamily));
    // The skin gives the size in tenths of a point: 90 becomes 9.0 points.
    font_.setPointSizeF(skin_.fontSize / 10.0);
    // A region file that cannot be written only costs a scan at the next opening.
    std::string ignored;
    // Must follow Load(), whose bitmap it measures. With `true` the transparent colour is that of
    // the top left pixel and the 0 is not used; a skin that is not shaped gets the full rectangle
    // without any scan.
    back_.BuildRegion(0, true, !skin_.shaped, &ignored);
    if (back_.IsLoaded()) setFixedSize(back_.Width(), back_.Height());
    // The else branch matters when skins are changed: without clearMask() the window would stay
    // cut to the previous skin's shape.
    if (skin_.shaped && back_.IsLoaded())
        setMask(back_.Region());
    else
        clearMask();
    device_->setGeometry(skin_.device.x, skin_.device.y, skin_.deviceWidth, skin_.deviceHeight);
    // The rate box's height in the skin was its list's; the box itself is as tall as its text.
    rate_->setGeometry(skin_.rate.x, skin_.rate.y, skin_.rateWidth, rate_->sizeHint().height());
    update();
}

// Each item carries its command id as data, which contextMenuEvent() hands to ChooseMenuCommand().
// The check marks are read from the settings and the recorder at this moment, so a menu should be
// built for each use and not kept.
QMenu* RecordingWindow::NewSkinMenu() {
    auto* menu = new QMenu(this);
    const std::vector<std::string> names = RecSkin::List(request_.services.folders.program);
    Profile* settings = request_.services.profile;
    const std::string current = settings ? RecSkin::CurrentName(*settings) : RecSkin::kDefaultName;
    // With 14 skins the first ten get items of their own; the others are reached through the
    // browser item below.
    const size_t shown = std::min<size_t>(names.size(), kMenuSkins);
    for (size_t i = 0; i < shown; ++i) {
        QAction* item = menu->addAction(QString::fromStdString(names[i]));
        // The id encodes the place in the list: the third skin gets kFirstRecSkin + 2, and
        // ChooseMenuCommand() subtracts the base again. Both sides must therefore take their names
        // from RecSkin::List().
        item->setData(cmdid::kFirstRecSkin + uint32_t(i));
        item->setCheckable(true);
        item->setChecked(names[i] == current);
    }
    if (shown > 0) menu->addSeparator();
    menu->addAction(QString::fromUtf8(kEtcSkinText))->setData(cmdid::kEtcSkin);
    menu->addSeparator();
    QAction* thru = menu->addAction(QString::fromUtf8(kMonitorThruText));
    thru->setData(cmdid::kMonitorThru);
    thru->setCheckable(true);
    thru->setChecked(recorder_.MonitorThru());
    // The output cannot be opened or closed under a running capture.
    thru->setEnabled(!recorder_.IsRunning());
    QAction* visual = menu->addAction(QString::fromUtf8(kMonitorVisualText));
    visual->setData(cmdid::kMonitorVisual);
    visual->setCheckable(true);
    visual->setChecked(recorder_.UseVisual());
    menu->addSeparator();
    menu->addAction(QString::fromUtf8(kVolumeControlText))->setData(cmdid::kVolumeControl);
    menu->addAction(QString::fromUtf8(kRecOptionText))->setData(cmdid::kRecOption);
    return menu;
}

void RecordingWindow::ChooseMenuCommand(uint32_t command) {
    if (command >= cmdid::kFirstRecSkin && command <= cmdid::kLastRecSkin) {
        const std::vector<std::string> names = RecSkin::List(request_.services.folders.program);
        const size_t index = command - cmdid::kFirstRecSkin;
        // The list was read afresh, so the index is checked in case it is now shorter than when
        // the menu was made.
        if (index < names.size()) ChooseSkin(names[index]);
        return;
    }
    switch (command) {
        case cmdid::kEtcSkin:
            ChooseFromBrowser();
            break;
        case cmdid::kMonitorThru:
            // Flips the recorder's own setting; the check mark of the menu item is not consulted.
            recorder_.SetMonitorThru(!recorder_.MonitorThru());
            break;
        case cmdid::kMonitorVisual:
            ToggleVisual();
            break;
        case cmdid::kVolumeControl:
            StartVolumeControl();
            break;
        case cmdid::kRecOption:
            OpenRecOption();
            break;
        default:
            break;
    }
}

// LoadSkin() takes the name from the settings, so it has to be written before the reload.
void RecordingWindow::ChooseSkin(const std::string& name) {
    if (Profile* settings = request_.services.profile)
        settings->WriteString(RecSkin::kSection, RecSkin::kKey, name);
    LoadSkin();
}

void RecordingWindow::ChooseFromBrowser() {
    Profile* settings = request_.services.profile;
    SkinBrowser browser(RecSkin::List(request_.services.folders.program),
                        settings ? RecSkin::CurrentName(*settings) : RecSkin::kDefaultName, this);
    // OK with no current row gives an empty name, which must not be stored as a skin.
    if (browser.exec() == QDialog::Accepted && !browser.Chosen().empty())
        ChooseSkin(browser.Chosen());
}

void RecordingWindow::ToggleVisual() {
    const bool on = !recorder_.UseVisual();
    recorder_.SetUseVisual(on);
    // Drawing it needs the visual window on the screen, as at the opening.
    Profile* settings = request_.services.profile;
    // The main window is asked only when this is being switched on and its own setting reads 0.
    // Switching off posts nothing, so the visual window stays as it is.
    if (on && settings && settings->GetInt(PlayMonitor::kSection, PlayMonitor::kUseKey, 0) == 0 &&
        request_.services.poster)
        request_.services.poster->Post(Target::MainWindow, cmdid::kUseVisual, 0);
}

void RecordingWindow::StartVolumeControl() {
    if (!request_.services.profile) return;
    std::string line;
    // `line` is filled in by the call and names the program in the message.
    if (!CMainFrame::StartMixerProgram(*request_.services.profile, &line))
        Tell("Cannot start " + line + " !");
}

void RecordingWindow::OpenRecOption() {
    if (!request_.services.profile) return;
    RecOptionDialog dialog(*request_.services.profile, this);
    // The result is not needed: on OK the dialog has already written the settings itself.
    dialog.exec();
}

void RecordingWindow::Tell(const std::string& text) {
    // Without a user-interface port the message is dropped.
    if (request_.services.ui) request_.services.ui->ShowMessage(text, UiPort::Icon::Information);
}

// ---- recording ----

void RecordingWindow::ToggleRecording() {
    if (recorder_.IsRecording())
        recorder_.StopRecording();
    else
        recorder_.StartRecording();
    // Run whichever way the call went, so a start that failed shows the recorder's real state, not
    // the one asked for.
    UpdateControls();
}

void RecordingWindow::ToggleMonitoring() {
    if (recorder_.IsMonitoring())
        recorder_.StopMonitoring();
    else
        recorder_.StartMonitoring();
    UpdateControls();
}

// Call this after anything that may change the recorder's state; nothing here is updated by
// itself.
void RecordingWindow::UpdateControls() {
    Button(RecSkin::kRec)->setEnabled(recorder_.RecEnabled());
    Button(RecSkin::kStop)->setEnabled(recorder_.StopEnabled());
    Button(RecSkin::kMonitor)->SetOn(recorder_.IsMonitoring());
    device_->setEnabled(recorder_.CombosEnabled());
    rate_->setEnabled(recorder_.CombosEnabled());
    // The status text is not stored. Marking its place for repainting is enough, since
    // paintEvent() asks StatusText() again.
    update(skin_.status.x, skin_.status.y, kTextWidth, kTextHeight);
}

void RecordingWindow::ShowTime(uint32_t frames) {
    TimeValue time;
    // Frames become time through the recorder's rate: 88200 frames at 44100 Hz are two seconds.
    time.Set(frames, recorder_.Rate());
    time_ = QString::fromStdString(time.Format(TimeValue::kCommon));
    update(skin_.time.x, skin_.time.y, kTextWidth, kTextHeight);
}

void RecordingWindow::FeedMeters() {
    // Held in a local so that the data outlives all three calls below. Both meters get the same
    // stereo frames.
    const std::vector<StereoFrame> frames = recorder_.MeterSamples();
    const auto count = static_cast<uint32_t>(frames.size());
    if (parts_.left) parts_.left->Feed(frames.data(), count);
    if (parts_.right) parts_.right->Feed(frames.data(), count);
    // DrawFrames() is given no count, so a batch shorter than kVisualFrames is skipped to keep it
    // from reading past the end.
    if (recorder_.UseVisual() && parts_.visual && count >= kVisualFrames)
        parts_.visual->DrawFrames(frames.data());
}

void RecordingWindow::done(int result) {
    if (!closed_) {
        // Set before Close(), so that a second done() or the destructor does not close the
        // recorder again. It is not reset anywhere, so one window object serves one opening.
        closed_ = true;
        recorder_.Close();
        UpdateControls();
    }
    QDialog::done(result);
}

// ---- events ----

bool RecordingWindow::event(QEvent* event) {
    if (event->type() == PostedCommandEvent::EventType()) {
        // The cast relies on the type test above. Posted commands with other ids are swallowed
        // too, as the branch returns true for all of them.
        const uint32_t id = static_cast<PostedCommandEvent*>(event)->id;
        if (id == cmd::kRecordTime) {
            // The time shows only what is being recorded; the call also ends a take that
            // reached its limit or lost its device.
            const bool recording = recorder_.IsRecording();
            // `recording` is read before this call because the call may end the take; read
            // afterwards, it would be false and the take's last time would not be shown.
            const uint32_t elapsed = recorder_.OnTimeDisplay();
            if (recording) ShowTime(elapsed);
            UpdateControls();
        } else if (id == cmd::kRecordMeters) {
            FeedMeters();
        }
        return true;
    }
    return QDialog::event(event);
}

bool RecordingWindow::eventFilter(QObject* watched, QEvent* event) {
    // A combo box would use Space itself, so the key is taken before the box sees it.
    if (event->type() == QEvent::KeyPress && (watched == device_ || watched == rate_)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            // Repeats are swallowed without acting; otherwise holding the key down would start and
            // stop takes in quick turn.
            if (!key->isAutoRepeat()) ToggleRecording();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RecordingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    back_.Draw(painter, 0, 0);
    painter.setFont(font_);
    painter.setPen(kTextColour);
    const QRect status(skin_.status.x, skin_.status.y, kTextWidth, kTextHeight);
    // The source and target places are the same because the background is drawn from the window's
    // origin.
    back_.DrawPart(painter, kTextWidth, kTextHeight, status.x(), status.y(), status.x(),
                   status.y());
    painter.drawText(status, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, StatusText());
    // The time changes many times a second: drawn whole off the screen, then copied, as
    // sharp as the screen is.
    const qreal ratio = devicePixelRatioF();
    // Rebuilt only when the window meets another pixel ratio. At a ratio of 2 the image has 220 x
    // 50 pixels but still measures 110 x 25 in drawing units, so the code below needs no scaling.
    if (timeFace_.devicePixelRatio() != ratio) {
        timeFace_ = QImage(QSize(kTextWidth, kTextHeight) * ratio, QImage::Format_RGB32);
        timeFace_.setDevicePixelRatio(ratio);
    }
    // DrawPart() draws nothing when no background is loaded; without this fill the old digits
    // would stay under the new ones.
    timeFace_.fill(palette().window().color());
    {
        // The block ends this painter before the image is drawn to the window.
        QPainter face(&timeFace_);
        // Here the target is the image's own corner, while the source is the time's place on the
        // background: with the time at (20, 30), pixel (20, 30) of the background lands at (0, 0).
        back_.DrawPart(face, kTextWidth, kTextHeight, 0, 0, skin_.time.x, skin_.time.y);
        face.setFont(font_);
        face.setPen(kTextColour);
        face.drawText(QRect(0, 0, kTextWidth, kTextHeight),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, time_);
    }
    painter.drawImage(skin_.time.x, skin_.time.y, timeFace_);
}

void RecordingWindow::mousePressEvent(QMouseEvent* event) {
    // No caption to drag by: the body is the handle. Where the platform cannot move the
    // window itself, it follows the pointer.
    if (event->button() == Qt::LeftButton) {
        const bool moving = windowHandle() && windowHandle()->startSystemMove();
        dragging_ = !moving;
        // The offset from the window's corner to the pointer. With the pointer at (500, 300) and
        // the window at (420, 260) it is (80, 40); moving the pointer to (510, 300) then puts the
        // window at (430, 260).
        dragFrom_ = event->globalPosition().toPoint() - pos();
    }
    QDialog::mousePressEvent(event);
}

void RecordingWindow::mouseMoveEvent(QMouseEvent* event) {
    // The button state is tested as well as the flag, so a release that never arrived here does
    // not leave the window stuck to the pointer.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - dragFrom_);
    QDialog::mouseMoveEvent(event);
}

void RecordingWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    QDialog::mouseReleaseEvent(event);
}

void RecordingWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // A held key acts once, as in eventFilter(), which covers the two combo boxes.
        if (!event->isAutoRepeat()) ToggleRecording();
        return;
    }
    // Escape closes through done(), which stops first.
    QDialog::keyPressEvent(event);
}

void RecordingWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is a child of the window, so without this owner each right click would leave one
    // behind until the window is destroyed. It also keeps `chosen`, which belongs to the menu,
    // alive while its data is read.
    std::unique_ptr<QMenu> menu(NewSkinMenu());
    // exec() returns null when the menu is dismissed, and then nothing is done.
    if (QAction* chosen = menu->exec(event->globalPos()))
        ChooseMenuCommand(chosen->data().toUInt());
}

}  // namespace orvando
