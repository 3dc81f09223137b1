#pragma once

#include <QDialog>
#include <array>

#include "effects/effect_dialog_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace orvando {

class Knob;
class PresetCombo;
class QtPoster;

// The window of the effect dialog: the preset library, up to ten knobs, the preview, bypass,
// auto volume and selection-only controls over an EffectDialogModel. The model holds every
// rule; the window shows it and forwards what the user does. The model is opened by the
// caller before the window is built and closed after it is gone; it is not owned.
//
// While the window exists it is the poster's Target::EffectDialog, so that the play reader's
// clip reports (cmd::kClipReport) reach it. User-interface thread only.
class EffectDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kKnobPlaces = 10;
    // Dialog units to pixels.
    static constexpr double kUnitX = 1.75;
    static constexpr double kUnitY = 1.6;
    static constexpr const char* kBrokenPreset = "The preset file is broken.";

    EffectDialog(EffectDialogModel& model, QtPoster& poster, QWidget* parent = nullptr);
    ~EffectDialog() override;

    EffectDialogModel& Model() const { return model_; }
    Knob* KnobAt(int index) const { return knobs_[size_t(index)]; }
    // The list of values to pick beside knob `index`, or null when it offers none.
    QComboBox* ChoicesAt(int index) const { return choices_[size_t(index)]; }

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildTop();
    void BuildKnobs();
    void BuildBottom();
    // A preset list entry was read: into the model, or refused with a message.
    bool TakePreset(const std::vector<uint8_t>& bytes);
    void ShowRefusal();
    void RefreshKnobs();
    // The lists beside the knobs show the entry each knob delivers now (none between them).
    void RefreshChoices();
    void ShowHelpText();
    // The knob place `widget` is part of, or −1.
    int KnobOf(const QObject* widget) const;
    // The shown knob under the mouse pointer, or −1.
    int KnobUnderPointer() const;
    // The dialog's keys, on their way to `receiver`; true when one was taken.
    bool HandleKey(QWidget* receiver, QKeyEvent* event);

    EffectDialogModel& model_;
    QtPoster& poster_;
    QLabel* library_ = nullptr;
    PresetCombo* presets_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* bypass_ = nullptr;
    std::array<Knob*, kKnobPlaces> knobs_{};
    std::array<QLabel*, kKnobPlaces> names_{};
    std::array<QComboBox*, kKnobPlaces> choices_{};
    QCheckBox* autoVolume_ = nullptr;
    QPushButton* preview_ = nullptr;
    QCheckBox* selectionOnly_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // How the last preset read ended, for the message when it was refused.
    EffectDialogModel::PresetLoad lastLoad_ = EffectDialogModel::PresetLoad::kLoaded;
};

// Runs the dialog over an opened `model`; true for OK. When the model says the main window
// stays usable, the dialog is shown without modality and this waits in an event loop of its
// own until it is finished; otherwise it runs modally over `parent`.
bool RunEffectDialog(QWidget* parent, QtPoster& poster, EffectDialogModel& model);

}  // namespace orvando
