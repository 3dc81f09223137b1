#pragma once

#include <memory>

#include "ops/auto_maximize_effect.h"

namespace orvando {

class WaveStore;

// The measuring half of Auto Maximize: Average for Auto Maximize (FitMean.kan) over the whole
// wave with its result shown, then the effect for the dialog, its measured average set. Null
// when the plug-in could not start (the user was told) or the measuring was cancelled: the
// command stops then. Runs on the calling thread.
std::unique_ptr<AutoMaximizeEffect> MeasureForAutoMaximize(WaveStore& store);

}  // namespace orvando
