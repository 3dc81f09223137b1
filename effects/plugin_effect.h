#pragma once

#include <cstdint>
#include <string>

#include "core/platform/folders.h"
#include "core/platform/library.h"
#include "sdk/block_processing.h"
#include "sdk/kfx_exports.h"

namespace orvando {

class Profile;

// A version-1 effect plug-in (plain C exports) as a FrameEffect. It lives for one effect
// command and releases the library when destroyed. Its operations may come from two threads
// during preview; the caller keeps them from overlapping. Blocks go to the library's
// ProceedFrames in one call where it has one, else frame by frame to Proceed.
class PluginEffect : public BlockEffect {
  public:
    // `profile` gives the language setting (Kfx/Language, default 1); may be null.
    PluginEffect(const Folders& folders, const Profile* profile);
    ~PluginEffect() override;
    PluginEffect(const PluginEffect&) = delete;
    PluginEffect& operator=(const PluginEffect&) = delete;

    // Loads Kfx/`file`, checks its exports and version, hands it the option record and
    // reads its names and parameters. False (nothing held) when any of that fails.
    bool Load(const std::string& file);
    bool IsLoaded() const { return library_.IsOpen(); }

    // ApplyParams, then the library's Init.
    void Start() override;
    // The frame as two doubles through the library's Proceed.
    void ProcessFrame(StereoFrame* frame) override;
    void ProcessBlock(StereoFrame* frames, uint32_t count) override;
    // SetParam with every parameter value, in ascending index order.
    void ApplyParams() override;

    // The parameter count the library reported, limited to 0 … 10.
    int32_t LibraryParamCount() const { return libraryParams_; }

  private:
    void Release();

    Folders folders_;
    const Profile* profile_;
    Library library_;
    int32_t libraryParams_ = 0;
    GetParamNumFunction getParamNum_ = nullptr;
    SetParamFunction setParam_ = nullptr;
    GetParamTypeFunction getParamType_ = nullptr;
    GetParamNameFunction getParamName_ = nullptr;
    InitFunction init_ = nullptr;
    ProceedFunction proceed_ = nullptr;
    ProceedFramesFunction proceedFrames_ = nullptr;  // optional
    GetKfxNameFunction getKfxName_ = nullptr;
    GetKfxJNameFunction getKfxJName_ = nullptr;
    GetKfxVerFunction getKfxVer_ = nullptr;
    SetKfxOptionFunction setKfxOption_ = nullptr;
};

}  // namespace orvando
