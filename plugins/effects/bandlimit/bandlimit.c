/* Bandlimit: both channels through a resonant two-pole low-pass, then a one-pole high-pass,
 * then an output gain. Corner frequencies are fixed for 44100 Hz whatever the wave's rate. */
#include <math.h>
#include <stddef.h>

#include "sdk/kfx_plugin.h"

enum { kParamCount = 4 };

static const char* const kEnglishNames[kParamCount] = {"Lpf Freq", "Lpf Reso", "Hpf Freq",
                                                       "Volume (dB)"};
static const char* const kJapaneseNames[kParamCount] = {"LPF周波数", "LPFﾚｿﾞﾅﾝｽ", "HPF周波数",
                                                        "ﾎﾞﾘｭｰﾑ"};
static const int32_t kTypes[kParamCount] = {5, 5, 0, 2};

static const double kPerSample = 0.000011337868480725624; /* 1 / 88200 */
static const double kBaseOmega = 691.1503837897538;       /* 220 pi: 55 Hz in radians */

typedef struct Channel {
    double y1, y2, xp; /* low-pass: last two outputs, last input */
    double up, hp;     /* high-pass: last scaled input, last output */
} Channel;

/* All zero at load; Init never clears the filter memories, so a preview's tail carries on
 * into the run of the same command. */
static KfxOption option;
static double params[kParamCount];
static Channel channels[2];
static double b0, b1, b2, thetaH, inputScale, outputGain;

/* Truncated toward zero and clamped; NaN takes the lower end. */
static int TruncClamp(double value, int low, int high) {
    if (!(value >= low)) return low;
    if (value > high) return high;
    return (int)value;
}

/* The host always passes 32768; a record never handed over must not divide by zero. */
static double FullScale(void) {
    return option.fullScale > 0 ? option.fullScale : 32768.0;
}

static void Recompute(void) {
    const int lowFreq = TruncClamp(params[0], 1, 100);
    const int resonance = TruncClamp(params[1], 1, 100);
    const int highFreq = TruncClamp(params[2], 0, 100);

    const double h = highFreq / 10.0;
    thetaH = kBaseOmega * pow(2.0, h) * kPerSample;
    inputScale = 0.7 + 0.00125 * h * h * h * h;

    const double theta = kBaseOmega * pow(2.0, lowFreq / 10.0) * kPerSample;
    const double damping = (100 - resonance) * 0.01;
    const double zeta = damping * damping;
    const double s = sqrt(1.0 - zeta * zeta);
    const double r = exp(-zeta * theta / s);
    b1 = 2.0 * r * cos(theta);
    b2 = -exp(-2.0 * zeta * theta / s);
    b0 = 1.0 - b1 - b2; /* unity gain at 0 Hz */

    outputGain = trunc(pow(10.0, params[3] * 0.05) * 32767.0) / FullScale();
}

#include "plugins/effects/kfx_v1_exports.h"

KFX_EXPORT const char* GetKfxName(void) {
    return "Lpf Hpf";
}


KFX_EXPORT void Init(void) {
    Recompute();
}

KFX_EXPORT void Proceed(double* frame) {
    for (int c = 0; c < 2; ++c) {
        Channel* m = &channels[c];
        const double x = frame[c];
        /* The low-pass takes the previous input, not this one. */
        const double y = b1 * m->y1 + b2 * m->y2 + b0 * m->xp;
        m->xp = x;
        m->y2 = m->y1;
        m->y1 = y;

        const double u = inputScale * y;
        const double out = (2.0 * (u - m->up) - (thetaH - 2.0) * m->hp) / (thetaH + 2.0);
        m->up = u;
        m->hp = out;
        frame[c] = out * outputGain;
    }
}
