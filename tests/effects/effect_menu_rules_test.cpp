// Menu state of the commands that run or depend on plug-in files.

#include "effects/effect_menu_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/effect_table.h"

using namespace orvando;

namespace {

using State = EffectMenuRules::State;

// One row is the whole input of StateOf: the test copies the four flags into a Context and turns
// files into the file query. The values are positional, so true, false, false, false reads as a
// wave open, no job, no dialog and something selected.
struct RuleCase {
    // Also becomes the suffix of the generated test name, so it must be unique among the rows and
    // hold just letters, digits and underscores.
    const char* name;
    uint32_t command;
    bool hasWave, busy, dialogOpen, selectionEmpty;
    std::set<std::string> files;  // plug-in files that exist
    State expected;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

const std::set<std::string> kBoth{"fx17.kfx", "fx34.kfx"};
// The first member says enabled, the second removed. A removed item is not enabled either, so the
// second member is what tells kRemoved from kDisabled.
const State kEnabled{true, false}, kDisabled{false, false}, kRemoved{false, true};

class RuleCases : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleCases, StateFollowsWaveBusyDialogSelectionAndFiles) {
    const RuleCase c = GetParam();
    const EffectTable table;
    const EffectMenuRules rules(table);
    EffectMenuRules::Context context;
    context.hasWave = c.hasWave;
    context.busy = c.busy;
    context.dialogOpen = c.dialogOpen;
    context.selectionEmpty = c.selectionEmpty;
    // Looks the bare file name up in the row's set. Capturing by reference works because c
    // outlives the StateOf call below.
    context.pluginFileExists = [&](const std::string& file) { return c.files.count(file) > 0; };

    const std::optional<State> state = rules.StateOf(c.command, context);

    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(*state, c.expected);
}

// A missing file weighs differently per command. RateConvertWithoutFileOrWave has no wave, a
// running job and no file, and still expects kRemoved, so the file outranks the rest.
// RealFadeWithoutFile lacks just its file and expects kDisabled: that item stays visible.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleCases,
    ::testing::Values(
        // Table commands: a wave and no job. Their own file is not asked: a command whose
        // file is missing has already lost its menu item.
        RuleCase{"EffectIdle", cmdid::kVolume, true, false, false, true, {}, kEnabled},
        RuleCase{"EffectNoWave", cmdid::kVolume, false, false, false, true, kBoth, kDisabled},
        RuleCase{"EffectBusy", cmdid::kVolume, true, true, false, true, kBoth, kDisabled},
        RuleCase{"EffectWhileDialogOpen", cmdid::kRmsCompressor, true, false, true, true, kBoth,
                 kDisabled},
        RuleCase{"NoMenuItemEffect", cmdid::kFx17, true, false, false, true, {}, kEnabled},
        RuleCase{
            "SystemPlugin", cmdid::kBandlimit, true, false, false, true, {}, kEnabled},
        RuleCase{"SystemPluginWhileDialogOpen",
                 cmdid::kOverpress,
                 true,
                 false,
                 true,
                 true,
                 {},
                 kDisabled},
        // Analysis commands: the same rule, but the dialog leaves them their normal state.
        RuleCase{"AnalysisIdle", cmdid::kAverage, true, false, false, true, {}, kEnabled},
        RuleCase{
            "AnalysisBusy", cmdid::kAverageForAutoMaximize, true, true, false, true, {}, kDisabled},
        RuleCase{"AnalysisNoWave", cmdid::kMaxLevel, false, false, false, true, {}, kDisabled},
        RuleCase{"AnalysisWhileDialogOpen", cmdid::kAverage, true, false, true, true, {}, kEnabled},
        // Real Fade: its file, a selection, a wave and no job.
        RuleCase{"RealFade", 32820, true, false, false, false, {"fx34.kfx"}, kEnabled},
        RuleCase{"RealFadeWithoutFile", 32820, true, false, false, false, {"fx17.kfx"}, kDisabled},
        RuleCase{"RealFadeEmptySelection", 32820, true, false, false, true, kBoth, kDisabled},
        RuleCase{"RealFadeBusy", 32820, true, true, false, false, kBoth, kDisabled},
        RuleCase{"RealFadeNoWave", 32820, false, false, false, false, kBoth, kDisabled},
        // Sample Rate Convert: removed without fx17.kfx, whatever else holds.
        RuleCase{"RateConvert", 33020, true, false, false, true, {"fx17.kfx"}, kEnabled},
        RuleCase{"RateConvertWithoutFile", 33020, true, false, false, true, {"fx34.kfx"}, kRemoved},
        RuleCase{"RateConvertWithoutFileOrWave", 33020, false, true, false, true, {}, kRemoved},
        RuleCase{"RateConvertBusy", 33020, true, true, false, true, kBoth, kDisabled},
        RuleCase{"RateConvertNoWave", 33020, false, false, false, true, kBoth, kDisabled}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty result, unlike a disabled state, says that these rules do not cover the command. 40100
// is the first command a folder scan hands out, but this table was never scanned, so it is unknown
// here too.
TEST(EffectMenuRulesTest, OtherCommandsAreLeftToTheirOwnRules) {
    const EffectTable table;
    const EffectMenuRules rules(table);
    EffectMenuRules::Context context;
    context.hasWave = true;
    context.dialogOpen = true;
    for (uint32_t command : {32779u, 32803u, 57601u, 40100u})
        EXPECT_FALSE(rules.StateOf(command, context).has_value()) << command;
}

TEST(EffectMenuRulesTest, NoFileQueryMeansNoFile) {
    const EffectTable table;
    const EffectMenuRules rules(table);
    EffectMenuRules::Context context;
    context.hasWave = true;
    // With a wave and a selection supplied, neither can be what disables Real Fade below.
    context.selectionEmpty = false;
    // An optional equals a plain State only when it holds one, so an uncovered command would fail
    // here as well.
    EXPECT_EQ(rules.StateOf(33020, context), kRemoved);
    EXPECT_EQ(rules.StateOf(32820, context), kDisabled);
}

}  // namespace
