#include "core/platform/ui_port.h"

#include <gtest/gtest.h>

namespace orvando {
namespace {

using Answer = UiPort::Answer;

TEST(ScriptedUiTest, AnswersFromTheScriptThenCancel) {
    ScriptedUi ui;
    ui.QueueAnswer(Answer::No);
    ui.QueueAnswer(Answer::Yes);
    EXPECT_EQ(ui.AskYesNoCancel("Save take.wav?"), Answer::No);
    EXPECT_EQ(ui.AskYesNoCancel("Overwrite?"), Answer::Yes);
    EXPECT_EQ(ui.AskYesNoCancel("Really?"), Answer::Cancel);
    EXPECT_EQ(ui.Questions(),
              (std::vector<std::string>{"Save take.wav?", "Overwrite?", "Really?"}));
}

TEST(ScriptedUiTest, RecordsMessagesWithTheirIcons) {
    ScriptedUi ui;
    ui.ShowMessage("Disk full", UiPort::Icon::Stop);
    ui.ShowMessage("Done", UiPort::Icon::Information);
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Disk full");
    EXPECT_EQ(messages[0].icon, UiPort::Icon::Stop);
    EXPECT_EQ(messages[1].text, "Done");
    EXPECT_EQ(messages[1].icon, UiPort::Icon::Information);
    EXPECT_TRUE(ui.Questions().empty());
}

TEST(ScriptedUiTest, OpenFolderRecordsAndGivesTheConfiguredResult) {
    ScriptedUi ui;
    EXPECT_TRUE(ui.OpenFolder("/a/"));
    ui.SetOpenFolderResult(false);
    EXPECT_FALSE(ui.OpenFolder("/b/"));
    EXPECT_EQ(ui.OpenedFolders(), (std::vector<std::string>{"/a/", "/b/"}));
}

}  // namespace
}  // namespace orvando
