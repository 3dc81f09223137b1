// Max.kan: the largest sample magnitude of the whole wave. The result stays linear (Normalize
// divides full scale by it); only the text converts it to dB.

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

    void Start() override { peak_ = 0.0f; }

    void AddFrame(const float* frame) override {
        Take(frame[0]);
        Take(frame[1]);
    }

    void Finish() override { result = peak_; }

    std::string GetResultText() override {
        resultDb = 20.0 * std::log10(result / fullScale);
        resultText = LevelText(language ? "最大 : %2.2f dB" : "Max : %2.2f dB", resultDb);
        return resultText;
    }

  private:
    void Take(float value) {
        if (value > 0 && value > peak_)
            peak_ = value;
        else if (value < 0 && -value > peak_)
            peak_ = -value;
    }

    float peak_ = 0.0f;
};

MaxAnalyzer analyzer;

}  // namespace
}  // namespace orvando

ORVANDO_ANALYSIS_EXPORTS(orvando::analyzer)
