#pragma once

#include <cstdint>
#include <string>

#include "effects/effect_dialog_model.h"
#include "hosts/analysis_runner.h"

namespace orvando {

class COrvandoDoc;
class FrameEffect;

// The effect commands of the document: the plug-in effects of the effect table, the built-in
// effects with their dialog, and the analysis and level commands.
class EffectCommands {
  public:
    explicit EffectCommands(COrvandoDoc& doc) : doc_(doc) {}
    EffectCommands(const EffectCommands&) = delete;
    EffectCommands& operator=(const EffectCommands&) = delete;

    // The commands of the effect table and the analysis and level commands; false when `id`
    // is none of them.
    bool RunTableCommand(uint32_t id);
    // One analysis plug-in over the wave as a job; NotStarted when it cannot start (the
    // user is told).
    AnalysisRunner::Outcome RunAnalysisJob(const std::string& plugin, bool showResult);
    // The analysis commands' jobs run as the document's jobs, keeping the measured result.
    AnalysisJobs DocumentJobs();

    // Effects with their dialog. The effect takes the wave's format (or, with waveOption
    // false, only the language) and describes its parameters.
    void DescribeEffect(FrameEffect& effect, bool waveOption);
    int16_t Language() const;
    // The effect dialog on the remembered knobs; on OK the values and the selection-only
    // choice are taken. The knobs are remembered either way. With `preview` the effect is
    // hooked into the play reader while the dialog is open.
    bool AskEffectParams(FrameEffect& effect, const EffectDialogModel::Options& options,
                         bool preview, bool* selectionOnly);
    // The dialog of a built-in operation's parameters, without preview or selection-only.
    bool AskBuiltInParams(FrameEffect& params, std::vector<std::vector<double>> choices = {});
    // An effect plug-in of Kfx/: loaded, asked for, run.
    void RunEffectCommand(const std::string& file);
    // A built-in effect the caller made, asked for and run.
    void RunCurrentEffect(FrameEffect& effect);
    bool RunEffectTableCommand(uint32_t id);
    void AutoMaximizeCommand();
    void SampleRateConvertCommand();
    void BothEndsSilenceDeleteCommand();
    void BothEndsSilenceInsertCommand();
    void RealMix(const std::string& path);

  private:
    COrvandoDoc& doc_;
};

}  // namespace orvando
