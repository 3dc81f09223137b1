#include "ops/rate_convert_stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/wave/wave_file_writer.h"
#include "sdk/frame_effect.h"

namespace orvando {
namespace {

constexpr int kHalf = RateConvertStage::kKernelHalfWidth;
constexpr int kTaps = 2 * kHalf;
static_assert(2 * kTaps % 16 == 0, "the weights fill whole groups of sixteen partial sums");
// Kernel positions per source frame; between two of them the taps are interpolated, which
// keeps the error of the taps below -120 dB.
constexpr int kPhases = 2048;
// Kaiser window for a stop band 100 dB down.
constexpr double kKernelBeta = 10.06;

double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int m = 1; term > 1e-12 * sum; ++m) {
        const double factor = x / (2.0 * m);
        term *= factor * factor;
        sum += term;
    }
    return sum;
}

// Row p holds the weights of the source frames i - 47 … i + 48 for a new frame at i + p / P:
// a sinc with zeros at whole source frames under a Kaiser window. Row 0 is exactly 1 at i.
class Kernel {
  public:
    Kernel() : rows_(size_t(kPhases + 1) * kTaps) {
        const double i0 = BesselI0(kKernelBeta);
        for (int p = 0; p <= kPhases; ++p) {
            for (int t = 0; t < kTaps; ++t) {
                const int k = t - kHalf + 1;
                const double d = k - double(p) / kPhases;  // distance from the new frame
                double w = 0.0;
                if (p % kPhases == 0) {
                    w = d == 0.0 ? 1.0 : 0.0;
                } else if (std::abs(d) < kHalf) {
                    const double r = d / kHalf;
                    const double x = std::numbers::pi * d;
                    w = std::sin(x) / x * BesselI0(kKernelBeta * std::sqrt(1.0 - r * r)) / i0;
                }
                rows_[size_t(p) * kTaps + t] = static_cast<float>(w);
            }
        }
    }
    const float* Row(int p) const { return rows_.data() + size_t(p) * kTaps; }

  private:
    std::vector<float> rows_;
};

const Kernel& SharedKernel() {
    static const Kernel kernel;
    return kernel;
}

}  // namespace

RateConvertStage::RateConvertStage(const Folders& folders, uint32_t sourceRate, uint32_t targetRate)
    : folders_(folders),
      sourceRate_(sourceRate),
      targetRate_(targetRate),
      higherRate_(sourceRate),
      lowerRate_(targetRate),
      pluginLibrary_(folders) {}

RateConvertStage::~RateConvertStage() = default;

void RateConvertStage::AdjustLength(uint32_t* length) {
    filterFirst_ = sourceRate_ > targetRate_;
    higherRate_ = std::max(sourceRate_, targetRate_);
    lowerRate_ = std::min(sourceRate_, targetRate_);
    if (sourceRate_ == 0 || targetRate_ == 0) {
        // Begin refuses; the length stays as it is meanwhile.
        total_ = *length;
        return;
    }
    step_ = double(sourceRate_) / targetRate_;
    cutoff_ = (lowerRate_ * 0.5) / higherRate_;
    // Exact in integers; a result beyond 32 bits is left to the writer to refuse.
    const uint64_t total = uint64_t(*length) * targetRate_ / sourceRate_;
    total_ = static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu));
    *length = total_;
}

bool RateConvertStage::Begin() {
    if (sourceRate_ == targetRate_ || sourceRate_ == 0 || targetRate_ == 0) return false;
    filter_.cutoff = cutoff_ * 0.99;
    filter_.Start();
    if (!pluginLibrary_.Load("fx17.kfx")) return false;
    pluginFilter_ = pluginLibrary_.Create();
    if (!pluginFilter_) return false;
    FrameEffect& plug = *pluginFilter_;
    plug.option.sampleRate = static_cast<int32_t>(higherRate_);
    plug.option.channels = 2;
    plug.option.fullScale = kFullScale;
    const double values[] = {
        1.99, 0.0, lowerRate_ * 0.475, 1.0, plug.paramValues[4], 0.0, 0.0, 100.0, 1.0, 0.0};
    std::copy(std::begin(values), std::end(values), plug.paramValues);
    plug.ApplyParams();
    plug.Start();
    // fx17.kfx may come from elsewhere: a delay of more than a few seconds is not believed.
    constexpr uint32_t kMostDelay = 1u << 20;
    delay_ = AntiAliasFir::kDelayFrames + std::min(plug.latencyFrames, kMostDelay);

    history_.assign(kHalf, StereoFrame{0.0f, 0.0f});
    historyStart_ = -kHalf;
    ended_ = false;
    next_ = 0;
    produced_ = 0;
    toSkip_ = delay_;
    // Upward the filters run on the new frames, so that many more are made and dropped.
    toMake_ = filterFirst_ ? total_ : uint64_t(total_) + delay_;
    coefficients_.assign(2 * kTaps, 0.0f);
    output_.clear();
    output_.reserve(kBlockFrames);
    return true;
}

void RateConvertStage::RunFilters(StereoFrame* frame) {
    filter_.ProcessFrame(frame);
    pluginFilter_->ProcessFrame(frame);
}

void RateConvertStage::Append(const StereoFrame& frame) {
    if (toSkip_ > 0) {
        --toSkip_;
        return;
    }
    history_.push_back(frame);
}

bool RateConvertStage::Process(const StereoFrame* frames, uint32_t count, uint32_t /*position*/) {
    if (!pluginFilter_) return false;
    for (uint32_t k = 0; k < count; ++k) {
        StereoFrame f = frames[k];
        if (filterFirst_) {
            RunFilters(&f);
            Append(f);
        } else {
            history_.push_back(f);
        }
    }
    // The driver hands out empty blocks past the end.
    if (count == 0 && !ended_) {
        ended_ = true;
        // Downward: push the last source frames out of the filters, and as far past the
        // end as the kernel reaches.
        if (filterFirst_) {
            for (uint32_t k = 0; k < delay_ + kHalf + 1; ++k) {
                StereoFrame f{0.0f, 0.0f};
                RunFilters(&f);
                Append(f);
            }
        }
    }
    Interpolate();
    WriteBuffered();
    return true;
}

void RateConvertStage::Interpolate() {
    const Kernel& kernel = SharedKernel();
    while (next_ < toMake_ && produced_ < total_) {
        const uint64_t scaled = next_ * sourceRate_;
        const int64_t i = static_cast<int64_t>(scaled / targetRate_);
        const uint64_t remainder = scaled % targetRate_;
        const int64_t last = i + kHalf;  // the newest source frame the kernel reads
        const int64_t end = historyStart_ + static_cast<int64_t>(history_.size());
        if (last >= end) {
            if (!ended_) break;
            // Past the end of the wave the stream is silent.
            history_.resize(history_.size() + size_t(last - end + 1), StereoFrame{0.0f, 0.0f});
        }
        const double phase = double(remainder) * kPhases / targetRate_;
        const int p = std::min(static_cast<int>(phase), kPhases - 1);
        const float w = static_cast<float>(phase - p);
        const float* lower = kernel.Row(p);
        const float* upper = kernel.Row(p + 1);
        // Each weight twice, for the left and the right sample of a frame.
        float* c = coefficients_.data();
        for (int t = 0; t < kTaps; ++t)
            c[2 * t] = c[2 * t + 1] = lower[t] + w * (upper[t] - lower[t]);
        // The frames as interleaved floats (StereoFrame is two floats, nothing else).
        const float* source = reinterpret_cast<const float*>(
            history_.data() + static_cast<size_t>(i - kHalf + 1 - historyStart_));
        // Sixteen partial sums (even: left, odd: right) keep several additions in flight.
        constexpr int kLanes = 16;
        float partial[kLanes] = {};
        for (int k = 0; k < 2 * kTaps; k += kLanes)
            for (int j = 0; j < kLanes; ++j)
                partial[j] += c[k + j] * source[k + j];
        float left = 0.0f;
        float right = 0.0f;
        for (int j = 0; j < kLanes; j += 2) {
            left += partial[j];
            right += partial[j + 1];
        }
        StereoFrame f{left, right};
        ++next_;
        if (filterFirst_) {
            Emit(f);
        } else {
            RunFilters(&f);
            if (toSkip_ > 0) {
                --toSkip_;
            } else {
                Emit(f);
            }
        }
    }
    // Keep only the source frames the next new frame still reads.
    const int64_t keepFrom = static_cast<int64_t>(next_ * sourceRate_ / targetRate_) - kHalf + 1;
    if (keepFrom > historyStart_) {
        const int64_t drop =
            std::min<int64_t>(keepFrom - historyStart_, static_cast<int64_t>(history_.size()));
        history_.erase(history_.begin(), history_.begin() + drop);
        historyStart_ += drop;
    }
}

void RateConvertStage::Emit(const StereoFrame& frame) {
    output_.push_back(frame);
    ++produced_;
    if (output_.size() == kBlockFrames) WriteBuffered();
}

void RateConvertStage::WriteBuffered() {
    if (!output_.empty()) sink->Write(output_.data(), static_cast<uint32_t>(output_.size()));
    output_.clear();
}

}  // namespace orvando
