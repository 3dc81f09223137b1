#include "app/command_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>

#include "core/platform/command_ids.h"
#include "effects/effect_rows.h"

namespace orvando {
namespace {

using need::kClipboard;
using need::kIdle;
using need::kModified;
using need::kNone;
using need::kOwnRule;
using need::kSelection;
using need::kWave;

constexpr uint32_t kEdit = kWave | kIdle;            // the wave, no job running
constexpr uint32_t kEditRange = kEdit | kSelection;  // ... and a selected range
constexpr uint32_t kEditClip = kEdit | kClipboard;   // ... and a clipboard file
constexpr uint32_t kEditClipRange = kEditClip | kSelection;

constexpr bool kChecks = true;  // the item shows a check mark

using O = CommandOwner;

// The document: file and edit commands, the level commands with their own handlers, and the
// commands of parts that the program may not have (the recorder, the option sheets). The effect and
// analysis rows are not repeated here: effects/effect_rows.h holds them, and the document finds
// them in its EffectTable.
constexpr CommandInfo kDocumentCommands[] = {
    {cmdid::kNew, "&New", "Ctrl+N", kIdle, O::Document},
    {cmdid::kOpen, "&Open...", "Ctrl+O", kIdle, O::Document},
    {cmdid::kSave, "&Save", "Ctrl+S", kIdle | kModified | kWave, O::Document},
    {cmdid::kSaveAs, "Save &As...", "", kEdit, O::Document},
    {cmdid::kSaveAndClose, "Save && &Close...", "", kModified, O::Document},
    {cmdid::kSeparateChannels, "&LR Separate Out...", "", kEdit, O::Document},
    {cmdid::kSetOutFormat, "Set &Out Format", "", kWave, O::Document},
    // Undo needs a version below the current one, Redo one above it.
    {cmdid::kUndo, "&Undo", "Ctrl+Z", kIdle | kOwnRule, O::Document},
    {cmdid::kRedo, "&Redo", "Ctrl+Y", kIdle | kOwnRule, O::Document},
    {cmdid::kCut, "Cu&t", "Ctrl+X", kEditRange, O::Document},
    {cmdid::kCopy, "&Copy", "Ctrl+C", kEditRange, O::Document},
    {cmdid::kPaste, "&Paste", "Ctrl+V", kClipboard | kIdle, O::Document},
    {cmdid::kDelete, "&Delete", "Del", kEditRange, O::Document},
    {cmdid::kTrim, "Tri&m", "", kEditRange, O::Document},
    {cmdid::kMix, "Mi&x", "", kEditClip, O::Document},
    {cmdid::kRealMix, "&Real Mix...", "", kEditClipRange, O::Document},
    {cmdid::kCrossFade, "Cr&oss Fade", "", kEditClipRange, O::Document},
    {cmdid::kReverse, "&Reverse", "", kEditRange, O::Document},
    {cmdid::kConnectBefore, "&Before", "", kEditClip, O::Document},
    {cmdid::kConnectAfter, "&After", "", kEditClip, O::Document},
    {cmdid::kInsertSilence, "&Insert Silence", "Ins", kEditRange, O::Document},
    {cmdid::kSilence, "&Silence", "", kEditRange, O::Document},
    {cmdid::kBothEndsSilenceInsert, "&Both Ends Silence Insert...", "", kEdit, O::Document},
    {cmdid::kBothEndsSilenceDelete, "Both Ends Silence &Delete...", "Z", kEdit, O::Document},
    {cmdid::kEditFromOutFile, "&Edit from Out File...", "", kEdit, O::Document},
    {cmdid::kCutToFile, "Cu&t to File...", "", kEditRange, O::Document},
    {cmdid::kCopyToFile, "&Copy to File...", "", kEditRange, O::Document},
    {cmdid::kDivideByMark, "Divide to File by &Mark", "", kEdit, O::Document},
    {cmdid::kDcAdjust, "&DC Adjust", "D", kEdit, O::Document},
    // Needs the rate converter's filter plug-in (fx17.kfx), without which the item goes.
    {cmdid::kSampleRateConvert, "&Sample Rate Convert...", "S", kEdit | kOwnRule, O::Document},
    {cmdid::kFadeIn, "Fade &In", "I", kEditRange, O::Document},
    {cmdid::kFadeOut, "Fade &Out", "O", kEditRange, O::Document},
    // Needs its plug-in file (fx34.kfx).
    {cmdid::kRealFade, "&Real Fade...", "F", kEditRange | kOwnRule, O::Document},
    // Need their analysis plug-in in Kan/ and no effect dialog open.
    {cmdid::kNormalize, "&Normalize", "N", kEdit | kOwnRule, O::Document},
    {cmdid::kAutoMaximize, "&Auto Maximize...", "A", kEdit | kOwnRule, O::Document},
    {cmdid::kReDraw, "Re&Draw", "F5", kEdit, O::Document},
    {cmdid::kRecord, "Record", "F7", kIdle, O::Recorder},
    {cmdid::kSetting, "&Setting...", "", kNone, O::OptionSheet},
    {cmdid::kCustomize, "&Customize...", "", kNone, O::MainWindow},
    // The recent folders, most recent first; enabled as far as the list has entries. The
    // user interface shows the folders' names in place of the text.
    {cmdid::kFirstRecentFolder, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 1, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 2, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 3, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 4, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 5, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 6, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 7, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kFirstRecentFolder + 8, "&Open Reg Folder", "", kOwnRule, O::Document},
    {cmdid::kLastRecentFolder, "&Open Reg Folder", "", kOwnRule, O::Document},
};
static_assert(cmdid::kLastRecentFolder == cmdid::kFirstRecentFolder + 9, "ten recent folders");

constexpr CommandInfo kApplicationCommands[] = {
    {cmdid::kExit, "E&xit", "", kIdle, O::Application},
    // Place-holder of the recent-file list; disabled while the list is empty.
    {cmdid::kLatestFile, "The Latest File", "", kIdle | kOwnRule, O::Application},
    {cmdid::kAbout, "&Version Infomation...", "", kNone, O::Application},
};

// Play and Play Region do nothing without a wave, so they stay enabled.
constexpr CommandInfo kPlayerCommands[] = {
    {cmdid::kPlay, "Play", "F9", kNone, O::Player},
    {cmdid::kStop, "Stop", "F10", kWave, O::Player},
    {cmdid::kPlayAll, "Play All", "F11", kWave, O::Player},
    {cmdid::kPlayLoop, "Play Loop", "F12", kWave, O::Player},
    {cmdid::kPlayRegion, "Play Region", "F6", kNone, O::Player},
    {cmdid::kTakePlayRegion, "Take Play Region", "F8", kWave, O::Player},
};

constexpr CommandInfo kViewCommands[] = {
    // Zoom In stops at the finest level, Zoom Out at the coarsest.
    {cmdid::kZoomIn, "Zoom &In", "PgUp", kOwnRule, O::View},
    {cmdid::kZoomOut, "Zoom &Out", "PgDown", kOwnRule, O::View},
    {cmdid::kZoomSelection, "Zoom &Selection", "End", kWave, O::View},
    {cmdid::kZoomNormal, "Zoom &Normal", "Home", kNone, O::View},
    {cmdid::kZoomMax, "Zoom &Max", "Ctrl+PgUp", kNone, O::View},
    {cmdid::kZoomMin, "Zoom &Min", "Ctrl+PgDown", kNone, O::View},
    {cmdid::kMoveFirst, "Move First", "Ctrl+Left", kNone, O::View},
    {cmdid::kMoveLast, "Move Last", "Ctrl+Right", kNone, O::View},
    {cmdid::kMoveLeftSelection, "Move L&eft Selection", "", kNone, O::View},
    {cmdid::kMoveRightSelection, "Move &Right Selection", "", kNone, O::View},
    {cmdid::kSelectAll, "Select &All", "Ctrl+A", kNone, O::View},
    {cmdid::kReleaseSelection, "&Release Selection", "Ctrl+D", kNone, O::View},
    {cmdid::kInitializeSelection, "&Initialize Selection", "", kNone, O::View},
    {cmdid::kSelectionLock, "Selection Lock", "Ctrl+L", kNone, O::View, kChecks},
    {cmdid::kSetSelection, "S&et Selection...", "", kWave, O::View},
    // Snapping reads the wave through the view reader, which a job's worker owns.
    {cmdid::kSnapLeft, "&Left Ch", "", kEdit, O::View},
    {cmdid::kSnapBoth, "&Both Ch", "", kEdit, O::View},
    {cmdid::kSnapRight, "&Right Ch", "", kEdit, O::View},
    {cmdid::kAutoTrace, "&Auto Trace", "Ctrl+U", kNone, O::View, kChecks},
    {cmdid::kEditMenuAtPointer, "Edit Menu at Pointer", "Ctrl+E", kNone, O::View},
    {cmdid::kUseVisual, "Use &Visual", "Ctrl+B", kNone, O::VisualWindow, kChecks},
    // Marks; Delete Mark and Zero Cross by Mark need a mark under the pointer, Delete All
    // and Quantize at least one mark.
    {cmdid::kAddMark, "&Add Mark", "", kWave, O::View},
    {cmdid::kAddMarkForSelection, "Add Mark for &Selection", "", kWave | kSelection, O::View},
    {cmdid::kAddMarkForPlayPos, "Add Mark for &Play Pos", "P", kWave, O::View},
    {cmdid::kDeleteMark, "&Delete Mark", "", kOwnRule, O::View},
    {cmdid::kDeleteAllMarks, "Dele&te All Mark", "", kWave | kOwnRule, O::View},
    {cmdid::kZeroCrossByMark, "&Zero Cross by Mark", "", kIdle | kOwnRule, O::View},
    {cmdid::kQuantizeMarks, "Quantize Marks", "", kWave | kOwnRule, O::View},
};

// The frame's own commands: help, read-me, web pages, outside programs, the system monitor
// and the level meters.
constexpr CommandInfo kMainWindowCommands[] = {
    {cmdid::kHelp, "&Help", "F1", kNone, O::MainWindow},
    {cmdid::kReadMe, "&ReadMe.txt", "", kNone, O::MainWindow},
    {cmdid::kHomePage, "&Orvando HP", "", kNone, O::MainWindow},
    {cmdid::kPartnerSite, "&Partner Site", "", kNone, O::MainWindow},
    {cmdid::kMakerPage, "Maker's Web Page", "", kNone, O::MainWindow},
    {cmdid::kFaultReport, "Report a Fault", "", kNone, O::MainWindow},
    {cmdid::kQuestionnaire, "Questionnaire", "", kNone, O::MainWindow},
    {cmdid::kMultimedia, "Multi Media &Propaty", "", kNone, O::MainWindow},
    {cmdid::kVolumeControl, "Volume &Control", "", kNone, O::MainWindow},
    {cmdid::kQuillet, "&Quillet...", "", kNone, O::MainWindow},
    {cmdid::kSystemMonitor, "&System Monitor", "", kNone, O::MainWindow, kChecks},
    {cmdid::kChangeMeterRange, "&Change Range", "Ctrl+W", kNone, O::LevelMeter},
    {cmdid::kResetMeters, "&Reset", "Ctrl+Q", kNone, O::LevelMeter},
    // Two keys that nothing handles: listed so that they resolve, and always disabled.
    {cmdid::kSpareCtrlP, "Spare Key Ctrl+P", "Ctrl+P", kNone, O::Nobody},
    {cmdid::kSpareShiftR, "Spare Key Shift+R", "Shift+R", kNone, O::Nobody},
};

template <size_t... N>
constexpr auto Joined(const CommandInfo (&... groups)[N]) {
    std::array<CommandInfo, (N + ...)> all{};
    size_t at = 0;
    ((at = std::copy(std::begin(groups), std::end(groups), all.begin() + at) - all.begin()), ...);
    std::sort(all.begin(), all.end(),
              [](const CommandInfo& a, const CommandInfo& b) { return a.id < b.id; });
    return all;
}

constexpr auto kCommands = Joined(kDocumentCommands, kApplicationCommands, kPlayerCommands,
                                  kViewCommands, kMainWindowCommands);

static_assert(std::adjacent_find(kCommands.begin(), kCommands.end(),
                                 [](const CommandInfo& a, const CommandInfo& b) {
                                     return a.id == b.id;
                                 }) == kCommands.end(),
              "a command id is listed twice");

constexpr const CommandInfo* CommandOf(uint32_t id) {
    const auto it = std::lower_bound(kCommands.begin(), kCommands.end(), id,
                                     [](const CommandInfo& c, uint32_t v) { return c.id < v; });
    return it != kCommands.end() && it->id == id ? &*it : nullptr;
}

// An effect or analysis row is the EffectTable's, never also a command here.
static_assert(std::none_of(kFixedRows.begin(), kFixedRows.end(),
                           [](const FixedRow& row) { return CommandOf(row.command) != nullptr; }),
              "an effect row is also a command");

using K = MenuEntry::Kind;
constexpr MenuEntry Menu(std::string_view title) {
    return {K::Submenu, 0, title};
}
// A command's item shows the command's own text, an effect row's item its row's first menu text
// or, with `text` 1, its second.
constexpr MenuEntry Item(uint32_t id, size_t text = 0) {
    if (const CommandInfo* command = CommandOf(id)) return {K::Command, id, command->text};
    const size_t row = FixedRowIndex(id);
    if (row == kFixedRows.size() || text >= kFixedRows[row].menuTexts.size() ||
        kFixedRows[row].menuTexts[text].empty())
        throw "a menu item of no command";  // not a constant: no build
    return {K::Command, id, kFixedRows[row].menuTexts[text]};
}
constexpr MenuEntry kSeparator{K::Separator, 0, {}};
constexpr MenuEntry kEnd{K::End, 0, {}};

// The main menu. The effect menus list the fixed effect rows, with their rows' texts, the
// program's own plug-ins at the end of the menu their row names; plug-ins found in Kfx/ at run time
// have no row here: the user interface adds a "Plug-ins" menu of its own for them.
constexpr MenuEntry kMenuBar[] = {
    Menu("&File"),
    Item(cmdid::kNew),
    Item(cmdid::kOpen),
    kSeparator,
    Item(cmdid::kQuillet),
    kSeparator,
    Item(cmdid::kSave),
    Item(cmdid::kSaveAs),
    kSeparator,
    Item(cmdid::kSaveAndClose),
    Item(cmdid::kSeparateChannels),
    kSeparator,
    Item(cmdid::kSetOutFormat),
    kSeparator,
    Item(cmdid::kLatestFile),
    kSeparator,
    Item(cmdid::kExit),
    kEnd,

    Menu("&Edit"),
    Item(cmdid::kUndo),
    Item(cmdid::kRedo),
    kSeparator,
    Item(cmdid::kCut),
    Item(cmdid::kCopy),
    Item(cmdid::kPaste),
    Item(cmdid::kDelete),
    kSeparator,
    Item(cmdid::kTrim),
    Item(cmdid::kMix),
    Item(cmdid::kRealMix),
    Item(cmdid::kCrossFade),
    Item(cmdid::kReverse),
    kSeparator,
    Menu("C&onnection"),
    Item(cmdid::kConnectBefore),
    Item(cmdid::kConnectAfter),
    kEnd,
    Menu("&Silence"),
    Item(cmdid::kInsertSilence),
    Item(cmdid::kSilence),
    Item(cmdid::kBothEndsSilenceInsert),
    Item(cmdid::kBothEndsSilenceDelete),
    kEnd,
    kSeparator,
    Item(cmdid::kEditFromOutFile),
    Menu("&Output"),
    Item(cmdid::kCutToFile),
    Item(cmdid::kCopyToFile),
    kSeparator,
    Item(cmdid::kDivideByMark),
    kEnd,
    kSeparator,
    Item(cmdid::kDcAdjust),
    Item(cmdid::kSampleRateConvert),
    Menu("&Fade"),
    Item(cmdid::kFadeIn),
    Item(cmdid::kFadeOut),
    Item(cmdid::kRealFade),
    kEnd,
    kSeparator,
    Menu("Snap to &Zero"),
    Item(cmdid::kSnapLeft),
    Item(cmdid::kSnapBoth),
    Item(cmdid::kSnapRight),
    kEnd,
    Menu("S&lection"),
    Item(cmdid::kSetSelection),
    Item(cmdid::kInitializeSelection),
    Item(cmdid::kReleaseSelection),
    kEnd,
    kSeparator,
    Item(cmdid::kSelectAll),
    kEnd,

    Menu("&View"),
    Item(cmdid::kZoomIn),
    Item(cmdid::kZoomOut),
    kSeparator,
    Item(cmdid::kZoomSelection),
    Item(cmdid::kZoomNormal),
    Item(cmdid::kZoomMax),
    Item(cmdid::kZoomMin),
    kSeparator,
    Item(cmdid::kMoveFirst),
    Item(cmdid::kMoveLast),
    kSeparator,
    Item(cmdid::kMoveLeftSelection),
    Item(cmdid::kMoveRightSelection),
    kSeparator,
    Item(cmdid::kReDraw),
    kEnd,

    Menu("&Dynamics"),
    Item(cmdid::kAutoMaximize),
    Item(cmdid::kNormalize),
    kSeparator,
    Menu("&Compressor"),
    Item(cmdid::kPeakCompressor),
    Item(cmdid::kRmsCompressor),
    Item(cmdid::kCompressor),
    Item(cmdid::kOverpress),
    kEnd,
    Item(cmdid::kNoiseGate),
    Item(cmdid::kVolume),
    kEnd,

    Menu("&Space"),
    Item(cmdid::kChDelayAndPan),
    Item(cmdid::kChorus),
    Item(cmdid::kSurround),
    Item(cmdid::kNormalDelay),
    Menu("&Reverb"),
    Item(cmdid::kSimpleReverb),
    Item(cmdid::kSimpleReverb2),
    Item(cmdid::kSimpleReverb3),
    kEnd,
    Item(cmdid::kSpaceEq),
    kEnd,

    Menu("&Filter"),
    Item(cmdid::kBooster),
    Menu("&Custom Filter"),
    Item(cmdid::kFirFilter),
    Item(cmdid::kIirFilter),
    kEnd,
    Item(cmdid::kDynamicLag),
    Item(cmdid::kDynamicLpf),
    Item(cmdid::kEnhancer),
    Item(cmdid::kEmphasis),
    Menu("E&Q"),
    Item(cmdid::kThreeBandEq),
    Item(cmdid::kGraphicEq),
    Item(cmdid::kOnePointEq),
    Item(cmdid::kParagraphicEq),
    kEnd,
    Item(cmdid::kMasteringProcess),
    Item(cmdid::kNoiseSuppressor),
    Item(cmdid::kBandlimit),
    kEnd,

    Menu("E&tc"),
    Item(cmdid::kDistortion),
    Item(cmdid::kOctaver),
    Item(cmdid::kSpPhaser),
    Item(cmdid::kTremolo),
    Item(cmdid::kVibrato),
    kEnd,

    Menu("&Analysis"),
    Item(cmdid::kAverage),
    Item(cmdid::kAverage, 1),  // "&Range Average...", the same command
    Item(cmdid::kAverageForAutoMaximize),
    kEnd,

    Menu("&Option"),
    Item(cmdid::kSetting),
    Item(cmdid::kCustomize),
    kSeparator,
    Item(cmdid::kMultimedia),
    Item(cmdid::kVolumeControl),
    kSeparator,
    Item(cmdid::kAutoTrace),
    Item(cmdid::kUseVisual),
    Item(cmdid::kSystemMonitor),
    kSeparator,
    Menu("&Level Meter"),
    Item(cmdid::kChangeMeterRange),
    Item(cmdid::kResetMeters),
    kEnd,
    kEnd,

    Menu("&Help"),
    Item(cmdid::kHelp),
    Item(cmdid::kReadMe),
    kSeparator,
    Menu("Orvando Site"),
    Item(cmdid::kHomePage),
    Item(cmdid::kPartnerSite),
    kEnd,
    kSeparator,
    Item(cmdid::kAbout),
    kEnd,
};

// The keys are the commands' own and the fixed effect and analysis rows'. Help's F1 was the
// framework's own key; its record lists it so that the key does what the menu promises.
constexpr size_t kKeys =
    static_cast<size_t>(std::count_if(kCommands.begin(), kCommands.end(),
                                      [](const CommandInfo& c) { return !c.key.empty(); }) +
                        std::count_if(kFixedRows.begin(), kFixedRows.end(),
                                      [](const FixedRow& r) { return !r.key.empty(); }));

constexpr auto kAccelerators = [] {
    std::array<Accelerator, kKeys> all{};
    size_t at = 0;
    for (const CommandInfo& command : kCommands)
        if (!command.key.empty()) all[at++] = {command.key, command.id};
    for (const FixedRow& row : kFixedRows)
        if (!row.key.empty()) all[at++] = {row.key, row.command};
    return all;
}();

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

std::span<const CommandInfo> Commands() {
    return kCommands;
}

const CommandInfo* FindCommand(uint32_t id) {
    return CommandOf(id);
}

std::string PlainMenuText(std::string_view text) {
    if (const size_t tab = text.find('\t'); tab != std::string_view::npos)
        text = text.substr(0, tab);
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            plain += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            plain += '&';
            ++i;
        }
    }
    if (plain.ends_with("..."))
        plain.resize(plain.size() - 3);
    else if (plain.ends_with(".."))
        plain.resize(plain.size() - 2);
    return plain;
}

const CommandInfo* FindCommandByName(std::string_view name) {
    if (name.empty()) return nullptr;
    if (std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        uint32_t id = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
        return error == std::errc() && end == name.data() + name.size() ? FindCommand(id) : nullptr;
    }
    const CommandInfo* found = nullptr;
    for (const CommandInfo& command : kCommands) {
        if (!EqualIgnoringCase(PlainMenuText(command.text), name)) continue;
        if (found) return nullptr;  // two commands share the name
        found = &command;
    }
    return found;
}

std::span<const MenuEntry> MenuBar() {
    return kMenuBar;
}

std::span<const Accelerator> Accelerators() {
    return kAccelerators;
}

}  // namespace orvando
