/*
 * Runs edit commands on a document and checks the samples, the version number, the selection and
 * which commands are enabled. Most tests open a staircase wave, select a range, send a command
 * through Run and read the result back with Lefts. The opened wave is version 0 and an edit that
 * writes samples moves the number up by one, so Current() shows whether a command wrote anything.
 * Commands with one plain result share the table of DocumentStageTest, and those that need a
 * clipboard, a plugin or several steps have their own test.
 */
#include <algorithm>
#include <cstdlib>

#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

using namespace cmdid;

std::vector<int16_t> Zeros(size_t n) {
    return std::vector<int16_t>(n, 0);
}
// Gives the fixture's helper a free name, because the table of cases below is built outside the
// test class.
std::vector<int16_t> Stairs(uint32_t from, uint32_t to) {
    return DocumentTest::Stairs(from, to);
}

struct StageCase {
    const char* name;
    uint32_t command;
    // Half-open range: 100 to 200 covers samples 100 to 199, so deleting it from 1000 samples
    // leaves 900.
    uint32_t start, end;
    std::vector<int16_t> expected;  // left samples of the result
    // True for silence and reverse, which keep the length; the commands that change the length
    // must leave nothing selected.
    bool keepsSelection;
};

class DocumentStageTest : public DocumentTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(DocumentStageTest, CommandMakesOneVersionWithTheExpectedSamples) {
    const StageCase& c = GetParam();
    OpenStaircase(1000);
    Select(c.start, c.end);
    ASSERT_TRUE(Run(c.command)) << c.name;
    EXPECT_EQ(Lefts(), c.expected);
    EXPECT_EQ(Length(), c.expected.size());
    EXPECT_EQ(doc->Store().Current(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsEnabled(kUndo));
    EXPECT_FALSE(doc->IsBusy());
    const SelectionRange& selection = doc->Store().Selection();
    if (c.keepsSelection)
        EXPECT_EQ(selection.end, c.end);
    else
        EXPECT_TRUE(selection.IsEmpty());
    EXPECT_TRUE(StopMessages().empty());
}

std::vector<int16_t> Reversed(std::vector<int16_t> v) {
    std::reverse(v.begin(), v.end());
    return v;
}

// Insert silence puts 50 zeros before sample 100 and moves the rest back, which gives 1050
// samples. Silence overwrites its 100 samples in place, so the length stays 1000.
INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentStageTest,
    ::testing::Values(
        StageCase{"delete", kDelete, 100, 200, Concat(Stairs(0, 100), Stairs(200, 1000)), false},
        StageCase{"trim", kTrim, 100, 200, Stairs(100, 200), false},
        StageCase{"insert silence", kInsertSilence, 100, 150,
                  Concat(Concat(Stairs(0, 100), Zeros(50)), Stairs(100, 1000)), false},
        StageCase{"silence", kSilence, 100, 200,
                  Concat(Concat(Stairs(0, 100), Zeros(100)), Stairs(200, 1000)), true},
        StageCase{"reverse", kReverse, 0, 10, Concat(Reversed(Stairs(0, 10)), Stairs(10, 1000)),
                  true}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "insert
        // silence" becomes "insert_silence".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(DocumentTest, FadesRunOverTheSelectionOnly) {
    OpenStaircase(1000);
    Select(500, 600);
    ASSERT_TRUE(Run(kFadeIn));
    const auto lefts = Lefts();
    EXPECT_EQ(lefts[499], StairLeft(499));
    EXPECT_EQ(lefts[500], 0);                     // the fade starts from silence
    EXPECT_NEAR(lefts[599], StairLeft(599), 10);  // and ends at full level
    EXPECT_EQ(lefts[600], StairLeft(600));
    // There is no second Select: the fade-out relies on the fade-in having kept 500 to 600
    // selected, and it works on the samples the fade-in left.
    ASSERT_TRUE(Run(kFadeOut));
    EXPECT_LE(std::abs(Lefts()[599]), StairLeft(599) / 50);  // down to a hundredth
}

TEST_F(DocumentTest, EnableRulesFollowTheDocumentsState) {
    // No wave: only what needs nothing.
    EXPECT_TRUE(doc->IsEnabled(kNew));
    EXPECT_TRUE(doc->IsEnabled(kOpen));
    for (uint32_t id : {kSave, kSaveAs, kCut, kCopy, kPaste, kDelete, kUndo, kRedo, kDcAdjust,
                        kSetOutFormat, kSaveAndClose})
        EXPECT_FALSE(doc->IsEnabled(id)) << id;

    OpenStaircase(1000);
    EXPECT_TRUE(doc->IsEnabled(kDcAdjust));
    EXPECT_TRUE(doc->IsEnabled(kSaveAs));
    EXPECT_TRUE(doc->IsEnabled(kSetOutFormat));
    EXPECT_FALSE(doc->IsEnabled(kSave));    // not modified
    EXPECT_FALSE(doc->IsEnabled(kDelete));  // nothing selected
    EXPECT_FALSE(doc->IsEnabled(kMix));     // no clipboard
    Select(10, 20);
    for (uint32_t id : {kCut, kCopy, kDelete, kTrim, kReverse, kFadeIn, kFadeOut, kSilence,
                        kCutToFile, kCopyToFile})
        EXPECT_TRUE(doc->IsEnabled(id)) << id;

    // A running job disables every command that needs the busy flag clear.
    doc->BusyFlag().store(1);
    // The wave and the selection are still there, so the flag alone turns these commands off.
    for (uint32_t id : {kNew, kOpen, kFadeIn, kFadeOut, kDelete, kDcAdjust, kSaveAs})
        EXPECT_FALSE(doc->IsEnabled(id)) << id;
    // Sent straight to OnCommand to show that the command itself refuses, whatever a menu would
    // allow; the length below proves that nothing was deleted.
    EXPECT_FALSE(doc->OnCommand(kDelete));
    doc->BusyFlag().store(0);
    EXPECT_EQ(Length(), 1000u);
}

TEST_F(DocumentTest, UndoAndRedoSwitchVersionsAndKeepTheModifiedFlag) {
    OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    // The lengths tell the versions apart: 1000 as opened, 900 after the first delete, 800 after
    // the second.
    EXPECT_EQ(Length(), 800u);
    ASSERT_TRUE(Run(kUndo));
    EXPECT_EQ(Length(), 900u);
    EXPECT_FALSE(doc->IsEnabled(kUndo));  // one step only
    EXPECT_TRUE(doc->IsEnabled(kRedo));
    // Undo went back to the version with 900 samples, which still differs from the opened wave.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(Run(kRedo));
    EXPECT_EQ(Length(), 800u);
    EXPECT_EQ(Lefts(), Stairs(200, 1000));
    EXPECT_FALSE(doc->IsEnabled(kRedo));
}

// A running job keeps Undo and Redo disabled, even with a version to switch to.
TEST_F(DocumentTest, UndoAndRedoAreDisabledWhileAJobRuns) {
    OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    // Undo has to come first, since after a single delete there is nothing to redo.
    for (uint32_t id : {kUndo, kRedo}) {
        ASSERT_TRUE(doc->IsEnabled(id)) << id;
        doc->BusyFlag().store(1);
        EXPECT_FALSE(doc->IsEnabled(id)) << id;
        EXPECT_FALSE(doc->OnCommand(id)) << id;
        doc->BusyFlag().store(0);
        ASSERT_TRUE(Run(id));  // Undo, which makes Redo possible
    }
    // The delete made version 1, Undo went back to 0 and Redo returned to 1.
    EXPECT_EQ(doc->Store().Current(), 1);
}

TEST_F(DocumentTest, CopyPastesAndCutKeepsWhatItRemoves) {
    OpenStaircase(1000);
    Select(0, 10);
    EXPECT_FALSE(doc->IsEnabled(kPaste));
    ASSERT_TRUE(Run(kCopy));
    EXPECT_TRUE(FileExists(doc->Store().GetClipboardPath()));
    EXPECT_TRUE(doc->IsEnabled(kPaste));
    EXPECT_EQ(Length(), 1000u);  // copying makes no version
    EXPECT_EQ(doc->Store().Current(), 0);

    // An empty range marks the place to insert: the ten copied samples go in before sample 500 and
    // make the length 1010.
    Select(500, 500);
    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(Lefts(), Concat(Concat(Stairs(0, 500), Stairs(0, 10)), Stairs(500, 1000)));

    Select(100, 300);
    ASSERT_TRUE(Run(kCut));
    EXPECT_EQ(Length(), 810u);
    // The cut replaces the copied clipboard. Its range lies before the paste at 500, so it still
    // holds the original steps.
    EXPECT_EQ(LeftsOf(doc->Store().GetClipboardPath()), Stairs(100, 300));

    // Connecting adds the 200 cut samples at the end: 810 + 200 = 1010. The clipboard is not used
    // up, so the same samples can go in front afterwards.
    ASSERT_TRUE(Run(kConnectAfter));
    const auto lefts = Lefts();
    ASSERT_EQ(lefts.size(), 1010u);
    EXPECT_EQ(std::vector<int16_t>(lefts.end() - 200, lefts.end()), Stairs(100, 300));
    ASSERT_TRUE(Run(kConnectBefore));
    const auto connected = Lefts();
    EXPECT_EQ(std::vector<int16_t>(connected.begin(), connected.begin() + 200), Stairs(100, 300));
}

TEST_F(DocumentTest, MixAndCrossFadeTakeTheClipboard) {
    OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kCopy));
    Select(200, 300);
    ASSERT_TRUE(Run(kMix));
    auto lefts = Lefts();
    EXPECT_EQ(lefts.size(), 1000u);
    // Sample 250 lies 50 into the selection, so it meets clipboard sample 50.
    EXPECT_EQ(lefts[250], StairLeft(250) + StairLeft(50));  // the clipboard added in
    EXPECT_EQ(lefts[199], StairLeft(199));

    Select(200, 300);
    ASSERT_TRUE(Run(kCrossFade));
    EXPECT_TRUE(doc->Store().Selection().IsEmpty());
    // The mix made version 1 and the cross-fade version 2.
    EXPECT_EQ(doc->Store().Current(), 2);
}

TEST_F(DocumentTest, PasteIntoAnEmptyDocumentOpensANewFileAndKeepsTheClipboard) {
    OpenStaircase(300);
    Select(0, 100);
    ASSERT_TRUE(Run(kCopy));
    ASSERT_TRUE(Run(kNew));
    EXPECT_FALSE(doc->HasWave());
    ASSERT_TRUE(doc->IsEnabled(kPaste));
    ASSERT_TRUE(Run(kPaste));
    EXPECT_EQ(Length(), 100u);
    // With no open wave to edit, the pasted samples become a new file in the document's own
    // folder.
    EXPECT_EQ(CurrentPath(), doc->Store().OwnFolder() + "NewFile.wav");
    EXPECT_EQ(Lefts(), Stairs(0, 100));
    EXPECT_TRUE(FileExists(doc->Store().GetClipboardPath()));
}

TEST_F(DocumentTest, SetOutFormatChangesWhatTheNextVersionIsWrittenIn) {
    OpenStaircase(1000);
    env.ui.QueueFormat(UiPort::Format{24, 1});
    ASSERT_TRUE(Run(kSetOutFormat));
    const auto posted = env.poster.Take();
    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));
    // In a plain RIFF header the channel count is the 16-bit value at byte 22 and the bits per
    // sample the one at byte 34.
    const std::string bytes = ReadAll(CurrentPath());
    EXPECT_EQ(Le16(bytes, 22), 1u);   // channels
    EXPECT_EQ(Le16(bytes, 34), 24u);  // bits
}

TEST_F(DocumentTest, FormatStatusCarriesChannelsBitsAndRate) {
    OpenStaircase(100);
    // Drops what opening the wave posted, so the status found below comes from the delete.
    delivered.clear();
    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));
    bool found = false;
    for (const auto& post : delivered)
        if (post.id == cmd::kFormatStatus) {
            // Channels sit in the lowest four bits, the sample size starts at bit 4 and the rate
            // at bit 12: 2 + 256 + 180633600 = 180633858.
            EXPECT_EQ(post.param, 2 + 16 * 16 + 4096 * 44100);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(DocumentTest, NormalizeRaisesThePeakAndLeavesAFullScaleWaveAlone) {
    env.InstallPlugin("Kan/Max.kan");
    MakeDocument();
    const std::string path = env.dir / "quiet.wav";
    // Left and right alternate, so these are three frames, and the peak is the left sample of the
    // second.
    WriteWave16(path, 2, 44100, {1000, -500, -2000, 250, 0, 0});
    ASSERT_TRUE(doc->Files().OpenPath(path));
    Settle();
    ASSERT_TRUE(doc->IsEnabled(kNormalize));
    ASSERT_TRUE(Run(kNormalize));
    const auto samples = ReadWave16(CurrentPath());
    ASSERT_EQ(samples.size(), 6u);
    // The peak counts by magnitude, whatever its sign: the gain is 32768 / 2000 = 16.384.
    EXPECT_EQ(samples[2], -32768);  // -2000 is the peak
    EXPECT_EQ(doc->Store().Current(), 1);
    ASSERT_TRUE(Run(kNormalize));  // already at full scale: no new version
    EXPECT_EQ(doc->Store().Current(), 1);
}

TEST_F(DocumentTest, DcAdjustTakesTheMeanOutOfTheWholeWave) {
    const std::string path = env.dir / "offset.wav";
    // The left channel averages 1000 and the right -1000, so each must lose its own mean: 1100 -
    // 1000 = 100 and -900 + 1000 = 100. A mean over both channels would be 0 and change nothing.
    WriteWave16(path, 2, 44100, {1100, -900, 900, -1100, 1100, -900, 900, -1100});
    ASSERT_TRUE(doc->Files().OpenPath(path));
    Settle();
    Select(0, 1);  // the selection does not matter
    ASSERT_TRUE(Run(kDcAdjust));
    EXPECT_EQ(ReadWave16(CurrentPath()),
              (std::vector<int16_t>{100, 100, -100, -100, 100, 100, -100, -100}));
}

TEST_F(DocumentTest, ReDrawRescansAndAverageShowsItsResult) {
    env.InstallPlugin("Kan/MeanLevel.kan");
    MakeDocument();
    OpenStaircase(1000);
    // Without this, a zoom message posted while the wave opened could pass for one from the
    // redraw.
    delivered.clear();
    ASSERT_TRUE(Run(kReDraw));
    bool scanned = false;
    for (const auto& post : delivered)
        scanned |= post.id == cmdid::kZoomNormal;
    EXPECT_TRUE(scanned);
    EXPECT_FALSE(doc->IsBusy());

    const uint32_t average = cmdid::kAverage;  // a row of the analysis table
    ASSERT_TRUE(doc->IsEnabled(average));
    ASSERT_TRUE(Run(average));
    ASSERT_FALSE(env.ui.Messages().empty());
    EXPECT_EQ(env.ui.Messages().back().icon, UiPort::Icon::Information);
    EXPECT_LT(doc->LastAnalysisResult(), 0.0);  // dB below full scale
    EXPECT_EQ(doc->Store().Current(), 0);       // measuring makes no version
}

TEST_F(DocumentTest, LevelCommandsNeedTheirPlugin) {
    OpenStaircase(100);
    EXPECT_FALSE(doc->IsEnabled(kNormalize));
    // The command must refuse by itself too, not only show as disabled.
    EXPECT_FALSE(doc->OnCommand(kNormalize));
}

}  // namespace
}  // namespace orvando::test
