/*
 * Scales in double precision, then narrows to float; nothing is clamped here.
 */
#include "hosts/gain_effect.h"

namespace orvando {

void GainEffect::ProcessFrame(StereoFrame* frame) {
    frame->left = static_cast<float>(frame->left * gain);
    frame->right = static_cast<float>(frame->right * gain);
}

}  // namespace orvando
