#pragma once

#include <cstdint>
#include <future>
#include <vector>

#include "core/pipeline/stream_stage.h"
#include "core/platform/folders.h"
#include "effects/effect_library.h"
#include "ops/anti_alias_fir.h"

namespace orvando {

class FrameEffect;

// Sample Rate Convert: resamples the whole wave from sourceRate to targetRate. Frames are
// low-pass filtered at the higher of the two rates, by the built-in AntiAliasFir and then by
// the plug-in fx17.kfx (a version-2 effect): before resampling when the rate goes down, after
// it when the rate goes up. The new frames are interpolated with a windowed sinc of the
// source frames (exact at whole source positions), which adds no images of its own that the
// filters could not remove. The filters' delay is taken out again, so the result lines up
// with the source and keeps its last frames; marks keep their frame numbers.
//
// Run with RunStage(store, stage, targetRate), on the worker thread.
class RateConvertStage : public StreamStage {
  public:
    // Zero crossings of the interpolation kernel on each side of a new frame's position.
    static constexpr int kKernelHalfWidth = 48;

    RateConvertStage(const Folders& folders, uint32_t sourceRate, uint32_t targetRate);
    ~RateConvertStage() override;

    // total = trunc(length × target / source).
    void AdjustLength(uint32_t* length) override;
    // Refuses equal rates and a missing or unusable fx17.kfx; otherwise sets up both filters.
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
    // Frames of the higher rate the two filters delay the signal by (known after Begin).
    uint32_t FilterDelay() const { return delay_; }

    // Up to this many phases (the target rate over the greatest common divisor of the two
    // rates) Begin computes each phase's kernel row exactly; beyond it, or when set to 0,
    // the rows are blended from a shared table of 2048 phases per source frame.
    static constexpr uint32_t kMostExactPhases = 4096;
    void SetMostExactPhases(uint32_t phases) { mostExactPhases_ = phases; }
    // Phases of the exact rows in use (0: the blended table; known after Begin).
    uint32_t ExactPhases() const { return exactPhases_; }

  private:
    // Loads fx17.kfx into `library`: its effect, or null when it does not start.
    static FrameEffect* StartFilterPlugin(EffectLibrary& library);
    // Both filters over a block of frames at the higher rate, in place.
    void RunFilters(StereoFrame* frames, uint32_t count);
    // Appends frames of the stream the interpolation reads, dropping the filters' delay.
    void Append(const StereoFrame* frames, uint32_t count);
    // Makes every new frame whose source frames have arrived (all of them at the end).
    void Interpolate();
    // The kernel row of a new frame `remainder` / (its denominator) past a source frame.
    const float* Row(uint32_t remainder);
    // Hands work_ to the plug-in on a thread of its own.
    void StartPlugin();
    // Waits for the plug-in and passes the frames it filtered on.
    void FinishPlugin();
    void Emit(const StereoFrame* frames, uint32_t count);
    void WriteBuffered();

    Folders folders_;
    uint32_t sourceRate_;
    uint32_t targetRate_;
    uint32_t higherRate_;
    uint32_t lowerRate_;
    double step_ = 1.0;
    double cutoff_ = 0.5;
    bool filterFirst_ = false;
    uint32_t total_ = 0;

    AntiAliasFir filter_;
    EffectLibrary pluginLibrary_;
    FrameEffect* pluginFilter_ = nullptr;
    uint32_t delay_ = 0;

    // New frame n lies at source frame (n × numerator_) / denominator_: the two rates over
    // their greatest common divisor.
    uint32_t numerator_ = 1;
    uint32_t denominator_ = 1;
    uint32_t mostExactPhases_ = kMostExactPhases;
    uint32_t exactPhases_ = 0;
    std::vector<float> exactRows_;  // exactPhases_ rows of 2 × kKernelHalfWidth weights
    std::vector<float> blended_;    // the row of the current frame, off the exact path

    // Source frames around the next new frame's position, one array per channel: index 0 is
    // stream frame historyStart_ (negative before the start, where the stream is silent).
    std::vector<float> left_;
    std::vector<float> right_;
    int64_t historyStart_ = 0;
    bool ended_ = false;
    uint64_t next_ = 0;           // index of the next new frame to interpolate
    int64_t nextFrame_ = 0;       // its source frame
    uint32_t nextRemainder_ = 0;  // and how far past it, in 1 / denominator_
    uint64_t toMake_ = 0;         // new frames to interpolate, with the filters' delay when upward
    uint32_t toSkip_ = 0;         // filtered frames still to drop for the delay
    std::vector<StereoFrame> work_;  // a block on its way through the filters
    std::vector<StereoFrame> output_;
    uint32_t produced_ = 0;
    // The chunk the plug-in is filtering, and its thread. Last, so that the thread has ended
    // before anything it uses goes.
    std::vector<StereoFrame> inFlight_;
    std::future<void> plugin_;
};

}  // namespace orvando
