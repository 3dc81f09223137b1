// MeanLevel.kan: the mean magnitude of all samples of the range, in dB of full scale.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "plugins/analysis/analysis_exports.h"
#include "plugins/analysis/level_text.h"
#include "sdk/analyzer.h"

namespace orvando {
namespace {

class MeanLevelAnalyzer : public Analyzer {
  public:
    MeanLevelAnalyzer() {
        name = "Average";
        wholeWave = 0;
    }

    void Start() override { std::memset(counts_, 0, sizeof counts_); }

    void AddFrame(const float* frame) override {
        ++counts_[Magnitude(frame[0])];
        ++counts_[Magnitude(frame[1])];
    }

    void Finish() override {
        long double sum = 0;
        for (uint32_t k = 0; k < kCounters; ++k)
            sum += static_cast<long double>(k) * counts_[k];
        if (endFrame != startFrame) sum /= endFrame - startFrame;
        // Two samples per frame: half the per-frame sum is the mean of one sample.
        result = 20.0 * std::log10(static_cast<double>(sum * 0.5 / fullScale));
    }

    std::string GetResultText() override {
        resultText = LevelText(language ? "平均 : %2.2f dB" : "Average : %2.2f dB", result);
        return resultText;
    }

  private:
    static constexpr uint32_t kCounters = 32768;

    // The integer magnitude, truncated toward zero. Full scale and beyond (the most negative
    // 16-bit sample, or a float past full scale) has no counter of its own and counts as the
    // loudest one there is; so does a sample that is not a number.
    static uint32_t Magnitude(float value) {
        const float m = std::fabs(value);
        return m < float(kCounters - 1) ? static_cast<uint32_t>(m) : kCounters - 1;
    }

    // 64-bit: a mono 8-bit wave of 4 GB has 2^32 frames, each counted twice.
    uint64_t counts_[kCounters] = {};
};

MeanLevelAnalyzer analyzer;

}  // namespace
}  // namespace orvando

ORVANDO_ANALYSIS_EXPORTS(orvando::analyzer)
