/* Overpress: the compressor's gain ramp, computed on the undelayed input, applied to the
 * input of one attack time earlier, so the gain is down before a loud passage comes out. */
#include <stddef.h>

#include "plugins/effects/compressor/gain_machine.h"
#include "sdk/kfx_plugin.h"

enum { kParamCount = 5 };

static const char* const kEnglishNames[kParamCount] = {"Threshold", "Ratio", "Attack", "Release",
                                                       "Volume"};
static const char* const kJapaneseNames[kParamCount] = {"ｽﾚｯｼｮﾙﾄﾞ", "ﾚｼｵ", "ｱﾀｯｸ", "ﾘﾘｰｽ",
                                                        "ﾎﾞﾘｭｰﾑ"};
static const int32_t kTypes[kParamCount] = {21, 1, 5, 8, 2};

static const double kOwnWeight = 0.65;
static const double kOtherWeight = 0.35;

/* All zero at load. Init empties the signal lines but keeps the detector memories. */
static KfxOption option;
static double params[kParamCount];
static GainShape shape;
static GainMachine machines[2];
static DelayLine signalLines[2];

/* Every parameter change returns both machines to idle at gain 1.0; the lines keep their
 * contents and index. */
static void Recompute(void) {
    /* The look-ahead is the attack, and the lines hold no more than 100 ms at 44100 Hz. */
    GainShapeSet(&shape, &option, params[0], params[1], params[2], kDelayEntries, params[3],
                 params[4]);
    for (int c = 0; c < 2; ++c) {
        GainMachineReset(&machines[c]);
        signalLines[c].length = shape.attack;
    }
}

#include "plugins/effects/kfx_v1_exports.h"

KFX_EXPORT const char* GetKfxName(void) {
    return "Minus Compressor";
}

KFX_EXPORT void Init(void) {
    for (int c = 0; c < 2; ++c)
        DelayLineFill(&signalLines[c], 0.0, kDelayEntries);
    Recompute();
}

KFX_EXPORT void Proceed(double* frame) {
    double linked[2];
    GainMachinesLinked(machines, &shape, frame, kOwnWeight, kOtherWeight, linked);
    for (int c = 0; c < 2; ++c) {
        /* With a length of 0 the line gives the input of the previous frame. A product with
         * 1.0 is the value itself, so a gain of 1.0 needs no test. */
        frame[c] = DelayLineSwap(&signalLines[c], frame[c]) * linked[c] * shape.outputGain;
    }
}
