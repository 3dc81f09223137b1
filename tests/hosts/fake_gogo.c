/* An encoder library for gogo.kfm with the faults the real one cannot produce, set through
 * the environment: FAKE_GOGO_FRAMES (the frame total, default 3), FAKE_GOGO_FAIL_AT (the
 * processFrame call, from 1, that returns error 7), FAKE_GOGO_INIT, FAKE_GOGO_DETECT and
 * FAKE_GOGO_END (those calls' results, default 0). Every call appends one line to the file
 * FAKE_GOGO_LOG: "init", "set ITEM VALUE TEXT" (TEXT the pointer's string or "-"), "detect",
 * "get ITEM", "process", "close", "end". Built with FAKE_GOGO_INCOMPLETE it lacks
 * MPGE_getUnitStates. */
#define _POSIX_C_SOURCE 200809L

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static uint32_t processed;

static uint32_t Setting(const char* name, uint32_t fallback) {
    const char* text = getenv(name);
    return text && *text ? (uint32_t)strtoul(text, NULL, 10) : fallback;
}

__attribute__((format(printf, 1, 2))) static void Log(const char* format, ...) {
    const char* path = getenv("FAKE_GOGO_LOG");
    if (!path) return;
    FILE* log = fopen(path, "a");
    if (!log) return;
    va_list args;
    va_start(args, format);
    vfprintf(log, format, args);
    va_end(args);
    fputc('\n', log);
    fclose(log);
}

EXPORT uint32_t MPGE_initializeWork(void) {
    Log("init");
    processed = 0;
    return Setting("FAKE_GOGO_INIT", 0);
}

EXPORT uint32_t MPGE_setConfigure(uint32_t item, uint32_t value, const void* pointer) {
    Log("set %u %u %s", item, value, pointer ? (const char*)pointer : "-");
    return 0;
}

EXPORT uint32_t MPGE_getConfigure(uint32_t item, void* out) {
    Log("get %u", item);
    const uint32_t frames = Setting("FAKE_GOGO_FRAMES", 3);
    if (item == 15 && out) memcpy(out, &frames, sizeof frames);
    return 0;
}

EXPORT uint32_t MPGE_detectConfigure(void) {
    Log("detect");
    return Setting("FAKE_GOGO_DETECT", 0);
}

EXPORT uint32_t MPGE_processFrame(void) {
    Log("process");
    ++processed;
    if (processed == Setting("FAKE_GOGO_FAIL_AT", 0)) return 7;
    const uint32_t frames = Setting("FAKE_GOGO_FRAMES", 3);
    return processed >= frames ? 1 : 0;
}

EXPORT uint32_t MPGE_closeCoder(void) {
    Log("close");
    return 0;
}

EXPORT uint32_t MPGE_endCoder(void) {
    Log("end");
    return Setting("FAKE_GOGO_END", 0);
}

EXPORT uint32_t MPGE_getVersion(uint32_t* code, char* text) {
    if (code) *code = 1;
    if (text) strcpy(text, "fake");
    return 0;
}

#ifndef FAKE_GOGO_INCOMPLETE
EXPORT uint32_t MPGE_getUnitStates(uint32_t* units) {
    if (units) *units = 0;
    return 0;
}
#endif
