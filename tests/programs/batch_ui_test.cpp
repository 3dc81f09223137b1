// The batch program's user on its own: what it answers and what it prints. The encoder's
// settings dialog is not reached through the program yet, so its answer is tested here on
// the dialog the MP3 encoder plug-in describes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/store/wave_store.h"
#include "programs/orvando-cli/batch_ui.h"

namespace orvando::cli {
namespace {

// Standard output and error of a BatchUi, kept in memory.
struct Streams {
    char* outText = nullptr;
    size_t outSize = 0;
    char* errText = nullptr;
    size_t errSize = 0;
    // Members are initialised in the order they are declared, so the streams must stay below the
    // four variables whose addresses they take. Above them, the nullptr and 0 initialisers would
    // run after open_memstream and wipe what it had stored there.
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    ~Streams() {
        // Closing comes before freeing because fclose still writes to the buffer and may move it,
        // and the pointer is final only afterwards. The tests declare their BatchUi after the
        // Streams, so it is destroyed while both streams are still open.
        std::fclose(out);
        std::fclose(err);
        std::free(outText);
        std::free(errText);
    }
    std::string Out() {
        // The text pointer and size are brought up to date only by a flush or a close, so reading
        // them without one could give old values. Nothing is cleared: each call returns everything
        // written since the start, and later expectations in a test include the earlier lines.
        std::fflush(out);
        return std::string(outText, outSize);
    }
    std::string Err() {
        std::fflush(err);
        return std::string(errText, errSize);
    }
};

// The encoder's dialog as the plug-in describes it, on its defaults.
PluginDialog EncoderDialog() {
    PluginDialog dialog;
    dialog.title = "午後のこ～だ設定";
    PluginDialog::Field modes;
    modes.label = "エンコードモード";
    modes.items = {"モノラル/強制モノラル", "ステレオ", "ジョイントステレオ",
                   "ミッドサイドステレオ", "デュアルチャネル"};
    // Selections are positions in the item list counted from 0: 2 is the joint stereo entry here,
    // and 8 in the bitrates below is 128.
    modes.selected = 2;
    PluginDialog::Field bitrates;
    bitrates.label = "ビットレート";
    for (int rate : {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
        bitrates.items.push_back(std::to_string(rate));
    bitrates.selected = 8;
    PluginDialog::Field psycho;
    psycho.kind = PluginDialog::Field::Kind::Check;
    psycho.label = "音響心理解析";
    // The tests reach the fields by position, so the order must stay mode, bitrate, check box.
    dialog.fields = {modes, bitrates, psycho};
    return dialog;
}

TEST(BatchUi, EncoderDialogTakesTheMp3Statement) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    // Without an mp3 statement the dialog's defaults stand.
    PluginDialog dialog = EncoderDialog();
    // SetMp3 has not been called yet, so this has to come before the loop: the cases below leave a
    // setting behind in the same BatchUi.
    EXPECT_TRUE(ui.RunPluginDialog(dialog));
    EXPECT_EQ(dialog.fields[0].selected, 2);
    EXPECT_EQ(dialog.fields[1].selected, 8);
    EXPECT_FALSE(dialog.fields[2].checked);

    const struct {
        const char* mode;
        uint32_t bitrate;
        bool psycho;
        int modeIndex;
        int bitrateIndex;
    } cases[] = {
        // "ステレオ" is part of two other items: only the item itself is it.
        {"ステレオ", 320, true, 1, 13},
        {"モノラル/強制モノラル", 32, false, 0, 0},
        {"デュアルチャネル", 128, true, 4, 8},
    };
    // The dialog is built anew for each case, so a selection left by the case before cannot pass
    // for the right one. Bitrate 320 is the fourteenth item and gives index 13, while 128 gives 8,
    // the same as the default.
    for (const auto& c : cases) {
        ui.SetMp3({c.mode, c.bitrate, c.psycho});
        dialog = EncoderDialog();
        EXPECT_TRUE(ui.RunPluginDialog(dialog)) << c.mode;
        EXPECT_EQ(dialog.fields[0].selected, c.modeIndex) << c.mode;
        EXPECT_EQ(dialog.fields[1].selected, c.bitrateIndex) << c.bitrate;
        EXPECT_EQ(dialog.fields[2].checked, c.psycho) << c.mode;
    }
    EXPECT_EQ(streams.Err(), "");
    EXPECT_FALSE(ui.StopShown());
}

TEST(BatchUi, EncoderDialogWithoutTheChosenEntryIsCancelled) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    ui.SetMp3({"ステレオ", 320, false});
    PluginDialog dialog = EncoderDialog();
    // This leaves 13 items, 0 to 12, with 256 as the last. The default index 8 still points at
    // 128, so only the bitrate asked for is missing.
    dialog.fields[1].items.pop_back();  // an encoder that stops at 256 kbit/s
    EXPECT_FALSE(ui.RunPluginDialog(dialog));
    // The refused dialog keeps its default bitrate instead of moving to the nearest one on offer.
    EXPECT_EQ(dialog.fields[1].selected, 8);
    EXPECT_EQ(streams.Err(), "error: \"午後のこ～だ設定\" offers no bitrate 320\n");
    EXPECT_TRUE(ui.StopShown());
}

TEST(BatchUi, QuestionsGetTheAnswerThatLosesNothing) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    EXPECT_EQ(ui.AskYesNoCancel("Opening the Work Folder?"), UiPort::Answer::Cancel);
    // The wording of the question decides the answer: of the four questions put through
    // AskYesNoCancel only this one gets No, and a text that is not recognised gets Cancel.
    // Changing the wording of a question in the program can therefore change what a batch run
    // does.
    EXPECT_EQ(ui.AskYesNoCancel("take.wav , do you save?"), UiPort::Answer::No);
    EXPECT_EQ(ui.AskYesNoCancel("Anything else?"), UiPort::Answer::Cancel);
    // An interrupted recording of the editor stays where it is for the editor to offer.
    EXPECT_EQ(ui.AskYesNoCancel(WaveStore::kInterruptedRecording), UiPort::Answer::Cancel);
    EXPECT_TRUE(ui.AskOkCancel("May I close this file?"));
    EXPECT_FALSE(ui.OpenFolder("/tmp"));
    EXPECT_EQ(streams.Err(), "");
}

TEST(BatchUi, RecordingIsNotAvailable) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    // An empty set of answers starts the statement, so the refusal below does not depend on any
    // answer being given.
    ui.BeginStatement({});
    EXPECT_FALSE(ui.RunRecording(RecordingRequest{}));
    EXPECT_TRUE(ui.StopShown());
    EXPECT_EQ(streams.Err(),
              "error: recording is not available here: the batch program has no sound input\n");
}

TEST(BatchUi, DialogsTakeTheStatementsAnswersInOrder) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    Answers answers;
    // An entry holds path, type index, bits and channels. The first leaves its format open, so the
    // 16 bits and 2 channels of the request come back; the second brings 8 and 1, which take
    // precedence over the request.
    answers.files.push_back({"/a/left.wav", 0, std::nullopt, std::nullopt});
    answers.files.push_back({"/a/out.mp3", 1, 8u, 1u});
    answers.choice = 7;
    answers.format = UiPort::Format{24, 1};
    ui.BeginStatement(answers);

    FileDialogRequest request;
    request.bits = 16;
    request.channels = 2;
    // Each call uses up one entry, in the order they were added. The same request is passed every
    // time, so the differences in the results come from the answers alone.
    auto file = ui.AskFile(request);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, "/a/left.wav");
    EXPECT_EQ(file->typeIndex, 0);
    EXPECT_EQ(file->bits, 16u);  // the dialog's own format
    EXPECT_EQ(file->channels, 2u);
    file = ui.AskFile(request);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->typeIndex, 1);
    EXPECT_EQ(file->bits, 8u);
    EXPECT_EQ(file->channels, 1u);
    EXPECT_FALSE(ui.AskFile(request));  // none left: Cancel

    ChoiceRequest modes;
    // The second member says whether the option can be chosen: only option 0 is greyed out. Choice
    // 7 is the last valid index of the eight.
    for (int i = 0; i < 8; ++i)
        modes.options.push_back({"&Mode " + std::to_string(i), i != 0});
    EXPECT_EQ(ui.AskChoice(modes), 7);
    EXPECT_FALSE(ui.AskChoice(modes));  // asked twice, answered once
    // The 16 and 2 passed in are the dialog's present format; the statement's 24 and 1 replace
    // both.
    const auto format = ui.AskFormat({16, 2});
    ASSERT_TRUE(format);
    EXPECT_EQ(format->bits, 24u);
    EXPECT_EQ(format->channels, 1u);

    // A new statement forgets what the last one left.
    answers = Answers();
    // The answers were emptied first, or the 24-bit format would be handed in again and AskFormat
    // below would succeed. Choice 0 is a real answer and not the same as none, so it gets as far
    // as the check of the greyed-out option.
    answers.choice = 0;
    ui.BeginStatement(answers);
    EXPECT_FALSE(ui.AskFormat({16, 2}));
    EXPECT_FALSE(ui.AskChoice(modes));  // a greyed-out mode is no answer
    // The "&" that marks the shortcut key in the option's text "&Mode 0" is left out of the
    // message. This is also the only line of the whole test: the dialogs cancelled for want of an
    // answer printed nothing.
    EXPECT_EQ(streams.Err(), "error: the mode \"Mode 0\" is not available here\n");
    EXPECT_TRUE(ui.StopShown());
}

TEST(BatchUi, EffectDialogTakesTheValuesGivenAndKeepsTheRest) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    Answers answers;
    answers.commandName = "Lpf Hpf";
    // Values are filled in from the front: 70 and 20.5 replace 1 and 2, while 3 and 4 stay as the
    // dialog had them.
    answers.effect = EffectAnswer{{70, 20.5}, true};
    ui.BeginStatement(answers);
    EffectDialogRequest request;
    request.values = {1, 2, 3, 4};
    EXPECT_TRUE(ui.RunEffectDialog(request));
    EXPECT_EQ(request.values, (std::vector<double>{70, 20.5, 3, 4}));
    EXPECT_TRUE(request.selectionOnly);
    EXPECT_FALSE(ui.RunEffectDialog(request));  // no second answer: Cancel

    answers.effect = EffectAnswer{{1, 2, 3, 4, 5}, true};
    ui.BeginStatement(answers);
    // The first dialog wrote its answer into this request, so values and box are put back before
    // it is used again.
    request.values = {1, 2, 3, 4};
    request.selectionOnly = false;
    request.selectionOnlyAllowed = false;
    // Five values for four parameters cancel the dialog with an error instead of dropping the
    // surplus. The name in the message is the statement's commandName, which is still set from
    // above.
    EXPECT_FALSE(ui.RunEffectDialog(request));
    EXPECT_EQ(streams.Err(), "error: Lpf Hpf takes 4 values, not 5\n");

    // An answer without values still confirms the dialog, unlike a missing answer, which cancels
    // it.
    answers.effect = EffectAnswer{{}, true};
    ui.BeginStatement(answers);
    EXPECT_TRUE(ui.RunEffectDialog(request));
    EXPECT_FALSE(request.selectionOnly);  // the box is disabled for this effect
}

TEST(BatchUi, MessagesArePrefixedLinesAndResultsGoToStandardOutput) {
    Streams streams;
    BatchUi ui(streams.out, streams.err, false);
    ui.ShowMessage("Cannot start plugin.", UiPort::Icon::Stop);
    // The text already ends in a line break, and the expected output shows that no second one is
    // added.
    ui.ShowMessage("入力ファイルを開けませんでした\n", UiPort::Icon::Warning);
    EXPECT_TRUE(ui.StopShown());
    Answers answers;
    answers.resultsToStdout = true;
    ui.BeginStatement(answers);
    // Starting a statement clears the mark that the Stop message above had set, so StopShown
    // speaks for the current statement only.
    EXPECT_FALSE(ui.StopShown());
    // With resultsToStdout set, information goes to standard output without a prefix, so it can be
    // read as plain data; a warning keeps its "note: " on standard error.
    ui.ShowMessage("Average : -6.02 dB", UiPort::Icon::Information);
    ui.ShowMessage("Warnings stay notes", UiPort::Icon::Warning);
    EXPECT_EQ(streams.Err(),
              "error: Cannot start plugin.\n"
              "note: 入力ファイルを開けませんでした\n"
              "note: Warnings stay notes\n");
    EXPECT_EQ(streams.Out(), "Average : -6.02 dB\n");
}

TEST(BatchUi, ProgressIsDrawnOnlyOnATerminal) {
    Streams plain;
    BatchUi quiet(plain.out, plain.err, false);
    quiet.ShowProgress(50);
    // No bar was drawn, so ending the statement must not write the erasing sequence either.
    quiet.EndStatement();
    EXPECT_EQ(plain.Err(), "");

    Streams terminal;
    BatchUi ui(terminal.out, terminal.err, true);
    ui.ShowProgress(50);
    ui.ShowProgress(50);                                // a repeat draws nothing
    ui.ShowMessage("done", UiPort::Icon::Information);  // takes the bar off the line first
    ui.ShowProgress(100);
    ui.EndStatement();
    // The bar has 40 cells, so 50 percent gives 20 of each sign, and the number is padded to three
    // places. Each bar starts with a carriage return to overwrite the line, and "\r\033[K" empties
    // it. The bar at 100 percent needs no erasing before it, because the message has already
    // cleared the line and ended with a line break.
    EXPECT_EQ(terminal.Err(), "\r[" + std::string(20, '#') + std::string(20, '-') + "]  50%" +
                                  "\r\033[Knote: done\n" + "\r[" + std::string(40, '#') + "] 100%" +
                                  "\r\033[K");
}

}  // namespace
}  // namespace orvando::cli
