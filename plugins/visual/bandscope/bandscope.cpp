// Spectrum Analyzer.kvs: the spectrum of the mix of both channels on a logarithmic frequency
// scale from 42 Hz to 22050 Hz, with a grid, frequency labels, a title picture and a curve
// whose peaks fall back slowly.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "plugins/visual/bandscope/real_fft.h"
#include "plugins/visual/bandscope/title_image.h"
#include "sdk/canvas.h"
#include "sdk/visual.h"

namespace orvando {
namespace {

constexpr int kElements = RealFft::kSize;
static_assert(kElements == static_cast<int>(kVisualFrames));

// The scale: 42 Hz at x = kLeft, 22050 Hz at x = width − kRight.
constexpr int32_t kLeft = 12;
constexpr int32_t kRight = 10;
constexpr double kLowest = 42.0;
constexpr double kHighest = 22050.0;
constexpr int32_t kTop = 10;
constexpr int32_t kBelow = 20;  // the bottom axis lies this far above the bottom edge

constexpr int kTicks = 7;
constexpr double kTickHertz[kTicks] = {50, 100, 500, 1000, 2000, 4000, 10000};
constexpr const char* kTickLabels[kTicks] = {"50", "100", "500", "1k", "2k", "4k", "10k"};

constexpr CanvasPen kCurvePen{0x00FF00, 1, false};
constexpr CanvasPen kAxisPen{0xFF0000, 2, false};
constexpr CanvasPen kGridPen{0x969696, 1, true};
constexpr uint32_t kLabelColour = 0x00FF00;
constexpr const char* kFont = "Arial";
constexpr int32_t kFontPoints = 10;

// Each picture a held value keeps this much of itself, unless the sound is louder.
constexpr double kFall = 0.81;
// Held values below this draw on the bottom line.
constexpr double kSilence = 0.0000001;

class Bandscope : public Visual {
  public:
    Bandscope() {
        SetLimits();
        for (int i = 0; i < kElements; ++i)
            window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (kElements - 1));
    }

    void Create(Canvas& target) override {
        SetLimits();
        ComputeScale();
        Visual::Create(target);
        backdrop_ = target.NewOffscreen(maxWidth, maxHeight);
        DrawBackground();
        target.Copy(*canvas, width, height);
    }

    void SetSize(int32_t newWidth, int32_t newHeight) override {
        Visual::SetSize(newWidth, newHeight);
        ComputeScale();
        if (created) DrawBackground();
    }

    void SetRate(int32_t rate) override {
        Visual::SetRate(rate);
        ComputeScale();
        if (created) PaintBackdrop();  // the ticks moved
    }

    void Draw(Canvas& target, const StereoFrame* frames) override {
        if (!canvas || !backdrop_)
            return;  // the host creates first; drawing nowhere would be a fault
        canvas->Copy(*backdrop_, width, height);
        for (int i = 0; i < kElements; ++i)
            work_[i] = (static_cast<double>(frames[i].right) + frames[i].left) * window_[i] *
                       (1.0 / 32767.0);
        fft_.Transform(work_.data());
        // Both elements of a bin show its magnitude, so that the curve does not depend on the
        // phase of the sound.
        for (int k = 1; k < kElements / 2; ++k) {
            const double re = work_[2 * k], im = work_[2 * k + 1];
            const double magnitude = std::sqrt(re * re + im * im);
            work_[2 * k] = work_[2 * k + 1] = magnitude;
        }

        const int32_t bottom = height - kBelow;
        const int32_t span = height - kTop - kBelow;
        const double offset = std::trunc(span * 0.475);
        const double scale = span * 0.075;
        canvas->SetPen(kCurvePen);
        canvas->MoveTo(kLeft, bottom);
        int32_t x = kLeft;
        for (int i = 2; i < kElements;) {
            x = column_[i];
            double loudest = 0.0;
            for (; i < kElements && column_[i] == x; ++i) {
                held_[i] *= kFall;
                if (held_[i] < work_[i]) held_[i] = work_[i];
                loudest = std::max(loudest, held_[i]);
            }
            int32_t y = bottom;
            if (loudest >= kSilence) {
                // No upper limit: a louder sound leaves the top; the bound only keeps the
                // conversion defined for an infinite value.
                const double row = std::trunc(span - std::log(loudest) * scale) - offset + kTop;
                y = static_cast<int32_t>(std::clamp(row, -1e6, static_cast<double>(bottom)));
            }
            canvas->LineTo(x, y);
        }
        canvas->LineTo(x, bottom);
        target.Copy(*canvas, width, height);
    }

  private:
    void SetLimits() {
        minWidth = kTitleWidth;
        minHeight = 100;
        maxWidth = 340;
        maxHeight = 280;
    }

    // The column of every element and the tick positions for the current size and rate; the
    // held values start again from nothing.
    void ComputeScale() {
        held_.fill(0.0);
        const double columns = width - kLeft - kRight;
        const double perLog = columns / (std::log(kHighest) - std::log(kLowest));
        int placed = 0;
        for (int i = 0; i < kElements; ++i) {
            const double hertz = i * (sampleRate * 0.5) / kElements;
            double x =
                hertz > 0.0 ? std::trunc((std::log(hertz) - std::log(kLowest)) * perLog) : 0.0;
            if (!(x >= 0.0)) x = 0.0;
            if (x > columns) x = columns;
            column_[i] = static_cast<int32_t>(x) + kLeft;
            // A tick no element reaches keeps the place it had.
            if (placed < kTicks && hertz >= kTickHertz[placed]) ticks_[placed++] = column_[i];
        }
    }

    // The background (grid, axes, labels, title) changes only with the size and the rate: it is
    // drawn once into the backdrop, and every picture starts as a copy of it.
    void DrawBackground() {
        PaintBackdrop();
        canvas->Copy(*backdrop_, width, height);
    }

    void PaintBackdrop() {
        Canvas& c = *backdrop_;
        const int32_t right = width - kRight;
        const int32_t bottom = height - kBelow;
        c.FillRect(0, 0, width, height, 0x000000);
        c.SetPen(kGridPen);
        for (int32_t k = 0; k < 5; ++k) {
            const int32_t y = k * (height - kTop - kBelow) / 5 + kTop;
            c.MoveTo(kLeft, y);
            c.LineTo(right, y);
        }
        for (int32_t x : ticks_) {
            c.MoveTo(x, kTop);
            c.LineTo(x, bottom);
        }
        c.MoveTo(right, kTop);
        c.LineTo(right, bottom);
        c.SetPen(kAxisPen);
        c.MoveTo(kLeft, bottom);
        c.LineTo(right, bottom);
        c.MoveTo(kLeft, bottom);
        c.LineTo(kLeft, kTop);
        for (int t = 0; t < kTicks; ++t)
            c.Text(ticks_[t] - 6, height - 18, kTickLabels[t], kFont, kFontPoints, kLabelColour);
        c.Image((width - kTitleWidth) / 2, 17, kTitleWidth, kTitleHeight, kTitlePixels.data(),
                kTitleTransparent);
    }

    std::unique_ptr<Canvas> backdrop_;
    RealFft fft_;
    std::array<double, kElements> window_{};
    std::array<double, kElements> work_{};
    std::array<double, kElements> held_{};
    std::array<int32_t, kElements> column_{};
    std::array<int32_t, kTicks> ticks_{};
};

Bandscope bandscope;

}  // namespace
}  // namespace orvando

extern "C" __attribute__((visibility("default"))) orvando::Visual* GetVisual() {
    return &orvando::bandscope;
}

extern "C" __attribute__((visibility("default"))) int32_t GetKvsVer() {
    return 1;
}
