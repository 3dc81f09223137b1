#pragma once

#include <cstdint>
#include <memory>

#include "sdk/canvas.h"
#include "sdk/stereo_frame.h"

namespace orvando {

// Frames a visual is given per picture.
inline constexpr uint32_t kVisualFrames = 1024;

// A visual plug-in's drawing object: a live picture of the sound being played. A plug-in
// (".kvs" in "Kvs/") derives one class from it, keeps one static instance and hands it out
// through GetVisual; the host never deletes it. The host and every plug-in share this one
// declaration: the fields and the order of the virtual operations are fixed. All calls come
// from the user-interface thread: Create once, SetSize whenever the window's size changes (at
// least once after Create), SetRate when a wave is loaded, Draw on every play monitor tick.
class Visual {
  public:
    // The largest drawing size (also the off-screen canvas's) and the smallest; the host
    // keeps its window within them. Set by the plug-in.
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    // The current drawing size, set by SetSize.
    int32_t width = 0;
    int32_t height = 0;
    // The off-screen surface the picture is drawn on before one copy to the window.
    std::unique_ptr<Canvas> canvas;
    int32_t sampleRate = 44100;
    int32_t created = 0;
    // The plug-in library's handle, stored by the host right after GetVisual.
    void* module = nullptr;

    // Draws one picture from kVisualFrames frames (full scale ±32768) and copies it to
    // `target` at (0, 0), width × height pixels.
    virtual void Draw(Canvas& target, const StereoFrame* frames) = 0;
    // Makes the canvas, maxWidth × maxHeight, like `target`.
    virtual void Create(Canvas& target) {
        canvas = target.NewOffscreen(maxWidth, maxHeight);
        created = 1;
    }
    // Kept free for a later use; the host never calls it.
    virtual void Reserved(int32_t) {}
    virtual void SetSize(int32_t newWidth, int32_t newHeight) {
        width = newWidth;
        height = newHeight;
    }
    virtual void SetRate(int32_t rate) { sampleRate = rate; }
    // Releases every drawing resource.
    virtual ~Visual() = default;
};

}  // namespace orvando

// The exports of a visual plug-in, by name with C linkage.
extern "C" {
// The plug-in's one Visual.
orvando::Visual* GetVisual();
// The interface version, 1. The host does not call it.
int32_t GetKvsVer();
}
