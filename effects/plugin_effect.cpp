#include "effects/plugin_effect.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "core/platform/profile.h"
#include "effects/plugin_files.h"

namespace orvando {
namespace {

// A library may return no name; building a std::string from a null pointer is undefined, so that
// becomes an empty one.
std::string Text(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace

PluginEffect::PluginEffect(const Folders& folders, const Profile* profile)
    : folders_(folders), profile_(profile) {}

PluginEffect::~PluginEffect() {
    Release();
}

void PluginEffect::Release() {
    library_.Close();
    libraryParams_ = 0;
    getParamNum_ = nullptr;
    setParam_ = nullptr;
    getParamType_ = nullptr;
    getParamName_ = nullptr;
    init_ = nullptr;
    proceed_ = nullptr;
    proceedFrames_ = nullptr;
    getKfxName_ = nullptr;
    getKfxJName_ = nullptr;
    getKfxVer_ = nullptr;
    setKfxOption_ = nullptr;
}

bool PluginEffect::Load(const std::string& file) {
    Release();
    const std::string path = EffectPluginPath(folders_, file);
    if (path.empty() || !library_.Open(path)) return false;

    getParamNum_ = library_.Function<GetParamNumFunction>("GetParamNum");
    getParamType_ = library_.Function<GetParamTypeFunction>("GetParamType");
    setParam_ = library_.Function<SetParamFunction>("SetParam");
    init_ = library_.Function<InitFunction>("Init");
    proceed_ = library_.Function<ProceedFunction>("Proceed");
    proceedFrames_ = library_.Function<ProceedFramesFunction>("ProceedFrames");
    getKfxVer_ = library_.Function<GetKfxVerFunction>("GetKfxVer");
    getKfxName_ = library_.Function<GetKfxNameFunction>("GetKfxName");
    getParamName_ = library_.Function<GetParamNameFunction>("GetParamName");
    getKfxJName_ = library_.Function<GetKfxJNameFunction>("GetKfxJName");
    setKfxOption_ = library_.Function<SetKfxOptionFunction>("SetKfxOption");
    if (!getParamNum_ || !getParamType_ || !setParam_ || !init_ || !proceed_ || !getKfxVer_ ||
        !getKfxName_ || !getParamName_ || getKfxVer_() != 1) {
        Release();
        return false;
    }

    // A version-1 library computes with 44100 whatever the wave's rate: it is told only here.
    const int language = profile_ ? profile_->GetInt("Kfx", "Language", 1) : 1;
    option = KfxOption{2, 44100, kFullScale,
                       static_cast<int16_t>(std::clamp(language, -32768, 32767)), 0};
    if (setKfxOption_) setKfxOption_(&option);
    name = Text(getKfxName_());
    japaneseName = getKfxJName_ ? Text(getKfxJName_()) : std::string();
    paramCount = 0;
    // Descriptors beyond the tenth would be dropped, so they are not asked for; a broken
    // count cannot keep the user-interface thread busy either.
    libraryParams_ = std::clamp(getParamNum_(), 0, kMaxParams);
    for (int32_t i = 0; i < libraryParams_; ++i) {
        const auto type = static_cast<uint32_t>(getParamType_(i));
        AddParam(Text(getParamName_(i)), type);
    }
    return true;
}

void PluginEffect::Start() {
    if (!IsLoaded()) return;
    // The values go first, so Init runs with the parameters already set.
    ApplyParams();
    init_();
}

void PluginEffect::ProcessFrame(StereoFrame* frame) {
    if (!IsLoaded()) return;
    // Proceed works in place on doubles, so the samples are widened into a pair and narrowed back
    // from it.
    double pair[2] = {frame->left, frame->right};
    proceed_(pair);
    frame->left = static_cast<float>(pair[0]);
    frame->right = static_cast<float>(pair[1]);
}

void PluginEffect::ProcessBlock(StereoFrame* frames, uint32_t count) {
    if (!IsLoaded()) return;
    if (!proceedFrames_) {
        for (uint32_t i = 0; i < count; ++i)
            ProcessFrame(&frames[i]);
        return;
    }
    // A frame is two floats, left then right, as the export takes them.
    static_assert(sizeof(StereoFrame) == 2 * sizeof(float) &&
                  offsetof(StereoFrame, right) == sizeof(float));
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min<uint32_t>(count - done, INT32_MAX);
        proceedFrames_(&frames[done].left, static_cast<int32_t>(n));
        done += n;
    }
}

void PluginEffect::ApplyParams() {
    if (!IsLoaded()) return;
    for (int32_t i = 0; i < libraryParams_; ++i)
        setParam_(paramValues[i], i);
}

}  // namespace orvando
