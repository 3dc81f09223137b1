// A visual plug-in for the host's tests: its picture is one colour (COLOUR), its limits are
// set at build time, and it counts every call. NO_GET_VISUAL builds one without the export.

#include "sdk/visual.h"
#include "tests/support/test_visual.h"

#ifndef COLOUR
#define COLOUR 0x00FF00
#endif
#ifndef MIN_WIDTH
#define MIN_WIDTH 120
#define MIN_HEIGHT 80
#define MAX_WIDTH 300
#define MAX_HEIGHT 200
#endif

namespace {

orvando::test::TestVisualLog calls;

class TestVisual : public orvando::Visual {
  public:
    TestVisual() {
        minWidth = MIN_WIDTH;
        minHeight = MIN_HEIGHT;
        maxWidth = MAX_WIDTH;
        maxHeight = MAX_HEIGHT;
    }
    void Create(orvando::Canvas& target) override {
        Visual::Create(target);
        ++calls.creates;
        Paint();
    }
    void SetSize(int32_t newWidth, int32_t newHeight) override {
        Visual::SetSize(newWidth, newHeight);
        ++calls.sizes;
        Paint();
    }
    void SetRate(int32_t rate) override {
        Visual::SetRate(rate);
        ++calls.rates;
        calls.lastRate = rate;
    }
    void Draw(orvando::Canvas& target, const orvando::StereoFrame* frames) override {
        ++calls.draws;
        calls.first = frames[0];
        calls.last = frames[orvando::kVisualFrames - 1];
        Paint();
        target.Copy(*canvas, width, height);
    }

  private:
    void Paint() {
        if (canvas) canvas->FillRect(0, 0, width, height, COLOUR);
    }
};

}  // namespace

extern "C" {

#ifndef NO_GET_VISUAL
orvando::Visual* GetVisual() {
    static TestVisual visual;
    return &visual;
}
#endif

int32_t GetKvsVer() {
    return 1;
}

__attribute__((visibility("default"))) orvando::test::TestVisualLog* TestVisualLog() {
    return &calls;
}
}
