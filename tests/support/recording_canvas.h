#pragma once

// A drawing surface without pixels for the tests of visual hosts below the user interface:
// it counts what reaches it and tells when it goes.

#include <functional>
#include <memory>

#include "sdk/canvas.h"

namespace orvando::test {

class RecordingCanvas : public Canvas {
  public:
    int copies = 0;
    int fills = 0;
    // Called from the destructor.
    std::function<void()> onDestroy;

    ~RecordingCanvas() override {
        if (onDestroy) onDestroy();
    }
    std::unique_ptr<Canvas> NewOffscreen(int32_t, int32_t) override {
        return std::make_unique<RecordingCanvas>();
    }
    void FillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override { ++fills; }
    void SetPen(const CanvasPen&) override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Text(int32_t, int32_t, const char*, const char*, int32_t, uint32_t) override {}
    void Image(int32_t, int32_t, int32_t, int32_t, const uint32_t*, uint32_t) override {}
    void Copy(Canvas&, int32_t, int32_t) override { ++copies; }
};

}  // namespace orvando::test
