#include <cmath>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"
#include "effects/effect_loader.h"
#include "effects/knob_settings.h"
#include "hosts/analysis_commands.h"
#include "ops/auto_maximize_effect.h"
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

bool COrvandoDoc::AskEffectParams(FrameEffect& effect, bool allowExtras, bool* selectionOnly) {
    EffectKnobs knobs = LoadKnobs(services_.profile, effect);
    effect.Start();
    EffectDialogRequest request;
    request.title = effect.japaneseName.empty() ? effect.name : effect.japaneseName;
    for (int i = 0; i < effect.paramCount && i < FrameEffect::kMaxParams; ++i) {
        request.paramNames.push_back(effect.params[i].name);
        request.values.push_back(knobs[size_t(i)].Value());
    }
    request.selectionOnlyAllowed = allowExtras;
    request.selectionOnly = allowExtras && *selectionOnly;
    const bool ok = services_.ui->RunEffectDialog(request);
    if (ok) {
        for (size_t i = 0; i < request.values.size(); ++i) knobs[i].SetValue(request.values[i]);
        *selectionOnly = request.selectionOnly;
    }
    // OK or Cancel, the knobs are remembered and the effect takes their values.
    SaveKnobs(services_.profile, effect, knobs);
    ApplyKnobs(effect, knobs);
    return ok;
}

void COrvandoDoc::RunEffectCommand(const std::string& file) {
    StopPlayback();
    std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(services_, file);
    if (!holder) return;
    FrameEffect& effect = holder->Effect();
    DescribeEffect(effect, true);
    bool selectionOnly = !SelectionEmpty();
    busy_.store(1);
    dialogOpen_.store(1);
    if (AskEffectParams(effect, true, &selectionOnly)) RunEffectJob(effect, selectionOnly);
    busy_.store(0);
    dialogOpen_.store(0);
}

void COrvandoDoc::RunCurrentEffect(FrameEffect& effect) {
    StopPlayback();
    DescribeEffect(effect, true);
    bool selectionOnly = false;
    if (AskEffectParams(effect, true, &selectionOnly)) RunEffectJob(effect, selectionOnly);
}

void COrvandoDoc::AutoMaximizeCommand() {
    const auto outcome = RunAnalysisJob(kFitMeanPlugin, true);
    if (outcome.status != AnalysisRunner::Status::Completed) return;
    StopPlayback();
    AutoMaximizeEffect effect;
    effect.measuredAverage = lastAnalysisResult_;
    RunCurrentEffect(effect);
}

bool COrvandoDoc::AskBuiltInParams(FrameEffect& params) {
    StopPlayback();
    DescribeEffect(params, true);
    bool selectionOnly = false;
    return AskEffectParams(params, false, &selectionOnly);
}

void COrvandoDoc::SampleRateConvertCommand() {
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
    bool selectionOnly = !SelectionEmpty();
    if (!AskEffectParams(effect, true, &selectionOnly)) return;
    // Real Mix runs over the selection whatever the check box says.
    RunEffectJob(effect, true);
}

bool COrvandoDoc::RunEffectTableCommand(uint32_t id) {
    if (const std::string* file = effects_.FindEffect(id)) {
        RunEffectCommand(*file);
        return true;
    }
    switch (id) {
    case cmdid::kRealFade: RunEffectCommand(EffectTable::kRealFadeFile); return true;
    case cmdid::kAutoMaximize: AutoMaximizeCommand(); return true;
    case cmdid::kSampleRateConvert: SampleRateConvertCommand(); return true;
    case cmdid::kBothEndsSilenceDelete: BothEndsSilenceDeleteCommand(); return true;
    case cmdid::kBothEndsSilenceInsert: BothEndsSilenceInsertCommand(); return true;
    case cmdid::kRealMix: RealMix(store_.GetClipboardPath()); return true;
    default: return false;
    }
}

}  // namespace orvando
