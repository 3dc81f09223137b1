#include "effects/knob_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/platform/profile.h"

namespace orvando {
namespace {

constexpr uint32_t kHiddenParam = 65535;

}  // namespace

EffectKnobs LoadKnobs(const Profile* profile, const FrameEffect& effect) {
    EffectKnobs knobs;
    for (int i = 0; i < effect.paramCount && i < FrameEffect::kMaxParams; ++i) {
        KnobValue& knob = knobs[size_t(i)];
        knob.SetSampleRate(effect.option.sampleRate);
        const uint32_t type = effect.params[i].type;
        if (type == kHiddenParam)
            knob.SetType(param_type::kCustomRange | 100u);  // 0 … 100
        else
            knob.SetType(type);
        const std::string text =
            profile ? profile->GetString(effect.name, std::to_string(i), "0.0") : "0.0";
        knob.SetAngle(std::strtod(text.c_str(), nullptr));
    }
    return knobs;
}

void SaveKnobs(Profile* profile, const FrameEffect& effect, const EffectKnobs& knobs) {
    if (!profile) return;
    for (int i = 0; i < effect.paramCount && i < FrameEffect::kMaxParams; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", knobs[size_t(i)].Angle());
        profile->WriteString(effect.name, std::to_string(i), text);
    }
}

void ApplyKnobs(FrameEffect& effect, const EffectKnobs& knobs) {
    for (int i = 0; i < effect.paramCount && i < FrameEffect::kMaxParams; ++i)
        effect.paramValues[i] = knobs[size_t(i)].Value();
    effect.ApplyParams();
}

}  // namespace orvando
