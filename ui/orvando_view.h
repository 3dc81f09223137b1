#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/platform/folders.h"
#include "ui/skin_bitmap.h"
#include "view/view_host.h"
#include "view/wave_view_model.h"

class QMenu;
class QScrollBar;

namespace orvando {

class COrvandoDoc;
class Profile;
class QtPoster;
class SoundPlayer;

// The document's waveform view: paints what its WaveViewModel plans into a back buffer
// (the wave area, the widget minus the scroll bar along the bottom), lays the marks, the
// inverted selection and the play cursor over a copy of it that the window shows, and
// forwards the mouse, the keys, the scroll bar and the posted commands to the model.
// Commands that are not the view's go to the command router the main window sets.
// User-interface thread only.
class COrvandoView : public QWidget, public ViewHost, public CommandTarget {
    Q_OBJECT
  public:
    // Settings of the colours and the background bitmap (section "Customize"), as Windows
    // 0x00BBGGRR colour values.
    static constexpr const char* kSection = "Customize";
    static constexpr uint32_t kDefaultBackColor = 16777215;
    static constexpr uint32_t kDefaultLineColor = 16737330;
    static constexpr uint32_t kDefaultFatColor = 0;
    static constexpr uint32_t kDefaultDotColor = 10197915;
    static constexpr const char* kDefaultBackBmp = "Skin/default.bmp";
    static constexpr int kDragTickMs = 35;
    static constexpr int kPeakPollMs = 100;

    // Registers itself with the poster for Target::View. The document and the settings
    // outlive the view.
    COrvandoView(COrvandoDoc& doc, Profile& settings, const Folders& folders, QtPoster& poster,
                 QWidget* parent = nullptr);
    ~COrvandoView() override;

    WaveViewModel& Model() { return model_; }
    const WaveViewModel& Model() const { return model_; }
    void SetPlayer(SoundPlayer* player) { model_.SetPlayer(player); }

    // The view's commands, for the main window's menus, tool bar and keys.
    bool OnCommand(uint32_t id);
    bool IsEnabled(uint32_t id) const { return model_.IsEnabled(id); }
    bool OwnRule(uint32_t id) const override { return model_.OwnRule(id); }
    bool IsChecked(uint32_t id) const override { return model_.IsChecked(id); }
    bool Run(uint32_t id) override { return OnCommand(id); }

    // Where commands posted to the view that are not its own go (Play, Both Ends Silence
    // Insert from a double click): the main window runs them as menu commands.
    void SetCommandRouter(std::function<void(uint32_t)> router) { router_ = std::move(router); }
    // The Set Selection dialog; without one, Set Selection... does nothing.
    void SetSelectionAsker(std::function<bool(SelectionDialogValues*)> asker) {
        asker_ = std::move(asker);
    }
    // The main window's menus the view pops up at the pointer: the mark strip's menu, the
    // wave's editing pop-up and the Edit menu (Ctrl+E). Null ones are not shown.
    void SetMenus(QMenu* markMenu, QMenu* editPopup, QMenu* editMenu);

    // The zoom pane (" 1:512") and the channel pane (" L ", " C ", " R "); empty while no
    // wave is loaded.
    QString ZoomPaneText() const;
    QString ChannelPaneText() const;

    // The wave area as last painted, without marks, selection and cursor.
    const QImage& BackBuffer() const { return back_; }
    // The wave area as the window shows it.
    const QImage& WindowPicture() const { return frame_; }
    QScrollBar* ScrollBar() const { return scrollBar_; }
    const SkinBitmap& Background() const { return background_; }
    // The colours the view paints with now.
    QColor BackColor() const { return backColor_; }
    QColor LineColor() const { return lineColor_; }
    QColor FatColor() const { return fatColor_; }
    QColor DotColor() const { return dotColor_; }

    // A Windows 0x00BBGGRR colour value.
    static QColor FromColorRef(uint32_t value);

    // ViewHost.
    void RepaintNow() override;
    void StatusChanged() override { emit StatusOutputsChanged(); }
    void StartDragTick() override;
    void StopDragTick() override;
    void ThumbChanged(int32_t thumb) override;
    void OpenMarkMenu() override;
    void OpenEditPopup() override;
    void OpenEditMenu() override;
    void PostToView(uint32_t id) override;
    void RefreshPlayBar() override { emit PlayBarRefresh(); }
    void ClearPlayBar() override { emit PlayBarCleared(); }
    void ShowMarkDrag(int index, uint32_t frame) override;
    bool EffectDialogOpen() const override;
    bool AskSelection(SelectionDialogValues* values) override;

  signals:
    // The zoom or the selection changed: the status panes and the play bar's S, E and B.
    void StatusOutputsChanged();
    // The play bar's time display and position slider follow the play position.
    void PlayBarRefresh();
    // The play bar's time displays go blank (the view's initial update).
    void PlayBarCleared();
    // The time display's second line while a mark is dragged; empty when it ends.
    void MarkDragText(const QString& text);
    // A paint has reached the window.
    void Painted();

  protected:
    bool event(QEvent* event) override;
    // The wheel over the scroll bar does what it does over the wave.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnPostedCommand(uint32_t id);
    void ReloadDrawingSettings();
    void DragTickNow();
    bool PeaksFilling() const;
    void PollPeaks();
    void WatchPeaks();
    void ScrollBarAction(int action);
    void FollowCursorShape();
    void PopUp(QMenu* menu);

    // Back buffer drawing: the background with nothing loaded, and the strip [left, right).
    void PaintNoWave();
    void PaintStrip(int left, int right, int waveEnd);
    void PaintWaveform(int left, int right);
    void PaintRuler(int waveEnd);
    void ShiftBackBuffer(int shift);
    // Raw pixel writes into the back buffer, clipped to it.
    void HorizontalLine(int y, int left, int right, uint32_t colour);
    void VerticalSpan(int x, int y1, int y2, uint32_t colour);
    void Line(int x0, int y0, int x1, int y1, int clipLeft, int clipRight, uint32_t colour);
    void DottedColumn(int x, int top, int bottom, uint32_t colour);
    // What lies over the back buffer in the window's picture.
    struct Overlays {
        WaveViewModel::Box box{0, 0, 0, 0};  // inverted; empty when left = right
        int cursor = -1;                     // inverted column, −1 for none
        std::vector<WaveViewModel::MarkIcon> marks;
        int guide = -1;  // the dragged mark's dotted line, −1 for none
    };
    // One paint of the model: the back buffer and the window's picture brought up to date.
    // Returns what of the picture changed.
    QRegion Render();
    // The window's picture: a fresh copy of the back buffer with every overlay when the
    // buffer changed, otherwise only the overlays that moved. Returns what changed.
    QRegion UpdateFrame(int cursorX, bool backChanged);
    Overlays WantedOverlays(int cursorX) const;
    void XorBox(const WaveViewModel::Box& box);
    void XorColumn(int x);
    // A column of the wave area as the back buffer and the shown inversions make it.
    void RestoreColumn(int x);
    void BuildMarkIcons();

    COrvandoDoc& doc_;
    Profile& settings_;
    Folders folders_;
    QtPoster& poster_;
    WaveViewModel model_;

    QScrollBar* scrollBar_ = nullptr;
    QTimer dragTick_;
    QTimer peakPoll_;
    std::function<void(uint32_t)> router_;
    std::function<bool(SelectionDialogValues*)> asker_;
    QPointer<QMenu> markMenu_;
    QPointer<QMenu> editPopup_;
    QPointer<QMenu> editMenu_;

    QImage back_;
    QImage frame_;  // the back buffer with the overlays: what the window shows
    bool frameValid_ = false;
    bool rendered_ = false;    // the paint event in progress only shows what Render made
    bool windowDoubt_ = true;  // the window may not show all of the picture
    Overlays shown_;
    SkinBitmap background_;
    QColor backColor_, lineColor_, fatColor_, dotColor_;
    QFont rulerFont_;
    QImage markIcon_;
    QImage hoveredMarkIcon_;

    std::vector<WaveViewModel::Segment> segments_;
    std::vector<WaveViewModel::Point> points_;
};

}  // namespace orvando
