// SilenceEffect run over the selection: only the selected frames of the selected channel
// become silent; everything else comes out bit-exact.

#include "ops/silence_effect.h"

#include <gtest/gtest.h>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Runs the effect over a selection of a staircase wave and compares version 1 with the same
// staircase, zeroed where the case selects. The cases vary the channel and place the selection
// inside one block, across several, over the whole wave and over nothing.
struct SilenceCase {
    const char* name;
    uint32_t frames, start, end;
    int32_t channel;
};
void PrintTo(const SilenceCase& c, std::ostream* os) {
    *os << c.name;
}

class SilenceCases : public StoreTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SilenceCases, SilencesOnlyTheSelectedChannelOfTheSelection) {
    const SilenceCase c = GetParam();
    OpenStaircase(c.frames);
    Select(c.start, c.end, c.channel);
    SilenceEffect silence;

    RunEffect(*store, silence, EffectScope::Of(store->Selection()));

    // An empty selection is no exception: the run still makes version 1, with the frames
    // unchanged.
    ASSERT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames, [&](uint32_t i) {
        auto [l, r] = Stair(i);
        // The end is exclusive, so with start equal to end no frame is expected to be silent.
        if (i >= c.start && i < c.end) {
            if (c.channel != SelectionRange::kRight) l = 0;
            if (c.channel != SelectionRange::kLeft) r = 0;
        }
        return std::pair{l, r};
    }));
}

// LeftAcrossBlocks takes the last frame of the first 65,536-frame block, the whole second block
// and the first frame of the third, which catches an error of one frame at either boundary.
INSTANTIATE_TEST_SUITE_P(
    Silence, SilenceCases,
    ::testing::Values(SilenceCase{"Both", 10000, 1000, 3000, SelectionRange::kBoth},
                      SilenceCase{"LeftOnly", 10000, 1000, 3000, SelectionRange::kLeft},
                      SilenceCase{"RightOnly", 10000, 1000, 3000, SelectionRange::kRight},
                      SilenceCase{"AcrossBlocks", 200000, 60000, 140000, SelectionRange::kBoth},
                      SilenceCase{"LeftAcrossBlocks", 200000, 65535, 131073, SelectionRange::kLeft},
                      SilenceCase{"Whole", 10000, 0, 10000, SelectionRange::kBoth},
                      SilenceCase{"NothingSelected", 10000, 4000, 4000, SelectionRange::kBoth}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
