// Max.kan: the largest sample magnitude of the whole wave. The result stays linear (Normalize
// divides full scale by it); only the text converts it to dB.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plugins/analysis/analysis_exports.h"
#include "plugins/analysis/level_text.h"
#include "sdk/analyzer.h"

namespace orvando {
namespace {

class MaxAnalyzer : public Analyzer {
  public:
    MaxAnalyzer() {
        name = "Max";
        wholeWave = 1;
    }

    void Start() override { peaks_[0] = peaks_[1] = 0.0f; }

    void AddFrame(const float* frame) override {
        // A value above the peak, or a negative one whose negation is above it, becomes the
        // peak: whatever magnitude is above it, and never a NaN. Tested without the sign,
        // which audio would mispredict half the time; a new peak is rare once a pass is under
        // way, so this test predicts well, and no frame waits on the previous frame's store.
        const float left = std::fabs(frame[0]), right = std::fabs(frame[1]);
        if (left > peaks_[0]) peaks_[0] = left;
        if (right > peaks_[1]) peaks_[1] = right;
    }

    void Finish() override { result = std::max(peaks_[0], peaks_[1]); }

    std::string GetResultText() override {
        resultDb = 20.0 * std::log10(result / fullScale);
        resultText = LevelText(language ? "最大 : %2.2f dB" : "Max : %2.2f dB", resultDb);
        return resultText;
    }

  private:
    // One peak per channel, so the channels do not wait on each other; Finish takes the larger.
    float peaks_[2] = {0.0f, 0.0f};
};

MaxAnalyzer analyzer;

}  // namespace
}  // namespace orvando

ORVANDO_ANALYSIS_EXPORTS(orvando::analyzer)
