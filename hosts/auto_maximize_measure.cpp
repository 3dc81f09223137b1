/*
 * Runs the averaging plug-in and hands its result to a new effect, which the caller then owns.
 */
#include "hosts/auto_maximize_measure.h"

#include "hosts/analysis_commands.h"
#include "hosts/analysis_runner.h"

namespace orvando {

std::unique_ptr<AutoMaximizeEffect> MeasureForAutoMaximize(WaveStore& store,
                                                           const AnalysisJobs& jobs) {
    AnalysisRunner runner(store);
    const AnalysisRunner::Outcome average = runner.LoadAndRun(kFitMeanPlugin, true, jobs);
    if (average.status != AnalysisRunner::Status::Completed) return nullptr;
    auto effect = std::make_unique<AutoMaximizeEffect>();
    // AllowedLevelDb subtracts this from the knob: average -20, knob -12 allow 8 dB.
    effect->measuredAverage = average.result;
    return effect;
}

}  // namespace orvando
