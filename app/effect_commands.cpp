/*
 * Runs effects and built-in operations that take their settings from a dialog. The usual path is
 * DescribeEffect, which gives the effect its options and selection, then AskEffectParams, which
 * shows the dialog and puts the knob values into the effect, then a document job over the chosen
 * scope. The order matters, because the dialog model is built from the described parameters.
 * Operations that are not frame effects use AskBuiltInParams to fill a parameter object and pass
 * its values to their own stage or function.
 */
#include "app/effect_commands.h"

#include <cmath>
#include <optional>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"
#include "effects/effect_dialog_model.h"
#include "effects/effect_loader.h"
#include "effects/knob_settings.h"
#include "hosts/auto_maximize_measure.h"
#include "ops/both_ends_silence.h"
#include "ops/rate_convert_params.h"
#include "ops/rate_convert_stage.h"
#include "ops/real_mix_effect.h"
#include "ops/both_ends_silence_insert_params.h"
#include "ops/both_ends_silence_delete_params.h"

namespace orvando {

int16_t EffectCommands::Language() const {
    return int16_t(doc_.services_.profile ? doc_.services_.profile->GetInt("Kfx", "Language", 1)
                                          : 1);
}

// With waveOption false the rate, channels and full scale stay as the effect has them. The options
// are set before DescribeParams so that the effect can use them there.
void EffectCommands::DescribeEffect(FrameEffect& effect, bool waveOption) {
    if (waveOption) {
        effect.option.sampleRate = int32_t(doc_.store_.Format().GetRate());
        // Channels and full scale are fixed, whatever the wave's own format; only the rate is
        // taken from it.
        effect.option.channels = 2;
        effect.option.fullScale = 32768;
    }
    effect.option.language = Language();
    effect.DescribeParams();
    effect.selectionStart = doc_.store_.Selection().start;
    effect.selectionEnd = doc_.store_.Selection().end;
}

namespace {

// The effect plays in the preview while its dialog is open; nothing plays during the run.
class PreviewHook {
  public:
    PreviewHook(WaveFileReader& reader, FrameEffect& effect, int32_t channel, Poster* reports)
        : reader_(reader) {
        // A bypass left on earlier is cleared, so the preview starts with the effect heard.
        reader_.SetPreviewBypass(false);
        reader_.SetPreview(&effect, channel, reports);
    }
    // Unhooking in the destructor covers every way out of the dialog, exceptions included, so the
    // reader is not left with a pointer to an effect that may be destroyed next.
    ~PreviewHook() {
        reader_.SetPreview(nullptr, WaveFileReader::kBoth, nullptr);
        reader_.SetPreviewBypass(false);
    }
    // A copy would unhook the effect when it was destroyed, while the first hook was still in use.
    PreviewHook(const PreviewHook&) = delete;
    PreviewHook& operator=(const PreviewHook&) = delete;

  private:
    WaveFileReader& reader_;
};

}  // namespace

// `selectionOnly` must not be null: it is written on Cancel as well, so callers have to go by the
// return value.
bool EffectCommands::AskEffectParams(FrameEffect& effect, const EffectDialogModel::Options& options,
                                     bool preview, bool* selectionOnly) {
    // Declared before the model, the hook is destroyed after it, so the preview stays in place for
    // the model's whole life.
    std::optional<PreviewHook> hook;
    if (preview)
        hook.emplace(doc_.store_.PlayReader(), effect, doc_.store_.Selection().channel,
                     doc_.services_.poster);
    EffectDialogModel model(effect, doc_.services_.profile, doc_.services_.folders,
                            doc_.services_.poster, preview ? &doc_.store_.PlayReader() : nullptr,
                            options);
    // The model is opened before its title, knobs and check box are read into the request.
    model.Open();
    EffectDialogRequest request;
    request.model = &model;
    request.title = model.Title();
    for (int i = 0; i < model.ParamCount(); ++i) {
        request.paramNames.push_back(model.ParamName(i));
        request.values.push_back(model.Knob(i).Value());
    }
    request.selectionOnlyAllowed = model.SelectionOnlyEnabled();
    request.selectionOnly = model.SelectionOnly();
    const EffectDialogRequest offered = request;
    const bool ok = doc_.services_.ui->RunEffectDialog(request);
    // A port with a window changed the model; a scripted one the values it was offered.
    if (ok) {
        // Only values that differ from the offer are written back. If 50 was offered and a window
        // moved the model's knob to 70 without touching the request, 50 equals 50 and the 70
        // stays; a scripted answer of 80 differs and is set. Both sizes are checked because the
        // port may have changed the list.
        for (size_t i = 0; i < request.values.size() && i < offered.values.size(); ++i)
            if (request.values[i] != offered.values[i])
                model.SetParamValue(int(i), request.values[i]);
        if (request.selectionOnly != offered.selectionOnly)
            model.SetSelectionOnly(request.selectionOnly);
    }
    // OK or Cancel, the knobs are remembered and the effect takes their values.
    model.Close();
    *selectionOnly = model.SelectionOnly();
    return ok;
}

void EffectCommands::RunEffectCommand(const std::string& file) {
    doc_.StopPlayback();
    std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(doc_.services_, file);
    if (!holder) return;
    // The effect belongs to the holder, which must therefore outlive both the dialog and the job.
    FrameEffect& effect = holder->Effect();
    DescribeEffect(effect, true);
    EffectDialogModel::Options options;
    options.enableParent = true;
    options.selectionOnly = !doc_.SelectionEmpty();
    bool selectionOnly = false;
    {
        // From the dialog to the end of the run no other command starts.
        const JobRunner::Hold busy(doc_.runner_);
        doc_.dialogOpen_.store(1);
        if (AskEffectParams(effect, options, true, &selectionOnly))
            doc_.RunEffectJob(effect, doc_.ScopeOf(selectionOnly));
    }
    // Cleared after the block, so the flag covers the run as well as the dialog and is dropped
    // only once the hold is released.
    doc_.dialogOpen_.store(0);
}

void EffectCommands::RunCurrentEffect(FrameEffect& effect) {
    doc_.StopPlayback();
    DescribeEffect(effect, true);
    bool selectionOnly = false;
    if (AskEffectParams(effect, EffectDialogModel::Options{}, true, &selectionOnly))
        doc_.RunEffectJob(effect, doc_.ScopeOf(selectionOnly));
}

void EffectCommands::AutoMaximizeCommand() {
    const std::unique_ptr<AutoMaximizeEffect> effect =
        MeasureForAutoMaximize(doc_.store_, DocumentJobs());
    // No effect came out of the measurement, so there is nothing to ask about or run.
    if (!effect) return;
    doc_.StopPlayback();
    RunCurrentEffect(*effect);
}

// `params` only carries values to and from the dialog and is not run as an effect; the caller
// reads it when this returns true. The selection-only answer is dropped.
bool EffectCommands::AskBuiltInParams(FrameEffect& params,
                                      std::vector<std::vector<double>> choices) {
    doc_.StopPlayback();
    DescribeEffect(params, true);
    EffectDialogModel::Options options;
    options.allowExtras = false;
    options.choices = std::move(choices);
    bool selectionOnly = false;
    return AskEffectParams(params, options, false, &selectionOnly);
}

void EffectCommands::SampleRateConvertCommand() {
    // Without its filter plug-in the run would refuse as if nothing had been asked of it.
    if (!RateConvertStage::FilterPluginStarts(doc_.services_.folders)) {
        if (doc_.services_.ui)
            doc_.services_.ui->ShowMessage(kCannotStartPlugin, UiPort::Icon::Stop);
        return;
    }
    RateConvertParams params;
    const auto& rates = RateConvertParams::kStandardRates;
    if (!AskBuiltInParams(params, {std::vector<double>(rates.begin(), rates.end())})) return;
    // The knob holds a double, while the stage needs a whole rate: 44100.9 becomes 44100. Stage
    // and job receive the same number.
    const auto target = static_cast<uint32_t>(std::trunc(params.paramValues[0]));
    RateConvertStage stage(doc_.services_.folders, doc_.store_.Format().GetRate(), target);
    doc_.RunStageJob(stage, target);
    // Positions counted at the old rate no longer mark the same moments: 44100 is one second in at
    // 44100 Hz but half a second at 88200 Hz.
    doc_.ResetSelection();
}

void EffectCommands::BothEndsSilenceDeleteCommand() {
    BothEndsSilenceDeleteParams params;
    if (!AskBuiltInParams(params)) return;
    doc_.RunVersionJob([&] { return BothEndsSilenceDelete(doc_.store_, params); });
    doc_.ResetSelection();
}

void EffectCommands::BothEndsSilenceInsertCommand() {
    BothEndsSilenceInsertParams params;
    if (!AskBuiltInParams(params)) return;
    doc_.RunVersionJob([&] { return BothEndsSilenceInsert(doc_.store_, params); });
}

void EffectCommands::RealMix(const std::string& path) {
    doc_.StopPlayback();
    RealMixEffect effect;
    // The delay is reckoned at the wave's own rate.
    if (!effect.Open(path, doc_.store_.Format().GetRate())) return;
    // The wave options are left out here, since Open has already been given the rate.
    DescribeEffect(effect, false);
    EffectDialogModel::Options options;
    options.selectionOnly = !doc_.SelectionEmpty();
    bool selectionOnly = false;
    if (!AskEffectParams(effect, options, true, &selectionOnly)) return;
    // Real Mix runs over the selection whatever the check box says.
    doc_.RunEffectJob(effect, doc_.ScopeOf(true));
}

bool EffectCommands::RunEffectTableCommand(uint32_t id) {
    // The effect table is searched first, so an id found there takes precedence over the fixed
    // commands below.
    if (const std::string* file = doc_.effects_.FindEffect(id)) {
        RunEffectCommand(*file);
        return true;
    }
    switch (id) {
        case cmdid::kRealFade:
            RunEffectCommand(EffectTable::kRealFadeFile);
            return true;
        case cmdid::kAutoMaximize:
            AutoMaximizeCommand();
            return true;
        case cmdid::kSampleRateConvert:
            SampleRateConvertCommand();
            return true;
        case cmdid::kBothEndsSilenceDelete:
            BothEndsSilenceDeleteCommand();
            return true;
        case cmdid::kBothEndsSilenceInsert:
            BothEndsSilenceInsertCommand();
            return true;
        case cmdid::kRealMix:
            RealMix(doc_.store_.GetClipboardPath());
            return true;
        default:
            // False means the id is not one of these commands. A known command returns true even
            // when the user cancels its dialog or it cannot start.
            return false;
    }
}

}  // namespace orvando
