#pragma once

#include <cstdint>

#include "sdk/kfx_option.h"

namespace orvando {

class FrameEffect;

// The exports of an effect plug-in, looked up by name with C linkage. Version 1 exports the
// plain functions (ProceedFrames optionally); version 2 exports GetKfxVer returning 2 and
// GetEffect.
extern "C" {
using GetKfxVerFunction = int32_t (*)();
using GetKfxNameFunction = const char* (*)();
using GetKfxJNameFunction = const char* (*)();
using SetKfxOptionFunction = void (*)(KfxOption*);
using GetParamNumFunction = int32_t (*)();
using GetParamTypeFunction = int32_t (*)(int32_t index);
using GetParamNameFunction = const char* (*)(int32_t index);
using SetParamFunction = void (*)(double value, int32_t index);
using InitFunction = void (*)();
using ProceedFunction = void (*)(double* frame);
using ProceedFramesFunction = void (*)(float* frames, int32_t count);
using GetEffectFunction = FrameEffect* (*)();
}

}  // namespace orvando
