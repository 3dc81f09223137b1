/*
 * Checks the model behind an effect's dialog without a window: knobs, remembered settings, listed
 * values, preview commands and presets. The fixture gives a test one effect, one profile and one
 * command queue, and Make opens a model on them. Closing a model writes to the profile and a
 * second Make reads it back, which is how the tests see what is remembered. Knob angles run from
 * -2.3 to 2.3, and the expected values follow from mapping that turn of 4.6 onto the parameter's
 * range.
 */
#include "effects/effect_dialog_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/platform/archive.h"
#include "core/wave/wave_file_reader.h"
#include "sdk/frame_effect.h"
#include "tests/support/test_env.h"

namespace orvando::test {
namespace {

// An effect with a knob of each kind the dialog treats apart: a plain one, a ratio, a
// logarithmic one, and a hidden one, last.
struct DialEffect : FrameEffect {
    // The counters live in the effect, not the model, so they run on when a test opens several
    // models on it.
    int starts = 0;
    int applies = 0;
    DialEffect() {
        name = "Dial";
        AddParam("Level", 0);
        AddParam("Ratio", 1);
        AddParam("Time", 11);
        AddParam("Secret", EffectDialogModel::kHiddenType);
    }
    void Start() override { ++starts; }
    void ApplyParams() override { ++applies; }
};

// The models hold on to the effect, the profile and the poster. Tests keep their models as locals,
// which end before these members do.
struct EffectDialogModelTest : ::testing::Test {
    TestEnv env;
    QueuePoster poster;
    DialEffect effect;

    // In "model = Make()" the new model is built and opened while the old one still exists, so a
    // test that wants the old one's settings remembered must call Close first.
    std::unique_ptr<EffectDialogModel> Make(EffectDialogModel::Options options = {},
                                            WaveFileReader* reader = nullptr) {
        auto model = std::make_unique<EffectDialogModel>(effect, env.profile.get(), env.folders,
                                                         &poster, reader, options);
        model->Open();
        return model;
    }
    // Taking the posts empties the queue, so a call returns just the ids posted since the last
    // one.
    std::vector<uint32_t> PostedIds() {
        std::vector<uint32_t> ids;
        for (const PostedCommand& post : poster.Take()) {
            EXPECT_EQ(post.target, Target::MainWindow);
            ids.push_back(post.id);
        }
        return ids;
    }
};

TEST_F(EffectDialogModelTest, OpensOnTheRememberedAnglesClampedToTheTurn) {
    // The section is the effect's name and the key the parameter's index. 1.25 lies within the
    // turn and is kept; 9.0 and -7 end at the stops, 2.3 and -2.3.
    env.profile->WriteString("Dial", "0", "1.250000");
    env.profile->WriteString("Dial", "1", "9.0");
    env.profile->WriteString("Dial", "2", "-7");
    auto model = Make();
    EXPECT_EQ(model->Title(), "Dial");
    EXPECT_EQ(model->ParamCount(), 4);
    EXPECT_DOUBLE_EQ(model->Knob(0).Angle(), 1.25);
    EXPECT_DOUBLE_EQ(model->Knob(1).Angle(), 2.3);
    EXPECT_DOUBLE_EQ(model->Knob(2).Angle(), -2.3);
    // The hidden parameter has no knob but a value: 50 of 0 … 100 at angle 0.
    EXPECT_FALSE(model->KnobShown(3));
    EXPECT_TRUE(model->KnobShown(2));
    EXPECT_DOUBLE_EQ(model->Knob(3).Value(), 50.0);
    EXPECT_EQ(effect.starts, 1);
    EXPECT_TRUE(std::filesystem::is_directory(env.folders.home + "Effect/Dial/"));
    EXPECT_EQ(model->PresetFolder(), env.folders.home + "Effect/Dial/");
    EXPECT_EQ(model->InitialPreset(), -1);
}

TEST_F(EffectDialogModelTest, TheExtrasFollowTheCallersOptionsAndTheSettings) {
    env.profile->WriteInt("Effect", "AutoVolume", 0);
    env.profile->WriteInt("Effect", "LibHelp", 0);
    EffectDialogModel::Options options;
    options.selectionOnly = true;
    auto model = Make(options);
    EXPECT_FALSE(model->AutoVolume());
    EXPECT_FALSE(model->ShowHelp());
    EXPECT_TRUE(model->SelectionOnly());
    EXPECT_FALSE(model->PreviewEnabled());  // no play reader to hook into

    // selectionOnly is still true here: without extras the wish is ignored, preview stays off even
    // with a reader, and a later SetSelectionOnly(true) has no effect either.
    options.allowExtras = false;
    WaveFileReader reader;
    model = Make(options, &reader);
    EXPECT_FALSE(model->SelectionOnly());
    EXPECT_FALSE(model->SelectionOnlyEnabled());
    EXPECT_FALSE(model->AutoVolumeEnabled());
    EXPECT_FALSE(model->PreviewEnabled());
    model->SetSelectionOnly(true);
    EXPECT_FALSE(model->SelectionOnly());

    // The reset brings allowExtras back to its default. Forbidding the selection alone leaves
    // preview available, since that now depends on the reader.
    options = {};
    options.selectionOnly = true;
    options.allowSelectionOnly = false;
    model = Make(options, &reader);
    EXPECT_FALSE(model->SelectionOnly());
    EXPECT_TRUE(model->PreviewEnabled());
    // The setting is written at once, without Close; it was set to 0 at the top of the test, so
    // the 1 can only come from this call.
    model->SetAutoVolume(true);
    EXPECT_EQ(env.profile->GetInt("Effect", "AutoVolume", 0), 1);
}

TEST_F(EffectDialogModelTest, ClosingRemembersEveryAngleAndHandsTheValuesOver) {
    auto model = Make();
    model->Knob(0).SetAngle(1.0);
    model->Knob(2).SetAngle(0.0);
    model->Close();
    EXPECT_EQ(env.profile->GetString("Dial", "0", ""), "1.000000");
    EXPECT_EQ(env.profile->GetString("Dial", "2", ""), "0.000000");
    // The hidden parameter's angle is stored like the others, although it has no knob to show.
    EXPECT_EQ(env.profile->GetString("Dial", "3", ""), "0.000000");
    EXPECT_DOUBLE_EQ(effect.paramValues[0], model->Knob(0).Value());
    // The logarithmic knob at its middle, angle 0, stands for 2 to the power 1.5, about 2.83.
    EXPECT_NEAR(effect.paramValues[2], std::pow(2.0, 1.5), 1e-12);
    EXPECT_DOUBLE_EQ(effect.paramValues[3], 50.0);
    // Neither opening nor SetAngle on a knob applies the parameters; the one call comes from
    // Close.
    EXPECT_EQ(effect.applies, 1);
    EXPECT_EQ(PostedIds(), (std::vector<uint32_t>{cmd::kStopPlay}));
}

// A typed value is remembered beside the angle, and comes back exactly while the angle is
// still the one it was stored with.
TEST_F(EffectDialogModelTest, ATypedValueIsRememberedBesideItsAngle) {
    auto model = Make();
    // 10 of 0 … 100 lies at 10 / 100 * 4.6 - 2.3 = -1.84, the angle expected below.
    model->Knob(0).SetValue(10.0);
    model->Knob(2).SetValue(3.0);
    model->Close();
    const std::string angle = env.profile->GetString("Dial", "0", "");
    EXPECT_EQ(angle, "-1.840000") << "the angle as before";
    EXPECT_EQ(env.profile->GetString("Dial", "Value0", ""), "10") << "and the value beside it";
    // Compared exactly: a value worked out again from the angle's six decimals could differ in its
    // last digits.
    EXPECT_EQ(effect.paramValues[0], 10.0);
    EXPECT_EQ(effect.paramValues[2], 3.0);

    model = Make();
    EXPECT_EQ(model->Knob(0).Value(), 10.0);
    EXPECT_EQ(model->Knob(2).Value(), 3.0);
    EXPECT_FALSE(model->Knob(1).Typed());
    // Turned, the knob gives the angle's value, and so it does the next time.
    model->Knob(0).Turn(0.0);
    model->Close();
    EXPECT_EQ(env.profile->GetString("Dial", "Value0", "gone"), "");
    model = Make();
    EXPECT_FALSE(model->Knob(0).Typed());
    EXPECT_EQ(model->Knob(2).Value(), 3.0);
    model->Close();

    // An angle changed behind the program's back wins over the value stored with another.
    env.profile->WriteString("Dial", "2", "1.000000");
    model = Make();
    EXPECT_FALSE(model->Knob(2).Typed());
    EXPECT_DOUBLE_EQ(model->Knob(2).Angle(), 1.0);
}

TEST_F(EffectDialogModelTest, TheWheelTurnsBySquaredNotchesAndTwelveTimesWithShift) {
    // One notch is a delta of 120 and turns by 0.015. The notches are squared with their sign
    // kept: 240 gives 4 * 0.015 = 0.06, and 60 gives 0.25 * 0.015 = 0.00375. Shift makes one notch
    // 12 * 0.015 = 0.18.
    auto model = Make();
    struct Case {
        int delta;
        bool shift;
        double turn;
    } cases[] = {{120, false, -0.015},
                 {-120, false, 0.015},
                 {240, false, -0.06},
                 {120, true, -0.18},
                 {60, false, -0.00375}};
    for (const Case& c : cases) {
        model->Knob(0).SetAngle(0.0);
        model->Wheel(0, c.delta, c.shift);
        EXPECT_NEAR(model->Knob(0).Angle(), c.turn, 1e-12) << c.delta << " " << c.shift;
    }
    // Only 0.01 is left before the stop, so the key's step is cut off at 2.3. The step back with
    // shift is the same 0.18 as for the wheel.
    model->Knob(1).SetAngle(2.29);
    model->KeyTurn(1, +1, false);
    EXPECT_DOUBLE_EQ(model->Knob(1).Angle(), 2.3);
    model->KeyTurn(1, -1, true);
    EXPECT_NEAR(model->Knob(1).Angle(), 2.3 - 0.18, 1e-12);
    // Turning through the model applies the parameters straight away, without waiting for Close.
    EXPECT_GT(effect.applies, 0);
}

// Setting Effect/KnobWheelUp turns a knob the way the wheel rolls; without it a roll up
// turns it down as always.
TEST_F(EffectDialogModelTest, TheWheelTurnsUpWhenRolledUpOnlyWithItsSetting) {
    struct Case {
        int setting;  // -1: not written
        int delta;
        double turn;
    } const cases[] = {{-1, 120, -0.015}, {0, 120, -0.015}, {1, 120, 0.015},
                       {1, -120, -0.015}, {1, 240, 0.06},   {7, 120, 0.015}};
    for (const Case& c : cases) {
        if (c.setting >= 0) env.profile->WriteInt("Effect", "KnobWheelUp", c.setting);
        // A fresh model is opened after the setting is written, so the case holds whether the
        // setting is read on opening or at the wheel.
        auto model = Make();
        model->Knob(0).SetAngle(0.0);
        const double before = model->Knob(0).Value();
        model->Wheel(0, c.delta, false);
        EXPECT_NEAR(model->Knob(0).Angle(), c.turn, 1e-12) << c.setting << " " << c.delta;
        EXPECT_EQ(model->Knob(0).Value() > before, c.turn > 0) << c.setting << " " << c.delta;
    }
}

// A rate knob (11,025 … 96,000 Hz) with the standard rates beside it, some outside its range.
struct RateEffect : FrameEffect {
    RateEffect() {
        name = "Rates";
        AddParam("Freq", 34);
    }
    void Start() override {}
    void ApplyParams() override {}
};

// Entry 0 lies below the knob's range and entries 9 and 10 above it; the tests refer to the rates
// by these indices.
const std::vector<double> kRates = {8000,  11025, 16000, 22050,  32000, 44100,
                                    48000, 88200, 96000, 176400, 192000};

TEST_F(EffectDialogModelTest, AListedValueIsPickedExactlyEvenBeyondTheKnobsRange) {
    RateEffect rates;
    EffectDialogModel::Options options;
    // The outer list goes by parameter: the rates belong to parameter 0, and a parameter without a
    // list gets an empty one.
    options.choices = {kRates};
    EffectDialogModel model(rates, env.profile.get(), env.folders, &poster, nullptr, options);
    model.Open();
    ASSERT_EQ(model.Choices(0).size(), 11u);
    EXPECT_TRUE(model.Choices(1).empty());
    EXPECT_EQ(model.ChoiceText(0, 0), "8000 Hz");
    EXPECT_EQ(model.ChoiceText(0, 10), "192000 Hz");
    // Halfway through the range: 11025 + 84975 / 2 = 53512.5, which is no listed rate.
    EXPECT_EQ(model.ChosenEntry(0), -1);  // angle 0: 53,512.5 Hz

    struct Case {
        int entry;
        double angle;
        std::string shown;
    } const cases[] = {
        {0, -2.3, "8.0k"},                                    // below the knob: fully left
        {5, (44100.0 - 11025) / 84975 * 4.6 - 2.3, "44.1k"},  // on the knob
        {10, 2.3, "192.0k"},                                  // above: fully right
    };
    for (const Case& c : cases) {
        model.Choose(0, c.entry);
        // Choosing hands the exact rate to the effect at once, even where the knob's angle can
        // only show the nearest stop.
        EXPECT_EQ(rates.paramValues[0], kRates[size_t(c.entry)]) << c.entry;
        EXPECT_NEAR(model.Knob(0).Angle(), c.angle, 1e-12) << c.entry;
        EXPECT_EQ(model.Knob(0).DisplayText(), c.shown) << c.entry;
        EXPECT_EQ(model.ChosenEntry(0), c.entry);
    }
    // Turning the knob takes the value from its angle again: between the entries.
    model.Knob(0).Turn(-0.01);
    EXPECT_EQ(model.ChosenEntry(0), -1);
    EXPECT_LT(model.Knob(0).Value(), 96000.0);

    // A script's value: a listed one as picked, another as typed into the knob.
    model.SetParamValue(0, 8000);
    EXPECT_EQ(model.Knob(0).Value(), 8000.0);
    EXPECT_EQ(model.ChosenEntry(0), 0);
    // 9000 is neither listed nor within the range, so it is raised to the knob's lowest value,
    // 11025; 8000 just before was kept because it is listed.
    model.SetParamValue(0, 9000);
    EXPECT_EQ(model.Knob(0).Value(), 11025.0);
    model.SetParamValue(0, 50000);
    EXPECT_EQ(model.Knob(0).Value(), 50000.0);
    EXPECT_EQ(model.ChosenEntry(0), -1);
}

// The settings keep the knob's angle only, which gives back 44,099.99… for 44,100: near a
// listed value, the listed value is what the dialog opens on.
TEST_F(EffectDialogModelTest, ARememberedAngleNearAListedValueOpensOnIt) {
    RateEffect rates;
    EffectDialogModel::Options options;
    options.choices = {kRates};
    struct Case {
        // 50000 is the counterexample: no listed rate is near it, so no entry may be chosen.
        double value;
        int entry;
    } const cases[] = {{44100, 5}, {48000, 6}, {50000, -1}, {11025, 1}, {96000, 8}};
    // The inner block ends the first model after it has stored its angle, and the second one
    // starts from the profile alone.
    for (const Case& c : cases) {
        {
            EffectDialogModel model(rates, env.profile.get(), env.folders, &poster, nullptr,
                                    options);
            model.Open();
            model.Knob(0).SetValue(c.value);
            model.Knob(0).SetAngle(model.Knob(0).Angle());  // only the angle stays
            model.Close();
        }
        EffectDialogModel model(rates, env.profile.get(), env.folders, &poster, nullptr, options);
        model.Open();
        EXPECT_EQ(model.ChosenEntry(0), c.entry) << c.value;
        // An angle rounded to six decimals is off by at most 0.0000005, which is about 0.01 Hz on
        // this knob, well inside the half hertz allowed.
        EXPECT_NEAR(model.Knob(0).Value(), c.value, 0.5) << c.value;
        if (c.entry >= 0) {
            EXPECT_EQ(model.Knob(0).Value(), c.value);
        }
    }
}

TEST_F(EffectDialogModelTest, AutoVolumeTurnsTheLastKnobDownByTheOvershoot) {
    auto model = Make();
    const double before = model->Knob(3).Angle();
    // The last knob is turned even though it is hidden here. For a peak of 40000 the logarithm is
    // about 0.0866, so the angle falls by 0.0576 + 0.078, about 0.136.
    ASSERT_TRUE(model->ClipReport(40000));
    EXPECT_NEAR(model->Knob(3).Angle(), before - 0.0576 - 0.9 * std::log10(40000.0 / 32768.0),
                1e-12);
    model->SetAutoVolume(false);
    EXPECT_FALSE(model->ClipReport(40000));

    // With no parameters there is no last knob: the report must be declined and the wheel ignored
    // rather than reach for an index that does not exist.
    struct NoKnobs : FrameEffect {
        void Start() override {}
    } bare;
    bare.name = "Bare";
    EffectDialogModel empty(bare, env.profile.get(), env.folders, &poster, nullptr, {});
    empty.Open();
    EXPECT_FALSE(empty.ClipReport(40000));
    empty.Wheel(0, 120, false);  // nothing to turn
}

TEST_F(EffectDialogModelTest, PreviewAndBypassSendTheirCommandsAndSetTheHook) {
    WaveFileReader reader;
    auto model = Make({}, &reader);
    // Drops whatever opening may have posted, so the next check sees the preview's commands alone.
    poster.Take();
    model->TogglePreview();
    EXPECT_TRUE(model->Previewing());
    // The order counts as well as the ids, since the lists are compared entry by entry.
    EXPECT_EQ(PostedIds(), (std::vector<uint32_t>{32925, cmd::kLoopPlaySelection}));
    model->TogglePreview();
    EXPECT_FALSE(model->Previewing());
    EXPECT_EQ(PostedIds(), (std::vector<uint32_t>{cmd::kStopPlay}));
    model->ToggleBypass();
    EXPECT_TRUE(model->Bypass());
    model->ToggleBypass();
    EXPECT_FALSE(model->Bypass());

    auto without = Make();
    // Without a reader the toggle leaves preview off.
    without->TogglePreview();
    EXPECT_FALSE(without->Previewing());
}

TEST_F(EffectDialogModelTest, APresetHoldsTheNameTheAnglesAndTheHelpText) {
    auto model = Make();
    // The angles include both stops and a third, which has no exact binary or short decimal form
    // and would show up any rounding.
    const double angles[] = {0.1, -2.3, 2.3, 1.0 / 3.0};
    for (int i = 0; i < 4; ++i)
        model->Knob(i).SetAngle(angles[i]);
    const std::vector<uint8_t> bytes = model->SavePreset();
    ArchiveWriter expected;
    expected.String("Dial");
    for (double angle : angles)
        expected.Double(angle);
    expected.String("");
    EXPECT_EQ(bytes, expected.Bytes());

    // Read back bit for bit, help text included, past the turn too.
    ArchiveWriter other;
    other.String("Dial");
    // 3.0 is past the stop at 2.3. Loading keeps it so that saving gives the same bytes again, but
    // the effect gets the range's top value, 100.
    for (double angle : {3.0, 0.25, -1.5, 1.0 / 7.0})
        other.Double(angle);
    other.String("ゆっくり回す");
    ASSERT_EQ(model->LoadPreset(other.Bytes()), EffectDialogModel::PresetLoad::kLoaded);
    EXPECT_EQ(model->Knob(0).Angle(), 3.0);
    EXPECT_EQ(model->Knob(3).Angle(), 1.0 / 7.0);
    EXPECT_EQ(model->HelpText(), "ゆっくり回す");
    EXPECT_EQ(model->SavePreset(), other.Bytes());
    EXPECT_DOUBLE_EQ(effect.paramValues[0], 100.0);
}

TEST_F(EffectDialogModelTest, APresetOfAnotherEffectOrCutShortChangesNothing) {
    auto model = Make();
    model->Knob(0).SetAngle(0.5);
    const std::vector<uint8_t> mine = model->SavePreset();
    // Noted before the failed loads, to show below that none of them applied parameters.
    const int applies = effect.applies;

    std::vector<uint8_t> foreign = mine;
    foreign[1] = 'F';  // "Fial": the same parameter count, another effect
    EXPECT_EQ(model->LoadPreset(foreign), EffectDialogModel::PresetLoad::kForeignEffect);
    // Every shorter length is tried, from no bytes to one byte short. A preset must be read whole
    // before a knob is touched, or a cut one would leave some knobs moved.
    for (size_t size = 0; size < mine.size(); ++size) {
        const std::vector<uint8_t> cut(mine.begin(), mine.begin() + long(size));
        const auto result = model->LoadPreset(cut);
        EXPECT_NE(result, EffectDialogModel::PresetLoad::kLoaded) << size;
    }
    EXPECT_DOUBLE_EQ(model->Knob(0).Angle(), 0.5);
    EXPECT_EQ(effect.applies, applies);
    // The uncut bytes still load, so the refusals above came from the damage and not from the
    // preset itself.
    EXPECT_EQ(model->LoadPreset(mine), EffectDialogModel::PresetLoad::kLoaded);
}

}  // namespace
}  // namespace orvando::test
