#include "ops/rate_convert_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <utility>

#include "core/wave/wave_file_writer.h"
#include "effects/effect_table.h"
#include "sdk/frame_effect.h"
#include "sdk/kaiser_window.h"

namespace orvando {
namespace {

constexpr int kHalf = RateConvertStage::kKernelHalfWidth;
constexpr int kTaps = 2 * kHalf;
// Kernel positions per source frame; between two of them the taps are interpolated, which
// keeps the error of the taps below -120 dB.
constexpr int kPhases = 2048;
// Kaiser window for a stop band 100 dB down.
constexpr double kKernelBeta = 10.06;

// The weight of the source frame `d` frames after a new frame's position: a sinc with zeros
// at whole source frames under a Kaiser window, exactly 1 at the position itself.
double Weight(double d) {
    if (d == 0.0) return 1.0;
    if (std::abs(d) >= kHalf) return 0.0;
    const double r = d / kHalf;
    const double x = std::numbers::pi * d;
    return std::sin(x) / x * KaiserWindow(kKernelBeta, r);
}

// The weights of the source frames i - 47 … i + 48 for a new frame at i + fraction; none
// but the one at i when the new frame lies on a source frame.
void FillRow(double fraction, float* row) {
    for (int t = 0; t < kTaps; ++t) {
        const int k = t - kHalf + 1;
        const double w = fraction == 0.0 ? (k == 0 ? 1.0 : 0.0) : Weight(k - fraction);
        row[t] = static_cast<float>(w);
    }
}

// Row p holds the weights for a new frame at i + p / P; row P is row 0 moved on a frame.
class Kernel {
  public:
    Kernel() : rows_(size_t(kPhases + 1) * kTaps) {
        for (int p = 0; p <= kPhases; ++p) {
            float* row = rows_.data() + size_t(p) * kTaps;
            if (p == kPhases) {
                for (int t = 0; t < kTaps; ++t)
                    row[t] = t == kHalf ? 1.0f : 0.0f;
            } else {
                FillRow(double(p) / kPhases, row);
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

using Vec4 = float __attribute__((vector_size(16)));

Vec4 Load(const float* p) {
    Vec4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float Sum(Vec4 v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

static_assert(kTaps % 16 == 0, "the weights fill whole groups of four vectors");

// One new frame: the weights c against kTaps frames of each channel.
void Dot(const float* c, const float* left, const float* right, StereoFrame* out) {
    // Four sums per channel keep several vector additions in flight.
    Vec4 l0{}, l1{}, l2{}, l3{}, r0{}, r1{}, r2{}, r3{};
    for (int k = 0; k < kTaps; k += 16) {
        const Vec4 c0 = Load(c + k), c1 = Load(c + k + 4);
        const Vec4 c2 = Load(c + k + 8), c3 = Load(c + k + 12);
        l0 += c0 * Load(left + k);
        l1 += c1 * Load(left + k + 4);
        l2 += c2 * Load(left + k + 8);
        l3 += c3 * Load(left + k + 12);
        r0 += c0 * Load(right + k);
        r1 += c1 * Load(right + k + 4);
        r2 += c2 * Load(right + k + 8);
        r3 += c3 * Load(right + k + 12);
    }
    out->left = Sum((l0 + l1) + (l2 + l3));
    out->right = Sum((r0 + r1) + (r2 + r3));
}

// Frames go through the filters this many at a time.
constexpr uint32_t kChunk = 32768;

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

FrameEffect* RateConvertStage::StartFilterPlugin(EffectLibrary& library) {
    return library.Load(EffectTable::kRateConvertFilterFile) ? library.Create() : nullptr;
}

bool RateConvertStage::FilterPluginStarts(const Folders& folders) {
    EffectLibrary library(folders);
    return StartFilterPlugin(library) != nullptr;
}

bool RateConvertStage::Begin() {
    if (sourceRate_ == targetRate_ || sourceRate_ == 0 || targetRate_ == 0) return false;
    filter_.cutoff = cutoff_ * 0.99;
    filter_.Start();
    pluginFilter_ = StartFilterPlugin(pluginLibrary_);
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

    const uint32_t common = std::gcd(sourceRate_, targetRate_);
    numerator_ = sourceRate_ / common;
    denominator_ = targetRate_ / common;
    // With few phases every new frame uses one of a handful of rows: computing them once
    // is both exact and small enough to stay in the cache.
    exactPhases_ = denominator_ <= mostExactPhases_ ? denominator_ : 0;
    exactRows_.assign(size_t(exactPhases_) * kTaps, 0.0f);
    for (uint32_t r = 0; r < exactPhases_; ++r)
        FillRow(double(r) / exactPhases_, exactRows_.data() + size_t(r) * kTaps);
    blended_.assign(kTaps, 0.0f);

    left_.assign(kHalf, 0.0f);
    right_.assign(kHalf, 0.0f);
    historyStart_ = -kHalf;
    ended_ = false;
    next_ = 0;
    nextFrame_ = 0;
    nextRemainder_ = 0;
    produced_ = 0;
    toSkip_ = delay_;
    // Upward the filters run on the new frames, so that many more are made and dropped.
    toMake_ = filterFirst_ ? total_ : uint64_t(total_) + delay_;
    work_.clear();
    output_.clear();
    output_.reserve(kBlockFrames);
    return true;
}

void RateConvertStage::RunFilters(StereoFrame* frames, uint32_t count) {
    filter_.ProcessBlock(frames, count);
    FrameEffect& plug = *pluginFilter_;
    for (uint32_t k = 0; k < count; ++k)
        plug.ProcessFrame(frames + k);
}

void RateConvertStage::Append(const StereoFrame* frames, uint32_t count) {
    const uint32_t skipped = std::min(toSkip_, count);
    toSkip_ -= skipped;
    for (uint32_t k = skipped; k < count; ++k) {
        left_.push_back(frames[k].left);
        right_.push_back(frames[k].right);
    }
}

void RateConvertStage::StartPlugin() {
    std::swap(work_, inFlight_);
    plugin_ = std::async(std::launch::async, [this] {
        FrameEffect& plug = *pluginFilter_;
        for (StereoFrame& frame : inFlight_)
            plug.ProcessFrame(&frame);
    });
}

void RateConvertStage::FinishPlugin() {
    if (!plugin_.valid()) return;
    plugin_.get();
    const StereoFrame* frames = inFlight_.data();
    const uint32_t count = static_cast<uint32_t>(inFlight_.size());
    if (filterFirst_) {
        Append(frames, count);
    } else {
        const uint32_t skipped = std::min(toSkip_, count);
        toSkip_ -= skipped;
        Emit(frames + skipped, count - skipped);
    }
}

bool RateConvertStage::Process(const StereoFrame* frames, uint32_t count, uint32_t /*position*/) {
    if (!pluginFilter_) return false;
    if (filterFirst_) {
        // The plug-in filters one chunk on its own thread while the frames of the chunk
        // before it are interpolated here.
        for (uint32_t start = 0; start < count; start += kChunk) {
            const uint32_t n = std::min(kChunk, count - start);
            work_.assign(frames + start, frames + start + n);
            filter_.ProcessBlock(work_.data(), n);
            FinishPlugin();
            StartPlugin();
            Interpolate();
        }
    } else {
        left_.reserve(left_.size() + count);
        right_.reserve(right_.size() + count);
        for (uint32_t k = 0; k < count; ++k) {
            left_.push_back(frames[k].left);
            right_.push_back(frames[k].right);
        }
    }
    // The driver hands out empty blocks past the end.
    if (count == 0 && !ended_) {
        ended_ = true;
        // Downward: push the last source frames out of the filters, and as far past the
        // end as the kernel reaches.
        if (filterFirst_) {
            FinishPlugin();
            for (uint32_t left = delay_ + kHalf + 1; left > 0;) {
                const uint32_t n = std::min(kChunk, left);
                work_.assign(n, StereoFrame{0.0f, 0.0f});
                RunFilters(work_.data(), n);
                Append(work_.data(), n);
                left -= n;
            }
        }
    }
    Interpolate();
    // Once every new frame is made, the last ones leave the plug-in too.
    if (next_ == toMake_) FinishPlugin();
    WriteBuffered();
    return true;
}

const float* RateConvertStage::Row(uint32_t remainder) {
    if (exactPhases_ > 0) return exactRows_.data() + size_t(remainder) * kTaps;
    const double phase = double(remainder) * kPhases / denominator_;
    const int p = std::min(static_cast<int>(phase), kPhases - 1);
    const float w = static_cast<float>(phase - p);
    const float* lower = SharedKernel().Row(p);
    const float* upper = SharedKernel().Row(p + 1);
    float* row = blended_.data();
    for (int t = 0; t < kTaps; ++t)
        row[t] = lower[t] + w * (upper[t] - lower[t]);
    return row;
}

void RateConvertStage::Interpolate() {
    const int64_t stepFrames = numerator_ / denominator_;
    const uint32_t stepRemainder = numerator_ % denominator_;
    // Downward work_ holds nothing to keep; upward it collects new frames until they fill a
    // chunk, so that the plug-in always has a whole one to filter while blocks are read.
    if (filterFirst_) work_.clear();
    for (;;) {
        while (next_ < toMake_ && work_.size() < kChunk) {
            const int64_t last = nextFrame_ + kHalf;  // the newest source frame the kernel reads
            const int64_t end = historyStart_ + static_cast<int64_t>(left_.size());
            if (last >= end) {
                if (!ended_) break;
                // Past the end of the wave the stream is silent.
                left_.resize(left_.size() + size_t(last - end + 1), 0.0f);
                right_.resize(left_.size(), 0.0f);
            }
            const float* c = Row(nextRemainder_);
            const size_t first = static_cast<size_t>(nextFrame_ - kHalf + 1 - historyStart_);
            StereoFrame made;
            Dot(c, left_.data() + first, right_.data() + first, &made);
            work_.push_back(made);
            ++next_;
            nextFrame_ += stepFrames;
            nextRemainder_ += stepRemainder;
            if (nextRemainder_ >= denominator_) {
                nextRemainder_ -= denominator_;
                ++nextFrame_;
            }
        }
        if (filterFirst_) {
            Emit(work_.data(), static_cast<uint32_t>(work_.size()));
            const bool full = work_.size() == kChunk;
            work_.clear();
            if (!full) break;
        } else {
            if (work_.empty() || (work_.size() < kChunk && next_ < toMake_)) break;
            // The plug-in filters this chunk on its own thread while the next one is made.
            filter_.ProcessBlock(work_.data(), static_cast<uint32_t>(work_.size()));
            FinishPlugin();
            StartPlugin();
            work_.clear();
        }
    }
    // Keep only the source frames the next new frame still reads.
    const int64_t keepFrom = nextFrame_ - kHalf + 1;
    if (keepFrom > historyStart_) {
        const int64_t drop =
            std::min<int64_t>(keepFrom - historyStart_, static_cast<int64_t>(left_.size()));
        left_.erase(left_.begin(), left_.begin() + drop);
        right_.erase(right_.begin(), right_.begin() + drop);
        historyStart_ += drop;
    }
}

void RateConvertStage::Emit(const StereoFrame* frames, uint32_t count) {
    while (count > 0) {
        const uint32_t n = std::min(count, kBlockFrames - static_cast<uint32_t>(output_.size()));
        output_.insert(output_.end(), frames, frames + n);
        produced_ += n;
        frames += n;
        count -= n;
        if (output_.size() == kBlockFrames) WriteBuffered();
    }
}

void RateConvertStage::WriteBuffered() {
    if (!output_.empty()) sink->Write(output_.data(), static_cast<uint32_t>(output_.size()));
    output_.clear();
}

}  // namespace orvando
