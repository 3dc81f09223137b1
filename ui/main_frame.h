#pragma once

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/command_router.h"
#include "ui/option_sheet.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSocketNotifier;
class QToolBar;

namespace orvando {

class AmplitudeScaleBar;
class Application;
class COrvandoDoc;
class COrvandoView;
class LevelMeterBar;
class LevelMeterFeed;
class PlayControlBar;
class Profile;
class QtPoster;
class QtUiPort;
class SystemMonitor;
class UiPort;
class VisualWindow;

// The program's main window: the menus and the tool bar that run the document's commands,
// the status bar with its panes and the progress bar, the system monitor, the level meter
// and amplitude scale bars around the view, dropped files and files handed over by later
// starts. Worker threads reach it only through posted commands (QtPoster, Target::
// MainWindow). Everything here runs on the user-interface thread.
class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
  public:
    // The frame's own messages.
    static constexpr const char* kCannotOpen = "Cannot open !";
    static constexpr const char* kCannotOpenQuestionnaire = "アンケート.txtが開けません";
    static constexpr const char* kCannotStartMultimedia =
        "マルチメディアプロパティの起動に失敗しました。";
    static constexpr const char* kCannotStartQuillet = "Cannot start Quillet.exe !";
    // The title begins with the program's name, which is how a later start finds it; the
    // document's name follows, marked "*" while it holds changes the file does not.
    static constexpr const char* kTitlePrefix = "Orvando - ";
    static constexpr const char* kReadMeFile = "ReadMe.txt";
    static constexpr const char* kQuestionnaireFile = "アンケート.txt";
    static constexpr const char* kQuilletProgram = "Quillet";
    static constexpr const char* kHelpIndex = "index.html";
    // The program the multimedia and volume commands start: Option/Mixer, a program and its
    // arguments (split as a command line, never given to a shell).
    static constexpr const char* kMixerSection = "Option";
    static constexpr const char* kMixerKey = "Mixer";
    static constexpr const char* kDefaultMixer = "pavucontrol";
    // Starts that program without a shell; false (with the setting's line in *line) when it
    // could not be started. The recording window's Volume Control starts it too.
    static bool StartMixerProgram(const Profile& settings, std::string* line);
    // The title of the question a dropped wave asks.
    static constexpr const char* kDropTitle = "Dropped File";

    // The least size, while resizing and at start. There is no greatest size but the
    // screen: a maximised window covers it, and so may a resized one.
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 500;
    // Where a stored placement puts the window on a screen whose free area is `screen`: as
    // it was, but no larger than the screen and on it, and at least the least size.
    static QRect FitPlacement(const QRect& stored, const QRect& screen);

    // Status bar panes after the message pane.
    enum Pane { kPaneProgress = 1, kPaneChannels, kPaneBits, kPaneRate, kPanePlayTime, kPaneZoom };

    // Registers itself with the poster for Target::MainWindow and becomes the parent of the
    // port's dialogs. The application has started (it has its document).
    CMainFrame(Application& app, QtPoster& poster, QtUiPort& ui);
    ~CMainFrame() override;

    // Where the frame's own messages and questions go (the drop dialog, "Cannot open !"):
    // the Qt port unless another is given.
    void SetQuestionPort(UiPort* port) { questions_ = port; }
    // What the option sheet's "..." asks for a folder with: the desktop's folder dialog
    // unless another is given.
    void SetFolderBrowser(FolderBrowser browse) { browseFolder_ = std::move(browse); }

    // A command of the menus, the tool bar or the keys, as choosing it does: nothing when
    // it is disabled now.
    void RunCommand(uint32_t id);
    bool CommandEnabled(uint32_t id) const { return router_.IsEnabled(id); }
    bool CommandChecked(uint32_t id) const { return router_.IsChecked(id); }
    CommandRouter& Router() { return router_; }

    // The window's own commands and the application's (Exit, the recent files, About).
    bool OwnRule(uint32_t id) const override;
    bool IsChecked(uint32_t id) const override;
    bool Run(uint32_t id) override;
    // The action of a command that the tool bar and the keys share (nullptr when none).
    QAction* CommandAction(uint32_t id) const;
    // The menu bar's items of a command (two for a command listed twice).
    QList<QAction*> MenuItems(uint32_t id) const;
    // Every command action's enabled and checked state from the rules, as the timer does.
    void UpdateCommandStates();
    void UpdateTitle();

    // A file dropped on the window: a picture becomes the view's background, a wave asks
    // what to do with it when a wave is open and Shift is up, anything else opens.
    void OpenDroppedFile(const QString& path, bool shift);
    // Files later starts handed over: each existing file opens, as soon as no job runs.
    void TakeHandOffs();
    // Opens a file as the document (offering to save changes first), as File > Open does
    // once the file is chosen.
    void OpenDocument(const std::string& path);

    QString PaneText(int pane) const;
    QProgressBar* ProgressBar() const { return progress_; }
    AmplitudeScaleBar* ScaleBar() const { return scaleBar_; }
    LevelMeterBar* MeterBar() const { return meterBar_; }
    // The meters the play monitor and the recorder feed.
    LevelMeterFeed* LeftMeter() const;
    LevelMeterFeed* RightMeter() const;
    // The meters' pop-up menu: Change Range and Reset.
    QMenu* MeterMenu() const { return meterMenu_; }
    SystemMonitor* Monitor() const { return monitor_; }
    // The visual window, which is also the play monitor (its ticker goes to the player).
    VisualWindow* GetVisualWindow() const { return visual_; }
    QToolBar* MonitorBand() const { return monitorBand_; }
    QToolBar* MainToolBar() const { return toolBar_; }
    // The play control bar and the tool bar row that carries it.
    PlayControlBar* PlayBar() const { return playBar_; }
    QToolBar* PlayBand() const { return playBand_; }
    QWidget* ViewArea() const;
    COrvandoView* View() const { return view_; }
    // The pop-up menus of the view: the mark strip's and the wave's editing menu.
    QMenu* MarkMenu() const { return markMenu_; }
    QMenu* EditPopup() const { return editPopup_; }
    // The central area has been painted once.
    bool Painted() const;

  signals:
    // The view's area has been painted (start-up measures the first time after an open).
    void ViewPainted();
    // The window closed for good (a close that was not refused).
    void Closed();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Building.
    QAction* MakeAction(uint32_t id, const QString& text);
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void BuildBars();
    void BuildPlayBar();
    void BuildViewMenus();
    void BuildVisualWindow();
    QMenu* SubMenu(const QString& title, const std::vector<uint32_t>& ids);
    void RestorePlacement();
    void SavePlacement();
    QMenu* DropDown(const std::vector<uint32_t>& ids);
    void FillRecentFolders(QMenu& menu);
    void FillRecentFiles(QMenu& fileMenu);
    void UpdateMenu(QMenu& menu);

    // Private commands posted to the window.
    void OnPostedCommand(uint32_t id, int64_t param);
    void ShowFormat(int64_t param);
    void JobFinished();
    void ShowProgress(int percent);
    void ShowNoFile();
    // The zoom pane and the selected channel from the view.
    void ShowViewStatus();
    void ShowCustomizeSheet();
    void ShowOptionSheet();

    void OpenLocalFile(const std::string& path, const char* failure);
    void OpenWebPage(const char* key, const char* address);
    void StartMixer(const char* failure);
    void StartQuillet();
    void ToggleSystemMonitor();
    void ShowAbout();

    void OpenPendingHandOffs();
    void Tell(const std::string& text);
    void BringToTop();

    Application& app_;
    COrvandoDoc& doc_;
    Profile& settings_;
    QtPoster& poster_;
    QtUiPort& ui_;
    UiPort* questions_;
    FolderBrowser browseFolder_;
    CommandRouter router_;

    std::map<uint32_t, QAction*> actions_;         // one per command, shared
    std::multimap<uint32_t, QAction*> menuItems_;  // the menu bar's items
    std::vector<QAction*> recentFileItems_;
    QAction* latestFilePlaceholder_ = nullptr;
    QMenu* fileMenu_ = nullptr;

    QToolBar* toolBar_ = nullptr;
    QToolBar* monitorBand_ = nullptr;
    QToolBar* playBand_ = nullptr;
    PlayControlBar* playBar_ = nullptr;
    SystemMonitor* monitor_ = nullptr;
    bool monitorOn_ = false;
    AmplitudeScaleBar* scaleBar_ = nullptr;
    LevelMeterBar* meterBar_ = nullptr;
    QMenu* meterMenu_ = nullptr;
    VisualWindow* visual_ = nullptr;
    bool moved_ = false;
    bool shown_ = false;
    COrvandoView* view_ = nullptr;
    bool viewPainted_ = false;
    QMenu* markMenu_ = nullptr;
    QMenu* editPopup_ = nullptr;

    std::array<QLabel*, kPaneZoom + 1> panes_{};
    QProgressBar* progress_ = nullptr;
    int lastPercent_ = -1;

    QTimer stateTimer_;
    QSocketNotifier* handOffNotifier_ = nullptr;
    std::vector<std::string> pendingHandOffs_;
};

}  // namespace orvando
