#include "ops/mean_analyzer.h"

#include <algorithm>

namespace orvando {
namespace {

struct BlockSums {
    double left, right;
};

// Four partial sums per channel, so that the additions do not wait on one another (the
// compiler keeps the order of double additions as written).
ORVANDO_BLOCK_KERNEL BlockSums SumBlock(const StereoFrame* frames, uint32_t n) {
    constexpr uint32_t kLanes = 4;
    double left[kLanes] = {}, right[kLanes] = {};
    uint32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (uint32_t k = 0; k < kLanes; ++k) {
            left[k] += frames[i + k].left;
            right[k] += frames[i + k].right;
        }
    }
    for (; i < n; ++i) {
        left[0] += frames[i].left;
        right[0] += frames[i].right;
    }
    return {(left[0] + left[1]) + (left[2] + left[3]),
            (right[0] + right[1]) + (right[2] + right[3])};
}

}  // namespace

// An empty wave adds no frames; a divisor below one frame would only blow the sums up.
MeanAnalyzer::MeanAnalyzer(double frames) : divisor_(frames >= 1.0 ? frames : 1.0) {
    wholeWave = 1;
}

void MeanAnalyzer::Start() {
    sumLeft_ = 0.0;
    sumRight_ = 0.0;
}

void MeanAnalyzer::AddFrame(const float* frame) {
    sumLeft_ += frame[0];
    sumRight_ += frame[1];
}

void MeanAnalyzer::AddFrames(const StereoFrame* frames, uint32_t count) {
    while (count > 0) {
        const uint32_t n = std::min(count, kBlockFrames);
        const BlockSums sums = SumBlock(frames, n);
        sumLeft_ += sums.left;
        sumRight_ += sums.right;
        frames += n;
        count -= n;
    }
}

}  // namespace orvando
