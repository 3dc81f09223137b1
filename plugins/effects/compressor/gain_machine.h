/* The level detector and the attack/hold/release machine of one channel, shared by the
 * Compressor and Overpress plug-ins. The gain moves along straight ramps between 1.0 and
 * one reduced gain; it does not follow a ratio curve sample by sample. */
#ifndef ORVANDO_PLUGINS_GAIN_MACHINE_H
#define ORVANDO_PLUGINS_GAIN_MACHINE_H

#include <math.h>
#include <stdint.h>

#include "sdk/kfx_plugin.h"

enum { kGainIdle = 0, kGainAttack = 1, kGainHold = 2, kGainRelease = 3 };

/* 100 ms at the 44100 Hz the host passes: the longest delay either plug-in keeps. */
enum { kDelayEntries = 4410 };

static const double kDetectorSmoothing = 32.0 / (220.0 + 32.0);
static const double kHoldDecay = 0.995;

/* Values derived from the parameters. */
typedef struct GainShape {
    double threshold;  /* level above which the gain is reduced */
    double reduced;    /* the gain the ratio gives a full-scale signal */
    int32_t attack;    /* frames of the ramp down */
    int32_t release;   /* frames of the ramp up */
    double outputGain; /* the output volume */
    /* The reciprocals of the two lengths (0 for a length of 0, which no ramp uses): a ramp
     * multiplies by them, as a division in every frame of a ramp would keep the divider
     * busy for longer than the rest of the frame takes. */
    double attackScale, releaseScale;
} GainShape;

typedef struct GainMachine {
    double memory; /* detector smoother; kept by Init */
    double held;   /* the last smoothed level, decaying peak source; kept by Init */
    int state;
    int32_t count;
    double start; /* gain where the current ramp began */
    double gain;
} GainMachine;

/* A delay line of up to kDelayEntries values, read and written at one index. */
typedef struct DelayLine {
    double entries[kDelayEntries];
    int32_t index;
    int32_t length;
} DelayLine;

/* The host always passes 32768; a record never handed over must not divide by zero. */
static inline double GainFullScale(const KfxOption* option) {
    return option->fullScale > 0 ? option->fullScale : 32768.0;
}

/* Frames in `ms` milliseconds, truncated toward zero, within 0 .. limit; NaN gives 0. */
static inline int32_t GainFrames(const KfxOption* option, double ms, int32_t limit) {
    const double frames = option->sampleRate * ms * 0.001;
    if (!(frames >= 0.0)) return 0;
    if (frames >= limit) return limit;
    return (int32_t)frames;
}

/* The output volume: 0 dB is 32767 / fullScale. */
static inline double GainOutput(const KfxOption* option, double db) {
    return trunc(pow(10.0, db * 0.05) * 32767.0) / GainFullScale(option);
}

static inline void GainShapeSet(GainShape* shape, const KfxOption* option, double thresholdDb,
                                double ratio, double attackMs, int32_t attackLimit,
                                double releaseMs, double volumeDb) {
    const double fs = GainFullScale(option);
    shape->threshold = pow(10.0, thresholdDb * 0.05) * fs;
    shape->reduced = trunc(pow(10.0, (thresholdDb / ratio) * (ratio - 1.0) * 0.05) * fs) / fs;
    shape->attack = GainFrames(option, attackMs, attackLimit);
    shape->release = GainFrames(option, releaseMs, INT32_MAX - 1);
    shape->outputGain = GainOutput(option, volumeDb);
    shape->attackScale = shape->attack > 0 ? 1.0 / shape->attack : 0.0;
    shape->releaseScale = shape->release > 0 ? 1.0 / shape->release : 0.0;
}

static inline void GainMachineReset(GainMachine* m) {
    m->state = kGainIdle;
    m->gain = 1.0;
    m->count = 0;
}

/* The smoothed level this frame acts on: one frame behind the input. */
static inline double GainMachineLevel(GainMachine* m, double x) {
    const double held = kHoldDecay * m->held;
    const double ax = fabs(x);
    const double peak = ax > held ? ax : held;
    const double level = kDetectorSmoothing * m->memory;
    m->memory = m->memory - kDetectorSmoothing * m->memory + peak;
    m->held = level;
    return level;
}

/* Moves the machine on by one frame and returns the channel's gain. */
static inline double GainMachineStep(GainMachine* m, const GainShape* shape, double level) {
    const int above = level > shape->threshold;
    /* Most frames hold the reduced gain or rest at 1.0: neither moves the machine, so they
     * skip the steps below. */
    if (m->state == kGainHold && above) return m->gain = shape->reduced;
    if (m->state == kGainIdle && !above) return m->gain = 1.0;
    if ((m->state == kGainIdle || m->state == kGainRelease) && above) {
        m->state = kGainAttack;
        m->start = m->gain;
        m->count = 0;
    }
    if (m->state == kGainAttack) {
        if (m->count >= shape->attack) m->state = kGainHold;
        ++m->count;
    }
    if ((m->state == kGainAttack || m->state == kGainHold) && !above) {
        m->state = kGainRelease;
        m->start = m->gain;
        m->count = 0;
    }
    if (m->state == kGainRelease) {
        if (m->count >= shape->release) m->state = kGainIdle;
        ++m->count;
    }

    /* A ramp state of zero length has moved on above. */
    switch (m->state) {
        case kGainAttack:
            m->gain = ((double)(shape->attack - m->count) * m->start +
                       (double)m->count * shape->reduced) *
                      shape->attackScale;
            break;
        case kGainHold:
            m->gain = shape->reduced;
            break;
        case kGainRelease:
            m->gain =
                ((double)(shape->release - m->count) * m->start + m->count) * shape->releaseScale;
            break;
        default:
            m->gain = 1.0;
            break;
    }
    return m->gain;
}

/* Both channels' gains for one frame, each mixed with the other's by the link weights. */
static inline void GainMachinesLinked(GainMachine machines[2], const GainShape* shape,
                                      const double* frame, double own, double other,
                                      double linked[2]) {
    double gains[2];
    for (int c = 0; c < 2; ++c)
        gains[c] = GainMachineStep(&machines[c], shape, GainMachineLevel(&machines[c], frame[c]));
    linked[0] = own * gains[0] + other * gains[1];
    linked[1] = own * gains[1] + other * gains[0];
}

/* Returns the entry at the index, stores `value` there and moves on. The index wraps at the
 * length, and also when a shorter length has been set while it stood further on. */
static inline double DelayLineSwap(DelayLine* line, double value) {
    const double out = line->entries[line->index];
    line->entries[line->index] = value;
    if (++line->index >= line->length) line->index = 0;
    return out;
}

/* (Re)creates the line: every entry `fill`, index 0. */
static inline void DelayLineFill(DelayLine* line, double fill, int32_t length) {
    for (int i = 0; i < kDelayEntries; ++i)
        line->entries[i] = fill;
    line->index = 0;
    line->length = length;
}

#endif /* ORVANDO_PLUGINS_GAIN_MACHINE_H */
