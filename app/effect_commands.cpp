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
#include "ops/side_silence_params.h"
#include "ops/silence_cut_params.h"

namespace orvando {

int16_t COrvandoDoc::Language() const {
    return int16_t(services_.profile ? services_.profile->GetInt("Kfx", "Language", 1) : 1);
}

void COrvandoDoc::DescribeEffect(FrameEffect& effect, bool waveOption) {
    if (waveOption) {
        effect.option.sampleRate = int32_t(store_.Format().GetRate());
        effect.option.channels = 2;
        effect.option.fullScale = 32768;
    }
    effect.option.language = Language();
    effect.DescribeParams();
    effect.selectionStart = store_.Selection().start;
    effect.selectionEnd = store_.Selection().end;
}

namespace {

// The effect plays in the preview while its dialog is open; nothing plays during the run.
class PreviewHook {
  public:
    PreviewHook(WaveFileReader& reader, FrameEffect& effect, int32_t channel, Poster* reports)
        : reader_(reader) {
        reader_.SetPreviewBypass(false);
        reader_.SetPreview(&effect, channel, reports);
    }
    ~PreviewHook() {
        reader_.SetPreview(nullptr, WaveFileReader::kBoth, nullptr);
        reader_.SetPreviewBypass(false);
    }
    PreviewHook(const PreviewHook&) = delete;
    PreviewHook& operator=(const PreviewHook&) = delete;

  private:
    WaveFileReader& reader_;
};

}  // namespace

bool COrvandoDoc::AskEffectParams(FrameEffect& effect, const EffectDialogModel::Options& options,
                                  bool preview, bool* selectionOnly) {
    std::optional<PreviewHook> hook;
    if (preview)
        hook.emplace(store_.PlayReader(), effect, store_.Selection().channel, services_.poster);
    EffectDialogModel model(effect, services_.profile, services_.folders, services_.poster,
                            preview ? &store_.PlayReader() : nullptr, options);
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
    const bool ok = services_.ui->RunEffectDialog(request);
    // A port with a window changed the model; a scripted one the values it was offered.
    if (ok) {
        for (size_t i = 0; i < request.values.size() && i < offered.values.size(); ++i)
            if (request.values[i] != offered.values[i])
                model.Knob(int(i)).SetValue(request.values[i]);
        if (request.selectionOnly != offered.selectionOnly)
            model.SetSelectionOnly(request.selectionOnly);
    }
    // OK or Cancel, the knobs are remembered and the effect takes their values.
    model.Close();
    *selectionOnly = model.SelectionOnly();
    return ok;
}

void COrvandoDoc::RunEffectCommand(const std::string& file) {
    StopPlayback();
    std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(services_, file);
    if (!holder) return;
    FrameEffect& effect = holder->Effect();
    DescribeEffect(effect, true);
    EffectDialogModel::Options options;
    options.enableParent = true;
    options.selectionOnly = !SelectionEmpty();
    bool selectionOnly = false;
    {
        // From the dialog to the end of the run no other command starts.
        const JobRunner::Hold busy(runner_);
        dialogOpen_.store(1);
        if (AskEffectParams(effect, options, true, &selectionOnly))
            RunEffectJob(effect, ScopeOf(selectionOnly));
    }
    dialogOpen_.store(0);
}

void COrvandoDoc::RunCurrentEffect(FrameEffect& effect) {
    StopPlayback();
    DescribeEffect(effect, true);
    bool selectionOnly = false;
    if (AskEffectParams(effect, EffectDialogModel::Options{}, true, &selectionOnly))
        RunEffectJob(effect, ScopeOf(selectionOnly));
}

void COrvandoDoc::AutoMaximizeCommand() {
    const std::unique_ptr<AutoMaximizeEffect> effect =
        MeasureForAutoMaximize(store_, DocumentJobs());
    if (!effect) return;
    StopPlayback();
    RunCurrentEffect(*effect);
}

bool COrvandoDoc::AskBuiltInParams(FrameEffect& params) {
    StopPlayback();
    DescribeEffect(params, true);
    EffectDialogModel::Options options;
    options.allowExtras = false;
    bool selectionOnly = false;
    return AskEffectParams(params, options, false, &selectionOnly);
}

void COrvandoDoc::SampleRateConvertCommand() {
    // Without its filter plug-in the run would refuse as if nothing had been asked of it.
    if (!RateConvertStage::FilterPluginStarts(services_.folders)) {
        if (services_.ui) services_.ui->ShowMessage(kCannotStartPlugin, UiPort::Icon::Stop);
        return;
    }
    RateConvertParams params;
    if (!AskBuiltInParams(params)) return;
    const auto target = static_cast<uint32_t>(std::trunc(params.paramValues[0]));
    RateConvertStage stage(services_.folders, store_.Format().GetRate(), target);
    RunStageJob(stage, target);
    ResetSelection();
}

void COrvandoDoc::BothEndsSilenceDeleteCommand() {
    SilenceCutParams params;
    if (!AskBuiltInParams(params)) return;
    RunVersionJob([&] { return BothEndsSilenceDelete(store_, params); });
    ResetSelection();
}

void COrvandoDoc::BothEndsSilenceInsertCommand() {
    SideSilenceParams params;
    if (!AskBuiltInParams(params)) return;
    RunVersionJob([&] { return BothEndsSilenceInsert(store_, params); });
}

void COrvandoDoc::RealMix(const std::string& path) {
    StopPlayback();
    RealMixEffect effect;
    // The delay is reckoned at the wave's own rate.
    if (!effect.Open(path, store_.Format().GetRate())) return;
    DescribeEffect(effect, false);
    EffectDialogModel::Options options;
    options.selectionOnly = !SelectionEmpty();
    bool selectionOnly = false;
    if (!AskEffectParams(effect, options, true, &selectionOnly)) return;
    // Real Mix runs over the selection whatever the check box says.
    RunEffectJob(effect, ScopeOf(true));
}

bool COrvandoDoc::RunEffectTableCommand(uint32_t id) {
    if (const std::string* file = effects_.FindEffect(id)) {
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
            RealMix(store_.GetClipboardPath());
            return true;
        default:
            return false;
    }
}

}  // namespace orvando
