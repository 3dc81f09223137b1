#include <algorithm>
#include <atomic>
#include <vector>

#include "core/pipeline/block_entry.h"
#include "core/pipeline/read_ahead.h"
#include "core/pipeline/run_reports.h"
#include "core/pipeline/runs.h"
#include "core/pipeline/write_behind.h"
#include "core/platform/profile.h"
#include "sdk/analyzer.h"
#include "sdk/block_processing.h"
#include "sdk/frame_effect.h"

namespace orvando {
namespace {

// Where an effect run's output goes: the writer, on a thread of its own (WriteBehind), which
// converts, feeds the peak summary and writes while the run computes the next block. The
// run counts what it has handed over; a failed write comes back through Failed, as the
// writer is the thread's meanwhile.
class BehindWriter {
  public:
    explicit BehindWriter(WaveFileWriter& writer)
        : behind_(kBlockFrames, 1, [this, &writer](const StereoFrame* frames, uint32_t count) {
              writer.Write(frames, count);
              if (writer.Failed()) failed_.store(true);
          }) {}

    // A buffer for up to kBlockFrames frames, given back with Hand.
    StereoFrame* Next() { return behind_.Next(); }
    void Hand(uint32_t count) {
        handed_ += count;
        behind_.Hand(count);
    }
    void Put(const StereoFrame* frames, uint32_t count) {
        handed_ += count;
        behind_.Put(frames, count);
    }
    uint64_t Handed() const { return handed_; }
    bool Failed() const { return failed_.load(); }

  private:
    std::atomic<bool> failed_{false};
    uint64_t handed_ = 0;
    WriteBehind<StereoFrame> behind_;  // last: its thread uses the members above
};

// The processed range of an effect run as a stream: its frames go through the effect, the
// first `latency` outputs are dropped, and silence is fed after the range until `outputs`
// frames have come out. Outputs are collected in the sink's buffers and handed over in
// blocks.
class EffectStream {
  public:
    EffectStream(FrameEffect& effect, BehindWriter& sink, uint32_t latency, uint64_t outputs,
                 int32_t channel)
        : effect_(effect),
          sink_(sink),
          latency_(latency),
          outputs_(outputs),
          channel_(channel),
          block_(BlockEntry<BlockEffect>(effect)) {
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
            StereoFrame* out = Buffer() + filled_;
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

    // Hands over what is buffered. A buffer taken but not filled is given up: the sink's next
    // buffer is that very one, and others may write through the sink before this stream does.
    void WriteBuffered() {
        if (filled_) sink_.Hand(filled_);
        buffer_ = nullptr;
        filled_ = 0;
    }

  private:
    StereoFrame* Buffer() {
        if (!buffer_) buffer_ = sink_.Next();
        return buffer_;
    }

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
        Buffer()[filled_++] = f;
        if (filled_ == kBlockFrames) WriteBuffered();
    }

    FrameEffect& effect_;
    BehindWriter& sink_;
    const uint32_t latency_;
    const uint64_t outputs_;
    const int32_t channel_;
    BlockEffect* const block_;  // null for an effect without a block entry point
    StereoFrame* buffer_ = nullptr;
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
    const uint32_t total = writer.Total();

    {
        // Reading, the effect and writing each on a thread of their own, a block apart: the
        // run's time is the slowest of the three instead of their sum.
        ReadAhead ahead(reader, 0, length);
        BehindWriter sink(writer);
        EffectStream stream(effect, sink, latency, outputs, channel);
        bool flushed = false;
        uint32_t position = 0;
        do {
            uint32_t count = 0;
            const StereoFrame* frames = ahead.Take(&count);
            const uint64_t end = uint64_t(position) + count;
            const auto cut = [&](uint32_t at) {
                return static_cast<uint32_t>(std::clamp<uint64_t>(at, position, end) - position);
            };
            const uint32_t before = cut(a), inside = cut(b);
            if (before > 0) sink.Put(frames, before);
            stream.Feed(frames + before, inside - before);
            if (!flushed && end >= b) {
                stream.Flush();
                flushed = true;
            }
            stream.WriteBuffered();
            if (inside < count) sink.Put(frames + inside, count - inside);
            position += count;
            if (count == 0 && flushed) break;
        } while (sink.Handed() < total && !sink.Failed() && !store.AbortFlag().load());
    }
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
