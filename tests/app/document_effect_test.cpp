/*
 * Runs effect commands through a real document and checks what each leaves behind: the dialog it
 * asked for, the version number, the length, the samples or the rate. Dialogs are scripted: a test
 * queues the answer first, then Run carries out the command, waits for its jobs and delivers their
 * posts, so the checks after it see the finished result. Plug-ins have to be installed before a
 * wave is opened, because installing replaces the document.
 */
#include <cmath>

#include "core/platform/profile.h"
#include "effects/effect_table.h"
#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

using namespace cmdid;

struct DocumentEffectTest : DocumentTest {
    // English texts, so the dialogs' names can be compared.
    void SetUp() override {
        // Written before the base SetUp, which constructs the document, so the setting is already
        // there when the document starts.
        env.profile->WriteInt("Kfx", "Language", 0);
        DocumentTest::SetUp();
    }
    // The document from SetUp was built without the plug-in, so a new one takes its place. A wave
    // opened before this call is gone with the old document.
    void Install(const std::string& plugin) {
        env.InstallPlugin(plugin);
        MakeDocument();
    }
};

TEST_F(DocumentEffectTest, APluginEffectAsksForItsKnobsRunsAndRemembersThem) {
    Install("Kfx/Bandlimit.kfx");
    OpenStaircase(2000);
    ASSERT_TRUE(doc->IsEnabled(cmdid::kBandlimit));
    // The values follow the order of paramNames below: 8000 for Lpf Freq, 1 for Lpf Reso, 100 for
    // Hpf Freq, -6 for the volume.
    env.ui.QueueEffect(std::vector<double>{8000, 1, 100, -6});
    ASSERT_TRUE(Run(cmdid::kBandlimit));
    const auto request = env.ui.EffectRequests().back();
    EXPECT_EQ(request.title, "Lpf Hpf");
    EXPECT_EQ(request.paramNames,
              (std::vector<std::string>{"Lpf Freq", "Lpf Reso", "Hpf Freq", "Volume (dB)"}));
    EXPECT_FALSE(request.selectionOnly);  // nothing was selected
    EXPECT_EQ(doc->Store().Current(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_EQ(doc->DialogOpenFlag().load(), 0);

    // The next dialog starts where this one ended; Cancel changes nothing.
    env.ui.QueueEffect(std::nullopt);
    ASSERT_TRUE(Run(cmdid::kBandlimit));
    const auto again = env.ui.EffectRequests().back().values;
    ASSERT_EQ(again.size(), 4u);
    EXPECT_NEAR(again[3], -6.0, 0.5);
    // The knobs are kept under the dialog's title, with the knob's index as key: "3" is the
    // volume.
    EXPECT_NE(env.profile->GetString("Lpf Hpf", "3", ""), "");
    EXPECT_EQ(doc->Store().Current(), 1);
}

TEST_F(DocumentEffectTest, EffectCommandsOfMissingPluginsAreDisabled) {
    OpenStaircase(100);
    EXPECT_FALSE(doc->IsEnabled(cmdid::kBandlimit));
    EXPECT_FALSE(doc->IsEnabled(kSampleRateConvert));  // no fx17.kfx
    EXPECT_FALSE(doc->IsEnabled(kAutoMaximize));       // no FitMean.kan
    // OnCommand has to refuse by itself too, for a caller that did not ask IsEnabled first.
    EXPECT_FALSE(doc->OnCommand(cmdid::kBandlimit));
}

TEST_F(DocumentEffectTest, RealMixAddsTheClipboardIntoTheSelection) {
    OpenStaircase(1000);
    Select(0, 10);
    ASSERT_TRUE(Run(kCopy));
    Select(100, 200);
    ASSERT_TRUE(doc->IsEnabled(kRealMix));
    env.ui.QueueEffect(std::vector<double>{0, 0, 0});  // no delay, centre, 0 dB
    ASSERT_TRUE(Run(kRealMix));
    const auto lefts = Lefts();
    ASSERT_EQ(lefts.size(), 1000u);
    EXPECT_EQ(lefts[99], StairLeft(99));
    // The clipboard holds frames 0 to 9 and lands on 100 to 109, so frame 105 gains frame 5.
    EXPECT_EQ(lefts[105], StairLeft(105) + StairLeft(5));
    EXPECT_EQ(lefts[150], StairLeft(150));  // the clipboard is over
    EXPECT_EQ(env.ui.EffectRequests().back().title, "Mix Ex");
}

TEST_F(DocumentEffectTest, SampleRateConvertChangesTheRate) {
    Install("Kfx/fx17.kfx");
    OpenStaircase(4410);
    ASSERT_TRUE(doc->IsEnabled(kSampleRateConvert));
    env.ui.QueueEffect(std::vector<double>{48000});
    ASSERT_TRUE(Run(kSampleRateConvert));
    EXPECT_EQ(doc->Store().Format().GetRate(), 48000u);
    // 4410 frames at 44,100 Hz last 0.1 s, which is 4800 frames at 48,000 Hz; two frames either
    // way are allowed.
    EXPECT_NEAR(double(Length()), 4800.0, 2.0);
    EXPECT_FALSE(env.ui.EffectRequests().back().selectionOnlyAllowed);
}

// The standard rates are offered beside the knob; those outside its 11,025 … 96,000 Hz are
// taken as they are, any other value outside it as the knob's end.
TEST_F(DocumentEffectTest, SampleRateConvertTakesAStandardRateBeyondTheKnob) {
    Install("Kfx/fx17.kfx");
    struct Case {
        double asked;
        uint32_t rate;
    } const cases[] = {{8000, 8000}, {192000, 192000}, {176400, 176400}, {9000, 11025}};
    for (const Case& c : cases) {
        // Opening the next wave asks about unsaved changes. The first pass has none, so no answer
        // is queued for it.
        if (doc->IsModified()) env.ui.QueueAnswer(UiPort::Answer::No);  // the last one's result
        OpenStaircase(4410);
        env.ui.QueueEffect(std::vector<double>{c.asked});
        ASSERT_TRUE(Run(kSampleRateConvert)) << c.asked;
        EXPECT_EQ(doc->Store().Format().GetRate(), c.rate) << c.asked;
        EXPECT_NEAR(double(Length()), 4410.0 * c.rate / 44100, 2.0) << c.asked;
    }
}

TEST_F(DocumentEffectTest, BothEndsSilenceCommandsCutAndAddTheEnds) {
    const std::string path = env.dir / "quiet-ends.wav";
    std::vector<int16_t> samples;
    // 5000 silent frames, 5000 loud ones, 5000 silent ones, with both channels alike.
    for (int i = 0; i < 15000; ++i) {
        const int16_t v = (i >= 5000 && i < 10000) ? int16_t(i % 2 ? 10000 : -10000) : 0;
        samples.push_back(v);
        samples.push_back(v);
    }
    WriteWave16(path, 2, 44100, samples);
    ASSERT_TRUE(doc->Files().OpenPath(path));
    Settle();
    env.ui.QueueEffect(std::vector<double>{-48, 0, -48, 0});
    ASSERT_TRUE(Run(kBothEndsSilenceDelete));
    EXPECT_GT(Length(), 4000u);
    EXPECT_LT(Length(), 6000u);
    // The cut is checked only roughly, so the insert is measured from the length it really left:
    // 1.0 s adds 44,100 frames and 0.5 s adds 22,050.
    const uint32_t kept = Length();

    env.ui.QueueEffect(std::vector<double>{1.0, 0.5});
    ASSERT_TRUE(Run(kBothEndsSilenceInsert));
    EXPECT_EQ(Length(), kept + 44100u + 22050u);
    EXPECT_EQ(doc->Store().Current(), 2);
}

TEST_F(DocumentEffectTest, AutoMaximizeMeasuresThenAsksForTheLevel) {
    Install("Kan/FitMean.kan");
    OpenStaircase(20000);
    ASSERT_TRUE(doc->IsEnabled(kAutoMaximize));
    env.ui.QueueEffect(std::vector<double>{0});
    ASSERT_TRUE(Run(kAutoMaximize));
    bool averageShown = false;
    for (const auto& m : env.ui.Messages())
        if (m.text.rfind("Average", 0) == 0) averageShown = true;
    EXPECT_TRUE(averageShown);
    // Measuring reports through a message, so the level dialog is the only effect request.
    ASSERT_EQ(env.ui.EffectRequests().size(), 1u);
    EXPECT_EQ(doc->Store().Current(), 1);
}

}  // namespace
}  // namespace orvando::test
