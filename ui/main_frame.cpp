/*
 * Assembles the main window around the document's view and acts as the hub for commands. Menu
 * items other than the recent files, shortcuts, tool buttons, pop-up menus and the view end in
 * RunCommand, which checks that the command is enabled, lets the router find its target and then
 * refreshes title and states; Run carries out the commands routed to the window itself. Reports
 * from elsewhere arrive as posted events and are sorted by OnPostedCommand. A timer repeats the
 * state refresh. Menus must be built first, since later parts look up the actions registered
 * there.
 */
#include "ui/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/application.h"
#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/orvando_doc.h"
#include "app/recent_list.h"
#include "audio/wave_player.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "effects/effect_table.h"
#include "ui/customize_sheet.h"
#include "ui/frame_bars.h"
#include "ui/level_meter.h"
#include "ui/menu_builder.h"
#include "ui/menu_text_table.h"
#include "ui/orvando_view.h"
#include "ui/play_control_bar.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/set_selection_dialog.h"
#include "ui/splash_window.h"
#include "ui/system_monitor.h"
#include "ui/toolbar_icons.h"
#include "ui/visual_window.h"
#include "view/wave_view_model.h"

namespace orvando {
namespace {

// The web pages of the Help menu and the two without an item: settings Web/<key>.
constexpr const char* kWebSection = "Web";
// These four are fallbacks: OpenWebPage uses them when the settings have no entry under the page's
// key.
constexpr const char* kDefaultHomePage = "https://orvando.example.org/";
constexpr const char* kDefaultPartnerSite = "https://orvando.example.org/links.html";
constexpr const char* kDefaultMakerPage = "https://orvando.example.org/about.html";
constexpr const char* kDefaultFaultReport = "https://orvando.example.org/report.html";

// Also the longest that a button normally shows an outdated state, and the interval at which
// waiting hand-offs are tried again.
constexpr int kStatePeriodMs = 250;
constexpr int kRecentFileLength = 48;

// The blank texts whose widths the panes start from, and what pane 2 says without a wave.
constexpr const char* kNoFile = " No  File ";
// Counts of blanks, indexed by pane number. The channel pane takes kNoFile instead of its count,
// and ShowNoFile and ShowViewStatus go back to the same blanks when there is nothing to show.
constexpr int kPaneBlanks[] = {0, 15, 0, 9, 13, 5, 11, 0};

// The length is passed along because a string_view need not end in a zero byte.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Printf(const char* format, int value) {
    return QString::asprintf(format, value);
}

// Items of their own for the commands `ids` (0 is a separator) at the end of a pop-up
// menu: sharing the menu bar's would give them the texts "MenuText.ini" gives the menu bar.
void AddPopUpItems(CMainFrame& frame, QMenu& menu, const std::vector<uint32_t>& ids) {
    for (uint32_t command : ids) {
        if (command == 0) {
            menu.addSeparator();
            continue;
        }
        const QAction* shared = frame.CommandAction(command);
        // A command without a registered action is left out silently, so this must run after
        // BuildMenus has filled the table.
        if (!shared) continue;
        QAction* item = MenuBuilder::PopUpItem(command, *shared, &menu);
        // The frame is the connection's context, so the link ends with the frame even if the menu
        // were to live longer.
        QObject::connect(item, &QAction::triggered, &frame,
                         [&frame, command] { frame.RunCommand(command); });
        menu.addAction(item);
    }
}

}  // namespace

// The document is dereferenced in the initialisers, so the application must already have one when
// the window is made. The router is built on that same document.
CMainFrame::CMainFrame(Application& app, QtPoster& poster, QtUiPort& ui)
    : app_(app),
      doc_(*app.Document()),
      settings_(app.Settings()),
      poster_(poster),
      ui_(ui),
      questions_(&ui),
      browseFolder_(DesktopFolderBrowser()),
      router_(doc_) {
    setAcceptDrops(true);
    setMinimumSize(kMinWidth, kMinHeight);
    view_ = new COrvandoView(doc_, settings_, app_.GetFolders(), poster_, this);
    setCentralWidget(view_);
    // The flag is kept besides the signal so that code asking through Painted() after the first
    // paint still learns of it.
    connect(view_, &COrvandoView::Painted, this, [this] {
        viewPainted_ = true;
        emit ViewPainted();
    });
    connect(view_, &COrvandoView::StatusOutputsChanged, this, &CMainFrame::ShowViewStatus);
    // The window stands in for three owners; Run tells their commands apart by id. The level meter
    // and the visual window are added as targets later, when BuildBars and BuildVisualWindow have
    // made them.
    router_.SetTarget(CommandOwner::View, view_);
    router_.SetTarget(CommandOwner::MainWindow, this);
    router_.SetTarget(CommandOwner::Application, this);
    router_.SetTarget(CommandOwner::OptionSheet, this);
    router_.SetTarget(CommandOwner::Player, doc_.PlayerCommands());
    router_.SetTarget(CommandOwner::Recorder, doc_.RecordCommands());
    view_->SetPlayer(doc_.Player());
    // The view's own commands take the same path as menu clicks, so the check for enabled commands
    // and the refresh afterwards apply to them too.
    view_->SetCommandRouter([this](uint32_t id) { RunCommand(id); });
    view_->SetSelectionAsker(
        [this](SelectionDialogValues* values) { return RunSetSelectionDialog(this, values); });

    // The order matters: the pop-up menus and the tool bar need the actions from BuildMenus, the
    // play bar's row goes below the bars already added, and the visual window is given the meters
    // that BuildBars makes.
    BuildMenus();
    BuildViewMenus();
    BuildToolBar();
    BuildStatusBar();
    BuildBars();
    BuildPlayBar();
    RestorePlacement();
    BuildVisualWindow();
    UpdateTitle();
    UpdateCommandStates();

    // From here on posted commands can reach the window; every part that OnPostedCommand writes to
    // has been built by now.
    poster_.Register(Target::MainWindow, this);
    ui_.SetParent(this);
    ui_.SetRecordingParts({LeftMeter(), RightMeter(), meterBar_, visual_});

    // Without an instance object, or with a negative descriptor, there is nothing to watch and no
    // notifier is made.
    if (SingleInstance* instance = app_.Instance(); instance && instance->WatchDescriptor() >= 0) {
        handOffNotifier_ =
            new QSocketNotifier(instance->WatchDescriptor(), QSocketNotifier::Read, this);
        connect(handOffNotifier_, &QSocketNotifier::activated, this, &CMainFrame::TakeHandOffs);
    }
    // Tool bar states follow the document without a signal from it; the timer also opens
    // hand-offs that waited for a job to end.
    stateTimer_.setInterval(kStatePeriodMs);
    connect(&stateTimer_, &QTimer::timeout, this, [this] {
        UpdateCommandStates();
        UpdateTitle();
        OpenPendingHandOffs();
    });
    stateTimer_.start();
}

CMainFrame::~CMainFrame() {
    // The play monitor's ticker goes with this window; the document's player outlives it.
    if (WavePlayer* player = doc_.Player()) {
        // Stopped first, then detached, so that no playback is running while the ticker is taken
        // away.
        player->Stop();
        player->SetMonitor(nullptr);
    }
    // The poster and the port are held by reference and not owned, so the pointers to this window
    // are withdrawn before it is gone.
    poster_.Register(Target::MainWindow, nullptr);
    ui_.SetParent(nullptr);
    ui_.SetRecordingParts({});
}

// ---- building ----

QAction* CMainFrame::MakeAction(uint32_t id, const QString& text) {
    auto existing = actions_.find(id);
    if (existing != actions_.end() && existing->second->text() == text) return existing->second;
    auto* action = new QAction(text, this);
    action->setStatusTip(QString::fromStdString(PlainMenuText(text.toStdString())));
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // The extra item gets no shortcuts: Qt treats a key held by two active actions as ambiguous
    // and triggers neither. It is not made checkable either.
    if (existing != actions_.end()) return action;  // a second item of the same command
    actions_[id] = action;
    if (const CommandInfo* info = FindCommand(id); info && info->checks) action->setCheckable(true);
    QList<QKeySequence> keys;
    // One command may have several accelerators, so all of them are gathered before the shortcuts
    // are set.
    for (const Accelerator& accelerator : Accelerators())
        if (accelerator.id == id)
            keys << QKeySequence(FromView(accelerator.key), QKeySequence::PortableText);
    if (!keys.isEmpty()) {
        action->setShortcuts(keys);
        addAction(action);  // the keys work wherever the window has the focus
    }
    return action;
}

void CMainFrame::BuildMenus() {
    QMenuBar& bar = *menuBar();
    MenuBuilder::Build(bar, doc_.Effects(), [this](uint32_t command, const QString& text) {
        QAction* item = MakeAction(command, text);
        // Every item placed in the menu bar is noted here, including extra ones that actions_ does
        // not hold, so that UpdateCommandStates and MenuItems can reach them.
        menuItems_.emplace(command, item);
        return item;
    });
    MenuTextTable(app_.GetFolders().InProgram(MenuTextTable::kFileName)).Apply(bar);
    MenuBuilder::Prune(bar, doc_.Effects(), app_.GetFolders());

    // Keys of commands without a menu item (the view's, the player's) still need actions.
    for (const Accelerator& accelerator : Accelerators())
        if (!actions_.count(accelerator.id)) {
            const CommandInfo* info = FindCommand(accelerator.id);
            // A key whose command is not in the table still gets an action, with an empty text.
            MakeAction(accelerator.id, info ? FromView(info->text) : QString());
        }

    std::vector<QMenu*> menus;
    for (QAction* top : bar.actions())
        if (QMenu* menu = top->menu()) menus.push_back(menu);
    // The list grows while it is walked, which is how submenus at any depth are reached. Hence the
    // index instead of iterators, and the pointer copied out of the vector before anything is
    // appended.
    for (size_t i = 0; i < menus.size(); ++i) {
        QMenu* menu = menus[i];
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(*menu); });
        for (QAction* item : menu->actions())
            if (item->menu()) menus.push_back(item->menu());
    }
    fileMenu_ = MenuBuilder::FindMenu(bar, {QStringLiteral("&File")});
    // The placeholder marks the place where FillRecentFiles inserts the recent files; without it
    // that method adds nothing.
    for (auto [command, item] : menuItems_)
        if (command == cmdid::kLatestFile) latestFilePlaceholder_ = item;
}

// Makes a pop-up menu of commands, with 0 as a separator. The states are refreshed each time the
// menu opens, because its items are in neither actions_ nor menuItems_ and the timer's refresh
// passes them by.
QMenu* CMainFrame::DropDown(const std::vector<uint32_t>& ids) {
    auto* menu = new QMenu(this);
    AddPopUpItems(*this, *menu, ids);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(*menu); });
    return menu;
}

void CMainFrame::BuildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setIconSize(QSize(16, 15));
    const QStyle& look = *style();
    struct Button {
        uint32_t id;
        const char* tip;
    };
    // 0 is a separator.
    const Button buttons[] = {
        {cmdid::kNew, "New"},
        {0, nullptr},
        {cmdid::kOpen, "Open"},
        {0, nullptr},
        {cmdid::kSave, "Save"},
        {cmdid::kSaveAs, "Save As"},
        {0, nullptr},
        {cmdid::kUndo, "Undo"},
        {cmdid::kRedo, "Redo"},
        {0, nullptr},
        {cmdid::kZoomIn, "Zoom In"},
        {cmdid::kZoomOut, "Zoom Out"},
        {0, nullptr},
        {cmdid::kSelectionLock, "Selection Lock"},
        {0, nullptr},
        {cmdid::kAutoTrace, "Auto Trace"},
        {0, nullptr},
        {cmdid::kUseVisual, "Use Visual"},
        {cmdid::kSystemMonitor, "Use SysMoni"},
        // The last button, left to us, opens the customize sheet.
        {cmdid::kCustomize, "Customize"},
    };
    for (const Button& button : buttons) {
        if (button.id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        // The menu's action is shared where there is one, so button and menu item are enabled and
        // checked together. A command with neither menu item nor key gets its action here.
        QAction* action = CommandAction(button.id);
        if (!action) {
            const CommandInfo* info = FindCommand(button.id);
            action = MakeAction(button.id, info ? FromView(info->text) : QString());
        }
        action->setIcon(ToolbarIcon(button.id, look));
        action->setToolTip(QString::fromUtf8(button.tip));
        QMenu* dropDown = nullptr;
        if (button.id == cmdid::kOpen) {
            dropDown = new QMenu(this);
            // The folders are filled in at opening time, so the list is as it stands then and not
            // as it was when the window was built.
            connect(dropDown, &QMenu::aboutToShow, this,
                    [this, dropDown] { FillRecentFolders(*dropDown); });
        } else if (button.id == cmdid::kSaveAs) {
            dropDown = DropDown({cmdid::kSaveAndClose, cmdid::kSeparateChannels, 0,
                                 cmdid::kCutToFile, cmdid::kCopyToFile, 0, cmdid::kDivideByMark});
        } else if (button.id == cmdid::kZoomIn) {
            dropDown = DropDown({cmdid::kZoomIn, cmdid::kZoomOut, 0, cmdid::kZoomSelection,
                                 cmdid::kZoomNormal, cmdid::kZoomMax, cmdid::kZoomMin});
        }
        if (!dropDown) {
            toolBar_->addAction(action);
            continue;
        }
        // An action added directly would give a plain button. With MenuButtonPopup the button
        // still triggers its action, and only the arrow beside it opens the menu.
        auto* tool = new QToolButton(toolBar_);
        tool->setDefaultAction(action);
        tool->setMenu(dropDown);
        tool->setPopupMode(QToolButton::MenuButtonPopup);
        toolBar_->addWidget(tool);
    }
}

void CMainFrame::BuildStatusBar() {
    QStatusBar& bar = *statusBar();
    for (int pane = kPaneProgress; pane <= kPaneZoom; ++pane) {
        auto* label = new QLabel(&bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const QString blank = pane == kPaneChannels ? QString::fromUtf8(kNoFile)
                                                    : QString(kPaneBlanks[pane], QLatin1Char(' '));
        // The blank text sets the least width; a longer text widens its pane.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(blank) + 6);
        label->setText(blank);
        // Double clicks on the channel and bit panes are caught in eventFilter, as a plain label
        // has no signal for them.
        label->installEventFilter(this);
        bar.addPermanentWidget(label);
        panes_[static_cast<size_t>(pane)] = label;
    }
    // Over the message pane, as wide as a long prompt, hidden until a job reports.
    progress_ = new QProgressBar(&bar);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    // The fixed place holds because the progress bar is only a child of the status bar and is
    // never added to its layout.
    progress_->setGeometry(1, 2, 289, 17);
    progress_->hide();
}

void CMainFrame::BuildBars() {
    monitorBand_ = addToolBar(QStringLiteral("System Monitor"));
    monitorBand_->setObjectName(QStringLiteral("SystemMonitorBand"));
    monitor_ = new SystemMonitor(settings_, monitorBand_);
    monitorBand_->addWidget(monitor_);
    // The monitor is off until the user turns it on; ToggleSystemMonitor writes the same entry.
    monitorOn_ = settings_.GetInt("SysMon", "Use", 0) != 0;
    monitorBand_->setVisible(monitorOn_);

    // The title is what the bars' context menu shows; the name is what settings remember.
    auto bare = [this](QWidget* content, const QString& title, const QString& name,
                       Qt::DockWidgetArea area) {
        auto* dock = new QDockWidget(title, this);
        dock->setObjectName(name);
        dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
        dock->setTitleBarWidget(new QWidget(dock));
        dock->setWidget(content);
        addDockWidget(area, dock);
    };
    meterBar_ = new LevelMeterBar(&settings_, this);
    bare(meterBar_, QStringLiteral("Level Meter"), QStringLiteral("LevelMeterBar"),
         Qt::RightDockWidgetArea);
    router_.SetTarget(CommandOwner::LevelMeter, meterBar_);
    // The items copy from registered actions, which BuildMenus has made by this time.
    meterMenu_ = DropDown({cmdid::kChangeMeterRange, cmdid::kResetMeters});
    // Right clicks on the bar and its controls (see eventFilter).
    meterBar_->installEventFilter(this);
    for (int channel = 0; channel < 2; ++channel) {
        // Each meter and each text needs a filter of its own: an event filter sees only the events
        // sent to the object it is installed on.
        meterBar_->Meter(channel)->installEventFilter(this);
        meterBar_->ValueText(channel)->installEventFilter(this);
    }
    scaleBar_ = new AmplitudeScaleBar(this);
    bare(scaleBar_, QStringLiteral("Amplitude Scale"), QStringLiteral("AmplitudeScaleBar"),
         Qt::LeftDockWidgetArea);
}

void CMainFrame::BuildPlayBar() {
    // A row of its own under the tool bar and the system monitor: the bar is wide.
    addToolBarBreak();
    playBand_ = addToolBar(QStringLiteral("Play Control"));
    playBand_->setObjectName(QStringLiteral("PlayControlBand"));
    playBar_ = new PlayControlBar(playBand_);
    playBand_->addWidget(playBar_);
    playBar_->SetCommandRunner([this](uint32_t id) { RunCommand(id); });
    playBar_->SetPlayer(doc_.Player());
    // Reading the volume opens the sound card: once the window is up, not before its first
    // paint.
    QTimer::singleShot(0, playBar_, &PlayControlBar::ReadVolume);
    connect(view_, &COrvandoView::PlayBarRefresh, playBar_, &PlayControlBar::ShowPlayPosition);
    connect(view_, &COrvandoView::PlayBarCleared, playBar_, &PlayControlBar::Clear);
    // An empty text is the view's way of saying that the mark drag is over, so the second line is
    // cleared and not set to nothing.
    connect(view_, &COrvandoView::MarkDragText, playBar_, [this](const QString& text) {
        if (text.isEmpty())
            playBar_->ClearSecondLine();
        else
            playBar_->SetSecondLine(text);
    });
}

void CMainFrame::BuildVisualWindow() {
    visual_ =
        new VisualWindow(this, settings_, app_.GetFolders(), poster_, doc_.Store().PlayReader());
    // The play tick reaches the view at once, as a sent message would.
    visual_->Monitor().SetViewTick([this] {
        // sendEvent returns after the view has handled the event and does not take it over, so the
        // event can live on the stack. postEvent would need one from the heap.
        PostedCommandEvent tick(cmd::kPlayTick, 0);
        QCoreApplication::sendEvent(view_, &tick);
    });
    visual_->Monitor().SetMeters(LeftMeter(), RightMeter());
    visual_->Monitor().SetPlayer(doc_.Player());
    // This is the link that the destructor takes back.
    if (doc_.Player()) doc_.Player()->SetMonitor(&visual_->Monitor().Ticker());
    router_.SetTarget(CommandOwner::VisualWindow, visual_);
}

QMenu* CMainFrame::SubMenu(const QString& title, const std::vector<uint32_t>& ids) {
    QMenu* menu = DropDown(ids);
    menu->setTitle(title);
    return menu;
}

void CMainFrame::BuildViewMenus() {
    // The mark strip's menu, with the commands' own texts but the last: it spells the command
    // as the strip always has.
    markMenu_ = new QMenu(this);
    struct Item {
        uint32_t id;
        const char* text;  // nullptr: the command's own
    };
    const Item marks[] = {{cmdid::kAddMark, nullptr},
                          {cmdid::kAddMarkForSelection, nullptr},
                          {cmdid::kAddMarkForPlayPos, nullptr},
                          {0, nullptr},
                          {cmdid::kDeleteMark, nullptr},
                          {cmdid::kDeleteAllMarks, nullptr},
                          {0, nullptr},
                          {cmdid::kZeroCrossByMark, nullptr},
                          {0, nullptr},
                          {cmdid::kDivideByMark, "Devide to File by &Mark"}};
    for (const Item& item : marks) {
        if (item.id == 0) {
            markMenu_->addSeparator();
            continue;
        }
        // An entry without a text of its own must be in the command table, since the result of
        // FindCommand is used unchecked here.
        QAction* action = markMenu_->addAction(item.text ? QString::fromUtf8(item.text)
                                                         : FromView(FindCommand(item.id)->text));
        // The id travels with the item, so the handler below can set the states of this menu,
        // which is not made by DropDown and does not pass through UpdateMenu.
        action->setData(item.id);
        const uint32_t id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    connect(markMenu_, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : markMenu_->actions())
            if (!item->isSeparator()) item->setEnabled(CommandEnabled(item->data().toUInt()));
    });

    // The wave's editing menu.
    editPopup_ =
        DropDown({cmdid::kZoomSelection, 0, cmdid::kZoomMax, cmdid::kZoomNormal, cmdid::kZoomMin, 0,
                  cmdid::kCut, cmdid::kCopy, cmdid::kPaste, cmdid::kDelete, 0});
    editPopup_->addMenu(SubMenu(QStringLiteral("Edit &Etc"),
                                {cmdid::kTrim, cmdid::kMix, cmdid::kRealMix, cmdid::kCrossFade,
                                 cmdid::kReverse, 0, cmdid::kEditFromOutFile}));
    editPopup_->addMenu(
        SubMenu(QStringLiteral("C&onnection"), {cmdid::kConnectBefore, cmdid::kConnectAfter}));
    editPopup_->addMenu(SubMenu(QStringLiteral("&Silence"),
                                {cmdid::kInsertSilence, cmdid::kSilence,
                                 cmdid::kBothEndsSilenceInsert, cmdid::kBothEndsSilenceDelete}));
    editPopup_->addMenu(
        SubMenu(QStringLiteral("&Fade"), {cmdid::kFadeIn, cmdid::kFadeOut, cmdid::kRealFade}));
    editPopup_->addSeparator();
    editPopup_->addMenu(SubMenu(QStringLiteral("Move &View"),
                                {cmdid::kMoveFirst, cmdid::kMoveLast, 0, cmdid::kMoveLeftSelection,
                                 cmdid::kMoveRightSelection}));
    editPopup_->addMenu(SubMenu(QStringLiteral("Snap to &Zero"),
                                {cmdid::kSnapLeft, cmdid::kSnapBoth, cmdid::kSnapRight}));
    editPopup_->addSeparator();
    // Added after the submenus, yet still kept up to date: UpdateMenu walks the items present when
    // the menu opens, not those given to DropDown.
    AddPopUpItems(*this, *editPopup_, {cmdid::kSelectAll});
    view_->SetMenus(markMenu_, editPopup_,
                    MenuBuilder::FindMenu(*menuBar(), {QStringLiteral("&Edit")}));
}

// Shrinks a stored window to the screen, then moves it inside. With a resulting width of 800 and a
// screen from 0 to 1920, a stored left of 1500 becomes 1120. If the least size exceeds the screen,
// the outer max wins and the top left corner stays visible.
QRect CMainFrame::FitPlacement(const QRect& stored, const QRect& screen) {
    // The least size holds even on a smaller screen; the window manager keeps a resized
    // window on its screen, and this keeps a stored one there (its screen may be gone).
    const int width = std::max(std::min(stored.width(), screen.width()), kMinWidth);
    const int height = std::max(std::min(stored.height(), screen.height()), kMinHeight);
    const int left =
        std::max(std::min(stored.left(), screen.left() + screen.width() - width), screen.left());
    const int top =
        std::max(std::min(stored.top(), screen.top() + screen.height() - height), screen.top());
    return QRect(left, top, width, height);
}

void CMainFrame::RestorePlacement() {
    const QRect stored(settings_.GetInt("WindowPosition", "left", 0),
                       settings_.GetInt("WindowPosition", "top", 0),
                       settings_.GetInt("WindowPosition", "width", 800),
                       settings_.GetInt("WindowPosition", "height", 600));
    // The window belongs to the screen that holds its centre. If no screen is there any more, the
    // primary one is taken, and with no screen at all the stored values are used as they are.
    const QScreen* screen = QGuiApplication::screenAt(stored.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect placed = screen ? FitPlacement(stored, screen->availableGeometry()) : stored;
    move(placed.topLeft());
    resize(placed.size());
}

void CMainFrame::SavePlacement() {
    settings_.WriteInt("WindowPosition", "Zoom", isMaximized() ? 1 : 0);
    // A maximised or minimised window keeps the last normal placement.
    if (isMaximized() || isMinimized()) return;
    // Position includes the window frame while width and height do not; move() and resize() in
    // RestorePlacement take them back in the same sense.
    settings_.WriteInt("WindowPosition", "top", y());
    settings_.WriteInt("WindowPosition", "left", x());
    settings_.WriteInt("WindowPosition", "width", width());
    settings_.WriteInt("WindowPosition", "height", height());
}

// ---- command states ----

QAction* CMainFrame::CommandAction(uint32_t id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QList<QAction*> CMainFrame::MenuItems(uint32_t id) const {
    QList<QAction*> items;
    // One command can stand in the menus more than once, so the whole range of equal keys is
    // collected.
    for (auto [it, end] = menuItems_.equal_range(id); it != end; ++it)
        items << it->second;
    return items;
}

// Among the ids asked for here only the latest file depends on anything: it needs at least one
// recent file.
bool CMainFrame::OwnRule(uint32_t id) const {
    if (id == cmdid::kLatestFile) return !doc_.RecentFiles().Entries().empty();
    return true;
}

bool CMainFrame::IsChecked(uint32_t id) const {
    return id == cmdid::kSystemMonitor && monitorOn_;
}

// Brings actions, extra menu items and the play bar into line with the document. It runs after
// commands and on every timer tick, so it should stay quick and must not change the document.
void CMainFrame::UpdateCommandStates() {
    for (auto [command, action] : actions_) {
        action->setEnabled(CommandEnabled(command));
        if (action->isCheckable()) action->setChecked(CommandChecked(command));
    }
    // Registered items were handled above; only the extra ones are left. The lookup cannot fail,
    // because MakeAction registers a command before its item enters menuItems_.
    for (auto [command, item] : menuItems_)
        if (actions_.at(command) != item) item->setEnabled(CommandEnabled(command));
    if (playBar_) playBar_->UpdateCommandStates([this](uint32_t id) { return CommandEnabled(id); });
}

void CMainFrame::UpdateMenu(QMenu& menu) {
    // The files are listed before the states are set, so the loop below sees the menu as it will
    // be shown.
    if (&menu == fileMenu_) FillRecentFiles(menu);
    for (QAction* item : menu.actions()) {
        const uint32_t command = MenuBuilder::CommandOf(item);
        // Items that carry no command are passed over with their state untouched.
        if (command == 0) continue;
        item->setEnabled(CommandEnabled(command));
        if (item->isCheckable()) item->setChecked(CommandChecked(command));
    }
}

// Rebuilds the numbered entries at each opening. The placeholder is hidden while there are files
// to list and shows when there are none.
void CMainFrame::FillRecentFiles(QMenu& fileMenu) {
    for (QAction* item : recentFileItems_) {
        fileMenu.removeAction(item);
        item->deleteLater();
    }
    recentFileItems_.clear();
    if (!latestFilePlaceholder_) return;
    const std::vector<std::string>& files = doc_.RecentFiles().Entries();
    latestFilePlaceholder_->setVisible(files.empty());
    for (size_t i = 0; i < files.size(); ++i) {
        // A copy, which the click handler keeps: opening a file may change the recent list, and a
        // reference into it would not last.
        const std::string path = files[i];
        // The number is filled in before the path, so a "%1" inside a file name is not taken for a
        // place to fill. The first entry begins with "&1" and so answers to the key 1.
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(
                                     ShortenedPath(path, kRecentFileLength))),
                                 &fileMenu);
        item->setEnabled(!doc_.IsBusy());
        connect(item, &QAction::triggered, this, [this, path] {
            // Asked again at the click, since a job may have begun after the item was enabled.
            if (!doc_.IsBusy()) OpenDocument(path);
        });
        // Each item goes directly before the placeholder and so behind the one inserted before it,
        // which keeps the list's order.
        fileMenu.insertAction(latestFilePlaceholder_, item);
        recentFileItems_.push_back(item);
    }
}

void CMainFrame::FillRecentFolders(QMenu& menu) {
    menu.clear();
    // Each place in the list has a command id of its own, counted from kFirstRecentFolder: the
    // third folder is that id plus 2. The first empty name ends the list.
    for (uint32_t command = cmdid::kFirstRecentFolder; CommandRouter::IsRecentFolder(command);
         ++command) {
        const std::string folder = doc_.RecentFolders().At(command - cmdid::kFirstRecentFolder);
        if (folder.empty()) break;
        // A single "&" would underline the next letter and vanish, so a folder named "R&D" is
        // passed on as "R&&D".
        QAction* item = menu.addAction(
            QString::fromStdString(ShortenedPath(folder, kRecentFileLength)).replace('&', "&&"));
        item->setEnabled(CommandEnabled(command));
        connect(item, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    if (menu.isEmpty()) menu.addAction(QStringLiteral("(no folder yet)"))->setEnabled(false);
}

void CMainFrame::UpdateTitle() {
    const std::string& title = doc_.Title();
    QString name = QString::fromStdString(title.empty() ? std::string("Untitled") : title);
    // Qt shows "[*]" as the modified mark ("*" here) while the window is modified; one in the
    // file's own name is doubled to be shown as it is.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QString::fromUtf8(kTitlePrefix) + name + QStringLiteral("[*]"));
    setWindowModified(doc_.IsModified());
}

// ---- running commands ----

void CMainFrame::RunCommand(uint32_t id) {
    // Button and menu states can be up to one timer period old, so the command's state is asked
    // for afresh here.
    if (!CommandEnabled(id)) return;
    router_.Run(id);
    // Exit may have closed the window, and nothing is refreshed after it. If the close was
    // refused, the timer is still running and catches up.
    if (id == cmdid::kExit) return;
    if (!doc_.HasWave()) ShowNoFile();
    UpdateTitle();
    UpdateCommandStates();
}

// Carries out the commands routed to the window under its three owner roles. A failure is told to
// the user and still counts as handled; false means only that the id is not one of these.
bool CMainFrame::Run(uint32_t id) {
    const std::string& program = app_.GetFolders().program;
    switch (id) {
        case cmdid::kExit:
            close();
            return true;
        case cmdid::kHelp: {
            const std::string page = app_.HelpTopicPath(kHelpIndex);
            // An empty path means that there is no help page, and then nothing is handed to the
            // desktop.
            if (page.empty() ||
                !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page))))
                Tell(Application::kHelpMissing);
            return true;
        }
        case cmdid::kReadMe:
            OpenLocalFile(program + kReadMeFile, kCannotOpen);
            return true;
        case cmdid::kQuestionnaire:
            OpenLocalFile(program + kQuestionnaireFile, kCannotOpenQuestionnaire);
            return true;
        case cmdid::kHomePage:
            OpenWebPage("HomePage", kDefaultHomePage);
            return true;
        case cmdid::kPartnerSite:
            OpenWebPage("PartnerSite", kDefaultPartnerSite);
            return true;
        case cmdid::kMakerPage:
            OpenWebPage("MakerPage", kDefaultMakerPage);
            return true;
        case cmdid::kFaultReport:
            OpenWebPage("FaultReport", kDefaultFaultReport);
            return true;
        case cmdid::kMultimedia:
            StartMixer(kCannotStartMultimedia);
            return true;
        case cmdid::kVolumeControl:
            StartMixer(nullptr);
            return true;
        case cmdid::kQuillet:
            StartQuillet();
            return true;
        case cmdid::kSystemMonitor:
            ToggleSystemMonitor();
            return true;
        case cmdid::kAbout:
            ShowAbout();
            return true;
        case cmdid::kCustomize:
            ShowCustomizeSheet();
            return true;
        case cmdid::kSetting:
            ShowOptionSheet();
            return true;
        default:
            return false;
    }
}

void CMainFrame::OpenLocalFile(const std::string& path, const char* failure) {
    std::error_code ec;
    // The file is checked first, and with an error code, so that a missing or unreadable path
    // leads to the message and not to an exception.
    if (!std::filesystem::is_regular_file(path, ec) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))))
        Tell(failure);
}

void CMainFrame::OpenWebPage(const char* key, const char* address) {
    const std::string url = settings_.GetString(kWebSection, key, address);
    const QUrl page(QString::fromStdString(url), QUrl::StrictMode);
    // An entry without a scheme parses as a relative address and gets the message instead of being
    // opened.
    if (!page.isValid() || page.isRelative() || !QDesktopServices::openUrl(page)) Tell(kCannotOpen);
}

// Splits the configured line as a command with quotes: '"my mixer" -x' starts the program "my
// mixer" with the one argument "-x". The line is handed back even on failure, so that StartMixer
// can name it; an empty line fails without starting anything.
bool CMainFrame::StartMixerProgram(const Profile& settings, std::string* line) {
    *line = settings.GetString(kMixerSection, kMixerKey, kDefaultMixer);
    QStringList words = QProcess::splitCommand(QString::fromStdString(*line));
    const QString program = words.isEmpty() ? QString() : words.takeFirst();
    return !program.isEmpty() && QProcess::startDetached(program, words);
}

void CMainFrame::StartMixer(const char* failure) {
    std::string line;
    if (!StartMixerProgram(settings_, &line))
        Tell(failure ? std::string(failure) : "Cannot start " + line + " !");
}

void CMainFrame::StartQuillet() {
    const QString path = QString::fromStdString(app_.GetFolders().program + kQuilletProgram);
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable() ||
        !QProcess::startDetached(path, {}, file.absolutePath())) {
        QApplication::beep();
        Tell(kCannotStartQuillet);
    }
}

void CMainFrame::ToggleSystemMonitor() {
    monitorOn_ = !monitorOn_;
    settings_.WriteInt("SysMon", "Use", monitorOn_ ? 1 : 0);
    monitorBand_->setVisible(monitorOn_);
    // StartOrStop is given no state, so it is called after the setting and the visibility are both
    // in place.
    monitor_->StartOrStop();
}

void CMainFrame::ShowAbout() {
    QMessageBox::about(this, QStringLiteral("About Orvando"),
                       ProgramCredits().join(QLatin1Char('\n')));
}

void CMainFrame::Tell(const std::string& text) {
    questions_->ShowMessage(text, UiPort::Icon::Information);
}

// ---- posted commands ----

bool CMainFrame::event(QEvent* event) {
    if (event->type() == PostedCommandEvent::EventType()) {
        // The cast is sound because the event type was compared first; other events take the base
        // class's path.
        const auto* post = static_cast<PostedCommandEvent*>(event);
        OnPostedCommand(post->id, post->param);
        return true;
    }
    return QMainWindow::event(event);
}

// Sorts posted commands: reports update one part of the window and return, three ids run as if
// chosen by the user, the view model's commands go to the view, and the rest is the document's.
void CMainFrame::OnPostedCommand(uint32_t id, int64_t param) {
    switch (id) {
        case cmd::kFormatStatus:
            ShowFormat(param);
            return;
        case cmd::kJobFinished:
            JobFinished();
            return;
        case cmd::kProgress:
            ShowProgress(static_cast<int>(param));
            return;
        case cmd::kPlayState:
            playBar_->SetState(static_cast<int>(param));
            return;
        case cmdid::kSetOutFormat:
        case cmdid::kResetMeters:  // the effect dialog's preview starts, a value text's click
        case cmdid::kUseVisual:    // the recording window shows the visual window
            // Going through RunCommand means that a posted command is ignored while it is
            // disabled, as a click would be.
            RunCommand(id);
            return;
        default:
            break;
    }
    // The peak scan asks for Zoom Normal once it knows the wave.
    if (WaveViewModel::Handles(id)) {
        view_->OnCommand(id);
        return;
    }
    // Cancel raises the store's abort flag; New after a failed open starts an empty document.
    doc_.DeliverToMainWindow(PostedCommand{Target::MainWindow, id, param});
    if (!doc_.HasWave()) ShowNoFile();
    UpdateTitle();
}

// The value packs three numbers: channels in the lowest 4 bits, bits per sample in the next 8 and
// the rate above them. 180633858 is 44100 * 4096 + 16 * 16 + 2, that is 44100 Hz, 16 bit, stereo.
// Zero bits or a zero rate leave their panes as they are, while any channel count other than 1 or
// 2 shows the text for no file.
void CMainFrame::ShowFormat(int64_t param) {
    const int channels = static_cast<int>(param & 0xF);
    const int bits = static_cast<int>((param >> 4) & 0xFF);
    // The rate is a header's unsigned 32 bits: 4294967295 Hz is a rate, not -1.
    const auto rate = static_cast<uint32_t>(param >> 12);
    const char* text = channels == 1 ? "   Mono   " : channels == 2 ? "  Stereo  " : kNoFile;
    panes_[kPaneChannels]->setText(QString::fromUtf8(text));
    scaleBar_->SetChannels(channels);
    if (bits != 0) panes_[kPaneBits]->setText(Printf(" %d Bit ", bits));
    if (rate != 0) {
        panes_[kPaneRate]->setText(QString::asprintf(" %u Hz", rate));
        visual_->SetRate(static_cast<int>(rate));
    }
}

void CMainFrame::ShowNoFile() {
    panes_[kPaneChannels]->setText(QString::fromUtf8(kNoFile));
    panes_[kPaneBits]->setText(QString(kPaneBlanks[kPaneBits], QLatin1Char(' ')));
    panes_[kPaneRate]->setText(QString(kPaneBlanks[kPaneRate], QLatin1Char(' ')));
    scaleBar_->SetChannels(0);
}

void CMainFrame::ShowViewStatus() {
    const QString zoom = view_->ZoomPaneText();
    panes_[kPaneZoom]->setText(zoom.isEmpty() ? QString(kPaneBlanks[kPaneZoom], QLatin1Char(' '))
                                              : zoom);
    const QString channel = view_->ChannelPaneText();
    // An empty text leaves the pane alone, so what ShowFormat or ShowNoFile wrote there stays.
    if (!channel.isEmpty()) panes_[kPaneChannels]->setText(channel);
    if (!doc_.HasWave() || !playBar_) return;
    const SelectionRange& selection = doc_.Store().Selection();
    // The start may lie behind the end: a selection from 5000 to 2000 is shown as 2000 to 5000.
    playBar_->ShowSelection(std::min(selection.start, selection.end),
                            std::max(selection.start, selection.end),
                            doc_.Store().Format().GetRate());
}

void CMainFrame::ShowCustomizeSheet() {
    if (!RunCustomizeSheet(this, settings_, app_.GetFolders())) return;
    poster_.Post(Target::View, cmd::kDrawSettingsChanged, 0);
    // A window told to sit beside the main window goes there now, not at the next move.
    visual_->FollowOwner();
}

void CMainFrame::ShowOptionSheet() {
    // The view is told by a posted command, which it handles after this call has returned.
    if (RunOptionSheet(this, doc_, settings_, app_.GetFolders().home, browseFolder_))
        poster_.Post(Target::View, cmd::kDrawSettingsChanged, 0);
}

void CMainFrame::JobFinished() {
    progress_->setValue(0);
    progress_->hide();
    panes_[kPaneProgress]->setText(QString::fromStdString(doc_.Progress().ElapsedText()));
    UpdateCommandStates();
}

void CMainFrame::ShowProgress(int percent) {
    if (percent == lastPercent_) return;
    ui_.ShowProgress(percent);
    if (percent == 0) {
        progress_->hide();
        progress_->setValue(0);
        return;
    }
    progress_->show();
    // The progress bar shares its place with the status bar's message and has to be lifted above
    // its siblings to be seen.
    progress_->raise();
    progress_->setValue(percent);
    panes_[kPaneProgress]->setText(Printf(" %3d %% Fin.", percent));
    lastPercent_ = percent;
}

QString CMainFrame::PaneText(int pane) const {
    // Any number outside the label panes stands for the message area.
    return pane >= kPaneProgress && pane <= kPaneZoom ? panes_[static_cast<size_t>(pane)]->text()
                                                      : statusBar()->currentMessage();
}

// ---- the window ----

QWidget* CMainFrame::ViewArea() const {
    return view_;
}

bool CMainFrame::Painted() const {
    return viewPainted_;
}

LevelMeterFeed* CMainFrame::LeftMeter() const {
    return meterBar_->Meter(0);
}

LevelMeterFeed* CMainFrame::RightMeter() const {
    return meterBar_->Meter(1);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The bar and its meters offer the meters' menu; a value text resets the meters.
        if (watched == meterBar_ || watched == meterBar_->Meter(0) ||
            watched == meterBar_->Meter(1)) {
            meterMenu_->exec(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // Returning true ends the press here. Otherwise a meter would pass it on to the bar,
            // which is filtered too, and the menu would open a second time.
            return true;
        }
        if (watched == meterBar_->ValueText(0) || watched == meterBar_->ValueText(1)) {
            // Posted, so the reset runs after the mouse event is over; it comes back through
            // OnPostedCommand.
            poster_.Post(Target::MainWindow, cmdid::kResetMeters, 0);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == panes_[kPaneChannels] || watched == panes_[kPaneBits])) {
        poster_.Post(Target::MainWindow, cmdid::kSetOutFormat, 0);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A job runs to its end; the user may close afterwards.
    if (doc_.IsBusy() || !doc_.Files().SaveModified()) {
        event->ignore();
        return;
    }
    SavePlacement();
    monitor_->SavePosition();
    visual_->SaveOnClose();
    // Stopped only once closing is certain; a refused close must leave the timer running for
    // states and hand-offs.
    stateTimer_.stop();
    event->accept();
    emit Closed();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The first move is the window's placing at its start.
    if (!moved_) {
        moved_ = true;
        return;
    }
    visual_->FollowOwner();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Once the main window is up, so that the window manager keeps its tool window above it.
    QTimer::singleShot(0, visual_, &VisualWindow::ShowIfUsed);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first address decides, as only the first file is used: dropping three files opens
    // one.
    if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // The drop ends before any dialog or job starts.
    QTimer::singleShot(0, this, [this, path, shift] { OpenDroppedFile(path, shift); });
}

// Chooses by file type: a bitmap becomes the view's background, a wave dropped on an open wave
// offers a choice of edits, and anything else is opened. Shift skips the choice and opens the wave
// directly.
void CMainFrame::OpenDroppedFile(const QString& path, bool shift) {
    // The drop was put off to the event loop, and a job may have started since.
    if (doc_.IsBusy()) return;
    // Lower case, so that "TAKE.WAV" counts as a wave.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp")) {
        settings_.WriteString("Customize", "BackBmp", path.toStdString());
        poster_.Post(Target::View, cmd::kDrawSettingsChanged, 0);
        update();
        return;
    }
    if (suffix == QLatin1String("wav") && !shift && doc_.HasWave()) {
        const bool range = !doc_.Store().Selection().IsEmpty();
        ChoiceRequest request;
        request.title = kDropTitle;
        // The position in this list is the edit code that EditFromFile receives, so the rows must
        // stay in the order of the document's codes. Real Mix and Cross Fade are offered only with
        // a selection.
        request.options = {{"&Open", true},          {"&Paste", true},
                           {"&Mix", true},           {"&Real Mix", range},
                           {"&Cross Fade", range},   {"&Before Connect", true},
                           {"&After Connect", true}, {"&Copy", true}};
        request.selected = COrvandoDoc::kEditOpen;
        const auto choice = questions_->AskChoice(request);
        // No choice, a position outside the list and a disabled row all leave the document as it
        // is.
        if (!choice || *choice < 0 || *choice >= static_cast<int>(request.options.size()) ||
            !request.options[static_cast<size_t>(*choice)].enabled)
            return;
        if (*choice == COrvandoDoc::kEditOpen) {
            OpenDocument(path.toStdString());
            return;
        }
        try {
            doc_.EditFromFile(path.toStdString(), *choice);
        } catch (const std::exception& e) {
            // The error ends here as a message; an exception must not travel on into Qt's event
            // loop. Title and states are refreshed either way.
            questions_->ShowMessage(e.what(), UiPort::Icon::Stop);
        }
        UpdateTitle();
        UpdateCommandStates();
        return;
    }
    BringToTop();
    OpenDocument(path.toStdString());
}

// The common way in for recent files, drops and hand-offs. A failed open is reported and the
// window is still refreshed, because the document may have been left without a wave.
void CMainFrame::OpenDocument(const std::string& path) {
    try {
        doc_.Files().OpenPath(path);
    } catch (const std::exception& e) {
        questions_->ShowMessage(e.what(), UiPort::Icon::Stop);
    }
    if (!doc_.HasWave()) ShowNoFile();
    UpdateTitle();
    UpdateCommandStates();
}

// The notifier fires for as long as its descriptor is readable, so paths are taken even during a
// job; they then wait in pendingHandOffs_.
void CMainFrame::TakeHandOffs() {
    if (SingleInstance* instance = app_.Instance())
        for (std::string& path : instance->TakeHandOffs())
            pendingHandOffs_.push_back(std::move(path));
    OpenPendingHandOffs();
}

void CMainFrame::OpenPendingHandOffs() {
    if (pendingHandOffs_.empty()) return;
    // Not in the middle of a job or a dialog: the timer tries again.
    if (doc_.IsBusy() || QApplication::activeModalWidget()) return;
    // The list is moved to a local one because OpenDocument can show a message, whose event loop
    // lets the timer enter this method again; that call then does not find the same paths.
    std::vector<std::string> paths = std::move(pendingHandOffs_);
    pendingHandOffs_.clear();
    for (size_t i = 0; i < paths.size(); ++i) {
        // Only a path of an existing file is taken; anything else is dropped unread.
        std::error_code ec;
        if (!std::filesystem::path(paths[i]).is_absolute() ||
            !std::filesystem::is_regular_file(paths[i], ec))
            continue;
        if (doc_.IsBusy()) {
            // If the first of three files starts a job, the second and third go back on the list
            // and the timer opens them later.
            pendingHandOffs_.assign(paths.begin() + static_cast<std::ptrdiff_t>(i), paths.end());
            return;
        }
        OpenDocument(paths[i]);
        BringToTop();
    }
}

void CMainFrame::BringToTop() {
    // A minimised window would stay minimised when merely raised, so it is restored first.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

}  // namespace orvando
