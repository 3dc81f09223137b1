// Normalize with the real Max.kan: the whole wave raised so that its peak is full scale, or
// left alone (and no version made) when there is nothing to raise.

#include "hosts/normalize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hosts/gain_effect.h"
#include "tests/hosts/hosts_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Runs Normalize on a real store. Version 0 is the user's own file, and an applied run leaves its
// result in Version(1).
class NormalizeTest : public HostsTest {
  protected:
    NormalizeOutcome RunNormalize() {
        StartJob();
        return Normalize(*store);
    }
    // No version was made and the user was told nothing.
    void ExpectUntouched() {
        // Both numbers must be 0: nothing new is current, and nothing is left above it to redo.
        // Messages are checked by the tests themselves, as one of them expects a message here.
        EXPECT_EQ(store->Current(), 0);
        EXPECT_EQ(store->Top(), 0);
        EXPECT_FALSE(std::filesystem::exists(Version(1)));
        EXPECT_EQ(store->ViewReader().GetPath(), userPath);
        EXPECT_EQ(ReadAll(userPath), userBytes);
    }
};

// Two blocks; the peak is the right channel's -16384.
std::pair<int, int> PeakMinus16384(uint32_t i) {
    // The left channel stays within -8000 to 8000. The right one falls from 0 to -16384, first
    // reached at frame 16384, and starts over. The remainders are unsigned, so they are cast to
    // int before the sign changes.
    return {int(i * 37 % 16001) - 8000, -int(i % 16385)};
}

TEST_F(NormalizeTest, PeakOfMinus16384DoublesEverySampleOfTheWholeWave) {
    Install("Max.kan");
    // The gain is 32768 / 16384 = 2. The peak becomes -32768, the lowest 16-bit value, so doubling
    // clips no sample.
    OpenStereo(70000, PeakMinus16384);
    // The selection does not matter.
    Select(100, 200, SelectionRange::kLeft);

    EXPECT_EQ(RunNormalize(), NormalizeOutcome::Applied);

    ASSERT_EQ(store->Current(), 1);
    EXPECT_TRUE(StereoFramesAre(Version(1), 70000, [](uint32_t i) {
        const auto [l, r] = PeakMinus16384(i);
        return std::pair{2 * l, 2 * r};
    }));
    EXPECT_TRUE(Messages().empty()) << AllMessages();
}

TEST_F(NormalizeTest, MonoWaveIsScaledToo) {
    Install("Max.kan");
    std::vector<int16_t> samples(5000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(int(i % 1000) * 8 - 4000);  // -4000 … 3992
    // The peak is a single negative sample, and 32768 / 8192 gives a gain of 4. The other samples
    // end between -16000 and 15968.
    samples[1234] = -8192;
    WriteWave16(userPath, 1, 22050, samples);
    Open(userPath);

    EXPECT_EQ(RunNormalize(), NormalizeOutcome::Applied);

    EXPECT_TRUE(MonoSamplesAre(Version(1), 5000, [&](uint32_t i) { return 4 * samples[i]; }));
}

struct UnchangedCase {
    const char* name;
    FrameFn frame;
};
// GoogleTest finds this by its name and uses it to print the parameter; otherwise it would show
// the raw bytes of the struct.
void PrintTo(const UnchangedCase& c, std::ostream* os) {
    *os << c.name;
}

class NormalizeUnchanged : public NormalizeTest,
                           public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(NormalizeUnchanged, MakesNoVersion) {
    Install("Max.kan");
    OpenStereo(70000, GetParam().frame);

    EXPECT_EQ(RunNormalize(), NormalizeOutcome::Unchanged);

    ExpectUntouched();
    EXPECT_TRUE(Messages().empty()) << AllMessages();
}

INSTANTIATE_TEST_SUITE_P(
    Peak, NormalizeUnchanged,
    ::testing::Values(UnchangedCase{"AlreadyFullScale",
                                    [](uint32_t i) {
                                        // The one full-scale sample lies at frame 66000, in the
                                        // second block. Measuring that stopped after the first
                                        // would find a peak of 1000 and scale the wave.
                                        return std::pair{i == 66000 ? -32768 : 1000, -1000};
                                    }},
                      UnchangedCase{"Silent",
                                    [](uint32_t) {
                                        // A peak of 0 has no gain that could raise it: 32768 / 0
                                        // must not be applied.
                                        return std::pair{0, 0};
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NormalizeTest, WaveBeyondFullScaleIsLeftAsItIs) {
    // A float wave can hold more than full scale; Normalize does not turn it down.
    Install("Max.kan");
    WaveLayout shape;
    // Format tag 3 is IEEE float in a wave file. The sample 1.5 is a peak of 49152 on the 16-bit
    // scale, which would ask for a gain of about 0.67.
    shape.formatTag = 3;
    shape.bits = 32;
    WriteAll(userPath, MakeWave(shape, EncodeFloat({0.25f, -0.25f, 1.5f, 0.0f})));
    userBytes = ReadAll(userPath);
    Open(userPath);

    EXPECT_EQ(RunNormalize(), NormalizeOutcome::Unchanged);

    ExpectUntouched();
}

TEST_F(NormalizeTest, CancelledMeasuringLeavesTheWaveAndShowsNothing) {
    // The store is replaced before the wave is opened, because the wave has to be open in the
    // store that cancels.
    MakeStoreCancellingAt(1);
    Install("Max.kan");
    OpenStereo(200000, PeakMinus16384);

    EXPECT_EQ(RunNormalize(), NormalizeOutcome::Cancelled);

    ExpectUntouched();
    EXPECT_TRUE(Messages().empty()) << AllMessages();
}

TEST_F(NormalizeTest, CancelledScalingKeepsTheOldVersion) {
    // Measuring posts progress four times; the fifth post comes from the scaling's first block.
    MakeStoreCancellingAt(5);
    Install("Max.kan");
    OpenStereo(200000, PeakMinus16384);

    EXPECT_EQ(RunNormalize(), NormalizeOutcome::Cancelled);

    ExpectUntouched();
}

TEST_F(NormalizeTest, WithoutMaxKanNothingRunsAndTheUserIsTold) {
    OpenStereo(1000, PeakMinus16384);

    // Max.kan is deliberately not installed, so the measuring cannot start and the wave is never
    // scaled.
    EXPECT_EQ(RunNormalize(), NormalizeOutcome::NotStarted);

    ExpectUntouched();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Cannot start plugin.");
    EXPECT_EQ(Messages()[0].icon, UiPort::Icon::Stop);
}

TEST(GainEffect, MultipliesBothChannelsAndClipsNothing) {
    GainEffect effect;
    StereoFrame f{1000, -3};
    effect.ProcessFrame(&f);
    // The gain is 1 until it is set, so the frame passes unchanged.
    EXPECT_EQ(f.left, 1000.0f);
    effect.gain = 2.5;
    effect.Start();
    f = {30000, -0.5f};
    effect.ProcessFrame(&f);
    EXPECT_EQ(f.left, 75000.0f);  // clipping is the writer's business
    EXPECT_EQ(f.right, -1.25f);
    EXPECT_EQ(effect.paramCount, 0);
    // Neither latency nor tail: the result has as many frames as the wave.
    EXPECT_EQ(effect.latencyFrames + effect.tailFrames, 0u);
}

}  // namespace
