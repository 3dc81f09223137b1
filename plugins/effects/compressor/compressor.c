/* Compressor: each channel's gain ramps down to the reduced gain while its smoothed level
 * stays above the threshold; the gains can be linked across channels and applied later
 * than they are computed (post load). */
#include <stddef.h>

#include "plugins/effects/compressor/gain_machine.h"
#include "sdk/kfx_plugin.h"

enum { kParamCount = 7 };

static const char* const kEnglishNames[kParamCount] = {
    "Threshold", "Ratio", "Attack", "Release", "Stereo Link", "Post Load", "Volume (dB)"};
static const char* const kJapaneseNames[kParamCount] = {"ｽﾚｯｼｮﾙﾄﾞ", "ﾚｼｵ",    "ｱﾀｯｸ",  "ﾘﾘｰｽ",
                                                        "ｽﾃﾚｵﾘﾝｸ",  "後読み", "ﾎﾞﾘｭｰﾑ"};
static const int32_t kTypes[kParamCount] = {21, 1, 0, 8, 6, 0, 2};

/* All zero at load. Init keeps the detector memories, so they carry over from the preview
 * into the run of the same command. */
static KfxOption option;
static double params[kParamCount];
static GainShape shape;
static double ownWeight, otherWeight;
static int32_t postLoad;
static GainMachine machines[2];
static DelayLine gainLines[2];

/* Every parameter change returns both machines to idle at gain 1.0. */
static void Recompute(void) {
    GainShapeSet(&shape, &option, params[0], params[1], params[2], INT32_MAX - 1, params[3],
                 params[6]);
    ownWeight = (100.0 - params[4]) * 0.01;
    otherWeight = 1.0 - ownWeight;
    /* The gain lines hold 100 ms at 44100 Hz; a longer post load is held to that. */
    postLoad = GainFrames(&option, params[5], kDelayEntries);
    for (int c = 0; c < 2; ++c) {
        machines[c].state = kGainIdle;
        machines[c].gain = 1.0;
        if (postLoad > 0) gainLines[c].length = postLoad;
    }
}

#include "plugins/effects/kfx_v1_exports.h"

KFX_EXPORT const char* GetKfxName(void) {
    return "Compressor";
}

KFX_EXPORT void Init(void) {
    for (int c = 0; c < 2; ++c) {
        machines[c].count = 0;
        DelayLineFill(&gainLines[c], 1.0, kDelayEntries);
    }
    Recompute();
}

/* One frame through both channels: the one code behind both exports, so that a block gives
 * exactly what its frames one by one give. */
static inline void CompressFrame(GainMachine m[2], const GainShape* s, double frame[2]) {
    double linked[2];
    GainMachinesLinked(m, s, frame, ownWeight, otherWeight, linked);
    for (int c = 0; c < 2; ++c) {
        const double gain = postLoad > 0 ? DelayLineSwap(&gainLines[c], linked[c]) : linked[c];
        /* A product with 1.0 is the value itself, so a gain of 1.0 needs no test. */
        frame[c] = frame[c] * gain * s->outputGain;
    }
}

KFX_EXPORT void Proceed(double* frame) {
    CompressFrame(machines, &shape, frame);
}

/* The machines are copied for the block: as locals they stay in registers from frame to
 * frame, where Proceed loads and stores them through static storage every time, and that
 * store and load would lie on the detector's chain from one frame to the next. */
KFX_EXPORT void ProceedFrames(float* frames, int32_t count) {
    GainMachine m[2] = {machines[0], machines[1]};
    const GainShape s = shape;
    for (int32_t i = 0; i < count; ++i) {
        double frame[2] = {frames[2 * i], frames[2 * i + 1]};
        CompressFrame(m, &s, frame);
        frames[2 * i] = (float)frame[0];
        frames[2 * i + 1] = (float)frame[1];
    }
    machines[0] = m[0];
    machines[1] = m[1];
}
