#include <filesystem>

#include "app/wave_file_dialog.h"
#include "tests/app/document_fixture.h"
#include "tests/support/fault_injection.h"

namespace orvando::test {
namespace {

using namespace cmdid;

// The first 44 bytes, the length of a plain PCM wave header. A shorter file gives a shorter string
// instead of an error, so check the size before reading fields at fixed offsets.
std::string Header(const std::string& path) {
    return ReadAll(path).substr(0, 44);
}

TEST_F(DocumentTest, OpenOfABrokenWaveKeepsTheOpenOneOrStartsEmpty) {
    const std::string broken = env.dir / "broken.wav";
    WriteAll(broken, "RIFF....WAVEjunk");
    // Nothing open: the error, then a new empty document.
    EXPECT_FALSE(doc->Files().OpenPath(broken));
    Settle();
    ASSERT_EQ(StopMessages().size(), 1u);
    EXPECT_FALSE(doc->HasWave());

    // An edited wave open: the error, and the wave as it was.
    OpenStaircase(1000);
    // The end of a selection is exclusive: deleting 0 to 100 removes frames 0 to 99 and leaves 900
    // of the 1000, starting at stair 100.
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    // The delete left unsaved changes, so opening asks first. No gives the changes up, yet they
    // may only go once the new file has really opened; here it fails, and both the edit and its
    // Undo must remain.
    env.ui.QueueAnswer(UiPort::Answer::No);  // " , do you save?"
    EXPECT_FALSE(doc->Files().OpenPath(broken));
    Settle();
    // Two, because the message from the first attempt is still in the list.
    EXPECT_EQ(StopMessages().size(), 2u);
    EXPECT_EQ(Length(), 900u);
    EXPECT_EQ(Lefts(), Stairs(100, 1000));
    EXPECT_TRUE(doc->IsEnabled(kUndo));
}

TEST_F(DocumentTest, OpenOfAForeignFileWithoutAConverterSaysSo) {
    OpenStaircase(100);
    const std::string text = env.dir / "notes.txt";
    WriteAll(text, "not a wave");
    EXPECT_FALSE(doc->Files().OpenPath(text));
    Settle();
    EXPECT_EQ(StopMessages(), std::vector<std::string>{"変換できません。"});
    EXPECT_EQ(Length(), 100u);
}

TEST_F(DocumentTest, OpenSetsTitlePathRecentFolderAndClearsTheSelection) {
    const std::string path = OpenStaircase(500, "song.wav");
    EXPECT_EQ(doc->Title(), "song.wav");
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_EQ(doc->RecentFolders().Front(), env.dir.Path());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->Store().Selection().IsEmpty());
    // The dialog starts in that folder next time and offers it in its list.
    env.ui.QueueFile(std::optional<FileDialogResult>());
    // The empty optional is a dialog closed without a file. The request is recorded all the same,
    // and the open song stays for the checks below.
    Run(kOpen);
    const auto request = env.ui.FileRequests().back();
    EXPECT_EQ(request.folder, env.dir.Path());
    EXPECT_EQ(request.filter, kWaveMp3Filter);
    // While a job runs, opening does nothing.
    const std::string other = env.dir / "other.wav";
    WriteStaircase(other, 10);
    // Setting the flag by hand gives the state of a running job without a thread or any timing.
    doc->BusyFlag().store(1);
    // The two ways in answer differently while busy: OnOpenDocument returns true, OpenPath false.
    // Neither may replace the wave, its path or its title.
    EXPECT_TRUE(doc->Files().OnOpenDocument(other));
    EXPECT_FALSE(doc->Files().OpenPath(other));
    doc->BusyFlag().store(0);
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_EQ(doc->Title(), "song.wav");
    EXPECT_EQ(Length(), 500u);
}

TEST_F(DocumentTest, RecentFoldersSurviveTheDocument) {
    OpenStaircase(100);
    // The first document is gone before the second is made, so the folder can only come back
    // through the settings in env, which outlive both. Folder1 is the most recent entry.
    doc.reset();
    MakeDocument();
    EXPECT_EQ(doc->RecentFolders().Front(), env.dir.Path());
    EXPECT_EQ(env.profile->GetString("FileOpen", "Folder1", ""), env.dir.Path());
}

TEST_F(DocumentTest, SaveModifiedAsksAndCancelKeepsTheWave) {
    OpenStaircase(1000);
    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));
    env.ui.QueueAnswer(UiPort::Answer::Cancel);
    // Run is called in any case; the check fails only if the command reports true and the wave is
    // gone. What Run returns after a Cancel is left open.
    EXPECT_FALSE(Run(kNew) && !doc->HasWave());
    EXPECT_EQ(env.ui.Questions().back(), "take.wav , do you save?");
    EXPECT_TRUE(doc->HasWave());
    // Yes, then Cancel in the save dialog: the changes stay too.
    env.ui.QueueAnswer(UiPort::Answer::Yes);
    // No file is queued, which the save dialog takes as Cancel. A save that did not happen must
    // stop kNew as well, or the changes would be lost after the user asked to keep them.
    Run(kNew);
    EXPECT_TRUE(doc->HasWave());
    EXPECT_TRUE(doc->IsModified());
    // No: the changes go.
    env.ui.QueueAnswer(UiPort::Answer::No);
    Run(kNew);
    EXPECT_FALSE(doc->HasWave());
    EXPECT_FALSE(doc->IsModified());
}

// Without an edit the user's file is itself the current version, so this save would read from the
// very file it writes.
TEST_F(DocumentTest, SavingOntoTheOpenFileIsRefused) {
    const std::string path = OpenStaircase(100);
    const std::string before = ReadAll(path);
    doc->Files().SaveTo(path, false, 0, 0);
    Settle();
    EXPECT_EQ(StopMessages(), std::vector<std::string>{"Cannot save this file."});
    EXPECT_EQ(ReadAll(path), before);
}

// After an edit the user's file is no longer the current version: Save and Save As write
// over it, and Undo still gives back the wave from before the edit.
TEST_F(DocumentTest, SavingAnEditOntoTheUsersFileKeepsTheWaveForUndo) {
    // Both commands must end the same way; only Save As asks for a name, so only it gets one
    // queued. MakeDocument at the end of a pass lets the next one rewrite take.wav while no
    // document has it open.
    for (uint32_t id : {kSave, kSaveAs}) {
        const std::string path = OpenStaircase(1000);
        Select(0, 100);
        ASSERT_TRUE(Run(kDelete));
        if (id == kSaveAs) env.ui.QueueFile(path);
        ASSERT_TRUE(Run(id));
        EXPECT_TRUE(StopMessages().empty()) << id;
        EXPECT_EQ(LeftsOf(path), Stairs(100, 1000)) << id;
        EXPECT_FALSE(doc->IsModified());
        ASSERT_TRUE(Run(kUndo));
        // The file at path now holds stairs 100 to 999 only, so the full wave has to come from a
        // copy set aside before the save wrote over it.
        EXPECT_EQ(Lefts(), Stairs(0, 1000)) << id;
        // Saved back, the file is as it was; the document ends without touching it again.
        doc->Files().SaveTo(path, false, 0, 0);
        Settle();
        EXPECT_EQ(LeftsOf(path), Stairs(0, 1000)) << id;
        // The edited version must outlive the second save too, or Redo would have nothing to
        // return to.
        ASSERT_TRUE(Run(kRedo));
        EXPECT_EQ(Lefts(), Stairs(100, 1000)) << id;
        // Replacing the document destroys the old one, and with it goes its cleanup. The user's
        // file must come through that with the contents saved last, not those of the redone edit.
        MakeDocument();
        EXPECT_EQ(LeftsOf(path), Stairs(0, 1000)) << id;
        EXPECT_TRUE(StopMessages().empty()) << id;
    }
}

// The save question follows the version: back at the one the file holds there is nothing to
// save; after Save, Undo leaves the file behind and New or Exit asks again.
TEST_F(DocumentTest, UndoAndRedoAreModifiedUnlessTheyReachTheVersionTheFileHolds) {
    const std::string path = OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(Run(kUndo));
    EXPECT_FALSE(doc->IsModified()) << "the opened file again";
    ASSERT_TRUE(Run(kRedo));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(Run(kSave));
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(Run(kUndo));
    EXPECT_TRUE(doc->IsModified()) << "the file holds the edit, the document the wave before it";
    env.ui.QueueAnswer(UiPort::Answer::Cancel);
    EXPECT_FALSE(doc->Files().SaveModified());
    ASSERT_TRUE(Run(kRedo));
    EXPECT_FALSE(doc->IsModified());
    // An edit made after an Undo replaces the version Redo would have given: no version is
    // the saved one then, so going back and forth stays modified.
    ASSERT_TRUE(Run(kUndo));
    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));
    ASSERT_TRUE(Run(kUndo));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(LeftsOf(path), Stairs(100, 1000));
}

// No room in the working folder for the wave that Undo needs: nothing is saved, and the
// user is told why.
TEST_F(DocumentTest, SavingOverTheUsersFileWithoutRoomForUndoSavesNothing) {
    SmallDisk disk(env.dir / "work", 1u << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    // The setting is written before the document is made anew; the one from SetUp was built
    // without it.
    env.profile->WriteString("File", "WorkingFolder", disk.Path() + "/");
    MakeDocument();
    const std::string path = OpenStaircase(400000);  // 1.6 MB: more than the disk holds
    const std::string before = ReadAll(path);
    Select(0, 1000);
    // Trim keeps the 1000 selected frames, 4000 bytes at 4 bytes a frame, so the edit itself fits
    // on the 1 MB disk. Only the 1.6 MB original does not, which puts the failure in the save and
    // not in the edit.
    ASSERT_TRUE(Run(kTrim));
    // True says that the command was carried out, not that a file was written; the failure shows
    // in the message and in the document still being modified.
    ASSERT_TRUE(Run(kSave));
    const auto stops = StopMessages();
    ASSERT_EQ(stops.size(), 1u);
    // rfind from position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(stops[0].rfind("Cannot keep the wave before the edit for Undo", 0), 0u) << stops[0];
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Length(), 1000u);
    ASSERT_TRUE(Run(kUndo));
    EXPECT_EQ(Length(), 400000u);
}

TEST_F(DocumentTest, SaveAsWritesTheChosenFormatAndTakesTheName) {
    OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    // Type 0 is the wave type, followed by 24 bits and one channel. The name has no extension and
    // gets ".wav" from the type.
    env.ui.QueueFile(FileDialogResult{env.dir / "out", 0, 24, 1});
    ASSERT_TRUE(Run(kSaveAs));
    const std::string target = env.dir / "out.wav";
    const std::string header = Header(target);
    ASSERT_EQ(header.size(), 44u);
    // In a plain PCM header the channel count is at offset 22, the bits per sample at 34 and the
    // size of the data at 40. Here that is 900 frames of one 3-byte sample, 2700 bytes.
    EXPECT_EQ(Le16(header, 22), 1u);
    EXPECT_EQ(Le16(header, 34), 24u);
    EXPECT_EQ(Le32(header, 40), 900u * 3);
    EXPECT_EQ(doc->PathName(), target);
    EXPECT_EQ(doc->Title(), "out.wav");
    EXPECT_FALSE(doc->IsModified());
    // The document keeps writing its own format.
    EXPECT_EQ(doc->Store().Format().GetBits(), 16u);
    const auto request = env.ui.FileRequests().back();
    EXPECT_TRUE(request.showFormat);
    EXPECT_TRUE(request.overwritePrompt);
    // The proposal is the name from before the save; out.wav became the document's name only
    // afterwards.
    EXPECT_EQ(request.fileName, "take.wav");

    // Save goes to the same file, now in the document's format.
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    ASSERT_TRUE(Run(kSave));
    EXPECT_EQ(Le16(Header(target), 34), 16u);
    // The second delete takes 100 more frames from a wave that already began at stair 100, so it
    // now begins at 200. LeftsOf takes every second sample, which fits only because this save
    // wrote two channels again.
    EXPECT_EQ(LeftsOf(target), Stairs(200, 1000));
}

TEST_F(DocumentTest, ASaveThatCannotCreateItsFileKeepsTheDocumentAsItWas) {
    const std::string path = OpenStaircase(100);
    Select(0, 10);
    ASSERT_TRUE(Run(kDelete));
    // Missing folders are not created. After the failure the old name and the modified state must
    // stay, so that the next Save goes to the old file and the edit still counts as unsaved.
    doc->Files().SaveTo(env.dir / "no/such/folder/x.wav", false, 0, 0);
    Settle();
    EXPECT_EQ(StopMessages().size(), 1u);
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentTest, SaveAsOfA32BitWaveProposes24Bits) {
    const std::string path = env.dir / "float.wav";
    WaveLayout layout;
    // Tag 3 is IEEE float in a wave header.
    layout.formatTag = 3;
    layout.bits = 32;
    WriteAll(path, MakeWave(layout, EncodeFloat({0.5f, -0.5f, 0.25f, 0.0f})));
    ASSERT_TRUE(doc->Files().OpenPath(path));
    Settle();
    // Nothing is queued, so the dialog is cancelled; only what it proposed matters.
    Run(kSaveAs);
    EXPECT_EQ(env.ui.FileRequests().back().bits, 24u);
}

TEST_F(DocumentTest, SaveAndCloseMovesTheCurrentVersion) {
    OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    // Taken before the command, since the document has no wave to ask afterwards.
    const std::string version = CurrentPath();
    env.ui.QueueFile(env.dir / "kept");
    ASSERT_TRUE(Run(kSaveAndClose));
    EXPECT_FALSE(FileExists(version));  // moved, not copied
    EXPECT_EQ(LeftsOf(env.dir / "kept.wav"), Stairs(100, 1000));
    EXPECT_FALSE(doc->HasWave());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocumentTest, SaveAndCloseBackAtTheUsersFileMovesThatFile) {
    const std::string path = OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    ASSERT_TRUE(Run(kUndo));
    // Back at the file there is nothing to save, so the command is off; the move it would
    // make must still leave no second copy behind.
    EXPECT_FALSE(doc->IsEnabled(kSaveAndClose));
    env.ui.QueueFile(env.dir / "renamed.wav");
    doc->Files().SaveAndClose();
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(LeftsOf(env.dir / "renamed.wav"), Stairs(0, 1000));
}

// A rename cannot cross file systems, so the version has to be copied and then removed. The result
// must look just like a move: the new file complete, the old one gone, no message.
TEST_F(DocumentTest, SaveAndCloseCopiesWhereItCannotMoveAcrossDisks) {
    SmallDisk disk(env.dir / "work", 16 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    env.profile->WriteString("File", "WorkingFolder", disk.Path() + "/");
    MakeDocument();
    OpenStaircase(1000);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    const std::string version = CurrentPath();
    ASSERT_EQ(version.rfind(disk.Path(), 0), 0u);  // the version is on the other disk
    env.ui.QueueFile(env.dir / "kept.wav");
    ASSERT_TRUE(Run(kSaveAndClose));
    EXPECT_EQ(LeftsOf(env.dir / "kept.wav"), Stairs(100, 1000));
    EXPECT_FALSE(FileExists(version));
    EXPECT_TRUE(StopMessages().empty());
}

TEST_F(DocumentTest, SaveAndCloseOntoTheUsersOwnFileKeepsIt) {
    const std::string path = OpenStaircase(1000);
    const std::string before = ReadAll(path);
    Select(0, 100);
    ASSERT_TRUE(Run(kDelete));
    ASSERT_TRUE(Run(kUndo));  // the user's file is the current version again
    EXPECT_FALSE(doc->IsEnabled(kSaveAndClose));
    env.ui.QueueFile(path);
    doc->Files().SaveAndClose();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(doc->HasWave());
}

TEST_F(DocumentTest, CopyAndCutToFileWriteTheSelection) {
    OpenStaircase(1000);
    Select(100, 200);
    env.ui.QueueFile(env.dir / "copy.wav");
    ASSERT_TRUE(Run(kCopyToFile));
    EXPECT_EQ(LeftsOf(env.dir / "copy.wav"), Stairs(100, 200));
    // Copying leaves the wave at its full length, so the cut below starts from stair 0 again.
    EXPECT_EQ(Length(), 1000u);

    Select(0, 50);
    env.ui.QueueFile(env.dir / "cut");
    ASSERT_TRUE(Run(kCutToFile));
    EXPECT_EQ(LeftsOf(env.dir / "cut.wav"), Stairs(0, 50));
    EXPECT_EQ(Lefts(), Stairs(50, 1000));
    EXPECT_TRUE(doc->Store().Selection().IsEmpty());
}

TEST_F(DocumentTest, PartsAreNeverWrittenOverTheDocumentsOwnFiles) {
    const std::string path = OpenStaircase(1000);
    const std::string before = ReadAll(path);
    Select(0, 10);
    for (uint32_t id : {kCopyToFile, kCutToFile}) {
        env.ui.QueueFile(path);
        ASSERT_TRUE(Run(id));
    }
    // One refusal for each command. The cut must also stop at the refusal and delete nothing,
    // which the length of 1000 shows.
    EXPECT_EQ(StopMessages(),
              (std::vector<std::string>{"Cannot save this file.", "Cannot save this file."}));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(Length(), 1000u);
}

// The file must be written before the selection is deleted. Version 0 still being current shows
// that no edit was begun that Undo would have to take back.
TEST_F(DocumentTest, CutToAFileThatCannotBeCreatedRemovesNothing) {
    OpenStaircase(1000);
    Select(0, 10);
    env.ui.QueueFile(env.dir / "no/such/folder/cut.wav");
    ASSERT_TRUE(Run(kCutToFile));
    EXPECT_EQ(StopMessages().size(), 1u);
    EXPECT_EQ(Length(), 1000u);
    EXPECT_EQ(doc->Store().Current(), 0);
}

// Two marks make three stretches: 0 to 300, 300 to 700 and 700 to 1000. A frame at a mark belongs
// to the stretch that starts there. The files take the chosen name with a two-digit number from 00
// before the extension.
TEST_F(DocumentTest, DivideByMarkWritesOneFilePerStretch) {
    OpenStaircase(1000);
    doc->Store().Marks().Add(300);
    doc->Store().Marks().Add(700);
    Select(10, 20);
    env.ui.QueueFile(env.dir / "take.wav");
    ASSERT_TRUE(Run(kDivideByMark));
    EXPECT_EQ(LeftsOf(env.dir / "take00.wav"), Stairs(0, 300));
    EXPECT_EQ(LeftsOf(env.dir / "take01.wav"), Stairs(300, 700));
    EXPECT_EQ(LeftsOf(env.dir / "take02.wav"), Stairs(700, 1000));
    EXPECT_EQ(doc->Store().Selection().start, 10u);  // the selection is given back
    EXPECT_EQ(doc->Store().Selection().end, 20u);
}

TEST_F(DocumentTest, DivideByMarkGivesEveryFileALockedSelection) {
    OpenStaircase(1000);
    doc->Store().Marks().Add(300);
    Select(10, 20);
    // A locked selection is not moved from stretch to stretch. One mark still makes two files, but
    // both hold frames 10 to 19.
    doc->Store().Selection().lock = 1;
    env.ui.QueueFile(env.dir / "take.wav");
    ASSERT_TRUE(Run(kDivideByMark));
    EXPECT_EQ(LeftsOf(env.dir / "take00.wav"), Stairs(10, 20));
    EXPECT_EQ(LeftsOf(env.dir / "take01.wav"), Stairs(10, 20));
}

TEST_F(DocumentTest, LrSeparateOutAsksForBothFilesInTurn) {
    OpenStaircase(100);
    env.ui.QueueFile(env.dir / "left.wav");
    env.ui.QueueFile(env.dir / "right.wav");
    ASSERT_TRUE(Run(kSeparateChannels));
    const auto requests = env.ui.FileRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, "Save L Ch");
    EXPECT_EQ(requests[0].fileName, "NewWaveL.wav");
    EXPECT_EQ(requests[1].title, "Save R Ch");
    EXPECT_EQ(requests[1].fileName, "NewWaveR.wav");
    // Read sample by sample and not with LeftsOf, which would skip every second one: each file has
    // a single channel, so 100 frames are 100 samples.
    const auto left = ReadWave16(env.dir / "left.wav");
    const auto right = ReadWave16(env.dir / "right.wav");
    ASSERT_EQ(left.size(), 100u);
    EXPECT_EQ(left[7], StairLeft(7));
    EXPECT_EQ(right[7], StairRight(7));

    // Cancel in the second dialog ends the command.
    env.ui.QueueFile(env.dir / "left2.wav");
    // Only the left file is queued, so the second dialog is cancelled. The first answer alone must
    // leave no file behind.
    ASSERT_TRUE(Run(kSeparateChannels));
    EXPECT_FALSE(FileExists(env.dir / "left2.wav"));
}

TEST_F(DocumentTest, EditFromOutFileOffersTheModesTheSelectionAllows) {
    OpenStaircase(1000);
    const std::string other = env.dir / "other.wav";
    WriteStaircase(other, 10);
    env.ui.QueueFile(other);
    env.ui.QueueChoice(COrvandoDoc::kEditCopy);
    ASSERT_TRUE(Run(kEditFromOutFile));
    const auto modes = env.ui.ChoiceRequests().back();
    EXPECT_EQ(modes.selected, COrvandoDoc::kEditPaste);
    // The options are indexed by the kEdit constants, so the count is asserted before any of them
    // is looked up.
    ASSERT_EQ(modes.options.size(), 8u);
    EXPECT_FALSE(modes.options[COrvandoDoc::kEditOpen].enabled);
    EXPECT_FALSE(modes.options[COrvandoDoc::kEditCrossFade].enabled);  // nothing selected
    EXPECT_TRUE(modes.options[COrvandoDoc::kEditAfter].enabled);
    // Copy made the file the clipboard.
    EXPECT_EQ(LeftsOf(doc->Store().GetClipboardPath()), Stairs(0, 10));

    env.ui.QueueFile(other);
    env.ui.QueueChoice(COrvandoDoc::kEditAfter);
    ASSERT_TRUE(Run(kEditFromOutFile));
    // The ten frames follow the last of the 1000. That the wave is otherwise whole also shows that
    // the copy before did not change it.
    EXPECT_EQ(Lefts(), Concat(Stairs(0, 1000), Stairs(0, 10)));
}

}  // namespace
}  // namespace orvando::test
