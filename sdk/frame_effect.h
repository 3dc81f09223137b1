#pragma once

#include <cstdint>
#include <string>

#include "sdk/kfx_option.h"
#include "sdk/param_descriptor.h"
#include "sdk/stereo_frame.h"

namespace orvando {

// An effect that changes frames one at a time, in place. Version-2 plug-ins are built
// against this very declaration, so the order of the fields and of the virtual operations
// is part of the contract with them.
class FrameEffect {
  public:
    static constexpr int kMaxParams = 10;

    std::string name;          // English display name; also the identity for settings and presets
    std::string japaneseName;  // may be empty
    int32_t paramCount = 0;    // valid entries of params, 0 to 10
    ParamDescriptor params[kMaxParams];
    double paramValues[kMaxParams] = {};      // written by the host: the delivered knob values
    KfxOption option{2, 44100, 32768, 1, 0};  // written by the host
    uint32_t tailFrames = 0;                  // silence the run feeds through after the last frame
    uint32_t latencyFrames = 0;               // frames the run drops from the start of the output
    uint32_t selectionStart = 0;              // written by the host when the dialog opens
    uint32_t selectionEnd = 0;

    // Appends a descriptor; ignored when ten exist.
    void AddParam(const std::string& paramName, uint32_t type) {
        if (paramCount >= kMaxParams) return;
        params[paramCount].name = paramName;
        params[paramCount].type = type;
        ++paramCount;
    }

    // Called before a run or a preview: reset all running state, take over paramValues.
    virtual void Start() = 0;
    // One frame as two 16-bit integers, in place: through ProcessFrame, then truncated and
    // clipped back.
    virtual void Process16(int16_t* pair) {
        StereoFrame f{static_cast<float>(pair[0]), static_cast<float>(pair[1])};
        ProcessFrame(&f);
        pair[0] = ToInt16(f.left);
        pair[1] = ToInt16(f.right);
    }
    // One frame, in place; called for every frame of a run in order.
    virtual void ProcessFrame(StereoFrame* /*frame*/) {}
    // Called when paramValues changed while the dialog is open; recompute coefficients.
    virtual void ApplyParams() { Start(); }
    // During preview: the source frame index of the next block.
    virtual void SetPosition(uint32_t /*frame*/) {}
    // Fill name, japaneseName and params, choosing texts by option.language.
    virtual void DescribeParams() {}
    virtual ~FrameEffect() = default;

  private:
    static int16_t ToInt16(float v) {
        if (v > 32767.0f) return 32767;
        if (v < -32768.0f || v != v) return -32768;
        return static_cast<int16_t>(v);
    }
};

}  // namespace orvando
