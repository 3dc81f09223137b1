#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/platform/library.h"
#include "sdk/kfx_exports.h"
#include "sdk/kfx_option.h"
#include "tests/support/test_env.h"

namespace orvando::test {

using Frame = std::array<double, 2>;

// One of the effect plug-ins the build made, loaded afresh (its static state zero, as after
// the host loads it) and driven through its exports in the host's calling order.
class KfxLibrary {
  public:
    // `relative` is e.g. "Kfx/Bandlimit.kfx". Fails when the library is still loaded from an
    // earlier test, since its state would then not start from zero.
    testing::AssertionResult Open(const std::string& relative) {
        path_ = BuiltFile(relative);
        if (void* still = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(still);
            return testing::AssertionFailure() << path_ << " is loaded already";
        }
        if (!library_.Open(path_)) return testing::AssertionFailure() << library_.Error();
        getVer = library_.Function<GetKfxVerFunction>("GetKfxVer");
        getName = library_.Function<GetKfxNameFunction>("GetKfxName");
        setOption = library_.Function<SetKfxOptionFunction>("SetKfxOption");
        getParamNum = library_.Function<GetParamNumFunction>("GetParamNum");
        getParamType = library_.Function<GetParamTypeFunction>("GetParamType");
        getParamName = library_.Function<GetParamNameFunction>("GetParamName");
        setParam = library_.Function<SetParamFunction>("SetParam");
        init = library_.Function<InitFunction>("Init");
        proceed = library_.Function<ProceedFunction>("Proceed");
        proceedFrames = library_.Function<ProceedFramesFunction>("ProceedFrames");  // optional
        if (!getVer || !getName || !setOption || !getParamNum || !getParamType || !getParamName ||
            !setParam || !init || !proceed) {
            return testing::AssertionFailure() << path_ << " lacks an export";
        }
        return testing::AssertionSuccess();
    }

    // The record the host hands over: 2 channels, 44100 Hz, full scale 32768.
    void SetOption(int16_t language) {
        KfxOption option{2, 44100, 32768, language, 0};
        setOption(&option);
    }

    // Every parameter in ascending order, as on every knob move.
    void SetParams(const std::vector<double>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            setParam(values[i], static_cast<int32_t>(i));
    }

    // What the host does when processing starts: the option, every parameter, then Init.
    void Start(const std::vector<double>& values) {
        SetOption(0);
        SetParams(values);
        init();
    }

    Frame Process(double left, double right) {
        double frame[2] = {left, right};
        proceed(frame);
        return {frame[0], frame[1]};
    }

    std::vector<Frame> Run(const std::vector<Frame>& input) {
        std::vector<Frame> output;
        output.reserve(input.size());
        for (const Frame& f : input)
            output.push_back(Process(f[0], f[1]));
        return output;
    }

    // Unloads, so that the next Open starts from zero state again.
    void Close() { library_.Close(); }

    const Library& library() const { return library_; }

    GetKfxVerFunction getVer = nullptr;
    GetKfxNameFunction getName = nullptr;
    SetKfxOptionFunction setOption = nullptr;
    GetParamNumFunction getParamNum = nullptr;
    GetParamTypeFunction getParamType = nullptr;
    GetParamNameFunction getParamName = nullptr;
    SetParamFunction setParam = nullptr;
    InitFunction init = nullptr;
    ProceedFunction proceed = nullptr;
    ProceedFramesFunction proceedFrames = nullptr;

  private:
    std::string path_;
    Library library_;
};

// The output volume of the effect plug-ins: trunc(10^(dB / 20) * 32767) / 32768, so 0 dB is
// 32767 / 32768.
inline double VolumeGain(double db) {
    return std::trunc(std::pow(10.0, db * 0.05) * 32767.0) / 32768.0;
}

// n frames of a constant on both channels.
inline std::vector<Frame> Constant(size_t n, double left, double right) {
    return std::vector<Frame>(n, Frame{left, right});
}

// The pieces one after the other.
inline std::vector<Frame> Join(std::initializer_list<std::vector<Frame>> pieces) {
    std::vector<Frame> all;
    for (const std::vector<Frame>& p : pieces)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace orvando::test
