#include "ops/dc_adjust.h"

#include "core/pipeline/runs.h"
#include "core/store/wave_store.h"
#include "ops/dc_offset_effect.h"
#include "ops/mean_analyzer.h"

namespace orvando {

bool DcAdjust(WaveStore& store) {
    MeanAnalyzer mean(store.Format().GetLength());
    // A mean of part of the wave would shift it by a wrong amount.
    if (!RunAnalysis(store, mean, false)) return false;
    DcOffsetEffect offset(static_cast<float>(-mean.MeanLeft()),
                          static_cast<float>(-mean.MeanRight()));
    RunEffect(store, offset, EffectScope::WholeWave());
    return store.AbortFlag().load() == 0;
}

}  // namespace orvando
