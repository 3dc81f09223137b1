#include "ops/rate_convert_stage.h"

#include <algorithm>

#include "core/wave/wave_file_writer.h"
#include "effects/effect_table.h"
#include "sdk/frame_effect.h"

namespace orvando {
namespace {

// A block's new frames are cut into parts of at least this many, a few per thread, so that a
// thread the system holds back leaves its share to the others.
constexpr uint32_t kLeastPart = 2048;
constexpr uint32_t kPartsPerThread = 4;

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
    pluginFilter_ = StartFilterPlugin(pluginLibrary_);
    if (!pluginFilter_) return false;
    kernel_.Design(sourceRate_, targetRate_, mostExactPhases_, mostExactWeights_);
    const int half = kernel_.HalfWidth();
    left_.assign(size_t(half), 0.0f);
    right_.assign(size_t(half), 0.0f);
    sourceStart_ = -half;
    ended_ = false;
    next_ = 0;
    made_.clear();
    const unsigned threads = threadsWanted_ > 0
                                 ? threadsWanted_
                                 : std::min(RateConvertWorkers::UsableProcessors(), kMostThreads);
    workers_ = std::make_unique<RateConvertWorkers>(threads);
    return true;
}

int64_t RateConvertStage::SourceFrameOf(uint64_t frame) const {
    return static_cast<int64_t>(frame * kernel_.Numerator() / kernel_.Denominator());
}

bool RateConvertStage::Process(const StereoFrame* frames, uint32_t count, uint32_t /*position*/) {
    if (!workers_) return false;
    const int64_t half = kernel_.HalfWidth();
    // Keep only the source frames that the new frames still to make read.
    const int64_t keepFrom = SourceFrameOf(next_) - half + 1;
    if (keepFrom > sourceStart_) {
        const int64_t drop =
            std::min<int64_t>(keepFrom - sourceStart_, static_cast<int64_t>(left_.size()));
        left_.erase(left_.begin(), left_.begin() + drop);
        right_.erase(right_.begin(), right_.begin() + drop);
        sourceStart_ += drop;
    }
    const size_t had = left_.size();
    left_.resize(had + count);
    right_.resize(had + count);
    for (uint32_t k = 0; k < count; ++k) {
        left_[had + k] = frames[k].left;
        right_[had + k] = frames[k].right;
    }
    // The driver hands out empty blocks past the end.
    if (count == 0) ended_ = true;

    uint64_t end = 0;
    if (ended_) {
        end = total_;
        if (end > next_) {
            // Past the end of the wave the stream is silent, as far as the kernel reaches.
            const int64_t needed = SourceFrameOf(end - 1) + half + 1 - sourceStart_;
            if (needed > static_cast<int64_t>(left_.size())) {
                left_.resize(size_t(needed), 0.0f);
                right_.resize(size_t(needed), 0.0f);
            }
        }
    } else {
        // New frame n can be made once source frame SourceFrameOf(n) + half has arrived.
        const int64_t newest = sourceStart_ + static_cast<int64_t>(left_.size()) - 1;
        const int64_t reach = newest - half;
        if (reach >= 0) {
            const uint64_t num = kernel_.Numerator(), den = kernel_.Denominator();
            end = std::min<uint64_t>((uint64_t(reach + 1) * den + num - 1) / num, total_);
        }
    }
    if (end > next_) MakeAndWrite(end);
    return true;
}

void RateConvertStage::MakeAndWrite(uint64_t end) {
    const uint64_t first = next_;
    const uint32_t count = static_cast<uint32_t>(end - first);
    next_ = end;
    // The buffer only grows: filling it with zeros on every block would cost a pass.
    if (made_.size() < count) made_.resize(count);
    const uint32_t spread = workers_->Threads() * kPartsPerThread;
    const uint32_t perPart = std::max(kLeastPart, (count + spread - 1) / spread);
    const uint32_t parts = (count + perPart - 1) / perPart;
    workers_->Run(parts, [&](uint32_t part) {
        const uint32_t at = part * perPart;
        const uint32_t n = std::min(perPart, count - at);
        kernel_.Make(first + at, n, left_.data(), right_.data(), sourceStart_, made_.data() + at);
    });
    for (uint32_t at = 0; at < count; at += kBlockFrames)
        sink->Write(made_.data() + at, std::min(kBlockFrames, count - at));
}

}  // namespace orvando
