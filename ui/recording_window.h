#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/recorder.h"
#include "core/platform/ui_port.h"
#include "ui/skin_bitmap.h"
#include "view/rec_skin.h"

class QComboBox;
class QMenu;

namespace orvando {

class CommandTarget;
class LevelMeterFeed;
class QtPoster;
class SkinButton;
class VisualWindow;

// The recording window: a modal dialog without a caption, drawn from a skin of Skin/Rec/
// (its back.bmp, the buttons' bitmaps, the places and the font of its Setting.ini), shaped
// after back.bmp when the skin says so. It is the face of a Recorder on the request's cards
// and writer: the buttons record, stop and monitor, Space records and stops, the capture
// thread's posts (Target::RecordingWindow) show the time and feed the main window's meters
// and the visual window. It is dragged by its body; its right-click menu chooses the skin and
// the monitoring options. Closing stops first and writes the window's settings.
// User-interface thread.
class RecordingWindow : public QDialog {
    Q_OBJECT
  public:
    // The size of the status and time texts' places.
    static constexpr int kTextWidth = 110;
    static constexpr int kTextHeight = 25;
    static constexpr int kMenuSkins = 10;
    static constexpr const char* kEtcSkinText = "&Etc Skin...";
    static constexpr const char* kMonitorThruText = "&Monitor Thru";
    static constexpr const char* kMonitorVisualText = "Monitor &Visual";
    static constexpr const char* kVolumeControlText = "&Volume Control...";
    static constexpr const char* kRecOptionText = "&Rec Option...";
    static constexpr const char* kRateTexts[] = {"11025Hz", "22050Hz", "32000Hz",
                                                 "44100Hz （通常）", "48000Hz"};

    // What the window shows besides itself, from the main window; each may be missing.
    struct Parts {
        LevelMeterFeed* left = nullptr;
        LevelMeterFeed* right = nullptr;
        // Carries out Reset (cmdid::kResetMeters) and Change Range (cmdid::kChangeMeterRange)
        // on both meters.
        CommandTarget* meters = nullptr;
        VisualWindow* visual = nullptr;
    };

    RecordingWindow(const RecordingRequest& request, QtPoster& poster, const Parts& parts,
                    QWidget* parent = nullptr);
    ~RecordingWindow() override;

    // The opening: false, with the reason told, when no input device can record (the window
    // is then not to be shown). Otherwise fills the combo boxes from the settings, starts
    // monitoring when SoonMonitor says so, and loads the skin.
    bool Open();
    // A recording was stopped at least once: the writer's file holds the last take.
    bool Recorded() const { return recorder_.Recorded(); }
    Recorder& GetRecorder() { return recorder_; }

    SkinButton* Button(RecSkin::Button button) const { return buttons_[size_t(button)]; }
    QComboBox* DeviceCombo() const { return device_; }
    QComboBox* RateCombo() const { return rate_; }
    // "Recording", "Monitoring" or "Stop".
    QString StatusText() const;
    // The elapsed time as last shown.
    const QString& TimeText() const { return time_; }
    const RecSkin& Skin() const { return skin_; }
    const SkinBitmap& Back() const { return back_; }

    // The skin menu, made afresh (the caller owns it), and what choosing an item does.
    QMenu* NewSkinMenu();
    void ChooseMenuCommand(uint32_t command);
    // Reads the skin named by the settings (offering the skin browser when it has no
    // back.bmp), shapes and sizes the window after it and places the controls.
    void LoadSkin();

    // Stops recording and monitoring first; the recorder writes the window's settings.
    void done(int result) override;

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void ToggleRecording();
    void ToggleMonitoring();
    // The buttons, combo boxes and texts after the recorder's state changed.
    void UpdateControls();
    void ShowTime(uint32_t frames);
    void FeedMeters();
    void ChooseSkin(const std::string& name);
    void ChooseFromBrowser();
    void ToggleVisual();
    void StartVolumeControl();
    void OpenRecOption();
    void Tell(const std::string& text);

    RecordingRequest request_;
    QtPoster& poster_;
    Parts parts_;
    Recorder recorder_;
    bool closed_ = false;

    RecSkin skin_;
    SkinBitmap back_;
    QFont font_;
    std::array<SkinButton*, RecSkin::kButtons> buttons_{};
    QComboBox* device_ = nullptr;
    QComboBox* rate_ = nullptr;
    QString time_;
    // The time text's place, drawn off the screen first.
    QImage timeFace_;
    bool dragging_ = false;
    QPoint dragFrom_;  // the pointer's place in the window while dragging
};

}  // namespace orvando
