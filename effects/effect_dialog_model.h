#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/folders.h"
#include "effects/knob_settings.h"

namespace orvando {

class FrameEffect;
class Poster;
class Profile;
class WaveFileReader;

// The effect dialog without its window: the knobs of one effect's parameters with their
// remembered angles, the preset library of the effect, auto volume, selection-only, bypass
// and the preview toggle. The window shows it and forwards the user's actions; the document
// builds it, lets a port run it, and closes it.
//
// User-interface thread only. While the preview plays, the playback thread runs the effect
// through the play reader; every ApplyParams here holds the reader's preview lock, which
// the reader holds for a whole block.
class EffectDialogModel {
  public:
    static constexpr const char* kSection = "Effect";
    static constexpr const char* kAutoVolumeKey = "AutoVolume";
    static constexpr const char* kLibHelpKey = "LibHelp";
    static constexpr const char* kCurselKey = "Cursel";
    static constexpr const char* kPresetExtension = ".kpl";
    static constexpr const char* kForeignPreset = "このエフェクタ用のファイルではありません。";
    static constexpr double kWheelStep = -0.015;  // radians per notch, squared with the notches
    static constexpr double kKeyStep = 0.015;
    static constexpr double kShiftFactor = 12.0;
    static constexpr uint32_t kHiddenType = 65535;

    struct Options {
        // False disables preview, "Effect for only selection" and "Auto Volume Ctrl".
        bool allowExtras = true;
        // False clears and disables "Effect for only selection".
        bool allowSelectionOnly = true;
        bool selectionOnly = false;
        // The main window stays usable while the dialog is open (plug-in effects).
        bool enableParent = false;
        // Per parameter index, values offered in a list beside its knob (none when empty).
        std::vector<std::vector<double>> choices;
    };

    // `previewReader` is the play reader the effect is hooked into, or nullptr when the
    // effect has no preview; `poster` receives the preview commands. Not owned.
    EffectDialogModel(FrameEffect& effect, Profile* settings, const Folders& folders,
                      Poster* poster, WaveFileReader* previewReader, const Options& options);

    // The opening steps: the knobs at their remembered angles (clamped), auto volume and
    // help from the settings, the extras' states, the effect's Start, the preset folder
    // created when missing.
    void Open();
    // OK or Cancel alike: every knob's angle to the settings, the knobs applied, the preview
    // stopped.
    void Close();

    std::string Title() const;
    int ParamCount() const;
    // Whether parameter i has a visible knob (its type is not 65535).
    bool KnobShown(int index) const;
    std::string ParamName(int index) const;
    KnobValue& Knob(int index) { return knobs_[size_t(index)]; }
    const KnobValue& Knob(int index) const { return knobs_[size_t(index)]; }

    // A knob was changed: every knob's value to the effect, which takes them (ApplyParams).
    void KnobsChanged();
    // The wheel over knob `index`: `delta` in eighths of a degree as wheels report (120 a
    // notch); twelve times as far with Shift. A roll up (positive) turns the knob down, or up
    // with setting KnobWheelUp. Applies the knobs.
    void Wheel(int index, int delta, bool shift);
    // Values parameter `index` offers to pick besides its knob; empty for most.
    const std::vector<double>& Choices(int index) const;
    // The entry of Choices(index) the parameter delivers now, or −1 when it delivers another
    // value (the knob stands between them).
    int ChosenEntry(int index) const;
    // The list's text of an entry: a sample rate in whole hertz ("44100 Hz"), another value
    // as the knob shows it.
    std::string ChoiceText(int index, int entry) const;
    // Picks an entry: the knob turns towards it, the parameter delivers it exactly (beyond
    // the knob's range too) until the knob turns. Applies the knobs.
    void Choose(int index, int entry);
    // A value handed over without the window (a script): one of the choices is taken as
    // picked, any other as typed into the knob.
    void SetParamValue(int index, double value);
    // Setting Effect/KnobWheelUp: a roll up turns the knob up (right) rather than down.
    static constexpr const char* kWheelUpKey = "KnobWheelUp";
    // The arrow and keypad keys over knob `index`: direction −1 or +1.
    void KeyTurn(int index, int direction, bool shift);

    bool Previewing() const { return previewing_; }
    bool PreviewEnabled() const { return previewReader_ != nullptr && options_.allowExtras; }
    // The preview button or "R": on resets the level meters and loop-plays the selection
    // through the effect; off stops.
    void TogglePreview();
    bool Bypass() const { return bypass_; }
    void ToggleBypass();

    bool AutoVolume() const { return autoVolume_; }
    bool AutoVolumeEnabled() const { return options_.allowExtras; }
    // The check box: written to the settings at once.
    void SetAutoVolume(bool on);
    // A preview block's peak `level` went past full scale: the last parameter's knob turns
    // down when auto volume is on. True when a knob turned.
    bool ClipReport(int64_t level);

    bool SelectionOnly() const { return selectionOnly_; }
    bool SelectionOnlyEnabled() const { return options_.allowExtras && options_.allowSelectionOnly; }
    void SetSelectionOnly(bool on);
    bool EnableParent() const { return options_.enableParent; }

    bool ShowHelp() const { return showHelp_; }
    // The presets' help text: empty until a preset that carries one is loaded.
    const std::string& HelpText() const { return helpText_; }

    // The folder of the effect's presets: home + "Effect/" + the effect's name + "/".
    std::string PresetFolder() const;
    // The list entry chosen when the dialog opens (setting Cursel), −1 for none.
    int InitialPreset() const;
    // A preset file: the effect's name, the angle of each parameter's knob, the help text.
    std::vector<uint8_t> SavePreset() const;
    enum class PresetLoad { kLoaded, kForeignEffect, kBroken };
    // Reads a preset into the knobs (not clamped) and applies them; nothing changes unless
    // the whole file reads and names this effect.
    PresetLoad LoadPreset(const std::vector<uint8_t>& bytes);

  private:
    void ApplyKnobs();
    void Post(uint32_t id);

    FrameEffect& effect_;
    Profile* settings_;
    Folders folders_;
    Poster* poster_;
    WaveFileReader* previewReader_;
    Options options_;
    EffectKnobs knobs_{};
    bool autoVolume_ = true;
    bool showHelp_ = true;
    bool selectionOnly_ = false;
    bool previewing_ = false;
    bool bypass_ = false;
    std::string helpText_;
};

}  // namespace orvando
