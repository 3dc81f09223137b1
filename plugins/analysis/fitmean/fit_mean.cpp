// FitMean.kan: the level Auto Maximize starts from. The wave is cut into blocks of 2205
// frames (50 ms at 44.1 kHz, whatever the rate); the RMS of each block's mean magnitude is a
// block level; the mean of the loudest block levels, one kept per 1.2 s of wave and at most
// 1000, less 4 dB, is the result.

#include <cmath>
#include <cstdint>

#include "plugins/analysis/analysis_exports.h"
#include "plugins/analysis/level_text.h"
#include "sdk/analyzer.h"

namespace orvando {
namespace {

class FitMeanAnalyzer : public Analyzer {
  public:
    FitMeanAnalyzer() {
        name = "Average for Auto Maximize";
        wholeWave = 1;
    }

    void Start() override {
        counter_ = 0;
        accumulator_ = 0.0;
        kept_ = 0;
        divisor_ = std::sqrt(double(kBlockLength));
        // One kept block per 1.2 s; a rate of 0 would divide by zero.
        uint32_t perKept = static_cast<uint32_t>(sampleRate) * 60 / 50;
        if (perKept == 0) perKept = 1;
        capacity_ = endFrame / perKept;
        if (capacity_ < 1) capacity_ = 1;
        if (capacity_ > kMaxKept) capacity_ = kMaxKept;
        for (double& slot : slots_)
            slot = 0.0;
    }

    void AddFrame(const float* frame) override {
        ++counter_;
        const double v =
            (std::fabs(double(frame[0])) + std::fabs(double(frame[1]))) * 0.5 / divisor_;
        accumulator_ += v * v;
        if (counter_ < kBlockLength) return;
        counter_ = 0;
        const double level = std::sqrt(accumulator_);
        accumulator_ = 0.0;
        if (kept_ < capacity_) {
            slots_[kept_++] = level;
            return;
        }
        // The quietest kept block gives way to a louder one; the first of equals goes.
        uint32_t quietest = 0;
        for (uint32_t i = 1; i < kept_; ++i)
            if (slots_[i] < slots_[quietest]) quietest = i;
        if (level > slots_[quietest]) slots_[quietest] = level;
    }

    void Finish() override {
        double total = 0.0;
        for (uint32_t i = 0; i < capacity_; ++i)
            total += slots_[i];
        const uint32_t count = kept_ ? kept_ : 1;
        result = 20.0 * std::log10(total / count / fullScale) - 4.0;
    }

    std::string GetResultText() override {
        resultText = LevelText(language ? "平均 : %2.2f dB" : "Average : %2.2f dB", result);
        return resultText;
    }

  private:
    static constexpr uint32_t kBlockLength = 2205;
    static constexpr uint32_t kMaxKept = 1000;

    uint32_t counter_ = 0;
    double accumulator_ = 0.0;
    double divisor_ = 1.0;
    uint32_t capacity_ = 1;
    uint32_t kept_ = 0;
    double slots_[kMaxKept] = {};
};

FitMeanAnalyzer analyzer;

}  // namespace
}  // namespace orvando

ORVANDO_ANALYSIS_EXPORTS(orvando::analyzer)
