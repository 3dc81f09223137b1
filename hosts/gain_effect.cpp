#include "hosts/gain_effect.h"

namespace orvando {

void GainEffect::ProcessBlock(StereoFrame* frames, uint32_t count) {
    const double g = gain;
    for (uint32_t i = 0; i < count; ++i) {
        frames[i].left = static_cast<float>(frames[i].left * g);
        frames[i].right = static_cast<float>(frames[i].right * g);
    }
}

}  // namespace orvando
