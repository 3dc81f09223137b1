/*
 * Holds one effect's knobs while its dialog is open and carries their values to the effect, the
 * settings and preset bytes. Open must come first, since it fills the knobs and starts the effect;
 * Close stores the angles and stops playback. Wheel, key, list, clip and preset changes alter the
 * knobs first and then go through ApplyKnobs, which takes the lock shared with the playback
 * thread. Playback itself is requested by commands posted to the main window.
 */
#include "effects/effect_dialog_model.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "core/platform/archive.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/wave/wave_file_reader.h"
#include "sdk/frame_effect.h"

namespace orvando {
// The folders and options are copied, but the effect, settings, poster and reader are kept by
// reference or pointer and must outlive the model. Settings, poster and reader may be null.
EffectDialogModel::EffectDialogModel(FrameEffect& effect, Profile* settings, const Folders& folders,
                                     Poster* poster, WaveFileReader* previewReader,
                                     const Options& options)
    : effect_(effect),
      settings_(settings),
      folders_(folders),
      poster_(poster),
      previewReader_(previewReader),
      options_(options) {}

// Without settings, auto volume and help both start on. The knobs are loaded here but not yet
// applied to the effect.
void EffectDialogModel::Open() {
    knobs_ = LoadKnobs(settings_, effect_);
    autoVolume_ = !settings_ || settings_->GetInt(kSection, kAutoVolumeKey, 1) != 0;
    showHelp_ = !settings_ || settings_->GetInt(kSection, kLibHelpKey, 1) != 0;
    selectionOnly_ = options_.selectionOnly && SelectionOnlyEnabled();
    previewing_ = false;
    bypass_ = false;
    helpText_.clear();
    // A remembered angle delivers a value only near a listed one (44,099.99 for 44,100):
    // the listed value is what was picked.
    for (int i = 0; i < ParamCount(); ++i) {
        // Taken once before the loop, so a pick does not alter what later choices are compared
        // with.
        const double value = knobs_[size_t(i)].Value();
        for (double choice : Choices(i))
            if (std::abs(value - choice) < 0.5) knobs_[size_t(i)].Choose(choice);
    }
    effect_.Start();
    // With the error code given, a folder that cannot be created does not throw and the dialog
    // still opens.
    std::error_code ec;
    std::filesystem::create_directories(PresetFolder(), ec);
}

void EffectDialogModel::Close() {
    SaveKnobs(settings_, effect_, knobs_);
    ApplyKnobs();
    previewing_ = false;
    Post(cmd::kStopPlay);
}

std::string EffectDialogModel::Title() const {
    return effect_.japaneseName.empty() ? effect_.name : effect_.japaneseName;
}

// The clamp keeps loops within the fixed-size knob and parameter arrays, whatever count the effect
// reports.
int EffectDialogModel::ParamCount() const {
    return std::clamp<int>(effect_.paramCount, 0, FrameEffect::kMaxParams);
}

bool EffectDialogModel::KnobShown(int index) const {
    return index >= 0 && index < ParamCount() && effect_.params[index].type != kHiddenType;
}

std::string EffectDialogModel::ParamName(int index) const {
    return index >= 0 && index < ParamCount() ? effect_.params[index].name : std::string();
}

void EffectDialogModel::ApplyKnobs() {
    // The playback thread may be running this effect over a preview block.
    std::unique_lock<std::mutex> lock;
    // Without a reader the lock stays empty and nothing is locked.
    if (previewReader_) lock = std::unique_lock<std::mutex>(previewReader_->PreviewLock());
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments.
    orvando::ApplyKnobs(effect_, knobs_);
}

void EffectDialogModel::KnobsChanged() {
    ApplyKnobs();
}

void EffectDialogModel::Wheel(int index, int delta, bool shift) {
    if (ParamCount() == 0 || index < 0 || index >= ParamCount()) return;
    const double notches = delta / 120.0;
    // Other programs' knobs follow the wheel: up is more.
    const bool upTurnsUp = settings_ && settings_->GetInt(kSection, kWheelUpKey, 0) != 0;
    // The distance grows with the square of the roll while abs keeps its sign: two notches up
    // (delta 240) give -0.015 * 2 * 2 = -0.06 radians, or -0.72 with Shift.
    knobs_[size_t(index)].Turn((upTurnsUp ? -kWheelStep : kWheelStep) * notches *
                               std::abs(notches) * (shift ? kShiftFactor : 1.0));
    ApplyKnobs();
}

const std::vector<double>& EffectDialogModel::Choices(int index) const {
    static const std::vector<double> none;
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= options_.choices.size()) return none;
    return options_.choices[size_t(index)];
}

int EffectDialogModel::ChosenEntry(int index) const {
    if (index < 0 || index >= ParamCount()) return -1;
    const std::vector<double>& choices = Choices(index);
    // Exact comparison works because a picked knob delivers the listed value itself.
    const auto found = std::find(choices.begin(), choices.end(), knobs_[size_t(index)].Value());
    return found == choices.end() ? -1 : int(found - choices.begin());
}

std::string EffectDialogModel::ChoiceText(int index, int entry) const {
    if (index < 0 || index >= ParamCount() || entry < 0 || size_t(entry) >= Choices(index).size())
        return std::string();
    const double value = Choices(index)[size_t(entry)];
    const uint32_t type = knobs_[size_t(index)].Type();
    if (type == param_type::kSampleRate)
        return std::to_string(static_cast<int64_t>(std::trunc(value))) + " Hz";
    return KnobValue::FormatValue(type, value, false);
}

void EffectDialogModel::Choose(int index, int entry) {
    if (index < 0 || index >= ParamCount() || entry < 0 || size_t(entry) >= Choices(index).size())
        return;
    knobs_[size_t(index)].Choose(Choices(index)[size_t(entry)]);
    ApplyKnobs();
}

// Changes the knob only; the effect gets the value at the next ApplyKnobs, for example through
// KnobsChanged.
void EffectDialogModel::SetParamValue(int index, double value) {
    if (index < 0 || index >= ParamCount()) return;
    const std::vector<double>& choices = Choices(index);
    const auto found = std::find(choices.begin(), choices.end(), value);
    if (found != choices.end())
        knobs_[size_t(index)].Choose(value);
    else
        knobs_[size_t(index)].SetValue(value);
}

void EffectDialogModel::KeyTurn(int index, int direction, bool shift) {
    if (index < 0 || index >= ParamCount()) return;
    knobs_[size_t(index)].Turn(kKeyStep * (direction < 0 ? -1 : 1) * (shift ? kShiftFactor : 1.0));
    ApplyKnobs();
}

void EffectDialogModel::Post(uint32_t id) {
    if (poster_) poster_->Post(Target::MainWindow, id, 0);
}

void EffectDialogModel::TogglePreview() {
    if (!PreviewEnabled()) return;
    previewing_ = !previewing_;
    if (previewing_) {
        // The effect takes the current knobs before playback is requested, so the first block
        // already uses them.
        ApplyKnobs();
        Post(cmdid::kResetMeters);
        Post(cmd::kLoopPlaySelection);
    } else {
        Post(cmd::kStopPlay);
    }
}

void EffectDialogModel::ToggleBypass() {
    bypass_ = !bypass_;
    if (previewReader_) previewReader_->SetPreviewBypass(bypass_);
}

void EffectDialogModel::SetAutoVolume(bool on) {
    autoVolume_ = on;
    if (settings_) settings_->WriteInt(kSection, kAutoVolumeKey, on ? 1 : 0);
}

bool EffectDialogModel::ClipReport(int64_t level) {
    if (!autoVolume_ || ParamCount() == 0 || level <= 0) return false;
    // Full scale is 32768: a peak of 65536 turns the last knob by -0.0576 - 0.9 * 0.301, about
    // -0.33 radians, and a peak just at full scale by -0.0576.
    knobs_[size_t(ParamCount() - 1)].Turn(-0.0576 - 0.9 * std::log10(double(level) / 32768.0));
    ApplyKnobs();
    return true;
}

void EffectDialogModel::SetSelectionOnly(bool on) {
    selectionOnly_ = on && SelectionOnlyEnabled();
}

std::string EffectDialogModel::PresetFolder() const {
    return folders_.InHome("Effect/" + effect_.name + "/");
}

int EffectDialogModel::InitialPreset() const {
    // The section is the effect's own name, so the remembered entry is separate for effects with
    // different names.
    return settings_ ? settings_->GetInt(effect_.name, kCurselKey, -1) : -1;
}

// The order of the fields is the file format; LoadPreset reads them back in the same order.
std::vector<uint8_t> EffectDialogModel::SavePreset() const {
    ArchiveWriter out;
    out.String(effect_.name);
    for (int i = 0; i < ParamCount(); ++i)
        out.Double(knobs_[size_t(i)].Angle());
    out.String(helpText_);
    return out.Bytes();
}

EffectDialogModel::PresetLoad EffectDialogModel::LoadPreset(const std::vector<uint8_t>& bytes) {
    ArchiveReader in(bytes);
    std::string name;
    if (!in.String(&name)) return PresetLoad::kBroken;
    if (name != effect_.name) return PresetLoad::kForeignEffect;
    // Angles wait in a local array until the whole preset has been read, so a truncated file
    // leaves the knobs and help text as they were.
    double angles[FrameEffect::kMaxParams] = {};
    for (int i = 0; i < ParamCount(); ++i)
        in.Double(&angles[i]);
    std::string help;
    in.String(&help);
    if (!in.Ok()) return PresetLoad::kBroken;
    for (int i = 0; i < ParamCount(); ++i)
        knobs_[size_t(i)].SetStoredAngle(angles[i]);
    helpText_ = help;
    ApplyKnobs();
    return PresetLoad::kLoaded;
}

}  // namespace orvando
