#include "ops/mean_analyzer.h"

namespace orvando {

// An empty wave adds no frames; a divisor below one frame would only blow the sums up.
MeanAnalyzer::MeanAnalyzer(double frames) : divisor_(frames >= 1.0 ? frames : 1.0) {
    wholeWave = 1;
}

void MeanAnalyzer::Start() {
    sumLeft_ = 0.0;
    sumRight_ = 0.0;
}

void MeanAnalyzer::AddFrame(const float* frame) {
    sumLeft_ += frame[0] / divisor_;
    sumRight_ += frame[1] / divisor_;
}

}  // namespace orvando
