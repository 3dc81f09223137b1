#pragma once

// Shared by the analysis plug-in tests: one real plug-in loaded from the build, and a driver
// that calls its analyser in the order the host does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/library.h"
#include "sdk/analyzer.h"
#include "sdk/block_processing.h"
#include "tests/support/test_env.h"

namespace orvando::test {

// Frame i of a signal.
using Signal = std::function<StereoFrame(uint32_t)>;

inline Signal Constant(float left, float right) {
    return [=](uint32_t) { return StereoFrame{left, right}; };
}

// 20·log10 of a magnitude in full scale units.
inline double Db(double magnitude) {
    return 20.0 * std::log10(magnitude / 32768.0);
}

struct Pass {
    uint32_t startFrame = 0;
    uint32_t endFrame = 0;  // 0: start + the frames fed
    int32_t sampleRate = 44100;
    int16_t language = 0;
    int32_t channels = 2;
};

class AnalyzerTest : public ::testing::Test {
  protected:
    // Loads Kan/<file> of the build; the test fails when it does not give an analyser.
    void LoadPlugin(const std::string& file) {
        ASSERT_TRUE(library.Open(BuiltFile("Kan/" + file))) << library.Error();
        const auto getAnaly = library.Function<GetAnalyFunction>("GetAnaly");
        ASSERT_NE(getAnaly, nullptr);
        analyzer = getAnaly();
        ASSERT_NE(analyzer, nullptr);
    }

    // Fills the fields, Start, `frames` frames of `signal` from the range start, Finish: the
    // result.
    double Measure(const Signal& signal, uint32_t frames, Pass run = Pass{}) {
        Prepare(frames, run);
        for (uint32_t i = 0; i < frames; ++i) {
            const StereoFrame f = signal(i);
            analyzer->AddFrame(&f.left);
        }
        analyzer->Finish();
        return analyzer->result;
    }

    // The same through the block entry point, in blocks of uneven sizes (1, 4, 13, ... up to
    // 70000, over the block size the host uses); a failure and NaN when the analyser has none.
    double MeasureInBlocks(const Signal& signal, uint32_t frames, Pass run = Pass{}) {
        auto* blocks = dynamic_cast<BlockAnalyzer*>(analyzer);
        if (!blocks) {
            ADD_FAILURE() << analyzer->name << " takes no blocks";
            return std::nan("");
        }
        std::vector<StereoFrame> all(frames);
        for (uint32_t i = 0; i < frames; ++i)
            all[i] = signal(i);
        Prepare(frames, run);
        for (uint32_t at = 0, size = 1; at < frames; size = size * 3 % 70001 + 1) {
            const uint32_t n = std::min(size, frames - at);
            blocks->AddFrames(all.data() + at, n);
            at += n;
        }
        analyzer->Finish();
        return analyzer->result;
    }

    void Prepare(uint32_t frames, const Pass& run) {
        analyzer->startFrame = run.startFrame;
        analyzer->endFrame = run.endFrame ? run.endFrame : run.startFrame + frames;
        analyzer->channels = run.channels;
        analyzer->sampleRate = run.sampleRate;
        analyzer->fullScale = 32768;
        analyzer->language = run.language;
        analyzer->Start();
    }

    Library library;
    Analyzer* analyzer = nullptr;
};

}  // namespace orvando::test
