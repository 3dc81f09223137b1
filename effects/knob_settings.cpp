#include "effects/knob_settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/platform/profile.h"

namespace orvando {
namespace {

constexpr uint32_t kHiddenParam = 65535;

// An angle as the settings hold it.
std::string AngleText(double angle) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", angle);
    return text;
}

// The key of a typed value beside the angle's key "0" … "9".
std::string TypedKey(int index) {
    return "Value" + std::to_string(index);
}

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
        const std::string typed = profile ? profile->GetString(effect.name, TypedKey(i), "") : "";
        if (typed.empty()) continue;
        // Only while the angle is still the one the value turned the knob to: an angle written
        // since by other means is the user's newer choice.
        KnobValue exact = knob;
        exact.SetValue(std::strtod(typed.c_str(), nullptr));
        if (exact.Typed() && AngleText(exact.Angle()) == AngleText(knob.Angle())) knob = exact;
    }
    return knobs;
}

void SaveKnobs(Profile* profile, const FrameEffect& effect, const EffectKnobs& knobs) {
    if (!profile) return;
    for (int i = 0; i < effect.paramCount && i < FrameEffect::kMaxParams; ++i) {
        const KnobValue& knob = knobs[size_t(i)];
        profile->WriteString(effect.name, std::to_string(i), AngleText(knob.Angle()));
        // A typed value goes beside its angle, exactly; one left from before is emptied.
        char typed[64] = "";
        if (knob.Typed()) std::snprintf(typed, sizeof typed, "%.17g", *knob.Typed());
        if (typed[0] || !profile->GetString(effect.name, TypedKey(i), "").empty())
            profile->WriteString(effect.name, TypedKey(i), typed);
    }
}

void ApplyKnobs(FrameEffect& effect, const EffectKnobs& knobs) {
    for (int i = 0; i < effect.paramCount && i < FrameEffect::kMaxParams; ++i)
        effect.paramValues[i] = knobs[size_t(i)].Value();
    effect.ApplyParams();
}

}  // namespace orvando
