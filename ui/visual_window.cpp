/*
 * Hosts a visual plug-in in a captionless tool window that can keep its place beside the main
 * window. LoadCurrent loads the chosen plug-in and hands it to the monitor together with face_,
 * the picture paintEvent puts on the screen. Timer ticks arrive as posted commands in event(),
 * which runs the monitor and asks for a repaint. Size, offset, screen position and plug-in name
 * are kept in the settings, and FollowOwner reads size and offset back. The poster and the monitor
 * are given pointers to this window and its parts, so the destructor takes them back.
 */
#include "ui/visual_window.h"

#include <cstdint>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QWindow>
#include <memory>

#include "core/platform/command_ids.h"
#include "core/platform/profile.h"
#include "sdk/visual.h"
#include "ui/qt_poster.h"

namespace orvando {
namespace {

constexpr const char* kWidthKey = "PosCX";
constexpr const char* kHeightKey = "PosCY";
constexpr const char* kOffsetXKey = "FramePosX";
constexpr const char* kOffsetYKey = "FramePosY";
constexpr const char* kScreenXKey = "PosX";
constexpr const char* kScreenYKey = "PosY";

}  // namespace

VisualWindow::VisualWindow(QWidget* owner, Profile& settings, const Folders& folders,
                           QtPoster& poster, WaveFileReader& playReader)
    // A tool window of the main window without a caption: it stays over the main window and
    // goes with it.
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      owner_(*owner),
      settings_(settings),
      folders_(folders),
      poster_(poster),
      face_(kDefaultWidth, kDefaultHeight),
      monitor_(playReader, settings, poster),
      names_(VisualLibrary::List(folders)),
      current_(settings.GetString(kSection, kPluginKey, kDefaultPlugin)) {
    setWindowTitle(QStringLiteral("Visual"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    grip_ = new QSizeGrip(this);
    // Sized and placed before the plug-in loads, so LoadCurrent passes on the restored size,
    // within the plug-in's limits.
    FollowOwner();
    LoadCurrent();
    // A window that does not follow the main window opens where it was closed.
    const int follow = settings_.GetInt(kFollowSection, kFollowKey, kKeptOffset);
    // In the other follow modes FollowOwner sets the size but no position. A missing key falls
    // back to x() or y(), which leaves that coordinate as it is.
    if (follow != kDocked && follow != kKeptOffset)
        move(settings_.GetInt(kSection, kScreenXKey, x()),
             settings_.GetInt(kSection, kScreenYKey, y()));
    poster_.Register(Target::VisualWindow, this);
}

VisualWindow::~VisualWindow() {
    // Done while the members still exist: first no more commands are posted here, then the ticks
    // stop, then the monitor drops its pointers to the visual and face_.
    poster_.Register(Target::VisualWindow, nullptr);
    monitor_.Ticker().Stop();
    monitor_.SetVisual(nullptr, nullptr);
}

void VisualWindow::ShowIfUsed() {
    if (monitor_.Drawing()) show();
}

void VisualWindow::LoadCurrent() {
    // The monitor must not hold the previous visual while the library loads the next one.
    monitor_.SetVisual(nullptr, nullptr);
    Visual* visual = library_.Load(folders_, current_);
    if (visual) {
        visual->Create(face_);
        // SetRate remembers the rate, so a plug-in chosen later still learns it; before a rate is
        // known there is nothing to pass on.
        if (rate_ > 0) visual->SetRate(rate_);
        setMinimumSize(visual->minWidth, visual->minHeight);
        // A plug-in that leaves its largest size at 0 has none.
        setMaximumSize(visual->maxWidth > 0 ? visual->maxWidth : QWIDGETSIZE_MAX,
                       visual->maxHeight > 0 ? visual->maxHeight : QWIDGETSIZE_MAX);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Handed over after Create and the limits, so the monitor never gets a visual that is not set
    // up. When loading failed this passes null, and the window stays without a visual.
    monitor_.SetVisual(visual, &face_);
    // A new visual learns the window's size at once, whether or not the limits changed it.
    SizeVisual();
}

void VisualWindow::SizeVisual() {
    face_.Resize(width(), height());
    if (Visual* visual = CurrentVisual()) {
        visual->SetSize(width(), height());
        if (visual->canvas) {
            // The window has no frame, so these equal width() and height() and FollowOwner can
            // give them straight to resize(). A visual without a canvas leaves the stored size
            // alone.
            settings_.WriteInt(kSection, kWidthKey, frameGeometry().width());
            settings_.WriteInt(kSection, kHeightKey, frameGeometry().height());
        }
    }
    update();
}

void VisualWindow::SetRate(int rate) {
    rate_ = rate;
    if (Visual* visual = CurrentVisual()) visual->SetRate(rate);
}

void VisualWindow::FollowOwner() {
    resize(settings_.GetInt(kSection, kWidthKey, kDefaultWidth),
           settings_.GetInt(kSection, kHeightKey, kDefaultHeight));
    const QRect main = owner_.frameGeometry();
    switch (settings_.GetInt(kFollowSection, kFollowKey, kKeptOffset)) {
        case kDocked:
            move(main.x() + main.width(), main.y());
            break;
        case kKeptOffset: {
            // Until the user has placed it, the window sits beside the main window rather than
            // over its menu bar.
            constexpr int kUnset = INT32_MIN;
            // Zero and negative offsets are real places, so "not set" needs a value no offset
            // takes. With the main window at (200, 100), an offset of (-30, 40) gives (170, 140);
            // if either half is missing, the window goes to the main window's right edge.
            const int dx = settings_.GetInt(kSection, kOffsetXKey, kUnset);
            const int dy = settings_.GetInt(kSection, kOffsetYKey, kUnset);
            if (dx == kUnset || dy == kUnset)
                move(main.x() + main.width(), main.y());
            else
                move(main.topLeft() + QPoint(dx, dy));
            break;
        }
        default:
            break;
    }
}

void VisualWindow::SaveOnClose() {
    monitor_.Ticker().Stop();
    settings_.WriteInt(kSection, kScreenXKey, x());
    settings_.WriteInt(kSection, kScreenYKey, y());
    // A choice from the menu changes just current_ until it is written here.
    settings_.WriteString(kSection, kPluginKey, current_);
}

QMenu* VisualWindow::NewPluginMenu() {
    auto* menu = new QMenu(this);
    // Each name goes in at the top, so the menu lists them last first.
    QAction* first = nullptr;
    for (size_t i = 0; i < names_.size(); ++i) {
        auto* item = new QAction(QString::fromStdString(names_[i]), menu);
        item->setData(cmdid::kFirstVisualPlugin + static_cast<uint32_t>(i));
        item->setCheckable(true);
        item->setChecked(names_[i] == current_);
        // Inserting before null appends, and each later item goes before the one added last: names
        // A, B, C are listed C, B, A. The item's data still holds the index in names_, so the
        // order shown does not matter to ChooseMenuCommand.
        menu->insertAction(first, item);
        first = item;
    }
    menu->addSeparator();
    menu->addAction(QString::fromUtf8(kCustomizeText))->setData(cmdid::kVisualCustomize);
    return menu;
}

void VisualWindow::ChooseMenuCommand(uint32_t command) {
    // Customize has nothing to show for the plug-ins there are.
    if (command < cmdid::kFirstVisualPlugin) return;
    // The check above keeps this unsigned subtraction from wrapping round. The first plug-in's
    // number plus 2 gives names_[2]; choosing the current plug-in again does not reload it.
    const size_t index = command - cmdid::kFirstVisualPlugin;
    if (index >= names_.size() || names_[index] == current_) return;
    current_ = names_[index];
    LoadCurrent();
}

void VisualWindow::DrawFrames(const StereoFrame* frames) {
    Visual* visual = CurrentVisual();
    if (!visual) return;
    visual->Draw(face_, frames);
    update();
}

bool VisualWindow::IsChecked(uint32_t id) const {
    return id == cmdid::kUseVisual && monitor_.Drawing();
}

bool VisualWindow::Run(uint32_t id) {
    if (id != cmdid::kUseVisual) return false;
    // The monitor's flag is the one record of on and off: IsChecked reads it for the menu's tick,
    // and the window's visibility is set from it.
    monitor_.SetDrawing(!monitor_.Drawing());
    setVisible(monitor_.Drawing());
    return true;
}

bool VisualWindow::event(QEvent* event) {
    // The type is compared before the cast, which is valid for this event class alone. Posted
    // commands other than the tick are swallowed here too.
    if (event->type() == PostedCommandEvent::EventType()) {
        if (static_cast<PostedCommandEvent*>(event)->id == cmd::kMonitorTick) {
            monitor_.Tick();
            if (monitor_.Drawing() && CurrentVisual()) update();
        }
        return true;
    }
    return QWidget::event(event);
}

void VisualWindow::paintEvent(QPaintEvent*) {
    Visual* visual = CurrentVisual();
    // A visual with a canvas has its picture copied into face_ at each paint; for one without,
    // face_ is shown as it stands.
    if (visual && visual->canvas) face_.Copy(*visual->canvas, visual->width, visual->height);
    QPainter(this).drawImage(0, 0, face_.Image());
}

void VisualWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grip is in no layout, so it has to be put back in the bottom right corner after each
    // resize.
    grip_->move(width() - grip_->width(), height() - grip_->height());
    SizeVisual();
}

void VisualWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The first move is the window's placing at its start.
    if (!moved_) {
        moved_ = true;
        return;
    }
    // pos() is the same point as the top left of frameGeometry(), from which FollowOwner adds the
    // offset back.
    const QPoint offset = pos() - owner_.pos();
    settings_.WriteInt(kSection, kOffsetXKey, offset.x());
    settings_.WriteInt(kSection, kOffsetYKey, offset.y());
}

void VisualWindow::mousePressEvent(QMouseEvent* event) {
    // No caption to drag by: the picture is the handle.
    if (event->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void VisualWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is a child of this window and would otherwise live as long as it does, one more for
    // every right click. It must outlast the use of `chosen`, which it owns; exec gives null when
    // the menu is dismissed.
    std::unique_ptr<QMenu> menu(NewPluginMenu());
    if (QAction* chosen = menu->exec(event->globalPos()))
        ChooseMenuCommand(chosen->data().toUInt());
}

}  // namespace orvando
