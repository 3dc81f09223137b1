#pragma once

#include <optional>

#include "hosts/analysis_runner.h"

namespace orvando {

class WaveStore;

// Normalize: the peak of the whole wave is measured with Max.kan (no result shown), then the
// whole wave is scaled so that the peak reaches full scale: two jobs in turn, run as `jobs`
// says.
enum class NormalizeOutcome {
    NotStarted,  // Max.kan could not start (the user was told)
    Cancelled,   // measuring or scaling was cancelled or failed: the wave is unchanged
    Unchanged,   // already at full scale, or silent: nothing to do, no version made
    Applied,     // a new version holds the scaled wave
};

// The factor that brings a linear `peak` to full scale; none when the peak reaches full scale
// already, or is 0 (silence has no level to raise).
std::optional<double> NormalizeGain(double peak);

// The scaling job: `gain` over the whole wave whatever is selected, as the peak was measured
// there. False when the run was cancelled or failed.
bool ApplyNormalizeGain(WaveStore& store, double gain);

NormalizeOutcome Normalize(WaveStore& store, const AnalysisJobs& jobs = AnalysisJobs());

}  // namespace orvando
