// Effect preset files (.kpl) on arbitrary bytes: no crash, no read past the end; a preset
// that loads changes the knobs and writes back to bytes that load the same; one that does not
// load changes nothing.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "effects/effect_dialog_model.h"
#include "sdk/frame_effect.h"

using namespace orvando;

namespace {

struct ThreeKnobs : FrameEffect {
    ThreeKnobs() {
        name = "Fuzz";
        AddParam("A", 0);
        AddParam("B", 11);
        AddParam("C", 65535);
    }
    void Start() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ThreeKnobs effect;
    EffectDialogModel model(effect, nullptr, Folders{"/nonexistent/", "/nonexistent/"}, nullptr,
                            nullptr, {});
    const std::vector<uint8_t> before = model.SavePreset();
    // An exact copy of the input, so that reading one byte too far is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    if (model.LoadPreset(bytes) != EffectDialogModel::PresetLoad::kLoaded) {
        if (model.SavePreset() != before) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = model.SavePreset();
    ThreeKnobs other;
    EffectDialogModel again(other, nullptr, Folders{"/nonexistent/", "/nonexistent/"}, nullptr,
                            nullptr, {});
    if (again.LoadPreset(written) != EffectDialogModel::PresetLoad::kLoaded) std::abort();
    if (again.SavePreset() != written) std::abort();
    return 0;
}
