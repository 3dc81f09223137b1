#include "ops/both_ends_silence.h"

#include <cmath>

#include "core/pipeline/runs.h"
#include "core/store/wave_store.h"
#include "ops/keep_range_stage.h"
#include "ops/both_ends_silence_insert_params.h"
#include "ops/both_ends_silence_insert_stage.h"
#include "ops/both_ends_silence_delete_params.h"
#include "ops/silence_detector.h"

namespace orvando {
namespace {

uint32_t Frames(double seconds, uint32_t rate) {
    const double frames = std::trunc(rate * seconds);
    return frames > 0.0 ? static_cast<uint32_t>(std::fmin(frames, 4294967295.0)) : 0;
}

}  // namespace

bool BothEndsSilenceDelete(WaveStore& store, const BothEndsSilenceDeleteParams& params) {
    const double* v = params.paramValues;
    SilenceDetector detector(v[0], v[1], v[2], v[3]);
    if (!RunAnalysis(store, detector, false)) return false;
    uint32_t start = detector.soundStart, end = detector.soundEnd;
    // No frame after the first loud one rose above the end level: an inverted range would
    // throw the sound away, so keep from its start to the end of the wave.
    if (end < start) end = store.Format().GetLength();
    KeepRangeStage stage(start, end);
    return RunStage(store, stage, 0) && store.AbortFlag().load() == 0;
}

bool BothEndsSilenceInsert(WaveStore& store, const BothEndsSilenceInsertParams& params) {
    const uint32_t rate = store.Format().GetRate();
    BothEndsSilenceInsertStage stage(Frames(params.paramValues[0], rate),
                           Frames(params.paramValues[1], rate));
    return RunStage(store, stage, 0) && store.AbortFlag().load() == 0;
}

}  // namespace orvando
