#include "app/command_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>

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

// What is built. A command whose part is missing is listed and disabled; each constant is
// the one edit that switches its part's commands on. Still missing: the player, the recorder
// and its window, the visual window, the option sheet "Setting" and the level meters. The
// document's commands, the file commands, the effect and analysis hosts, the waveform view,
// the customize sheet and the main window's own commands are built.
constexpr bool kDocumentBuilt = true;
constexpr bool kPlayerBuilt = false;
constexpr bool kRecorderBuilt = false;
constexpr bool kViewBuilt = true;
constexpr bool kVisualWindowBuilt = false;
constexpr bool kOptionSheetsBuilt = false;
constexpr bool kMainWindowBuilt = true;
constexpr bool kLevelMeterBuilt = false;

using O = CommandOwner;

// The document: file and edit commands, the level commands with their own handlers, and the
// commands it hands to windows that are not there yet. The effect and analysis rows of the
// EffectTable are not repeated here; the document finds those in its table.
constexpr CommandInfo kDocumentCommands[] = {
    {57600, "&New", "Ctrl+N", kIdle, O::Document, kDocumentBuilt},
    {57601, "&Open...", "Ctrl+O", kIdle, O::Document, kDocumentBuilt},
    {57603, "&Save", "Ctrl+S", kIdle | kModified | kWave, O::Document, kDocumentBuilt},
    {57604, "Save &As...", "", kEdit, O::Document, kDocumentBuilt},
    {32800, "Save && &Close...", "", kModified, O::Document, kDocumentBuilt},
    {32893, "&LR Separate Out...", "", kEdit, O::Document, kDocumentBuilt},
    {33014, "Set &Out Format", "", kWave, O::Document, kDocumentBuilt},
    // Undo needs a version below the current one, Redo one above it.
    {32803, "&Undo", "Ctrl+Z", kIdle | kOwnRule, O::Document, kDocumentBuilt},
    {33035, "&Redo", "Ctrl+Y", kIdle | kOwnRule, O::Document, kDocumentBuilt},
    {32930, "Cu&t", "Ctrl+X", kEditRange, O::Document, kDocumentBuilt},
    {32928, "&Copy", "Ctrl+C", kEditRange, O::Document, kDocumentBuilt},
    {32929, "&Paste", "Ctrl+V", kClipboard | kIdle, O::Document, kDocumentBuilt},
    {32829, "&Delete", "Del", kEditRange, O::Document, kDocumentBuilt},
    {32941, "Tri&m", "", kEditRange, O::Document, kDocumentBuilt},
    {32942, "Mi&x", "", kEditClip, O::Document, kDocumentBuilt},
    {32943, "&Real Mix...", "", kEditClipRange, O::Document, kDocumentBuilt},
    {32944, "Cr&oss Fade", "", kEditClipRange, O::Document, kDocumentBuilt},
    {32958, "&Reverse", "", kEditRange, O::Document, kDocumentBuilt},
    {32946, "&Before", "", kEditClip, O::Document, kDocumentBuilt},
    {32947, "&After", "", kEditClip, O::Document, kDocumentBuilt},
    {32806, "&Insert Silence", "Ins", kEditRange, O::Document, kDocumentBuilt},
    {32937, "&Silence", "", kEditRange, O::Document, kDocumentBuilt},
    {32936, "&Both Ends Silence Insert...", "", kEdit, O::Document, kDocumentBuilt},
    {32895, "Both Ends Silence &Delete...", "Z", kEdit, O::Document, kDocumentBuilt},
    {32949, "&Edit from Out File...", "", kEdit, O::Document, kDocumentBuilt},
    {33021, "Cu&t to File...", "", kEditRange, O::Document, kDocumentBuilt},
    {32950, "&Copy to File...", "", kEditRange, O::Document, kDocumentBuilt},
    {33031, "Divide to File by &Mark", "", kEdit, O::Document, kDocumentBuilt},
    {32890, "&DC Adjust", "D", kEdit, O::Document, kDocumentBuilt},
    // Needs the rate converter's filter plug-in (fx17.kfx), without which the item goes.
    {33020, "&Sample Rate Convert...", "S", kEdit | kOwnRule, O::Document, kDocumentBuilt},
    {32821, "Fade &In", "I", kEditRange, O::Document, kDocumentBuilt},
    {32823, "Fade &Out", "O", kEditRange, O::Document, kDocumentBuilt},
    // Needs its plug-in file (fx34.kfx).
    {32820, "&Real Fade...", "F", kEditRange | kOwnRule, O::Document, kDocumentBuilt},
    // Need their analysis plug-in in Kan/ and no effect dialog open.
    {32779, "&Normalize", "N", kEdit | kOwnRule, O::Document, kDocumentBuilt},
    {32798, "&Auto Maximize...", "A", kEdit | kOwnRule, O::Document, kDocumentBuilt},
    {32991, "Re&Draw", "F5", kEdit, O::Document, kDocumentBuilt},
    {32886, "Record", "F7", kIdle, O::Document, kRecorderBuilt},
    {32777, "&Setting...", "", kNone, O::Document, kOptionSheetsBuilt},
    {33043, "&Customize...", "", kNone, O::MainWindow, kMainWindowBuilt},
    // The recent folders, most recent first; enabled as far as the list has entries. The
    // user interface shows the folders' names in place of the text.
    {57632, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57633, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57634, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57635, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57636, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57637, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57638, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57639, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57640, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
    {57641, "&Open Reg Folder", "", kOwnRule, O::Document, kDocumentBuilt},
};

constexpr CommandInfo kApplicationCommands[] = {
    {57665, "E&xit", "", kIdle, O::Application, kDocumentBuilt},
    // Place-holder of the recent-file list; disabled while the list is empty.
    {57616, "The Latest File", "", kOwnRule, O::Application, kDocumentBuilt},
    {57664, "&Version Infomation...", "", kNone, O::Application, kMainWindowBuilt},
};

// Play and Play Region do nothing without a wave, so they stay enabled.
constexpr CommandInfo kPlayerCommands[] = {
    {32792, "Play", "F9", kNone, O::Player, kPlayerBuilt},
    {32838, "Stop", "F10", kWave, O::Player, kPlayerBuilt},
    {32839, "Play All", "F11", kWave, O::Player, kPlayerBuilt},
    {32923, "Play Loop", "F12", kWave, O::Player, kPlayerBuilt},
    {33049, "Play Region", "F6", kNone, O::Player, kPlayerBuilt},
    {33007, "Take Play Region", "F8", kWave, O::Player, kPlayerBuilt},
};

constexpr CommandInfo kViewCommands[] = {
    // Zoom In stops at the finest level, Zoom Out at the coarsest.
    {32906, "Zoom &In", "PgUp", kOwnRule, O::View, kViewBuilt},
    {32908, "Zoom &Out", "PgDown", kOwnRule, O::View, kViewBuilt},
    {32909, "Zoom &Selection", "End", kWave, O::View, kViewBuilt},
    {32913, "Zoom &Normal", "Home", kNone, O::View, kViewBuilt},
    {32910, "Zoom &Max", "Ctrl+PgUp", kNone, O::View, kViewBuilt},
    {32911, "Zoom &Min", "Ctrl+PgDown", kNone, O::View, kViewBuilt},
    {32961, "Move First", "Ctrl+Left", kNone, O::View, kViewBuilt},
    {32962, "Move Last", "Ctrl+Right", kNone, O::View, kViewBuilt},
    {32963, "Move L&eft Selection", "", kNone, O::View, kViewBuilt},
    {32964, "Move &Right Selection", "", kNone, O::View, kViewBuilt},
    {32912, "Select &All", "Ctrl+A", kNone, O::View, kViewBuilt},
    {32960, "&Release Selection", "Ctrl+D", kNone, O::View, kViewBuilt},
    {32971, "&Initialize Selection", "", kNone, O::View, kViewBuilt},
    {33045, "Selection Lock", "Ctrl+L", kNone, O::View, kViewBuilt},
    {32926, "S&et Selection...", "", kWave, O::View, kViewBuilt},
    {32953, "&Left Ch", "", kNone, O::View, kViewBuilt},
    {32951, "&Both Ch", "", kNone, O::View, kViewBuilt},
    {32952, "&Right Ch", "", kNone, O::View, kViewBuilt},
    {32858, "&Auto Trace", "Ctrl+U", kNone, O::View, kViewBuilt},
    {33050, "Edit Menu at Pointer", "Ctrl+E", kNone, O::View, kViewBuilt},
    {33009, "Use &Visual", "Ctrl+B", kNone, O::View, kVisualWindowBuilt},
    // Marks; Delete Mark and Zero Cross by Mark need a mark under the pointer, Delete All
    // and Quantize at least one mark.
    {33024, "&Add Mark", "", kWave, O::View, kViewBuilt},
    {33025, "Add Mark for &Selection", "", kWave | kSelection, O::View, kViewBuilt},
    {33032, "Add Mark for &Play Pos", "P", kWave, O::View, kViewBuilt},
    {33026, "&Delete Mark", "", kOwnRule, O::View, kViewBuilt},
    {33027, "Dele&te All Mark", "", kWave | kOwnRule, O::View, kViewBuilt},
    {33038, "&Zero Cross by Mark", "", kOwnRule, O::View, kViewBuilt},
    {33040, "Quantize Marks", "", kWave | kOwnRule, O::View, kViewBuilt},
};

// The frame's own commands: help, read-me, web pages, outside programs, the system monitor
// and the level meters.
constexpr CommandInfo kMainWindowCommands[] = {
    {57670, "&Help", "F1", kNone, O::MainWindow, kMainWindowBuilt},
    {32875, "&ReadMe.txt", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32889, "&Orvando HP", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32851, "&Partner Site", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32955, "Maker's Web Page", "", kNone, O::MainWindow, kMainWindowBuilt},
    {33052, "Report a Fault", "", kNone, O::MainWindow, kMainWindowBuilt},
    {33034, "Questionnaire", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32887, "Multi Media &Propaty", "", kNone, O::MainWindow, kMainWindowBuilt},
    {33013, "Volume &Control", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32808, "&Quillet...", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32919, "&System Monitor", "", kNone, O::MainWindow, kMainWindowBuilt},
    {32885, "&Change Range", "Ctrl+W", kNone, O::MainWindow, kLevelMeterBuilt},
    {32925, "&Reset", "Ctrl+Q", kNone, O::MainWindow, kLevelMeterBuilt},
    // Two keys that nothing handles: listed so that they resolve, and always disabled.
    {32879, "Spare Key Ctrl+P", "Ctrl+P", kOwnRule, O::MainWindow, false},
    {32831, "Spare Key Shift+R", "Shift+R", kOwnRule, O::MainWindow, false},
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

using K = MenuEntry::Kind;
constexpr MenuEntry Menu(std::string_view title) {
    return {K::Submenu, 0, title};
}
constexpr MenuEntry Item(uint32_t id, std::string_view text) {
    return {K::Command, id, text};
}
constexpr MenuEntry kSeparator{K::Separator, 0, {}};
constexpr MenuEntry kEnd{K::End, 0, {}};

// The main menu. The effect menus list the EffectTable's rows, the program's own plug-ins at
// the end of the menu their row names; plug-ins found in Kfx/ at run time have no row here:
// the user interface adds a "Plug-ins" menu of its own for them.
constexpr MenuEntry kMenuBar[] = {
    Menu("&File"),
    Item(57600, "&New"),
    Item(57601, "&Open..."),
    kSeparator,
    Item(32808, "&Quillet..."),
    kSeparator,
    Item(57603, "&Save"),
    Item(57604, "Save &As..."),
    kSeparator,
    Item(32800, "Save && &Close..."),
    Item(32893, "&LR Separate Out..."),
    kSeparator,
    Item(33014, "Set &Out Format"),
    kSeparator,
    Item(57616, "The Latest File"),
    kSeparator,
    Item(57665, "E&xit"),
    kEnd,

    Menu("&Edit"),
    Item(32803, "&Undo"),
    Item(33035, "&Redo"),
    kSeparator,
    Item(32930, "Cu&t"),
    Item(32928, "&Copy"),
    Item(32929, "&Paste"),
    Item(32829, "&Delete"),
    kSeparator,
    Item(32941, "Tri&m"),
    Item(32942, "Mi&x"),
    Item(32943, "&Real Mix..."),
    Item(32944, "Cr&oss Fade"),
    Item(32958, "&Reverse"),
    kSeparator,
    Menu("C&onnection"),
    Item(32946, "&Before"),
    Item(32947, "&After"),
    kEnd,
    Menu("&Silence"),
    Item(32806, "&Insert Silence"),
    Item(32937, "&Silence"),
    Item(32936, "&Both Ends Silence Insert..."),
    Item(32895, "Both Ends Silence &Delete..."),
    kEnd,
    kSeparator,
    Item(32949, "&Edit from Out File..."),
    Menu("&Output"),
    Item(33021, "Cu&t to File..."),
    Item(32950, "&Copy to File..."),
    kSeparator,
    Item(33031, "Divide to File by &Mark"),
    kEnd,
    kSeparator,
    Item(32890, "&DC Adjust"),
    Item(33020, "&Sample Rate Convert..."),
    Menu("&Fade"),
    Item(32821, "Fade &In"),
    Item(32823, "Fade &Out"),
    Item(32820, "&Real Fade..."),
    kEnd,
    kSeparator,
    Menu("Snap to &Zero"),
    Item(32953, "&Left Ch"),
    Item(32951, "&Both Ch"),
    Item(32952, "&Right Ch"),
    kEnd,
    Menu("S&lection"),
    Item(32926, "S&et Selection..."),
    Item(32971, "&Initialize Selection"),
    Item(32960, "&Release Selection"),
    kEnd,
    kSeparator,
    Item(32912, "Select &All"),
    kEnd,

    Menu("&View"),
    Item(32906, "Zoom &In"),
    Item(32908, "Zoom &Out"),
    kSeparator,
    Item(32909, "Zoom &Selection"),
    Item(32913, "Zoom &Normal"),
    Item(32910, "Zoom &Max"),
    Item(32911, "Zoom &Min"),
    kSeparator,
    Item(32961, "Move First"),
    Item(32962, "Move Last"),
    kSeparator,
    Item(32963, "Move L&eft Selection"),
    Item(32964, "Move &Right Selection"),
    kSeparator,
    Item(32991, "Re&Draw"),
    kEnd,

    Menu("&Dynamics"),
    Item(32798, "&Auto Maximize..."),
    Item(32779, "&Normalize"),
    kSeparator,
    Menu("&Compressor"),
    Item(32787, "&Peak Compressor"),
    Item(32883, "&RMS Compressor..."),
    Item(40002, "Compressor..."),
    Item(40003, "Minus Compressor..."),
    kEnd,
    Item(32859, "&Noise Gate..."),
    Item(32778, "&Volume..."),
    kEnd,

    Menu("&Space"),
    Item(32841, "&Ch Delay && Pan..."),
    Item(32881, "C&horus..."),
    Item(32774, "&Surround..."),
    Item(32843, "&Normal Delay..."),
    Menu("&Reverb"),
    Item(32846, "&Simple Reverb..."),
    Item(32854, "&Simple Reverb2..."),
    Item(32976, "Simple Reverb3..."),
    kEnd,
    Item(32901, "&Space EQ..."),
    kEnd,

    Menu("&Filter"),
    Item(32836, "&Booster..."),
    Menu("&Custom Filter"),
    Item(32786, "&FIR Filter..."),
    Item(32848, "&IIR Filter..."),
    kEnd,
    Item(32891, "Dynamic &Lag..."),
    Item(32844, "&Dynamic LPF..."),
    Item(32830, "&Enhancer..."),
    Item(32793, "E&mphasis..."),
    Menu("E&Q"),
    Item(32874, "&3Band EQ..."),
    Item(32833, "&Graphic EQ.."),
    Item(32832, "&1Point EQ..."),
    Item(32835, "&Paragraphic EQ..."),
    kEnd,
    Item(32882, "&Mastering Process..."),
    Item(32852, "&Noise Suppresor..."),
    Item(40001, "Lpf Hpf..."),
    kEnd,

    Menu("E&tc"),
    Item(32849, "&Distortion..."),
    Item(32862, "&Octaver..."),
    Item(32855, "&SP Phaser..."),
    Item(32871, "&Tremolo..."),
    Item(32847, "&Vibrato..."),
    kEnd,

    // Both averages run MeanLevel.kan; the range comes from the selection either way.
    Menu("&Analysis"),
    Item(32796, "&Average..."),
    Item(32796, "&Range Average..."),
    Item(32975, "Average for Auto &Maximize..."),
    kEnd,

    Menu("&Option"),
    Item(32777, "&Setting..."),
    Item(33043, "&Customize..."),
    kSeparator,
    Item(32887, "Multi Media &Propaty"),
    Item(33013, "Volume &Control"),
    kSeparator,
    Item(32858, "&Auto Trace"),
    Item(33009, "Use &Visual"),
    Item(32919, "&System Monitor"),
    kSeparator,
    Menu("&Level Meter"),
    Item(32885, "&Change Range"),
    Item(32925, "&Reset"),
    kEnd,
    kEnd,

    Menu("&Help"),
    Item(57670, "&Help"),
    Item(32875, "&ReadMe.txt"),
    kSeparator,
    Menu("Orvando Site"),
    Item(32889, "&Orvando HP"),
    Item(32851, "&Partner Site"),
    kEnd,
    kSeparator,
    Item(57664, "&Version Infomation..."),
    kEnd,
};

// Help's F1 is shown in its menu item but was the framework's own key; it is listed here so
// that the key does what the menu promises.
constexpr Accelerator kAccelerators[] = {
    {"A", 32798},           {"Ctrl+A", 32912}, {"Shift+A", 32796},   {"Ctrl+B", 33009},
    {"Ctrl+C", 32928},      {"D", 32890},      {"Ctrl+D", 32960},    {"Ctrl+E", 33050},
    {"F", 32820},           {"G", 32833},      {"I", 32821},         {"Ctrl+L", 33045},
    {"Shift+M", 32975},     {"N", 32779},      {"Ctrl+N", 57600},    {"O", 32823},
    {"Ctrl+O", 57601},      {"P", 33032},      {"Ctrl+P", 32879},    {"Ctrl+Q", 32925},
    {"Shift+R", 32831},     {"S", 33020},      {"Ctrl+S", 57603},    {"Ctrl+U", 32858},
    {"V", 32778},           {"Ctrl+V", 32929}, {"Del", 32829},       {"End", 32909},
    {"F10", 32838},         {"F11", 32839},    {"F12", 32923},       {"F5", 32991},
    {"F6", 33049},          {"F7", 32886},     {"F8", 33007},        {"F9", 32792},
    {"Home", 32913},        {"Ins", 32806},    {"Ctrl+Left", 32961}, {"PgDown", 32908},
    {"Ctrl+PgDown", 32911}, {"PgUp", 32906},   {"Ctrl+PgUp", 32910}, {"Ctrl+Right", 32962},
    {"Ctrl+W", 32885},      {"Ctrl+X", 32930}, {"Ctrl+Y", 33035},    {"Z", 32895},
    {"Ctrl+Z", 32803},      {"F1", 57670},
};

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
    const auto it = std::lower_bound(kCommands.begin(), kCommands.end(), id,
                                     [](const CommandInfo& c, uint32_t v) { return c.id < v; });
    return it != kCommands.end() && it->id == id ? &*it : nullptr;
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
