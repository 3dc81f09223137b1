// The spectrum analyser's Draw with the real plug-in, on changing noise-like blocks: the
// plug-in's own work on a canvas that draws nothing (window, transform, held values and its
// calls), and the whole picture on a software canvas of pixels (fill, lines, title, copy).
// Prints the median and the largest time of one Draw for each, against the goal of well
// under 1 ms. It measures; it does not judge: the exit status is 0 even when the goal is
// missed.
//
//   bench_visual [--draws N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/library.h"
#include "sdk/visual.h"
#include "tests/support/pixel_canvas.h"

using namespace orvando;

namespace {

class NullCanvas : public Canvas {
  public:
    std::unique_ptr<Canvas> NewOffscreen(int32_t, int32_t) override {
        return std::make_unique<NullCanvas>();
    }
    void FillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
    void SetPen(const CanvasPen&) override {}
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Text(int32_t, int32_t, const char*, const char*, int32_t, uint32_t) override {}
    void Image(int32_t, int32_t, int32_t, int32_t, const uint32_t*, uint32_t) override {}
    void Copy(Canvas&, int32_t, int32_t) override {}
};

// Median and largest microseconds of `draws` Draws on `target`.
std::pair<double, double> Time(Visual& visual, Canvas& target, int draws) {
    visual.Create(target);
    visual.SetRate(44100);
    visual.SetSize(visual.maxWidth, visual.maxHeight);
    std::vector<StereoFrame> block(kVisualFrames);
    uint32_t seed = 1;
    std::vector<double> micros;
    micros.reserve(draws);
    for (int n = 0; n < draws; ++n) {
        for (StereoFrame& frame : block) {
            seed = seed * 1664525u + 1013904223u;
            const float v = static_cast<float>(static_cast<int32_t>(seed) >> 16);
            frame = {v, 0.5f * v};
        }
        const auto start = std::chrono::steady_clock::now();
        visual.Draw(target, block.data());
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int draws = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--draws") == 0) draws = std::max(1, std::atoi(argv[++i]));
    Library library;
    if (!library.Open(std::string(ORVANDO_BIN_DIR) + "/Kvs/Spectrum Analyzer.kvs")) {
        std::fprintf(stderr, "bench_visual: %s\n", library.Error().c_str());
        return 1;
    }
    Visual* visual = library.Function<Visual* (*)()>("GetVisual")();
    NullCanvas nothing;
    test::PixelCanvas pixels(visual->maxWidth, visual->maxHeight);
    std::printf("%-44s %10s %10s %8s\n", "Spectrum Analyzer, one Draw", "median us", "max us",
                "goal us");
    for (auto [name, target] : {std::pair<const char*, Canvas*>{"the plug-in alone", &nothing},
                                {"with a software canvas of pixels", &pixels}}) {
        const auto [median, largest] = Time(*visual, *target, draws);
        std::printf("%-44s %10.1f %10.1f %8d\n", name, median, largest, 1000);
    }
    return 0;
}
