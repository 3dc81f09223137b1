// A version-2 effect plug-in for the host's tests, built against the shared FrameEffect
// declaration: one parameter, a gain applied to both channels, and a right-channel offset
// of the frames since Start so that a test sees Start reset it.

#include <cstdint>

#include "sdk/frame_effect.h"

namespace {

class TestGain : public orvando::FrameEffect {
  public:
    void Start() override {
        gain_ = paramValues[0];
        frames_ = 0;
    }
    void ApplyParams() override { gain_ = paramValues[0]; }
    void ProcessFrame(orvando::StereoFrame* frame) override {
        frame->left = static_cast<float>(frame->left * gain_);
        frame->right = static_cast<float>(frame->right * gain_ + frames_);
        ++frames_;
    }
    void DescribeParams() override {
        name = "Test Gain";
        japaneseName = option.language ? "テストゲイン" : "";
        paramCount = 0;
        AddParam(option.language ? "ゲイン" : "Gain", 29);
    }

  private:
    double gain_ = 1.0;
    double frames_ = 0;
};

}  // namespace

extern "C" {

int32_t GetKfxVer() {
    return 2;
}

orvando::FrameEffect* GetEffect() {
    static TestGain effect;
    return &effect;
}
}
