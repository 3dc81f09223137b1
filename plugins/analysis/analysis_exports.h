#pragma once

#include <cstdint>

#include "sdk/analyzer.h"

// The two exports of an analysis plug-in, handing out its one static analyser.
#define ORVANDO_ANALYSIS_EXPORTS(instance)                                            \
    extern "C" __attribute__((visibility("default"))) orvando::Analyzer* GetAnaly() { \
        return &(instance);                                                           \
    }                                                                                 \
    extern "C" __attribute__((visibility("default"))) int32_t GetKanVer() {           \
        return 1;                                                                     \
    }
