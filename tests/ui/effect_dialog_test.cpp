// The effect dialog's window over a real model and a real settings file: the preset library
// through its list and buttons, the knobs' wheel and keys, preview and bypass, the clip
// reports of the preview, OK and Cancel, and the modeless run of plug-in effects.
#include "ui/effect_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/platform/archive.h"
#include "core/wave/wave_file_reader.h"
#include "effects/effect_dialog_model.h"
#include "sdk/frame_effect.h"
#include "tests/support/test_env.h"
#include "tests/ui/dialog_driver.h"
#include "ui/knob.h"
#include "ui/preset_combo.h"
#include "ui/qt_poster.h"

namespace orvando::test {
namespace {

using Options = EffectDialogModel::Options;

// Knobs of kinds the dialog treats apart, with the hidden one between them so that the
// places after it still belong to their own parameters; the last one answers clip reports.
struct Dial : FrameEffect {
    // Counts how often the model hands parameters to the effect. The fixture keeps one effect
    // through all the models it opens, so the count never starts over; tests note it first and
    // compare with it afterwards.
    int applies = 0;
    // The default name has to match the "Dial" settings section and the "Effect/Dial/" folder the
    // tests write to. The order of the parameters fixes their indices: Time 0, Secret 1, Ratio 2,
    // Level 3.
    explicit Dial(const std::string& effectName = "Dial") {
        name = effectName;
        AddParam("Time", 11);
        // Hidden from the window, yet it keeps index 1 and its own angle. Preset files carry a
        // value for it too, which is why they hold four angles and not three.
        AddParam("Secret", EffectDialogModel::kHiddenType);
        AddParam("Ratio", 1);
        AddParam("Level", 0);
    }
    void Start() override {}
    void ApplyParams() override { ++applies; }
};

// A preset file as an effect named `effectName` writes it.
std::string PresetBytes(const std::string& effectName, const std::vector<double>& angles,
                        const std::string& help) {
    // The order of the writes is the file format: the name, one double for each parameter with no
    // count before them, then the help text. The result is compared byte for byte with what the
    // dialog saved.
    ArchiveWriter out;
    out.String(effectName);
    for (double angle : angles)
        out.Double(angle);
    out.String(help);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

// Members are destroyed in reverse order, so the window goes before the model it shows, and the
// model before the effect, reader and environment it was built on. Keep new members in that order.
struct EffectDialogTest : ::testing::Test {
    TestEnv env;
    // The dialog gets this poster, which brings posted commands to it as Qt events. The model gets
    // env.poster instead, whose record the tests read back with Take().
    QtPoster poster;
    WaveFileReader reader;
    Dial effect;
    std::unique_ptr<EffectDialogModel> model;
    std::unique_ptr<EffectDialog> dialog;

    void OpenModel(const Options& options = {}, bool preview = true) {
        // The window refers to the old model, which the assignment below destroys, so the window
        // has to go first.
        dialog.reset();
        model =
            std::make_unique<EffectDialogModel>(effect, env.profile.get(), env.folders, &env.poster,
                                                preview ? &reader : nullptr, options);
        model->Open();
        // Empties the record of anything posted while opening, so that a later Take() returns just
        // what the test itself caused.
        env.poster.Take();
    }
    // The window shown without a loop of its own, as the user sees it.
    EffectDialog& Show(const Options& options = {}, bool preview = true) {
        OpenModel(options, preview);
        dialog = std::make_unique<EffectDialog>(*model, poster);
        dialog->show();
        // Places and visibility are checked right after this, so the window must really be on the
        // screen. It is an EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    template <class T>
    T* Child(const char* name) {
        T* child = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    PresetCombo* List() { return Child<PresetCombo>("presetList"); }
    QPushButton* Button(const char* name) { return Child<QPushButton>(name); }
    Knob* KnobWidget(int index) {
        // The number is the parameter's index, hidden one included, so Ratio is knob2 although it
        // is the second knob seen. The text made by qPrintable lives until the end of the full
        // expression, which covers the call; a stored pointer would not outlast it.
        return Child<Knob>(qPrintable(QStringLiteral("knob%1").arg(index)));
    }

    std::string PresetFolder() const { return env.folders.home + "Effect/Dial/"; }
    void WritePreset(const std::string& name, const std::string& bytes) {
        // The tests write their presets before Show(), so that the files are already there when
        // the model opens and the list is filled.
        std::filesystem::create_directories(PresetFolder());
        WriteAll(PresetFolder() + name + ".kpl", bytes);
    }
    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (int i = 0; i < List()->count(); ++i)
            names.push_back(List()->itemText(i).toStdString());
        return names;
    }
    // Types a preset name as the user does.
    void TypeName(const QString& name) {
        // Real key events are used, not setText(), so that whatever the field does while the user
        // types (completion, claiming the knob keys) takes part in the test. Clearing first drops
        // a name left from before.
        List()->lineEdit()->setFocus();
        List()->lineEdit()->clear();
        QTest::keyClicks(List()->lineEdit(), name);
    }
    // Picks an entry from the open drop-down list with the keyboard.
    void Choose(const QString& name) {
        PresetCombo* list = List();
        // findText matches whole names and minds the case by default, so "Soft" does not find
        // "soft".
        const int index = list->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        // The choice goes through the open list because a combo box reports an entry as activated
        // when the user picks it, not when code sets the current index.
        list->showPopup();
        QAbstractItemView* view = list->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }
    // All parameters in index order, the hidden one included. That is the order PresetBytes
    // writes, so the result can be passed straight to it.
    std::vector<double> Angles() const {
        std::vector<double> angles;
        for (int i = 0; i < model->ParamCount(); ++i)
            angles.push_back(model->Knob(i).Angle());
        return angles;
    }
    void Wheel(QWidget* target, int delta, bool shift) {
        const QPointF at = target->rect().center();
        // The delta is the vertical angle in Qt's units, 120 for one notch of a usual wheel. Shift
        // travels in the event itself, so no key has to be held down, and sendEvent returns only
        // after the event was handled.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
};

// ---- what the window shows ----

TEST_F(EffectDialogTest, EachParameterHasItsOwnPlaceAndTheHiddenOneNone) {
    Show();
    EXPECT_EQ(dialog->windowTitle(), "Dial");
    const char* names[] = {"Time", "Secret", "Ratio", "Level"};
    for (int i = 0; i < EffectDialog::kKnobPlaces; ++i) {
        SCOPED_TRACE(i);
        Knob* knob = KnobWidget(i);
        auto* name = Child<QLabel>(qPrintable(QStringLiteral("knobName%1").arg(i)));
        const bool shown = i == 0 || i == 2 || i == 3;
        EXPECT_EQ(knob->isVisible(), shown);
        EXPECT_EQ(name->isVisible(), shown);
        // Compares addresses, not values: each place must show the model's own knob object. This
        // holds for the hidden parameter and for the places past the last one as well.
        EXPECT_EQ(&knob->Model(), &model->Knob(i));
        // Also keeps the index within `names`, which has four entries while the loop runs over all
        // the places.
        if (shown) {
            EXPECT_EQ(name->text().toStdString(), names[i]);
            // The name stands under its own knob.
            EXPECT_GT(name->y(), knob->geometry().bottom());
            EXPECT_NEAR(name->geometry().center().x(), knob->geometry().center().x(), 2);
        }
    }
    // Two rows of five, left to right.
    EXPECT_LT(KnobWidget(2)->x(), KnobWidget(3)->x());
    // Place 5 begins the second row, straight below place 0. Neither it nor place 4 is visible for
    // this effect, but they are laid out all the same and can be measured.
    EXPECT_EQ(KnobWidget(5)->x(), KnobWidget(0)->x());
    EXPECT_GT(KnobWidget(5)->y(), KnobWidget(4)->geometry().bottom());
}

TEST_F(EffectDialogTest, TheControlsAreEnabledAndCheckedAsTheModelSays) {
    struct Case {
        const char* what;
        Options options;
        bool preview;    // a play reader to preview through
        bool helpInIni;  // "LibHelp"
        bool autoInIni;  // "AutoVolume"
        bool previewOn, autoOn, selectionOn, helpOn;
        bool autoChecked, selectionChecked;
    };
    Options noExtras;
    noExtras.allowExtras = false;
    // Asks for the selection although extras are off: the box must then show unchecked. Auto
    // Volume differs in the same row, where the disabled box still shows the stored setting.
    noExtras.selectionOnly = true;
    Options noSelection;
    noSelection.allowSelectionOnly = false;
    noSelection.selectionOnly = true;
    Options selection;
    selection.selectionOnly = true;
    const Case cases[] = {
        {"everything", selection, true, true, true, true, true, true, true, true, true},
        {"no extras", noExtras, true, true, true, false, false, false, true, true, false},
        {"no selection", noSelection, true, true, true, true, true, false, true, true, false},
        {"no preview", {}, false, true, true, false, true, true, true, true, false},
        {"help and auto volume off", {}, true, false, false, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before Show(), which opens a new model in each round; the window is expected to
        // start from these values.
        env.profile->WriteInt("Effect", "LibHelp", c.helpInIni ? 1 : 0);
        env.profile->WriteInt("Effect", "AutoVolume", c.autoInIni ? 1 : 0);
        Show(c.options, c.preview);
        EXPECT_EQ(Button("previewButton")->isEnabled(), c.previewOn);
        EXPECT_EQ(Child<QCheckBox>("autoVolumeCheck")->isEnabled(), c.autoOn);
        EXPECT_EQ(Child<QCheckBox>("selectionOnlyCheck")->isEnabled(), c.selectionOn);
        EXPECT_EQ(Button("helpButton")->isEnabled(), c.helpOn);
        EXPECT_EQ(Child<QCheckBox>("autoVolumeCheck")->isChecked(), c.autoChecked);
        EXPECT_EQ(Child<QCheckBox>("selectionOnlyCheck")->isChecked(), c.selectionChecked);
        EXPECT_FALSE(Button("previewButton")->isChecked());
        EXPECT_FALSE(Button("bypassButton")->isChecked());
    }
}

// ---- the preset library ----

TEST_F(EffectDialogTest, SavingListsAPresetOnceInOrderAndOverwritesIt) {
    Show();
    TypeName("Soft");
    // Moves a knob off zero before saving, so that a file of untouched angles would not pass the
    // comparison below.
    Wheel(KnobWidget(0), 120, false);
    Press(Button("saveButton"));
    ASSERT_TRUE(std::filesystem::exists(PresetFolder() + "Soft.kpl"));
    EXPECT_EQ(ReadAll(PresetFolder() + "Soft.kpl"), PresetBytes("Dial", Angles(), ""));

    // The same name again: the file takes the new angles, the list keeps one entry.
    Wheel(KnobWidget(3), -360, true);
    // Turning a knob must not clear or change the name in the field, or the second save would go
    // to a different file.
    ASSERT_EQ(List()->currentText(), "Soft");
    Press(Button("saveButton"));
    EXPECT_EQ(ReadAll(PresetFolder() + "Soft.kpl"), PresetBytes("Dial", Angles(), ""));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Soft"});

    TypeName("Hard");
    Press(Button("saveButton"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hard", "Soft"}));
}

TEST_F(EffectDialogTest, DeletingRemovesTheTypedPresetOnly) {
    WritePreset("Hard", PresetBytes("Dial", {0, 0, 0, 0}, ""));
    WritePreset("Soft", PresetBytes("Dial", {1, 0, 0, 0}, ""));
    Show();
    ASSERT_EQ(Entries(), (std::vector<std::string>{"Hard", "Soft"}));

    TypeName("Medium");  // not in the list
    Press(Button("deleteButton"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Hard", "Soft"}));

    TypeName("Soft");
    Press(Button("deleteButton"));
    EXPECT_EQ(Entries(), std::vector<std::string>{"Hard"});
    EXPECT_FALSE(std::filesystem::exists(PresetFolder() + "Soft.kpl"));
    EXPECT_TRUE(std::filesystem::exists(PresetFolder() + "Hard.kpl"));
    // Deleting also empties the field, so the name of the removed preset does not stay behind as
    // if it still existed.
    EXPECT_TRUE(List()->currentText().isEmpty());
}

// A name typed in full is the user's name, not a choice from the list: saving under it
// writes the knobs as they are, deleting it leaves them alone, and Enter closes the dialog
// with them.
TEST_F(EffectDialogTest, TypingAListedNameLoadsNothing) {
    const struct {
        const char* what;
        std::function<void(EffectDialogTest&)> act;
        bool fileAfter;
    } cases[] = {
        {"save", [](EffectDialogTest& t) { Press(t.Button("saveButton")); }, true},
        {"delete", [](EffectDialogTest& t) { Press(t.Button("deleteButton")); }, false},
        {"enter", [](EffectDialogTest& t) { QTest::keyClick(t.List(), Qt::Key_Return); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stored = PresetBytes("Dial", {1.0, 0, 0, 2.0}, "Soft help");
        // Written anew in each round, since the round before may have overwritten the file or
        // deleted it.
        WritePreset("Soft", stored);
        Show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Turned before the name is typed, so the knobs differ from the stored preset. Had typing
        // loaded it, knob 0 would read 1.0 and knob 3 would read 2.0, and the comparison with
        // `turned` would fail.
        Wheel(KnobWidget(3), -360, true);
        const std::vector<double> turned = Angles();
        TypeName("Soft");
        c.act(*this);
        EXPECT_EQ(Angles(), turned);
        EXPECT_TRUE(model->HelpText().empty());
        EXPECT_EQ(std::filesystem::exists(PresetFolder() + "Soft.kpl"), c.fileAfter);
        if (c.fileAfter) {
            // Saving replaces the stored angles and drops "Soft help", as no help text was loaded.
            // Enter writes nothing to the preset, so its file keeps the stored bytes.
            EXPECT_EQ(ReadAll(PresetFolder() + "Soft.kpl"),
                      c.what == std::string("save") ? PresetBytes("Dial", turned, "") : stored);
        }
    }
}

// Names differing in case are different presets, listed in order whatever their case.
TEST_F(EffectDialogTest, NamesDifferingInCaseAreTheirOwnPresetsInOneOrder) {
    WritePreset("Soft", PresetBytes("Dial", {1.0, 0, 0, 0}, ""));
    WritePreset("beta", PresetBytes("Dial", {0, 0, 0, 0}, ""));
    WritePreset("Alpha", PresetBytes("Dial", {0, 0, 0, 0}, ""));
    Show();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Alpha", "beta", "Soft"}));
    Wheel(KnobWidget(0), 120, false);
    // A typed prefix of a listed name is not completed to it: "So" is a preset of its own.
    for (const char* name : {"soft", "Beta", "So"}) {
        TypeName(name);
        Press(Button("saveButton"));
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Alpha", "Beta", "beta", "So", "Soft", "soft"}));
    EXPECT_EQ(ReadAll(PresetFolder() + "soft.kpl"), PresetBytes("Dial", Angles(), ""));
    EXPECT_EQ(ReadAll(PresetFolder() + "Soft.kpl"), PresetBytes("Dial", {1.0, 0, 0, 0}, ""));
}

TEST_F(EffectDialogTest, ChoosingAPresetLoadsItsAnglesAndItsHelpText) {
    for (const bool showHelp : {true, false}) {
        SCOPED_TRACE(showHelp);
        env.profile->WriteInt("Effect", "LibHelp", showHelp ? 1 : 0);
        // A preset may hold angles beyond the turn; they are taken as they are.
        WritePreset("Wide", PresetBytes("Dial", {3.0, 0.5, -1.0, 1.25}, "Opens wide"));
        Show();
        for (const char* name : {"helpButton", "libraryLabel", "presetList"})
            EXPECT_TRUE(Child<QWidget>(name)->toolTip().isEmpty()) << name;
        const int applied = effect.applies;

        Choose("Wide");
        EXPECT_EQ(Angles(), (std::vector<double>{3.0, 0.5, -1.0, 1.25}));
        EXPECT_EQ(model->HelpText(), "Opens wide");
        // Only asks that the effect was told at all; how many times is left open. The next check
        // makes sure it got the value that belongs to the loaded angle.
        EXPECT_GT(effect.applies, applied);
        EXPECT_DOUBLE_EQ(effect.paramValues[3], model->Knob(3).Value());
        for (const char* name : {"helpButton", "libraryLabel", "presetList"}) {
            QWidget* widget = Child<QWidget>(name);
            // With LibHelp off the model still holds the help text, as checked above, but the
            // controls do not show it.
            EXPECT_EQ(widget->toolTip(), showHelp ? "Opens wide" : "") << name;
            EXPECT_EQ(widget->toolTipDuration(), 30000) << name;
        }
    }
}

TEST_F(EffectDialogTest, APresetTheModelRefusesIsExplainedAndChangesNothing) {
    const struct {
        const char* what;
        std::string bytes;
        QString message;
    } cases[] = {
        // Another effect's preset, even with as many parameters.
        {"foreign", PresetBytes("Other", {2.0, 2.0, 2.0, 2.0}, "Not mine"),
         QString::fromUtf8(EffectDialogModel::kForeignPreset)},
        {"short", PresetBytes("Dial", {2.0, 2.0}, "").substr(0, 21),
         QString::fromLatin1(EffectDialog::kBrokenPreset)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WritePreset(c.what, c.bytes);
        // Starts knob 0 at 0.5, so that a refused preset which reset the knobs to zero would be
        // noticed and not pass as unchanged.
        env.profile->WriteString("Dial", "0", "0.5");
        Show();
        const std::vector<double> before = Angles();
        const int applied = effect.applies;
        // Must be set up before Choose(), which does not return while the message box is open. The
        // watcher's timer runs inside the box's own event loop, checks it and presses OK, and so
        // lets Choose() go on.
        WhenModal<QMessageBox> watch([&](QMessageBox* box) {
            EXPECT_EQ(box->text(), c.message);
            EXPECT_EQ(box->buttons().size(), 1);
            Press(box->button(QMessageBox::Ok));
        });
        Choose(QString::fromLatin1(c.what));
        EXPECT_TRUE(watch.Fired());
        EXPECT_EQ(Angles(), before);
        // Exact equality, unlike the check for a good preset: a refused one must not reach the
        // effect even once, not even with unchanged values.
        EXPECT_EQ(effect.applies, applied);
        EXPECT_TRUE(model->HelpText().empty());
        EXPECT_TRUE(Button("helpButton")->toolTip().isEmpty());
    }
}

TEST_F(EffectDialogTest, TheRememberedEntryIsShownWithoutBeingLoaded) {
    WritePreset("A", PresetBytes("Dial", {-1.0, 0, 0, 0}, ""));
    WritePreset("B", PresetBytes("Dial", {2.0, 0, 0, 0}, "B's help"));
    // A zero-based index into the sorted list, so 1 is "B".
    env.profile->WriteInt("Dial", "Cursel", 1);
    env.profile->WriteString("Dial", "0", "0.700000");
    Show();
    EXPECT_EQ(List()->currentIndex(), 1);
    EXPECT_EQ(List()->currentText(), "B");
    // The angle comes from the settings, 0.7, and not from B.kpl, which would give 2.0. Showing
    // the remembered entry is kept apart from loading it.
    EXPECT_DOUBLE_EQ(model->Knob(0).Angle(), 0.7);
    EXPECT_TRUE(model->HelpText().empty());
}

TEST_F(EffectDialogTest, ClickingTheLibraryLabelFocusesTheList) {
    Show();
    // The field has the focus when the dialog opens, so it is moved away first; otherwise the
    // click would prove nothing.
    Button("okButton")->setFocus();
    QTest::mouseClick(Child<QLabel>("libraryLabel"), Qt::LeftButton);
    QWidget* focus = dialog->focusWidget();
    // The focus may be on the combo box or on the line edit inside it; either one lets the user
    // type a name.
    EXPECT_TRUE(focus == List() || List()->isAncestorOf(focus));
}

// ---- turning the knobs ----

TEST_F(EffectDialogTest, TheWheelOverAKnobTurnsItByTheModelsStep) {
    const struct {
        int delta;
        bool shift;
        double turn;
    } cases[] = {
        {120, false, -0.015},  // one notch away from the user turns left
        {120, true, -0.18},    // Shift: twelve times as far
        {-240, false, 0.06},   // two notches: four times one
    };
    for (const auto& c : cases) {
        // Makes the two cases with the same delta tell apart in a failure message: 120 with Shift
        // is traced as 10120.
        SCOPED_TRACE(c.delta + (c.shift ? 10000 : 0));
        Show();
        const int applied = effect.applies;
        Wheel(KnobWidget(3), c.delta, c.shift);
        EXPECT_NEAR(model->Knob(3).Angle(), c.turn, 1e-12);
        EXPECT_GT(effect.applies, applied);
        EXPECT_DOUBLE_EQ(effect.paramValues[3], model->Knob(3).Value());
        // Beside the knobs the wheel turns nothing.
        Wheel(Button("okButton"), c.delta, c.shift);
        Wheel(dialog.get(), c.delta, c.shift);
        EXPECT_NEAR(model->Knob(3).Angle(), c.turn, 1e-12);
        EXPECT_DOUBLE_EQ(model->Knob(0).Angle(), 0.0);
    }
}

// Setting Effect/KnobWheelUp: a roll up turns the knob up, as in other programs.
TEST_F(EffectDialogTest, WithItsSettingTheWheelTurnsAKnobTheWayItRolls) {
    env.profile->WriteInt("Effect", "KnobWheelUp", 1);
    Show();
    Wheel(KnobWidget(3), 120, false);
    EXPECT_NEAR(model->Knob(3).Angle(), 0.015, 1e-12);
    EXPECT_GT(effect.paramValues[3], 50.0);
    Wheel(KnobWidget(3), -240, false);
    EXPECT_NEAR(model->Knob(3).Angle(), 0.015 - 0.06, 1e-12);
}

// A rate knob with the standard rates to pick beside it.
struct RateKnob : FrameEffect {
    RateKnob() {
        name = "Rates";
        AddParam("Freq", 34);
    }
    void Start() override {}
};

TEST_F(EffectDialogTest, AListBesideTheKnobPicksARateAndFollowsTheKnob) {
    RateKnob rates;
    Options options;
    options.allowExtras = false;
    options.choices = {
        {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}};
    EffectDialogModel rateModel(rates, env.profile.get(), env.folders, &env.poster, nullptr,
                                options);
    rateModel.Open();
    EffectDialog window(rateModel, poster);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QComboBox* list = window.ChoicesAt(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), "choiceList0");
    ASSERT_EQ(list->count(), 11);
    EXPECT_EQ(list->itemText(0), "8000 Hz");
    EXPECT_EQ(list->itemText(5), "44100 Hz");
    EXPECT_EQ(list->itemText(10), "192000 Hz");
    // In the knob's row, right of it, where the second knob would be.
    EXPECT_GT(list->geometry().left(), window.KnobAt(0)->geometry().right());
    EXPECT_LT(list->geometry().top(), window.KnobAt(0)->geometry().bottom());
    EXPECT_EQ(list->currentIndex(), -1);  // the knob stands between the rates

    // Picking from the open list, as the user does.
    auto pick = [&](const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0);
        list->showPopup();
        QAbstractItemView* view = list->view();
        view->setCurrentIndex(view->model()->index(index, 0));
        QTest::keyClick(view, Qt::Key_Return);
    };
    pick("8000 Hz");
    EXPECT_EQ(rates.paramValues[0], 8000.0);
    EXPECT_DOUBLE_EQ(rateModel.Knob(0).Angle(), -2.3);
    EXPECT_EQ(rateModel.Knob(0).DisplayText(), "8.0k");
    pick("48000 Hz");
    EXPECT_EQ(rates.paramValues[0], 48000.0);
    EXPECT_EQ(list->currentIndex(), 6);

    // Turning the knob leaves the rates; a typed rate of the list shows in it again.
    Wheel(window.KnobAt(0), -120, false);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_GT(rates.paramValues[0], 48000.0);
    QTest::mouseDClick(window.KnobAt(0), Qt::LeftButton, {}, QPoint(25, 60));
    auto* field = window.KnobAt(0)->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "22050");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rates.paramValues[0], 22050.0);
    EXPECT_EQ(list->currentIndex(), 3);

    // Effects without values to pick have no list.
    Show();
    for (int i = 0; i < EffectDialog::kKnobPlaces; ++i)
        EXPECT_EQ(dialog->ChoicesAt(i), nullptr);
    EXPECT_TRUE(dialog->findChildren<QComboBox*>(QStringLiteral("choiceList0")).isEmpty());
}

TEST_F(EffectDialogTest, ArrowAndKeypadKeysTurnTheKnobUnderThePointer) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double turn;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 0.015},
        {Qt::Key_Left, Qt::NoModifier, -0.015},
        {Qt::Key_Left, Qt::ShiftModifier, -0.18},
        {Qt::Key_Plus, Qt::KeypadModifier, 0.015},
        {Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, -0.18},
        {Qt::Key_Minus, Qt::NoModifier, 0.0},  // the main keyboard's minus is no turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        Show();
        // A control that is neither a knob nor the name field, so the turn can only come from
        // where the pointer is.
        Child<QCheckBox>("autoVolumeCheck")->setFocus();
        // The keys go to the control with the focus; the pointer decides the knob.
        QCursor::setPos(KnobWidget(2)->mapToGlobal(KnobWidget(2)->rect().center()));
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_NEAR(model->Knob(2).Angle(), c.turn, 1e-12);
        EXPECT_DOUBLE_EQ(model->Knob(0).Angle(), 0.0);

        QCursor::setPos(Button("okButton")->mapToGlobal(QPoint(2, 2)));
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        // With the pointer off the knobs the same key adds nothing, so the angle is still that of
        // the single turn above.
        EXPECT_NEAR(model->Knob(2).Angle(), c.turn, 1e-12);
    }
}

// The Library field has the focus when the dialog opens. Until the user types into it,
// the knob keys still turn the knob under the pointer; while a name is being typed they
// are the name's, until the field gets the focus anew.
TEST_F(EffectDialogTest, KnobKeysPassTheLibraryFieldUntilANameIsTyped) {
    Show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ASSERT_EQ(QApplication::focusWidget(), List());
    QCursor::setPos(KnobWidget(2)->mapToGlobal(KnobWidget(2)->rect().center()));
    QTest::keyClick(List(), Qt::Key_Right);
    QTest::keyClick(List(), Qt::Key_Plus, Qt::KeypadModifier);
    // Right and the keypad's plus turn one step each, 2 × 0.015 = 0.03, and the plus does not end
    // up in the field as text.
    EXPECT_NEAR(model->Knob(2).Angle(), 0.03, 1e-12);
    EXPECT_TRUE(List()->currentText().isEmpty());

    QTest::keyClicks(List(), "Soft");
    QTest::keyClick(List(), Qt::Key_Left);
    QTest::keyClick(List(), Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NEAR(model->Knob(2).Angle(), 0.03, 1e-12);
    // Left moved the cursor from the end to before the "t", and the minus was typed there. Both
    // keys went to the field and left the knob alone. The cursor now stands at 4.
    EXPECT_EQ(List()->currentText(), "Sof-t");

    // Losing the focus and getting it back ends the typing, although the name stays in the field.
    // The next Left turns the knob and leaves the cursor where it was.
    Button("okButton")->setFocus();
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_NEAR(model->Knob(2).Angle(), 0.03 - 0.18, 1e-12);
    EXPECT_EQ(List()->currentText(), "Sof-t");

    // Away from the knobs the keys stay the field's.
    QCursor::setPos(Button("okButton")->mapToGlobal(QPoint(2, 2)));
    QTest::keyClick(List(), Qt::Key_Left);
    EXPECT_NEAR(model->Knob(2).Angle(), 0.03 - 0.18, 1e-12);
    // The cursor moved from 4 to 3, which shows that this Left reached the field and that the one
    // with Shift before it did not.
    EXPECT_EQ(List()->lineEdit()->cursorPosition(), 3);
}

// ---- preview and bypass ----

TEST_F(EffectDialogTest, RTogglesThePreviewWhicheverControlHasTheFocus) {
    Show();
    QPushButton* preview = Button("previewButton");
    Button("cancelButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
    EXPECT_TRUE(model->Previewing());
    EXPECT_TRUE(preview->isChecked());
    // The record is compared as a whole, so both the order of the commands and the absence of
    // others count. Take() empties it, which lets the stop below be checked alone.
    EXPECT_EQ(env.poster.Take(),
              (std::vector<PostedCommand>{{Target::MainWindow, 32925, 0},
                                          {Target::MainWindow, cmd::kLoopPlaySelection, 0}}));

    KnobWidget(0)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ShiftModifier);
    EXPECT_FALSE(model->Previewing());
    EXPECT_FALSE(preview->isChecked());
    EXPECT_EQ(env.poster.Take(),
              (std::vector<PostedCommand>{{Target::MainWindow, cmd::kStopPlay, 0}}));

    Press(preview);
    EXPECT_TRUE(model->Previewing());
    EXPECT_TRUE(preview->isChecked());
}

TEST_F(EffectDialogTest, AnRTypedIntoThePresetNameIsPartOfTheName) {
    Show();
    List()->setFocus();
    TypeName("Rock");
    // The capital R arrives as the same key that toggles the preview elsewhere; here it must be
    // text only.
    EXPECT_EQ(List()->currentText(), "Rock");
    EXPECT_FALSE(model->Previewing());
    EXPECT_TRUE(env.poster.Take().empty());
}

TEST_F(EffectDialogTest, WithoutAPreviewRDoesNothing) {
    Show({}, false);
    QTest::keyClick(dialog.get(), Qt::Key_R);
    EXPECT_FALSE(model->Previewing());
    EXPECT_FALSE(Button("previewButton")->isChecked());
    EXPECT_TRUE(env.poster.Take().empty());
}

TEST_F(EffectDialogTest, BypassTogglesWithItsButton) {
    Show();
    QPushButton* bypass = Button("bypassButton");
    EXPECT_EQ(bypass->text(), "Bypass");
    for (const bool on : {true, false}) {
        Press(bypass);
        EXPECT_EQ(model->Bypass(), on);
        EXPECT_EQ(bypass->isChecked(), on);
    }
}

TEST_F(EffectDialogTest, TheCheckBoxesGoStraightToTheModel) {
    Show();
    auto* autoVolume = Child<QCheckBox>("autoVolumeCheck");
    EXPECT_EQ(autoVolume->text(), "&Auto Volume Ctrl");
    Press(autoVolume);
    EXPECT_FALSE(model->AutoVolume());
    // The fallback is 1, so reading 0 proves that the setting was stored and is not just missing.
    EXPECT_EQ(env.profile->GetInt("Effect", "AutoVolume", 1), 0);  // written at once

    auto* selection = Child<QCheckBox>("selectionOnlyCheck");
    EXPECT_EQ(selection->text(), "&Effect for only selection");
    Press(selection);
    EXPECT_TRUE(model->SelectionOnly());
    Press(selection);
    EXPECT_FALSE(model->SelectionOnly());
}

// ---- clip reports ----

TEST_F(EffectDialogTest, AClipReportTurnsTheLastKnobWhenAutoVolumeIsOn) {
    for (const bool autoVolume : {true, false}) {
        SCOPED_TRACE(autoVolume);
        env.profile->WriteInt("Effect", "AutoVolume", autoVolume ? 1 : 0);
        Show();
        // Twice full scale: 0.9 × log10 2 further than just past it.
        poster.Post(Target::EffectDialog, cmd::kClipReport, 65536);
        // Delivers the waiting report to this window at once, without running an event loop in
        // which other events could come between.
        QCoreApplication::sendPostedEvents(dialog.get(), PostedCommandEvent::EventType());
        // For 65536 with Auto Volume on this is -0.0576 - 0.9 × 0.30103, about -0.3285. With it
        // off the report must leave the knob at zero.
        const double expected = autoVolume ? -0.0576 - 0.9 * std::log10(2.0) : 0.0;
        EXPECT_NEAR(model->Knob(3).Angle(), expected, 1e-12);
        EXPECT_DOUBLE_EQ(model->Knob(0).Angle(), 0.0);
    }
}

TEST_F(EffectDialogTest, ReportsAfterTheWindowIsGoneReachNobody) {
    Show();
    // Only the window goes. The model stays alive, so its knob can still be read to see that the
    // report changed nothing.
    dialog.reset();
    poster.Post(Target::EffectDialog, cmd::kClipReport, 65536);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(model->Knob(3).Angle(), 0.0);
}

// ---- running it ----

// The dialog of a run, wherever it is: modal or not, it is a top-level window.
EffectDialog* OpenDialog() {
    // Looks through all the top-level windows because a plug-in's dialog may be modeless, and
    // activeModalWidget(), which WhenModal relies on, would not find it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<EffectDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Calls `action` with the run's dialog once it is up, from inside the run.
void WhenOpen(std::function<void(EffectDialog*)> action, bool* fired) {
    // On the heap because this function returns before the run begins; the timer has to live on
    // until the dialog is up.
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action), fired] {
        EffectDialog* dialog = OpenDialog();
        if (!dialog) return;
        // Stopped before the action, which may itself let events run and would otherwise be called
        // again. The timer is deleted later, not here, because its own slot is still running and
        // holds the action.
        timer->stop();
        timer->deleteLater();
        *fired = true;
        action(dialog);
    });
    timer->start();
}

TEST_F(EffectDialogTest, OkAndCancelAnswerTheRun) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Only the model is opened: RunEffectDialog brings up its own window, and one from Show()
        // would be found by OpenDialog() in its place.
        OpenModel();
        bool fired = false;
        WhenOpen(
            [&](EffectDialog* open) {
                EXPECT_TRUE(open->isModal());
                Press(open->findChild<QPushButton*>(ok ? "okButton" : "cancelButton"));
            },
            &fired);
        // Does not return until the dialog is closed, so the button is pressed by the timer from
        // inside this call.
        EXPECT_EQ(RunEffectDialog(nullptr, poster, *model), ok);
        EXPECT_TRUE(fired);
        EXPECT_EQ(OpenDialog(), nullptr);
    }
}

// Plug-in effects leave the main window usable while their dialog is open; the others
// block it.
TEST_F(EffectDialogTest, APlugInsDialogLeavesTheMainWindowUsable) {
    for (const bool enableParent : {true, false}) {
        SCOPED_TRACE(enableParent);
        QWidget main;
        auto* layout = new QVBoxLayout(&main);
        auto* play = new QPushButton(QStringLiteral("Play"), &main);
        layout->addWidget(play);
        int plays = 0;
        QObject::connect(play, &QPushButton::clicked, [&] { ++plays; });
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

        Options options;
        options.enableParent = enableParent;
        OpenModel(options);
        bool fired = false;
        bool mainEnabled = false;
        WhenOpen(
            [&](EffectDialog* open) {
                EXPECT_EQ(open->parentWidget(), &main);
                // Read while the dialog is open, since the state after the run would say nothing
                // about it. It is checked only for the plug-in case: Qt can block a window behind
                // a modal one without marking it disabled.
                mainEnabled = main.isEnabled();
                // Through the window system, which holds clicks back from blocked windows.
                QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                                  play->mapTo(&main, play->rect().center()));
                Press(open->findChild<QPushButton*>("okButton"));
            },
            &fired);
        EXPECT_TRUE(RunEffectDialog(&main, poster, *model));
        EXPECT_TRUE(fired);
        // The click on Play is sent in both rounds; it counts once when the main window is usable
        // and is held back when the dialog blocks it.
        EXPECT_EQ(plays, enableParent ? 1 : 0);
        if (enableParent) {
            EXPECT_TRUE(mainEnabled);
        }
    }
}

}  // namespace
}  // namespace orvando::test
