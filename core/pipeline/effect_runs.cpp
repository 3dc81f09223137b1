#include <algorithm>
#include <vector>

#include "core/pipeline/block_entry.h"
#include "core/pipeline/run_reports.h"
#include "core/pipeline/runs.h"
#include "core/platform/profile.h"
#include "sdk/analyzer.h"
#include "sdk/block_processing.h"
#include "sdk/frame_effect.h"

namespace orvando {
namespace {

// The processed range of an effect run as a stream: its frames go through the effect, the
// first `latency` outputs are dropped, and silence is fed after the range until `outputs`
// frames have come out. Outputs are collected and written in blocks.
class EffectStream {
  public:
    EffectStream(FrameEffect& effect, WaveFileWriter& sink, uint32_t latency, uint64_t outputs,
                 int32_t channel)
        : effect_(effect),
          sink_(sink),
          latency_(latency),
          outputs_(outputs),
          channel_(channel),
          block_(BlockEntry<BlockEffect>(effect)),
          buffer_(kBlockFrames) {
        // A one-channel run keeps the other channel of each frame as it was; with a latency
        // that frame comes out `latency` frames after it went in.
        if (channel_ != SelectionRange::kBoth) originals_.resize(size_t(latency_) + 1);
    }

    void Feed(const StereoFrame* frames, uint32_t count) {
        // Once the latency is dropped, frames of a both-channel run go straight through the
        // output buffer: the common case, kept free of per-frame bookkeeping.
        while (count > 0 && originals_.empty() && dropped_ == latency_ &&
               emitted_ + count <= outputs_) {
            const uint32_t n = std::min(count, kBlockFrames - filled_);
            StereoFrame* out = buffer_.data() + filled_;
            std::copy(frames, frames + n, out);
            if (block_) {
                block_->ProcessBlock(out, n);
            } else {
                for (uint32_t i = 0; i < n; ++i)
                    effect_.ProcessFrame(&out[i]);
            }
            filled_ += n;
            fed_ += n;
            emitted_ += n;
            frames += n;
            count -= n;
            if (filled_ == kBlockFrames) WriteBuffered();
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (!originals_.empty()) originals_[fed_ % originals_.size()] = frames[i];
            StereoFrame f = frames[i];
            effect_.ProcessFrame(&f);
            Emit(f);
        }
    }

    // Silence after the range, until every output is out.
    void Flush() {
        while (emitted_ < outputs_) {
            StereoFrame f{0.0f, 0.0f};
            effect_.ProcessFrame(&f);
            Emit(f);
        }
        WriteBuffered();
    }

    void WriteBuffered() {
        if (filled_) sink_.Write(buffer_.data(), filled_);
        filled_ = 0;
    }

  private:
    void Emit(StereoFrame f) {
        const uint64_t in = fed_++;
        if (dropped_ < latency_) {
            ++dropped_;
            return;
        }
        if (emitted_ >= outputs_) return;
        if (!originals_.empty()) {
            const StereoFrame& original = originals_[(in - latency_) % originals_.size()];
            if (channel_ == SelectionRange::kLeft) f.right = original.right;
            if (channel_ == SelectionRange::kRight) f.left = original.left;
        }
        ++emitted_;
        buffer_[filled_++] = f;
        if (filled_ == kBlockFrames) WriteBuffered();
    }

    FrameEffect& effect_;
    WaveFileWriter& sink_;
    const uint32_t latency_;
    const uint64_t outputs_;
    const int32_t channel_;
    BlockEffect* const block_;  // null for a plug-in
    std::vector<StereoFrame> buffer_;
    std::vector<StereoFrame> originals_;
    uint32_t filled_ = 0;
    uint64_t fed_ = 0;
    uint32_t dropped_ = 0;
    uint64_t emitted_ = 0;
};

}  // namespace

void RunEffect(WaveStore& store, FrameEffect& effect, const EffectScope& scope) {
    store.SavePeakCache();
    effect.Start();
    effect.ApplyParams();
    WaveFileReader& reader = store.ViewReader();
    WaveFileWriter& writer = store.Writer();
    WaveFormatInfo& format = store.Format();
    const uint32_t length = reader.GetFrames();
    const bool selectionOnly = scope.selectionOnly;

    // The processed range [a, b). The whole wave takes the effect's tail and loses its latency
    // at the start; a wave shorter than the latency comes out processed at its own length. A
    // selection keeps its place: its latency is made up inside it, and the wave keeps its length.
    uint32_t a = 0, b = length;
    int32_t channel = SelectionRange::kBoth;
    if (selectionOnly) {
        a = std::min(scope.start, length);
        b = std::clamp(scope.end, a, length);
        channel = scope.channel;
    }
    const uint32_t latency = effect.latencyFrames;
    uint64_t newLength = length;
    if (!selectionOnly && length >= latency)
        newLength = uint64_t(length) + effect.tailFrames - latency;
    if (newLength > 0xFFFFFFFFull) {
        RefuseTooLarge(store);
        return;
    }
    const uint64_t outputs = selectionOnly || length < latency ? b - a : newLength;

    format.SetLength(static_cast<uint32_t>(newLength));
    store.RecomputeZoomBlock();
    const bool ok = BeginTelling(store, writer, format.GetRate(), format.GetBits(),
                                 format.GetChannels(), static_cast<uint32_t>(newLength));
    if (!ok) store.AbortFlag().store(1);  // a cancel that came first stands
    store.Peaks().Reset();

    EffectStream stream(effect, writer, latency, outputs, channel);
    bool flushed = false;
    uint32_t position = 0;
    do {
        uint32_t count = kBlockFrames;
        const StereoFrame* frames = reader.ReadFrames(position, &count);
        const uint64_t end = uint64_t(position) + count;
        const auto cut = [&](uint32_t at) {
            return static_cast<uint32_t>(std::clamp<uint64_t>(at, position, end) - position);
        };
        const uint32_t before = cut(a), inside = cut(b);
        if (before > 0) writer.Write(frames, before);
        stream.Feed(frames + before, inside - before);
        if (!flushed && end >= b) {
            stream.Flush();
            flushed = true;
        }
        stream.WriteBuffered();
        if (inside < count) writer.Write(frames + inside, count - inside);
        position += count;
        if (count == 0 && flushed) break;
    } while (writer.Written() < writer.Total() && !RunStopped(store));
    FinishRun(store);
}

bool RunAnalysis(WaveStore& store, Analyzer& analyzer, bool showResult) {
    const SelectionRange& selection = store.Selection();
    const uint32_t length = store.Format().GetLength();
    uint32_t start = std::min(selection.start, length);
    uint32_t end = std::clamp(selection.end, start, length);
    if (start == end || analyzer.wholeWave) {
        start = 0;
        end = length;
    }
    const Services& services = store.GetServices();
    analyzer.endFrame = end;
    analyzer.startFrame = start;
    analyzer.channels = static_cast<int32_t>(store.Format().GetChannels());
    analyzer.sampleRate = static_cast<int32_t>(store.Format().GetRate());
    analyzer.fullScale = kFullScale;
    analyzer.language =
        static_cast<int16_t>(services.profile ? services.profile->GetInt("Kfx", "Language", 1) : 1);
    analyzer.Start();

    WaveFileReader& reader = store.ViewReader();
    BlockAnalyzer* const block = BlockEntry<BlockAnalyzer>(analyzer);
    const uint32_t total = end > start ? end - start : 0;
    uint32_t done = 0;
    while (done < total && !store.AbortFlag().load()) {
        uint32_t count = std::min(kBlockFrames, total - done);
        const StereoFrame* frames = reader.ReadFrames(start + done, &count);
        if (count == 0) break;
        if (block) {
            block->AddFrames(frames, count);
        } else {
            for (uint32_t i = 0; i < count; ++i)
                analyzer.AddFrame(&frames[i].left);
        }
        done += count;
        if (services.poster) PostProgress(*services.poster, done, total);
    }
    analyzer.Finish();
    PostRunFinished(store);
    const bool completed = !store.AbortFlag().load();
    if (showResult && completed && services.ui)
        services.ui->ShowMessage(analyzer.GetResultText(), UiPort::Icon::Information);
    return completed;
}

}  // namespace orvando
