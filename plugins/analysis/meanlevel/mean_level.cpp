// MeanLevel.kan: the mean magnitude of all samples of the range, in dB of full scale.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plugins/analysis/analysis_exports.h"
#include "plugins/analysis/level_text.h"
#include "sdk/block_processing.h"

namespace orvando {
namespace {

class MeanLevelAnalyzer : public BlockAnalyzer {
  public:
    MeanLevelAnalyzer() {
        name = "Average";
        wholeWave = 0;
    }

    void Start() override { magnitudes_ = 0; }

    // The mean of the integer magnitudes needs only their sum: a histogram would give the
    // same sum of magnitude × count, but its counters (256 KB) do not stay in the cache, and
    // the increments of a frame depend on the stores of the frames before.
    void AddFrame(const float* frame) override {
        magnitudes_ += Magnitude(frame[0]) + Magnitude(frame[1]);
    }

    void AddFrames(const StereoFrame* frames, uint32_t count) override {
        // 32768 frames of two magnitudes below 2^15 each add up to less than 2^31: a piece is
        // summed in 32-bit lanes, which vectorise, and then added to the total.
        constexpr uint32_t kPiece = 32768;
        while (count > 0) {
            const uint32_t n = std::min(count, kPiece);
            magnitudes_ += SumMagnitudes(frames, n);
            frames += n;
            count -= n;
        }
    }

    void Finish() override {
        long double sum = static_cast<long double>(magnitudes_);  // exact: at most 2^48
        if (endFrame != startFrame) sum /= endFrame - startFrame;
        // Two samples per frame: half the per-frame sum is the mean of one sample.
        result = 20.0 * std::log10(static_cast<double>(sum * 0.5 / fullScale));
    }

    std::string GetResultText() override {
        resultText = LevelText(language ? "平均 : %2.2f dB" : "Average : %2.2f dB", result);
        return resultText;
    }

  private:
    static constexpr uint32_t kLoudest = 32767;

    // The integer magnitude, truncated toward zero. Full scale and beyond (the most negative
    // 16-bit sample, or a float past full scale) counts as the loudest 16-bit magnitude there
    // is; so does a sample that is not a number.
    static uint32_t Magnitude(float value) {
        const float m = std::fabs(value);
        // Limited before it is converted, so that the conversion always happens on a value in
        // range and the loop needs no branch.
        const float limited = m < float(kLoudest) ? m : float(kLoudest);
        return static_cast<uint32_t>(static_cast<int32_t>(limited));
    }

    ORVANDO_BLOCK_KERNEL static uint32_t SumMagnitudes(const StereoFrame* frames, uint32_t n) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < n; ++i)
            sum += Magnitude(frames[i].left) + Magnitude(frames[i].right);
        return sum;
    }

    // 64-bit: a mono 8-bit wave of 4 GB has 2^32 frames, each counted twice.
    uint64_t magnitudes_ = 0;
};

MeanLevelAnalyzer analyzer;

}  // namespace
}  // namespace orvando

ORVANDO_ANALYSIS_EXPORTS(orvando::analyzer)
