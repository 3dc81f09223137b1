#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "view/play_bar_model.h"

class QAbstractButton;
class QComboBox;
class QPushButton;

namespace orvando {

class BarSlider;
class PlayStateIndicator;
class TimeDisplay;
class WavePlayer;

// The play control bar: the transport buttons, the play speed box, the position and volume
// sliders, the play-state indicator with the play position, and the selection's start, end
// and length. The buttons run their commands through the main window; the speed, the volume
// and a released position slider go to the document's player (not owned). Keys the bar does
// not use itself reach the main window's shortcuts. User-interface thread.
class PlayControlBar : public QWidget {
    Q_OBJECT
  public:
    explicit PlayControlBar(QWidget* parent = nullptr);

    // Where a button's command goes: the main window's RunCommand.
    void SetCommandRunner(std::function<void(uint32_t)> runner) { runner_ = std::move(runner); }
    // Wires the player in.
    void SetPlayer(WavePlayer* player) { model_.SetPlayer(player); }
    // The volume slider takes the device's volume (which opens the device when stopped).
    void ReadVolume();
    // Every button enabled as its command is now.
    void UpdateCommandStates(const std::function<bool(uint32_t)>& enabled);

    // What the player, the view and the marks tell the bar.
    void SetState(int state);
    void SetSecondLine(const QString& text);
    void ClearSecondLine();
    void ShowSelection(uint32_t start, uint32_t end, uint32_t rate);
    void ShowPlayPosition();
    void Clear();

    // While the position slider is dragged: where a release would play from ("Play from
    // 00:00:05.000"); empty otherwise or without a wave.
    QString DragTimeText() const;

    QAbstractButton* Button(uint32_t command) const;
    QPushButton* SetButton() const { return set_; }
    QComboBox* SpeedBox() const { return speed_; }
    BarSlider* PositionSlider() const { return position_; }
    BarSlider* VolumeSlider() const { return volume_; }
    PlayStateIndicator* Indicator() const { return indicator_; }
    TimeDisplay* StartDisplay() const { return start_; }
    TimeDisplay* EndDisplay() const { return end_; }
    TimeDisplay* LengthDisplay() const { return length_; }

  private:
    void Build();
    void PositionScrolled(int code);
    void SpeedChosen(const QString& text);

    PlayBarModel model_;
    std::function<void(uint32_t)> runner_;
    std::map<uint32_t, QAbstractButton*> buttons_;
    QPushButton* set_ = nullptr;
    QComboBox* speed_ = nullptr;
    BarSlider* position_ = nullptr;
    BarSlider* volume_ = nullptr;
    PlayStateIndicator* indicator_ = nullptr;
    TimeDisplay* start_ = nullptr;
    TimeDisplay* end_ = nullptr;
    TimeDisplay* length_ = nullptr;
};

}  // namespace orvando
