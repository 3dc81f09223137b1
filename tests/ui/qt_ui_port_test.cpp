// The Qt user port with real dialogs: message boxes (also from a worker thread), questions,
// the format, choice, effect and plug-in dialogs, each answered by clicking.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "core/platform/job_progress.h"
#include "effects/effect_dialog_model.h"
#include "sdk/frame_effect.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"
#include "tests/ui/dialog_driver.h"
#include "ui/effect_dialog.h"
#include "ui/format_dialog.h"
#include "ui/port_dialogs.h"
#include "ui/progress_window.h"
#include "ui/qt_poster.h"
#include "ui/qt_ui_port.h"
#include "ui/wave_file_dialog_widget.h"

namespace orvando::test {
namespace {

// The port is built on the poster, so the poster is declared first: members are constructed in
// declaration order and destroyed in reverse.
struct QtUiPortTest : ::testing::Test {
    QtPoster poster;
    QtUiPort port{poster};
};

// ---- messages and questions ----

TEST_F(QtUiPortTest, MessageBoxesCarryTheIconAndTheProgramsTitle) {
    // Each row pairs the icon asked of the port with the Qt icon the box must carry; note that
    // Stop arrives as Critical.
    const struct {
        UiPort::Icon icon;
        QMessageBox::Icon shown;
    } cases[] = {{UiPort::Icon::Information, QMessageBox::Information},
                 {UiPort::Icon::Warning, QMessageBox::Warning},
                 {UiPort::Icon::Stop, QMessageBox::Critical}};
    for (const auto& c : cases) {
        // The watch has to be in place before ShowMessage is called, because that call returns
        // only once the box is answered. The press inside the callback is what ends it, and each
        // row gets a watch of its own.
        WhenModal<QMessageBox> watch([&](QMessageBox* box) {
            EXPECT_EQ(box->icon(), c.shown);
            EXPECT_EQ(box->windowTitle(), "Orvando");
            EXPECT_EQ(box->text().toStdString(), "Loading error!");
            // A message offers nothing to choose: Ok is the one button.
            EXPECT_EQ(box->buttons().size(), 1);
            Press(box->button(QMessageBox::Ok));
        });
        port.ShowMessage("Loading error!", c.icon);
        EXPECT_TRUE(watch.Fired());
    }
}

TEST_F(QtUiPortTest, AMessageFromAWorkerWaitsOnTheUiThreadForTheUser) {
    // Atomic because the worker sets it while this thread reads it, both in the box's callback and
    // while pumping.
    std::atomic<bool> returned{false};
    std::thread::id shownOn;
    WhenModal<QMessageBox> watch([&](QMessageBox* box) {
        // Taken inside the callback, so it names the thread that runs the box, which is compared
        // with the test's own thread at the end.
        shownOn = std::this_thread::get_id();
        EXPECT_EQ(box->text().toStdString(), "入力ファイルを開けませんでした\n");
        EXPECT_FALSE(returned.load());  // the worker waits for the answer
        Press(box->button(QMessageBox::Ok));
    });
    std::thread worker([&] {
        port.ShowMessage("入力ファイルを開けませんでした\n", UiPort::Icon::Information);
        returned.store(true);
    });
    // Events must be pumped before the join. The box needs this thread to show it and press Ok;
    // joining first would block the very thread the worker's message is waiting for.
    EXPECT_TRUE(PumpUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(watch.Fired());
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

// A worker's error during a job comes up over the progress window, and the job goes on
// once it is answered.
TEST_F(QtUiPortTest, AWorkersMessageDuringAJobComesOverTheProgressWindow) {
    JobProgress dialog(&poster);
    // The worker holds back until the progress window is up, so that the message is raised in the
    // middle of the job and not before it.
    std::thread worker([&] {
        while (!dialog.IsUp())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // This blocks until Ok is pressed, so the close is posted only after the answer. Were the
        // close to go first, the window could be gone before the message had it as a parent.
        port.ShowMessage("Cannot start plugin.", UiPort::Icon::Stop);
        poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    });
    bool overTheWindow = false;
    WhenModal<QMessageBox> watch([&](QMessageBox* box) {
        // qobject_cast gives null both for a box without a parent and for a parent of another
        // class, so only a real progress window sets the flag.
        overTheWindow = qobject_cast<ProgressWindow*>(box->parentWidget()) != nullptr;
        Press(box->button(QMessageBox::Ok));
    });
    // Runs the window on this thread until the worker's close arrives. By then the worker has no
    // more waits ahead of it, so the join that follows returns at once.
    port.RunProgress(dialog);
    worker.join();
    EXPECT_TRUE(watch.Fired());
    EXPECT_TRUE(overTheWindow);
    EXPECT_FALSE(dialog.IsUp());
}

// The background copy of Copy to File tells the user from its worker that the target
// cannot be created, while the user-interface thread waits for the copy to begin: the
// message comes once that thread is free, and nothing hangs.
// A window made after the document posted to it (a take opened at the start) still gets
// those posts, in order; once it has been there, a target without a window drops them.
TEST(QtPosterTest, PostsBeforeTheFirstReceiverWaitForIt) {
    // Stands in for a window: it records the id and parameter of each posted command in order of
    // arrival and leaves other events to QObject.
    struct Receiver : QObject {
        std::vector<std::pair<uint32_t, int64_t>> got;
        bool event(QEvent* e) override {
            // The type check is what makes the cast below valid; any other event reaching this
            // object is not a PostedCommandEvent.
            if (e->type() != PostedCommandEvent::EventType()) return QObject::event(e);
            const auto* post = static_cast<PostedCommandEvent*>(e);
            got.emplace_back(post->id, post->param);
            return true;
        }
    };
    QtPoster poster;
    // Nobody is registered for the view yet, so these two posts have to be kept by the poster and
    // handed over at registration, ahead of the third.
    poster.Post(Target::View, 1, 10);
    poster.Post(Target::View, 2, 20);
    Receiver view;
    poster.Register(Target::View, &view);
    poster.Post(Target::View, 3, 30);
    // Delivers what is queued for this one object without running an event loop, so the check
    // below needs no waiting.
    QCoreApplication::sendPostedEvents(&view);
    EXPECT_EQ(view.got, (std::vector<std::pair<uint32_t, int64_t>>{{1, 10}, {2, 20}, {3, 30}}));
    // From here the target has had a receiver and lost it. Post 4 is therefore dropped, unlike
    // posts 1 and 2, and the next receiver starts with an empty list.
    poster.Register(Target::View, nullptr);
    poster.Post(Target::View, 4, 40);
    Receiver next;
    poster.Register(Target::View, &next);
    QCoreApplication::sendPostedEvents(&next);
    EXPECT_TRUE(next.got.empty());
}

// A Copy to File into a folder that does not exist fails on the worker. The command and the wait
// for jobs must both return first; the error box is then looked for while events are pumped.
TEST(QtUiPortDocumentTest, ACopysFailureComesOnceTheUiThreadStopsWaitingForTheCopy) {
    TestEnv env;
    QtPoster poster;
    QtUiPort port(poster);
    COrvandoDoc doc(Services{env.folders, env.profile.get(), &poster, &port});
    const std::string path = env.dir / "take.wav";
    WriteStaircase(path, 30000);
    ASSERT_TRUE(doc.Files().OpenPath(path));
    doc.WaitForJobs();
    doc.Store().Selection().start = 0;
    doc.Store().Selection().end = 1000;

    WhenModal<CWaveFileDialog> file([&](CWaveFileDialog* dialog) {
        // The name is put straight into the dialog's edit field. Its folder is never created,
        // which is what makes the target impossible to create.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
            ->setText(QString::fromStdString(env.dir / "no such folder/part.wav"));
        Press(DialogButton(dialog, QDialogButtonBox::Save));
    });
    // The command counts as handled even though the copy fails: the failure is told by message and
    // not by this result.
    ASSERT_TRUE(doc.OnCommand(cmdid::kCopyToFile));
    doc.WaitForJobs();
    EXPECT_TRUE(file.Fired());

    std::string told;
    // Set only after the command and the wait have returned, so the box it answers is one that
    // comes up during the pumping below.
    WhenModal<QMessageBox> message([&](QMessageBox* box) {
        told = box->text().toStdString();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        Press(box->button(QMessageBox::Ok));
    });
    EXPECT_TRUE(PumpUntil([&] { return message.Fired(); }));
    EXPECT_FALSE(told.empty());
    // The failed copy leaves no file behind, and the document is free for the next job.
    EXPECT_FALSE(std::filesystem::exists(env.dir / "no such folder/part.wav"));
    EXPECT_FALSE(doc.IsBusy());
}

// Save & Close of a document whose name is of another type proposes the wave name in the
// real dialog, and accepting it writes the wave there, leaving the file it came from alone.
TEST(QtUiPortDocumentTest, SaveAndCloseProposesAWaveNameForAnotherType) {
    TestEnv env;
    QtPoster poster;
    QtUiPort port(poster);
    COrvandoDoc doc(Services{env.folders, env.profile.get(), &poster, &port});
    const std::string path = env.dir / "take.mp3";  // a wave under an MP3's name
    WriteStaircase(path, 1000);
    // The source's bytes are kept from before the document opens it, to compare after the save.
    const std::string before = ReadAll(path);
    ASSERT_TRUE(doc.Files().OpenPath(path));
    doc.WaitForJobs();
    // Cutting frames 0 to 100, end not included, leaves 900 of the 1000 frames. The saved wave can
    // thus be told from its source by its length.
    doc.Store().Selection().start = 0;
    doc.Store().Selection().end = 100;
    ASSERT_TRUE(doc.OnCommand(cmdid::kDelete));
    doc.WaitForJobs();

    std::string proposed;
    WhenModal<CWaveFileDialog> file([&](CWaveFileDialog* dialog) {
        // The proposal is read before Save is pressed and then accepted untouched, so the file
        // written below is the one the dialog suggested.
        proposed =
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString();
        Press(DialogButton(dialog, QDialogButtonBox::Save));
    });
    // Were the MP3's own name proposed, its overwrite question gets the user's Yes.
    WhenModal<QMessageBox> replace([](QMessageBox* box) { Press(box->button(QMessageBox::Yes)); });
    ASSERT_TRUE(doc.OnCommand(cmdid::kSaveAndClose));
    EXPECT_TRUE(file.Fired());
    // No overwrite question came up, which it would have if the proposal had named the existing
    // source file.
    EXPECT_FALSE(replace.Fired());
    EXPECT_EQ(proposed, "take.wav");
    EXPECT_TRUE(ReadAll(path) == before);  // byte for byte, not dumped
    // ReadWave16 counts samples, not frames: 900 stereo frames give 1800 values.
    EXPECT_EQ(ReadWave16(env.dir / "take.wav").size(), 900u * 2);
    // Save & Close also closes: once the file is written the document holds no wave.
    EXPECT_FALSE(doc.HasWave());
}

// A question from a worker that the user-interface thread cannot take up (it is waiting for
// that worker) is answered Cancel, and not asked afterwards.
TEST_F(QtUiPortTest, AQuestionThatCannotBeAskedInTimeIsCancel) {
    // Both start at the opposite of what is expected, so the checks pass only if the two calls
    // really returned a refusal. Plain variables will do, since they are read after the join.
    bool ok = true;
    UiPort::Answer answer = UiPort::Answer::Yes;
    std::thread worker([&] {
        ok = port.AskOkCancel("May I close this file?");
        answer = port.AskYesNoCancel("take.wav , do you save?");
    });
    // This thread runs no events while it joins, so neither box can appear. The join returns only
    // because each question gives up by itself and answers Cancel.
    worker.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(answer, UiPort::Answer::Cancel);
    // Catches a question that was left in the queue: processEvents would bring it up now, long
    // after its caller took Cancel for the answer.
    WhenModal<QMessageBox> asked([&](QMessageBox* box) { Press(box->button(QMessageBox::Ok)); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked.Fired());
}

TEST_F(QtUiPortTest, QuestionsAnswerWithTheButtonPressed) {
    // NoButton is no button to press here but the mark for leaving with Escape, which must count
    // the same as Cancel.
    const struct {
        QMessageBox::StandardButton press;  // NoButton: Escape
        UiPort::Answer answer;
    } yesNoCancel[] = {{QMessageBox::Yes, UiPort::Answer::Yes},
                       {QMessageBox::No, UiPort::Answer::No},
                       {QMessageBox::Cancel, UiPort::Answer::Cancel},
                       {QMessageBox::NoButton, UiPort::Answer::Cancel}};
    for (const auto& c : yesNoCancel) {
        WhenModal<QMessageBox> watch([&](QMessageBox* box) {
            EXPECT_EQ(box->text().toStdString(), "take.wav , do you save?");
            EXPECT_EQ(box->windowTitle(), "Orvando");
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                Press(box->button(c.press));
        });
        EXPECT_EQ(port.AskYesNoCancel("take.wav , do you save?"), c.answer);
    }

    // With two outcomes, leaving by Escape and pressing Cancel both come back as false.
    const struct {
        QMessageBox::StandardButton press;
        bool ok;
    } okCancel[] = {
        {QMessageBox::Ok, true}, {QMessageBox::Cancel, false}, {QMessageBox::NoButton, false}};
    for (const auto& c : okCancel) {
        WhenModal<QMessageBox> watch([&](QMessageBox* box) {
            EXPECT_EQ(box->text().toStdString(), "May I close this file?");
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                Press(box->button(c.press));
        });
        EXPECT_EQ(port.AskOkCancel("May I close this file?"), c.ok);
    }
}

// The folder is named inside a fresh temporary directory and never created; an empty path is
// refused in the same way.
TEST_F(QtUiPortTest, AFolderThatIsNotThereCannotBeShown) {
    TempDir dir;
    EXPECT_FALSE(port.OpenFolder(dir / "gone/"));
    EXPECT_FALSE(port.OpenFolder(""));
}

// ---- Setting Format ----

TEST_F(QtUiPortTest, SettingFormatStartsAtTheFormatAndGivesTheChosenOne) {
    // Each row gives the format to start from, the buttons that must be checked for it, the clicks
    // to make and the outcome. In the first row 16-bit mono opens on 16Bit and Mono, and clicking
    // 24Bit and Stereo yields 24 bits, 2 channels. The last row clicks 8Bit and then cancels, so
    // the click is lost and no format comes back.
    const struct {
        UiPort::Format current;
        const char* checkedBits;
        const char* checkedChannels;
        std::vector<const char*> clicks;
        bool ok;
        std::optional<UiPort::Format> chosen;
    } cases[] = {
        {{16, 1}, "&16Bit", "&Mono", {"&24Bit", "Stereo"}, true, UiPort::Format{24, 2}},
        {{8, 2}, "&8Bit", "Stereo", {"&16Bit", "&Mono"}, true, UiPort::Format{16, 1}},
        {{32, 2}, "&24Bit", "Stereo", {}, true, UiPort::Format{24, 2}},  // 32 bits write as 24
        {{24, 1}, "&24Bit", "&Mono", {"&8Bit"}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checkedBits);
        WhenModal<FormatDialog> watch([&](FormatDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Setting Format");
            // Buttons are found by their full text, with the ampersand that marks the shortcut
            // letter.
            EXPECT_TRUE(ButtonNamed(dialog, c.checkedBits)->isChecked());
            EXPECT_TRUE(ButtonNamed(dialog, c.checkedChannels)->isChecked());
            for (const char* click : c.clicks)
                Press(ButtonNamed(dialog, click));
            Press(DialogButton(dialog, c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
        });
        const auto chosen = port.AskFormat(c.current);
        // An assert and not an expect: the comparison below reads c.chosen whenever the dialog
        // gave a format, which is valid only if both sides agree on having one.
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->bits, c.chosen->bits);
            EXPECT_EQ(chosen->channels, c.chosen->channels);
        }
    }
}

// ---- the choice of Edit from Out File ----

ChoiceRequest EditModes(bool selectionEmpty) {
    // Builds the request for eight modes, each a label and whether it can be chosen. An option's
    // place in this list, counted from 0, is what AskChoice returns. Open is greyed in either
    // case; Real Mix and Cross Fade need a selection.
    ChoiceRequest modes;
    modes.options = {{"&Open", false},
                     {"&Paste", true},
                     {"&Mix", true},
                     {"&Real Mix", !selectionEmpty},
                     {"&Cross Fade", !selectionEmpty},
                     {"&Before Connect", true},
                     {"&After Connect", true},
                     {"&Copy", true}};
    // Paste, which is enabled with or without a selection.
    modes.selected = 1;
    return modes;
}

// The title bar shows the whole title: beside the title in bold there is room for the
// title bar's icon, its three buttons and their spacing.
TEST(FormatDialogTest, IsWideEnoughForItsTitle) {
    FormatDialog dialog({16, 2});
    dialog.show();
    // The width is read only once the window is really shown, when its layout has settled its
    // size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QFont bold = dialog.font();
    bold.setBold(true);
    const int title = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle());
    // Text width and window width are both in pixels. The allowance is 6 * 24 = 144, so a title
    // 100 pixels wide needs a dialog of at least 244.
    EXPECT_GE(dialog.width(), title + 6 * 24) << "title " << title;
}

TEST_F(QtUiPortTest, TheChoiceGreysDisabledOptionsAndGivesTheCheckedOne) {
    std::vector<std::string> enabled;
    WhenModal<ChoiceDialog> watch([&](ChoiceDialog* dialog) {
        const auto radios = dialog->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 8);
        // Collects the labels in the order of the radio buttons, so the comparison below checks
        // the order of the options as well as which are enabled.
        for (QRadioButton* radio : radios)
            if (radio->isEnabled()) enabled.push_back(radio->text().toStdString());
        EXPECT_TRUE(ButtonNamed(dialog, "&Paste")->isChecked());
        // A click on a greyed option changes nothing.
        Press(ButtonNamed(dialog, "&Real Mix"));
        EXPECT_TRUE(ButtonNamed(dialog, "&Paste")->isChecked());
        Press(ButtonNamed(dialog, "&After Connect"));
        Press(DialogButton(dialog, QDialogButtonBox::Ok));
    });
    // After Connect is the seventh option, hence index 6: greyed options keep their numbers and
    // are not skipped in the count.
    EXPECT_EQ(port.AskChoice(EditModes(true)), std::optional<int>(6));
    EXPECT_EQ(enabled, (std::vector<std::string>{"&Paste", "&Mix", "&Before Connect",
                                                 "&After Connect", "&Copy"}));

    // With a selection Cross Fade can be checked, but leaving with Escape gives no value at all,
    // not its index 4.
    WhenModal<ChoiceDialog> cancel([&](ChoiceDialog* dialog) {
        EXPECT_TRUE(ButtonNamed(dialog, "&Cross Fade")->isEnabled());
        Press(ButtonNamed(dialog, "&Cross Fade"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(port.AskChoice(EditModes(false)), std::nullopt);
}

TEST_F(QtUiPortTest, APreselectionThatCannotBeChosenGivesWayToTheFirstThatCan) {
    ChoiceRequest modes = EditModes(true);
    modes.selected = 0;  // "&Open", disabled
    WhenModal<ChoiceDialog> watch(
        [&](ChoiceDialog* dialog) { Press(DialogButton(dialog, QDialogButtonBox::Ok)); });
    // Ok is pressed without any click. Index 0 is greyed, so the dialog has moved the check to
    // index 1, Paste, and returns that.
    EXPECT_EQ(port.AskChoice(modes), std::optional<int>(1));
}

// ---- the effect dialog ----

struct Echo : FrameEffect {
    Echo() {
        name = "Echo";
        AddParam("Delay", 0);
    }
    void Start() override {}
};

// The port runs the window over the document's model, which the window edits; the request's
// own values and box are the scripted ports' and stay as they were.
TEST_F(QtUiPortTest, TheEffectDialogEditsTheModelAndLeavesTheRequestAlone) {
    // Both ways out are run on a fresh model, since the button should change the return value and
    // nothing else that is checked here.
    for (const bool ok : {true, false}) {
        TestEnv env;
        Echo effect;
        EffectDialogModel model(effect, env.profile.get(), env.folders, nullptr, nullptr, {});
        // The model is opened before the port shows it and closed by this test afterwards; the
        // dialog works on it in between.
        model.Open();
        EffectDialogRequest request;
        request.model = &model;
        request.values = {12.5};
        request.selectionOnly = false;
        WhenModal<EffectDialog> watch([&](EffectDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Echo");
            // A single click turns the option on, in the model the dialog edits.
            Press(dialog->findChild<QCheckBox*>("selectionOnlyCheck"));
            Press(dialog->findChild<QPushButton*>(ok ? "okButton" : "cancelButton"));
        });
        EXPECT_EQ(port.RunEffectDialog(request), ok);
        EXPECT_TRUE(watch.Fired());
        // Holds after Cancel too: the check box writes to the model at once, and leaving the
        // dialog with Cancel does not take that back.
        EXPECT_TRUE(model.SelectionOnly());
        EXPECT_FALSE(request.selectionOnly);
        EXPECT_EQ(request.values, std::vector<double>{12.5});
        model.Close();
    }
}

TEST_F(QtUiPortTest, AnEffectRequestWithoutAModelShowsNothingAndIsCancel) {
    // Counts dialogs of whatever kind, and is set up before the call so that none is missed.
    ShowCounter<QDialog> shown;
    // The model is left unset while title, names and values are filled in. Those alone must not
    // bring up a window, and the call returns false without waiting for anyone.
    EffectDialogRequest request;
    request.title = "Echo";
    request.paramNames = {"Delay"};
    request.values = {12.5};
    EXPECT_FALSE(port.RunEffectDialog(request));
    EXPECT_EQ(shown.count, 0);
    EXPECT_EQ(request.values, std::vector<double>{12.5});
}

// ---- a plug-in's own dialog ----

// The MP3 encoder's settings as the plug-in describes them.
PluginDialog EncoderSettings() {
    // Describes two lists and a check box. The first two fields leave their kind at its default,
    // which the window shows as a list; only the third asks for a check box.
    PluginDialog dialog;
    dialog.title = "午後のこ～だ設定";
    PluginDialog::Field mode;
    mode.label = "エンコードモード";
    mode.items = {"モノラル/強制モノラル", "ステレオ", "ジョイントステレオ", "ミッドサイドステレオ",
                  "デュアルチャネル"};
    // Counted from 0, so this is the third item, joint stereo.
    mode.selected = 2;
    PluginDialog::Field rate;
    rate.label = "ビットレート";
    rate.items = {"32",  "40",  "48",  "56",  "64",  "80",  "96",
                  "112", "128", "160", "192", "224", "256", "320"};
    // Index 8 is "128"; the list has 14 items, so its last one, "320", has index 13.
    rate.selected = 8;
    PluginDialog::Field psycho;
    psycho.kind = PluginDialog::Field::Kind::Check;
    psycho.label = "音響心理解析";
    dialog.fields = {mode, rate, psycho};
    return dialog;
}

TEST_F(QtUiPortTest, APluginsDialogShowsItsFieldsAndWritesTheChoicesBackOnOk) {
    PluginDialog settings = EncoderSettings();
    WhenModal<PluginDialogWindow> watch([&](PluginDialogWindow* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "午後のこ～だ設定");
        // The lists come in the order of the fields: mode first, then bit rate. The check box
        // field adds none.
        const auto lists = dialog->findChildren<QComboBox*>();
        ASSERT_EQ(lists.size(), 2);
        EXPECT_EQ(lists[0]->currentText().toStdString(), "ジョイントステレオ");
        EXPECT_EQ(lists[0]->count(), 5);
        EXPECT_EQ(lists[1]->currentText(), "128");
        EXPECT_EQ(lists[1]->count(), 14);
        std::vector<std::string> labels;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            labels.push_back(label->text().toStdString());
        // Only the lists have a label beside them; the check box carries its own text, so its name
        // is missing here.
        EXPECT_EQ(labels, (std::vector<std::string>{"エンコードモード", "ビットレート"}));
        QCheckBox* psycho = ButtonNamed<QCheckBox>(dialog, "音響心理解析");
        ASSERT_NE(psycho, nullptr);
        EXPECT_FALSE(psycho->isChecked());

        // The keys change the selection without opening the list: End goes to the last item, Home
        // to the first.
        QTest::keyClick(lists[1], Qt::Key_End);   // "320"
        QTest::keyClick(lists[0], Qt::Key_Home);  // mono
        Press(psycho);
        Press(DialogButton(dialog, QDialogButtonBox::Ok));
    });
    // The settings object is both input and output: on Ok the port stores the chosen indexes and
    // the check state in its fields. The bit rate goes from 8 to 13 and the mode from 2 to 0.
    ASSERT_TRUE(port.RunPluginDialog(settings));
    EXPECT_EQ(settings.fields[0].selected, 0);
    EXPECT_EQ(settings.fields[1].selected, 13);
    EXPECT_EQ(settings.fields[1].items[13], "320");
    EXPECT_TRUE(settings.fields[2].checked);
}

TEST_F(QtUiPortTest, APluginsDialogLeftWithCancelKeepsTheDefaults) {
    PluginDialog settings = EncoderSettings();
    WhenModal<PluginDialogWindow> watch([&](PluginDialogWindow* dialog) {
        // The second list is the bit rate, moved here from index 8 to 13 so that there is a change
        // for Cancel to discard.
        QTest::keyClick(dialog->findChildren<QComboBox*>()[1], Qt::Key_End);
        Press(ButtonNamed<QCheckBox>(dialog, "音響心理解析"));
        Press(DialogButton(dialog, QDialogButtonBox::Cancel));
    });
    // What was changed in the window must not reach the settings: the bit rate is still 8 and the
    // check still off.
    EXPECT_FALSE(port.RunPluginDialog(settings));
    EXPECT_EQ(settings.fields[0].selected, 2);
    EXPECT_EQ(settings.fields[1].selected, 8);
    EXPECT_FALSE(settings.fields[2].checked);
}

}  // namespace
}  // namespace orvando::test
