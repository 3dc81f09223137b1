// Max.kan: the largest sample magnitude of the whole wave. The result stays linear (Normalize
// divides full scale by it); only the text converts it to dB.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plugins/analysis/analysis_exports.h"
#include "plugins/analysis/level_text.h"
#include "sdk/block_processing.h"

namespace orvando {
namespace {

class MaxAnalyzer : public BlockAnalyzer {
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

    void AddFrames(const StereoFrame* frames, uint32_t count) override {
        int32_t peaks[2] = {MagnitudeBits(peaks_[0]), MagnitudeBits(peaks_[1])};
        PeakBits(frames, count, peaks);
        peaks_[0] = FromBits(peaks[0]);
        peaks_[1] = FromBits(peaks[1]);
    }

    void Finish() override { result = std::max(peaks_[0], peaks_[1]); }

    std::string GetResultText() override {
        resultDb = 20.0 * std::log10(result / fullScale);
        resultText = LevelText(language ? "最大 : %2.2f dB" : "Max : %2.2f dB", resultDb);
        return resultText;
    }

  private:
    static constexpr int32_t kInfinityBits = 0x7F800000;

    // The bits of |value|, 0 for a NaN, which never becomes the peak.
    static int32_t MagnitudeBits(float value) {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        bits &= 0x7FFFFFFF;
        return bits > kInfinityBits ? 0 : bits;
    }
    // In integers: a float maximum does not vectorise (the compiler keeps what a NaN does),
    // but the bits of magnitudes that are numbers order as the magnitudes do.
    ORVANDO_BLOCK_KERNEL static void PeakBits(const StereoFrame* frames, uint32_t count,
                                              int32_t* peaks) {
        int32_t left = peaks[0], right = peaks[1];
        for (uint32_t i = 0; i < count; ++i) {
            left = std::max(left, MagnitudeBits(frames[i].left));
            right = std::max(right, MagnitudeBits(frames[i].right));
        }
        peaks[0] = left;
        peaks[1] = right;
    }
    static float FromBits(int32_t bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // One peak per channel, so the channels do not wait on each other; Finish takes the larger.
    float peaks_[2] = {0.0f, 0.0f};
};

MaxAnalyzer analyzer;

}  // namespace
}  // namespace orvando

ORVANDO_ANALYSIS_EXPORTS(orvando::analyzer)
