// The command router without a window: commands go to the owner their record names, only
// while the program has that owner; the needs come first, then the owner's own rule; an
// open plug-in dialog swallows the document's commands and leaves the others.

#include "app/command_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/effect_table.h"
#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

using namespace cmdid;

// An owner that records what it is asked; its own rule and check state are the test's.
struct FakeOwner : CommandTarget {
    bool ownRule = true;
    bool checked = true;
    mutable std::vector<uint32_t> ruleAsked;
    std::vector<uint32_t> ran;

    bool OwnRule(uint32_t id) const override {
        ruleAsked.push_back(id);
        return ownRule;
    }
    bool IsChecked(uint32_t) const override { return checked; }
    bool Run(uint32_t id) override {
        ran.push_back(id);
        return true;
    }
};

struct CommandRouterTest : DocumentTest {
    std::unique_ptr<CommandRouter> routerOwned;
    FakeOwner view;
    FakeOwner window;

    void SetUp() override {
        DocumentTest::SetUp();
        routerOwned = std::make_unique<CommandRouter>(*doc);
        routerOwned->SetTarget(CommandOwner::View, &view);
        routerOwned->SetTarget(CommandOwner::MainWindow, &window);
    }
    CommandRouter& Router() { return *routerOwned; }
};

// What a part the program lacks owns is listed and disabled; once the part is there, its
// commands follow their needs like any other.
TEST_F(CommandRouterTest, ACommandIsEnabledOnlyWhileTheProgramHasItsOwner) {
    OpenStaircase(1000);
    for (uint32_t id : {kPlay, kStop, kRecord, kSetting, kUseVisual, kChangeMeterRange,
                        kResetMeters, kSpareCtrlP, kSpareShiftR, kExit, kAbout}) {
        EXPECT_FALSE(Router().IsEnabled(id)) << id;
        EXPECT_FALSE(Router().Run(id)) << id;
    }
    FakeOwner player;
    Router().SetTarget(CommandOwner::Player, &player);
    EXPECT_TRUE(Router().IsEnabled(kPlay));
    EXPECT_TRUE(Router().Run(kStop));
    EXPECT_EQ(player.ran, std::vector<uint32_t>{kStop});

    // Nobody's commands find no owner, whatever registers.
    Router().SetTarget(CommandOwner::Nobody, &player);
    EXPECT_FALSE(Router().IsEnabled(kSpareCtrlP));
    Router().SetTarget(CommandOwner::Player, nullptr);
    EXPECT_FALSE(Router().IsEnabled(kPlay));
}

TEST_F(CommandRouterTest, EachCommandGoesToItsOwner) {
    OpenStaircase(1000);
    Select(0, 100);
    EXPECT_TRUE(Router().Run(kSelectAll));
    EXPECT_TRUE(Router().Run(kHelp));
    EXPECT_TRUE(Router().Run(kDelete));
    EXPECT_EQ(view.ran, std::vector<uint32_t>{kSelectAll});
    EXPECT_EQ(window.ran, std::vector<uint32_t>{kHelp});
    EXPECT_EQ(Length(), 900u);  // the document's own
    EXPECT_FALSE(Router().IsEnabled(0));
    EXPECT_FALSE(Router().Run(0));
}

TEST_F(CommandRouterTest, TheNeedsComeFirstThenTheOwnersRule) {
    // Without a wave a view command that needs one is off and its owner is not asked.
    EXPECT_FALSE(Router().IsEnabled(kQuantizeMarks));
    EXPECT_FALSE(Router().IsEnabled(kSnapBoth));
    EXPECT_TRUE(view.ruleAsked.empty());

    OpenStaircase(1000);
    EXPECT_TRUE(Router().IsEnabled(kQuantizeMarks));
    EXPECT_EQ(view.ruleAsked, std::vector<uint32_t>{kQuantizeMarks});
    view.ownRule = false;
    EXPECT_FALSE(Router().IsEnabled(kQuantizeMarks));
    EXPECT_FALSE(Router().Run(kQuantizeMarks));
    // A command without an own rule never asks it.
    view.ruleAsked.clear();
    EXPECT_TRUE(Router().IsEnabled(kSnapBoth));
    EXPECT_TRUE(view.ruleAsked.empty());

    // A running job turns off what needs an idle document, the view's snaps among them.
    doc->BusyFlag().store(1);
    for (uint32_t id : {kSnapBoth, kZeroCrossByMark, kDcAdjust, kNew})
        EXPECT_FALSE(Router().IsEnabled(id)) << id;
    EXPECT_TRUE(Router().IsEnabled(kZoomNormal));
    doc->BusyFlag().store(0);
}

TEST_F(CommandRouterTest, OnlyCommandsThatCheckShowTheirOwnersCheckState) {
    EXPECT_TRUE(Router().IsChecked(kSelectionLock));
    EXPECT_TRUE(Router().IsChecked(kAutoTrace));
    EXPECT_TRUE(Router().IsChecked(kSystemMonitor));
    EXPECT_FALSE(Router().IsChecked(kZoomIn));
    EXPECT_FALSE(Router().IsChecked(kHelp));
    EXPECT_FALSE(Router().IsChecked(kUseVisual));  // no visual window
    view.checked = false;
    EXPECT_FALSE(Router().IsChecked(kSelectionLock));
}

TEST_F(CommandRouterTest, AnOpenPluginDialogSwallowsTheDocumentsCommandsOnly) {
    OpenStaircase(1000);
    Select(0, 100);
    doc->DialogOpenFlag().store(1);
    EXPECT_FALSE(Router().Run(kDelete));
    EXPECT_FALSE(Router().Run(kFadeIn));
    EXPECT_EQ(doc->Store().Current(), 0);
    EXPECT_TRUE(Router().Run(kZoomIn));
    EXPECT_TRUE(Router().Run(kHelp));
    EXPECT_EQ(view.ran, std::vector<uint32_t>{kZoomIn});
    EXPECT_EQ(window.ran, std::vector<uint32_t>{kHelp});
    doc->DialogOpenFlag().store(0);
    EXPECT_TRUE(Router().Run(kDelete));
    EXPECT_EQ(Length(), 900u);
}

TEST_F(CommandRouterTest, TheRecentFoldersAreEnabledAsFarAsTheListReaches) {
    const std::pair<uint32_t, bool> range[] = {{kFirstRecentFolder - 1, false},
                                               {kFirstRecentFolder, true},
                                               {kLastRecentFolder, true},
                                               {kLastRecentFolder + 1, false}};
    for (auto [id, in] : range)
        EXPECT_EQ(CommandRouter::IsRecentFolder(id), in) << id;

    EXPECT_FALSE(Router().IsEnabled(kFirstRecentFolder));
    OpenStaircase(1000);  // remembers the wave's folder
    EXPECT_TRUE(Router().IsEnabled(kFirstRecentFolder));
    EXPECT_FALSE(Router().IsEnabled(kFirstRecentFolder + 1));
}

// The effect and analysis rows have no record: the document takes them by the effect table.
TEST_F(CommandRouterTest, EffectAndAnalysisRowsGoToTheDocument) {
    const uint32_t kMaxAnalysis = cmdid::kMaxLevel;
    ASSERT_TRUE(doc->Effects().IsAnalysisCommand(kMaxAnalysis));
    EXPECT_FALSE(Router().IsEnabled(kMaxAnalysis));  // no wave
    EXPECT_FALSE(Router().IsEnabled(cmdid::kBandlimit));
    env.InstallPlugin("Kan/Max.kan");
    env.InstallPlugin("Kfx/Bandlimit.kfx");
    MakeDocument();
    CommandRouter fresh(*doc);
    OpenStaircase(1000);
    EXPECT_TRUE(fresh.IsEnabled(kMaxAnalysis));
    EXPECT_TRUE(fresh.IsEnabled(cmdid::kBandlimit));
    // An open dialog turns the other effects off and swallows the analysis.
    doc->DialogOpenFlag().store(1);
    EXPECT_FALSE(fresh.IsEnabled(cmdid::kBandlimit));
    EXPECT_FALSE(fresh.Run(kMaxAnalysis));
    doc->DialogOpenFlag().store(0);
    EXPECT_TRUE(fresh.Run(kMaxAnalysis));
    Settle();
    EXPECT_NE(doc->LastAnalysisResult(), 0.0);
}

}  // namespace
}  // namespace orvando::test
