/* A version-1 effect plug-in for the host's tests. Compiled once per variant: OMIT_<export>
 * leaves one export out, KFX_VERSION changes what GetKfxVer answers, PARAM_COUNT what
 * GetParamNum answers, NO_OPTIONAL leaves out SetKfxOption and GetKfxJName.
 *
 * Proceed adds parameter 0 to the left sample and puts the number of frames since Init into
 * the right one, so a test sees that frames pass, that values arrive and that Init resets.
 * Every other call is written to a log that TestLog returns. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifndef KFX_VERSION
#define KFX_VERSION 1
#endif
#ifndef PARAM_COUNT
#define PARAM_COUNT 3
#endif

typedef struct {
    int32_t channels;
    int32_t sampleRate;
    int32_t fullScale;
    int16_t language;
    int16_t reserved;
} KfxOption;

static char logText[16384];
static int16_t language;
static double values[16];
static double framesSinceInit;

static void Append(const char* entry) {
    size_t used = strlen(logText);
    if (used + strlen(entry) + 2 < sizeof logText) {
        if (used) strcat(logText, " ");
        strcat(logText, entry);
    }
}

static void Log(const char* format, double a, double b) {
    char entry[128];
    snprintf(entry, sizeof entry, format, a, b);
    Append(entry);
}

const char* TestLog(void) {
    return logText;
}

#ifndef OMIT_GetKfxVer
int32_t GetKfxVer(void) {
    Log("Ver", 0, 0);
    return KFX_VERSION;
}
#endif

#ifndef OMIT_GetKfxName
const char* GetKfxName(void) {
    Log("Name", 0, 0);
    return "Test Effect";
}
#endif

#ifndef NO_OPTIONAL
const char* GetKfxJName(void) {
    Log("JName", 0, 0);
    return "テスト効果";
}

void SetKfxOption(KfxOption* option) {
    char entry[96];
    snprintf(entry, sizeof entry, "Opt(%d,%d,%d,%d)", option->channels, option->sampleRate,
             option->fullScale, option->language);
    Append(entry);
    language = option->language;
}
#endif

#ifndef OMIT_GetParamNum
int32_t GetParamNum(void) {
    Log("Num", 0, 0);
    return PARAM_COUNT;
}
#endif

#ifndef OMIT_GetParamType
int32_t GetParamType(int32_t index) {
    Log("Type%g", index, 0);
    return 20 + index;
}
#endif

#ifndef OMIT_GetParamName
const char* GetParamName(int32_t index) {
    static char nameText[64];
    Log("PName%g", index, 0);
    snprintf(nameText, sizeof nameText, language ? "パラメータ%d" : "Param %d", (int)index);
    return nameText;
}
#endif

#ifndef OMIT_SetParam
void SetParam(double value, int32_t index) {
    Log("Set%g=%g", index, value);
    if (index >= 0 && index < 16) values[index] = value;
}
#endif

#ifndef OMIT_Init
void Init(void) {
    Log("Init", 0, 0);
    framesSinceInit = 0;
}
#endif

#ifndef OMIT_Proceed
void Proceed(double* frame) {
    frame[0] += values[0];
    frame[1] = framesSinceInit;
    framesSinceInit += 1;
}
#endif
