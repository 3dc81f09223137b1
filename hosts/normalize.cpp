/*
 * Measures first, derives one factor from the peak, then applies it as a second job; each step can
 * end the command early.
 */
#include "hosts/normalize.h"

#include "core/pipeline/runs.h"
#include "core/store/wave_store.h"
#include "hosts/analysis_commands.h"
#include "hosts/analysis_runner.h"
#include "hosts/gain_effect.h"

namespace orvando {

std::optional<double> NormalizeGain(double peak) {
    // Written as a negation so that NaN is turned away along with 0 and negative peaks. A peak at
    // half of full scale gives a factor of 2.
    if (!(peak > 0.0) || peak >= kFullScale) return std::nullopt;
    return kFullScale / peak;
}

bool ApplyNormalizeGain(WaveStore& store, double gain) {
    GainEffect effect(gain);
    RunEffect(store, effect, EffectScope::WholeWave());
    return store.AbortFlag().load() == 0;
}

NormalizeOutcome Normalize(WaveStore& store, const AnalysisJobs& jobs) {
    AnalysisRunner runner(store);
    const AnalysisRunner::Outcome peak = runner.LoadAndRun(kMaxPlugin, false, jobs);
    if (peak.status == AnalysisRunner::Status::NotStarted) return NormalizeOutcome::NotStarted;
    if (peak.status == AnalysisRunner::Status::Cancelled) return NormalizeOutcome::Cancelled;
    const std::optional<double> gain = NormalizeGain(peak.result);
    if (!gain) return NormalizeOutcome::Unchanged;
    bool applied = false;
    // The result goes both to the job runner and into `applied`, which stays false if the job
    // never gets that far.
    jobs.Run([&] { return applied = ApplyNormalizeGain(store, *gain); });
    return applied ? NormalizeOutcome::Applied : NormalizeOutcome::Cancelled;
}

}  // namespace orvando
