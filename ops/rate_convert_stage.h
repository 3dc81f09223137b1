#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/pipeline/stream_stage.h"
#include "core/platform/folders.h"
#include "effects/effect_library.h"
#include "ops/rate_convert_kernel.h"
#include "ops/rate_convert_workers.h"

namespace orvando {

class FrameEffect;

// Sample Rate Convert: resamples the whole wave from sourceRate to targetRate. Each new frame
// is one steep low-pass of the source frames around its position (RateConvertKernel): the
// pass band ends at 0.475 × the lower rate, the stop band starts at half of it, so nothing
// above the lower rate's Nyquist frequency folds back when the rate goes down, and no image
// of the source remains when it goes up. The kernel is centred on each new frame's position,
// so the result lines up with the source (new frame n is source position n × source /
// target) and keeps its last frames; past either end the source is silent. Marks keep their
// frame numbers. The new frames of each block are shared out among worker threads and the
// driver's own; the frames do not depend on how many threads made them.
//
// The command exists only with the plug-in fx17.kfx (the menu removes it otherwise), and
// Begin refuses without it, as the command always has; the conversion's own kernel does the
// filtering.
//
// Run with RunStage(store, stage, targetRate), on the worker thread.
class RateConvertStage : public StreamStage {
  public:
    RateConvertStage(const Folders& folders, uint32_t sourceRate, uint32_t targetRate);
    ~RateConvertStage() override;

    // total = trunc(length × target / source).
    void AdjustLength(uint32_t* length) override;
    // Refuses equal rates and a missing or unusable fx17.kfx; otherwise designs the kernel.
    bool Begin() override;
    // Whether fx17.kfx loads and hands out its effect, as Begin needs it (the library is
    // released again). On the user-interface thread, before a run.
    static bool FilterPluginStarts(const Folders& folders);
    bool Process(const StereoFrame* frames, uint32_t count, uint32_t position) override;

    uint32_t HigherRate() const { return higherRate_; }
    uint32_t LowerRate() const { return lowerRate_; }
    // source / target
    double Step() const { return step_; }
    // (lower × 0.5) / higher, in cycles per frame of the higher rate.
    double Cutoff() const { return cutoff_; }
    bool FilterFirst() const { return filterFirst_; }
    uint32_t Total() const { return total_; }

    // Up to this many phases (the target rate over the greatest common divisor of the two
    // rates), and as long as the rows take at most RateConvertKernel::kMostExactWeights,
    // Begin computes each phase's kernel row exactly; beyond, the rows are blended from a
    // shared table. SetMostExactPhases sets the number in place of both limits (0: always
    // the table).
    static constexpr uint32_t kMostExactPhases = 4096;
    void SetMostExactPhases(uint32_t phases) {
        mostExactPhases_ = phases;
        mostExactWeights_ = UINT64_MAX;
    }
    // Phases of the exact rows in use (0: the blended table; known after Begin).
    uint32_t ExactPhases() const { return kernel_.ExactPhases(); }
    // Threads to make the frames, the driver's included (0, the default: one per usable
    // processor, at most kMostThreads).
    static constexpr unsigned kMostThreads = 8;
    void SetThreads(unsigned threads) { threadsWanted_ = threads; }

  private:
    // Loads fx17.kfx into `library`: its effect, or null when it does not start.
    static FrameEffect* StartFilterPlugin(EffectLibrary& library);
    // The source frame a new frame lies at or just after.
    int64_t SourceFrameOf(uint64_t frame) const;
    // Makes the new frames next_ … end - 1, shared out among the workers, and writes them.
    void MakeAndWrite(uint64_t end);

    Folders folders_;
    uint32_t sourceRate_;
    uint32_t targetRate_;
    uint32_t higherRate_;
    uint32_t lowerRate_;
    double step_ = 1.0;
    double cutoff_ = 0.5;
    bool filterFirst_ = false;
    uint32_t total_ = 0;

    EffectLibrary pluginLibrary_;
    FrameEffect* pluginFilter_ = nullptr;

    RateConvertKernel kernel_;
    uint32_t mostExactPhases_ = kMostExactPhases;
    uint64_t mostExactWeights_ = RateConvertKernel::kMostExactWeights;
    unsigned threadsWanted_ = 0;

    // Source frames from sourceStart_ on (negative before the start, where the stream is
    // silent), one array per channel.
    std::vector<float> left_;
    std::vector<float> right_;
    int64_t sourceStart_ = 0;
    bool ended_ = false;
    uint64_t next_ = 0;              // the first new frame not made yet
    std::vector<StereoFrame> made_;  // the new frames of a block
    // Last, so that its threads have ended before anything they use goes.
    std::unique_ptr<RateConvertWorkers> workers_;
};

}  // namespace orvando
