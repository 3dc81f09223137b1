#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_router.h"
#include "hosts/visual_library.h"
#include "ui/painter_canvas.h"
#include "view/play_monitor.h"

class QMenu;
class QSizeGrip;

namespace orvando {

class Profile;
class QtPoster;
class Visual;
class WaveFileReader;
struct Folders;

// The small window beside the main window that shows a visual plug-in's picture while the
// wave plays, and receives the play monitor's ticks (Target::VisualWindow). Its right-click
// menu chooses the plug-in; "Use Visual" shows and hides it. It keeps its size within the
// plug-in's limits, follows the main window's moves, and remembers its size, place and
// plug-in. With no plug-in it stays black and the ticks still feed the meters and the view.
// User-interface thread only.
class VisualWindow : public QWidget, public CommandTarget {
    Q_OBJECT
  public:
    static constexpr const char* kSection = "VisualDlg";
    static constexpr const char* kPluginKey = "Plugin";
    static constexpr const char* kDefaultPlugin = "Spectrum Analyzer";
    static constexpr int kDefaultWidth = 360;
    static constexpr int kDefaultHeight = 240;
    // How the window follows the main window: Visual/MoveWithOv.
    static constexpr const char* kFollowSection = "Visual";
    static constexpr const char* kFollowKey = "MoveWithOv";
    enum Follow { kDocked = 1, kKeptOffset = 2 };
    static constexpr const char* kCustomizeText = "&Customize...";

    // Loads the plug-in named by the settings. `owner` is the main window, which it follows;
    // `playReader` is the store's play reader the ticks read.
    VisualWindow(QWidget* owner, Profile& settings, const Folders& folders, QtPoster& poster,
                 WaveFileReader& playReader);
    ~VisualWindow() override;

    PlayMonitor& Monitor() { return monitor_; }
    // Shown when the draw flag is set (at start).
    void ShowIfUsed();
    // The sampling rate of a wave just loaded, for the visual (kept for one chosen later).
    void SetRate(int rate);
    // The main window moved: take the remembered size and, by MoveWithOv, the place beside it.
    void FollowOwner();
    // What closing writes: the screen position and the plug-in's name; the ticks stop.
    void SaveOnClose();

    // The plug-ins of the menu, the one shown now and its Visual (nullptr when it did not
    // load).
    const std::vector<std::string>& PluginNames() const { return names_; }
    const std::string& CurrentName() const { return current_; }
    Visual* CurrentVisual() const { return library_.Get(); }
    // The window's picture as painted.
    const QImage& Face() { return face_.Image(); }

    // The recorder's input: the current plug-in draws kVisualFrames of `frames` and the
    // window repaints. Nothing without a plug-in.
    void DrawFrames(const StereoFrame* frames);

    // The right-click menu, made afresh (the caller owns it), and what choosing an item does.
    QMenu* NewPluginMenu();
    void ChooseMenuCommand(uint32_t command);

    // "Use Visual".
    bool IsChecked(uint32_t id) const override;
    bool Run(uint32_t id) override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Loads current_, creates its canvas, takes its limits and gives it the window's size.
    void LoadCurrent();
    void SizeVisual();

    QWidget& owner_;
    Profile& settings_;
    const Folders& folders_;
    QtPoster& poster_;
    VisualLibrary library_;
    PainterCanvas face_;
    PlayMonitor monitor_;
    std::vector<std::string> names_;
    std::string current_;
    int rate_ = 0;
    bool moved_ = false;
    QSizeGrip* grip_ = nullptr;
};

}  // namespace orvando
