#pragma once

#include <array>

#include "effects/knob_value.h"
#include "sdk/frame_effect.h"

namespace orvando {

class Profile;

// The knobs of an effect's dialog as the settings remember them: one angle per parameter,
// in the section named by the effect's `name`, keys "0" to "9", written with "%f"; a knob
// that delivers a typed value also keeps that value, exactly, under "Value0" to "Value9".
// Until the dialog's own model comes, this is the part of it the document needs to run an
// effect with the values the user last chose.
using EffectKnobs = std::array<KnobValue, FrameEffect::kMaxParams>;

// The knobs of `effect`'s parameters (after DescribeParams) at their remembered angles,
// clamped to the knob's turn, with their typed values where the angle is still the one the
// value gave; a parameter of type 65535 gets a hidden knob of 0 … 100.
EffectKnobs LoadKnobs(const Profile* profile, const FrameEffect& effect);
// Writes the angle (and the typed value, if any) of every parameter's knob.
void SaveKnobs(Profile* profile, const FrameEffect& effect, const EffectKnobs& knobs);
// Hands the knobs' values to the effect and lets it take them (ApplyParams).
void ApplyKnobs(FrameEffect& effect, const EffectKnobs& knobs);

}  // namespace orvando
