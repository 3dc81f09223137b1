#pragma once

// Shared by the analysis command tests: a store on a temporary program folder into which a
// test installs the analysis plug-ins it wants, and waves whose every frame is known.

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/pipeline/run_fixture.h"

namespace orvando::test {

class HostsTest : public StoreTest {
  protected:
    // Links Kan/<file> of the build into the test's program folder.
    std::string Install(const std::string& file) { return env.InstallPlugin("Kan/" + file); }

    // Opens a 16-bit stereo wave of `frames` frames, frame i being f(i).
    void OpenStereo(uint32_t frames, const FrameFn& f) {
        std::vector<int16_t> samples(2 * size_t(frames));
        for (uint32_t i = 0; i < frames; ++i) {
            const auto [l, r] = f(i);
            samples[2 * size_t(i)] = static_cast<int16_t>(l);
            samples[2 * size_t(i) + 1] = static_cast<int16_t>(r);
        }
        WriteWave16(userPath, 2, 44100, samples);
        userBytes = ReadAll(userPath);
        Open(userPath);
    }

    void SetLanguage(int language) { env.profile->WriteInt("Kfx", "Language", language); }

    std::vector<ScriptedUi::Message> Messages() const { return env.ui.Messages(); }
};

// Whether the process has `path` loaded (RTLD_NOLOAD only looks).
inline bool Loaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

}  // namespace orvando::test
