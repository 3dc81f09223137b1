#pragma once

#include <memory>

#include "hosts/analysis_runner.h"
#include "ops/auto_maximize_effect.h"

namespace orvando {

class WaveStore;

// The measuring half of Auto Maximize: Average for Auto Maximize (FitMean.kan) over the whole
// wave with its result shown, then the effect for the dialog, its measured average set. Null
// when the plug-in could not start (the user was told) or the measuring was cancelled: the
// command stops then. The measuring runs as a job of `jobs`.
std::unique_ptr<AutoMaximizeEffect> MeasureForAutoMaximize(
    WaveStore& store, const AnalysisJobs& jobs = AnalysisJobs());

}  // namespace orvando
