#pragma once

#include <string>

#include "core/platform/folders.h"
#include "core/platform/library.h"
#include "sdk/kfx_exports.h"

namespace orvando {

class FrameEffect;

// A version-2 effect plug-in: the library and its GetEffect export. The effect it hands out
// belongs to the library and is valid as long as this holder keeps the library loaded; it is
// never deleted by the program.
class EffectLibrary {
  public:
    explicit EffectLibrary(const Folders& folders);
    EffectLibrary(const EffectLibrary&) = delete;
    EffectLibrary& operator=(const EffectLibrary&) = delete;

    // Releases any library held and loads Kfx/`file`. True when the library loaded, even
    // when it lacks GetEffect.
    bool Load(const std::string& file);
    void Release();
    bool IsLoaded() const { return library_.IsOpen(); }
    bool HasGetEffect() const { return getEffect_ != nullptr; }

    // The library's effect (GetEffect()), or null when nothing is loaded or the export is
    // missing.
    FrameEffect* Create();

  private:
    Folders folders_;
    Library library_;
    GetEffectFunction getEffect_ = nullptr;
};

}  // namespace orvando
