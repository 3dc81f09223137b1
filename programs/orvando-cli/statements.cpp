/*
 * Turns the text of batch statements into Statement records, each holding what to run and the
 * answers its dialogs will ask for. ParseScript cuts a text into lines, ParseLine splits a line
 * into words and adds its origin to errors, and Parse picks a parser by the first word. Names are
 * resolved against the command table, the effect table and, as a last resort, the plug-ins
 * themselves. Nothing is run on the document here: malformed input throws UsageError, so a caller
 * that parses everything first can refuse a script before its first statement starts. Relative
 * paths are fixed to the context's folder during parsing.
 */
#include "programs/orvando-cli/statements.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/command_ids.h"
#include "app/command_table.h"
#include "app/orvando_doc.h"
#include "core/platform/services.h"
#include "effects/effect_loader.h"
#include "effects/effect_table.h"
#include "effects/plugin_files.h"
#include "sdk/frame_effect.h"

namespace orvando::cli {
namespace {

using Kind = Statement::Kind;
using Words = std::vector<std::string>;

// The commands whose settings come from the effect dialog although no plug-in row names them.
constexpr std::array<uint32_t, 6> kBuiltInEffectCommands = {
    cmdid::kAutoMaximize,          cmdid::kSampleRateConvert, cmdid::kBothEndsSilenceDelete,
    cmdid::kBothEndsSilenceInsert, cmdid::kRealMix,           cmdid::kRealFade,
};

// The modes of Edit from Out File, by the index of its mode dialog.
constexpr std::array<std::string_view, 8> kEditModes = {
    "open", "paste", "mix", "real-mix", "cross-fade", "before", "after", "copy",
};

// The encoder's modes by the names a statement uses, and the items its dialog shows.
struct Mp3Mode {
    // Must be in lower case, since ParseMp3 compares it with the lowered argument.
    std::string_view word;
    // Handed over as Mp3Answer::mode, which finds the dialog's list by this text, so it has to
    // equal the list entry character for character.
    std::string_view item;
};
// Two words may share one item: "joint" and "joint-stereo" both select the same list entry.
// ParseMp3 takes the first match.
constexpr Mp3Mode kMp3Modes[] = {
    {"mono", "モノラル/強制モノラル"},    {"stereo", "ステレオ"},
    {"joint", "ジョイントステレオ"},      {"joint-stereo", "ジョイントステレオ"},
    {"mid-side", "ミッドサイドステレオ"}, {"ms", "ミッドサイドステレオ"},
    {"dual", "デュアルチャネル"},         {"dual-channel", "デュアルチャネル"},
};
// A bitrate outside this list, such as 100, is refused while parsing instead of failing to match
// an entry of the dialog at the time of a save.
constexpr uint32_t kMp3Bitrates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

// Changes ASCII letters only and does not depend on the locale. The bytes of a multi-byte UTF-8
// character all lie outside A to Z, so Japanese names pass through unharmed.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Takes a view and returns its own copy, so the caller's text keeps its case for messages and
// paths.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

// Ignores case for ASCII letters only: "fade in" equals "Fade In", while other characters must
// agree byte for byte.
bool SameName(std::string_view a, std::string_view b) {
    return Lowered(a) == Lowered(b);
}

// For messages only: quotes inside the text are not escaped, so the result is not meant to be read
// back by SplitWords.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Falls back to the number when the command table has no entry, which happens for effect rows, so
// a statement's name is not left empty.
std::string PlainName(uint32_t id) {
    const CommandInfo* info = FindCommand(id);
    return info ? PlainMenuText(info->text) : std::to_string(id);
}

// The starting point of every statement that runs an editor command. The name is stored twice
// because the dialogs see only the answers, not the statement; whoever changes one later must
// change both, as ParseEffect and ParseAnalysis do.
Statement CommandStatement(uint32_t id) {
    Statement statement;
    statement.kind = Kind::kCommand;
    statement.command = id;
    statement.name = PlainName(id);
    statement.answers.commandName = statement.name;
    return statement;
}

// For statements that are not an editor command. The name and answers keep their defaults, so a
// caller that wants a name in messages sets it afterwards.
Statement OfKind(Kind kind) {
    Statement statement;
    statement.kind = kind;
    return statement;
}

// Both bounds are inclusive: least 2 and most 3 accept two or three arguments. Parsers call it
// before they index into args, which keeps those accesses in range.
void ExpectCount(const Words& args, size_t least, size_t most, const char* usage) {
    if (args.size() < least || args.size() > most) throw UsageError(std::string("usage: ") + usage);
}

// Resolves against the folder recorded in the context, not the process's folder at the time the
// statement runs. The work is purely on the text, so the file need not exist: "a/../b.wav" with
// the folder /music gives /music/b.wav. An empty path is refused first, because joining it would
// yield the folder itself.
std::string AbsolutePath(const std::string& path, const StatementContext& context) {
    if (path.empty()) throw UsageError("an empty path");
    std::filesystem::path p(path);
    if (p.is_relative()) p = std::filesystem::path(context.currentFolder) / p;
    return p.lexically_normal().string();
}

// Leaves bits and channels unset, which means the dialog keeps its own presets, and the type at
// index 0.
FileAnswer FileFor(const std::string& path, const StatementContext& context) {
    FileAnswer answer;
    answer.path = AbsolutePath(path, context);
    return answer;
}

// A delivered value of an effect parameter: a finite decimal number.
std::optional<double> Number(std::string_view text) {
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off first.
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5x" is refused although its beginning is a number.
    // std::from_chars also reads "inf" and "nan", which is why the result is tested for being
    // finite.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Accepts a whole decimal number and nothing after it: "16" gives 16, "16.0" stops at the point
// and gives nothing. A number beyond 32 bits is reported by std::from_chars as out of range and
// gives nothing too.
std::optional<int32_t> Integer(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The comparison with the end of the text is what refuses trailing characters; without it
    // "24bit" would count as 24.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A position as the Set Selection dialog takes it: a frame number, or a time with ":".
// The dialog reads anything; a statement says what it means or is refused.
std::string Position(const std::string& text) {
    // The colon decides which characters are allowed. "1:05.250" passes because it has one,
    // whereas "12.5" is refused: without a colon it would have to be a frame number, and those
    // have digits only. A minus sign is refused in both forms.
    const bool time = text.find(':') != std::string::npos;
    const bool wellFormed = !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= '0' && c <= '9') || (time && (c == ':' || c == '.'));
    });
    if (!wellFormed)
        throw UsageError("not a position: " + Quoted(text) +
                         " (a frame number, or a time such as 00:01:05.250)");
    // The text itself is returned, not a number: a time can be turned into frames only with the
    // sample rate of the document, which is not known while parsing.
    return text;
}

// Shared by "format", "save" and "do" with Set Out Format, so all three accept the same values.
// The signed results are checked against the allowed numbers before they are converted to
// unsigned.
UiPort::Format OutFormat(const std::string& bitsText, const std::string& channelsText) {
    const auto bits = Integer(bitsText);
    const auto channels = Integer(channelsText);
    if (!bits || (*bits != 8 && *bits != 16 && *bits != 24))
        throw UsageError("bits must be 8, 16 or 24, not " + Quoted(bitsText));
    if (!channels || (*channels != 1 && *channels != 2))
        throw UsageError("channels must be 1 or 2, not " + Quoted(channelsText));
    return {uint32_t(*bits), uint32_t(*channels)};
}

// The position in kEditModes is the answer to the mode dialog: "paste" gives 1, "mix" gives 2.
// Reordering that array would therefore change what existing scripts do.
int EditMode(const std::string& word) {
    const auto it = std::find(kEditModes.begin(), kEditModes.end(), Lowered(word));
    if (it == kEditModes.end())
        throw UsageError("not a mode: " + Quoted(word) +
                         " (paste, mix, real-mix, cross-fade, before, after or copy)");
    return int(it - kEditModes.begin());
}

// ParseDo and EffectCommand both ask this, so that a built-in command with an effect dialog takes
// parameter values however it is named.
bool IsBuiltInEffect(uint32_t id) {
    return std::find(kBuiltInEffectCommands.begin(), kBuiltInEffectCommands.end(), id) !=
           kBuiltInEffectCommands.end();
}

// The command of an effect row one of whose menu texts is `name`.
std::optional<uint32_t> EffectRowByMenuText(const std::string& name, const EffectTable& effects) {
    // A row can carry several menu texts and any of them names it. Rows are tried in table order,
    // so the first one wins if two share a text.
    for (const EffectRow& row : effects.EffectRows())
        for (const std::string& text : row.menuTexts)
            if (SameName(PlainMenuText(text), name)) return row.command;
    return std::nullopt;
}

// The command of an effect whose plug-in calls itself `name` (in either language). Only the
// plug-ins that exist are asked, and only when no menu text matched.
std::optional<uint32_t> EffectRowByDisplayName(const std::string& name,
                                               const StatementContext& context) {
    // Works on a copy, so taking the user interface away does not affect the services that other
    // code reaches through the context.
    Services quiet = context.services;
    quiet.ui = nullptr;  // a plug-in that does not start is simply not the one
    for (const EffectRow& row : context.effects.EffectRows()) {
        // Skips rows whose plug-in file is absent, so no attempt is made to load them.
        if (!PluginFileExists(quiet.folders, row.file)) continue;
        // The holder lives for one round of the loop. What is returned is the row's command
        // number, so nothing of the plug-in is needed afterwards.
        std::unique_ptr<EffectHolder> holder = LoadEffectPlugin(quiet, row.file);
        if (!holder) continue;
        FrameEffect& effect = holder->Effect();
        // An effect may have no name until it has described its parameters, so it is asked to do
        // so before the comparison.
        if (effect.name.empty()) effect.DescribeParams();
        // The first name is compared without regard to ASCII case, the Japanese one exactly. An
        // empty Japanese name is skipped so that it cannot match an empty argument.
        if (SameName(effect.name, name) ||
            (!effect.japaneseName.empty() && effect.japaneseName == name))
            return row.command;
    }
    return std::nullopt;
}

// The effect command named `name`: a plug-in row's menu text, one of the built-in commands
// with an effect dialog, or a plug-in's display name.
std::optional<uint32_t> EffectCommand(const std::string& name, const StatementContext& context) {
    // A positive number is taken as a command id and settles the matter: an id that is no effect
    // gives nothing instead of being tried as a name.
    if (auto id = Integer(name); id && *id > 0) {
        if (context.effects.IsEffectCommand(uint32_t(*id)) || IsBuiltInEffect(uint32_t(*id)))
            return uint32_t(*id);
        return std::nullopt;
    }
    // The lookups run from cheap to costly. Menu texts and the command table are in memory, while
    // display names require loading plug-ins, so that step comes last.
    if (auto id = EffectRowByMenuText(name, context.effects)) return id;
    if (const CommandInfo* info = FindCommandByName(name); info && IsBuiltInEffect(info->id))
        return info->id;
    return EffectRowByDisplayName(name, context);
}

// Prefers the first menu text, then the plug-in's file name for a row without a menu item. An id
// with no row, as a built-in command may be, gets its name from the command table.
std::string EffectName(uint32_t id, const EffectTable& effects) {
    if (const EffectRow* row = effects.FindRow(id); row && !row->menuTexts.empty())
        return PlainMenuText(row->menuTexts.front());
    if (const EffectRow* row = effects.FindRow(id)) return row->file;
    return PlainName(id);
}

// effect NAME [V0 V1 ...] [--selection-only]; for Real Mix the other wave comes first:
// "clipboard" or a file (which goes through Edit from Out File).
Statement ParseEffect(uint32_t id, const Words& args, const StatementContext& context) {
    // CommandStatement names the command from the command table; the name is then replaced by the
    // effect table's, in both places that hold it.
    Statement statement = CommandStatement(id);
    statement.name = EffectName(id, context.effects);
    statement.answers.commandName = statement.name;
    EffectAnswer answer;
    Words rest;
    for (const std::string& arg : args) {
        // The flag is recognised in any position, and taking it out first keeps it from being read
        // as a parameter value.
        if (arg == "--selection-only")
            answer.selectionOnly = true;
        else
            rest.push_back(arg);
    }
    size_t first = 0;
    if (id == cmdid::kRealMix) {
        if (rest.empty()) throw UsageError("usage: effect \"Real Mix\" clipboard|PATH [V0 V1 ...]");
        // The word "clipboard" keeps the plain Real Mix command. Anything else is a path: "effect
        // "Real Mix" b.wav 50" becomes Edit from Out File with b.wav as the file, Real Mix as the
        // mode and 50 as the first value. A file that is itself called clipboard can be given as
        // "./clipboard".
        if (!SameName(rest.front(), "clipboard")) {
            statement.command = cmdid::kEditFromOutFile;
            statement.answers.files.push_back(FileFor(rest.front(), context));
            statement.answers.choice = COrvandoDoc::kEditRealMix;
        }
        // Steps over the wave's name, so that the values start at the second word.
        first = 1;
    }
    // Values are stored by position, so the first number belongs to the first parameter. One in
    // the middle cannot be left out; only those at the end can.
    for (size_t i = first; i < rest.size(); ++i) {
        const auto value = Number(rest[i]);
        if (!value) throw UsageError("not a value: " + Quoted(rest[i]) + " (a number)");
        answer.values.push_back(*value);
    }
    // Checked here so that a surplus value is a usage error before anything runs.
    if (answer.values.size() > size_t(FrameEffect::kMaxParams))
        throw UsageError("an effect takes at most 10 values");
    statement.answers.effect = std::move(answer);
    return statement;
}

// The analysis row named by one of its menu texts or by its plug-in's file name.
std::optional<uint32_t> AnalysisCommand(const std::string& name, const EffectTable& effects) {
    // As in EffectCommand, a positive number is only ever an id: it is accepted if it belongs to
    // an analysis and is not tried as a name otherwise.
    if (auto id = Integer(name); id && *id > 0)
        return effects.IsAnalysisCommand(uint32_t(*id)) ? std::optional(uint32_t(*id))
                                                        : std::nullopt;
    for (const EffectRow& row : effects.AnalysisRows())
        for (const std::string& text : row.menuTexts)
            if (SameName(PlainMenuText(text), name)) return row.command;
    // Max.kan has no menu item: its file name is its only name.
    for (const EffectRow& row : effects.AnalysisRows()) {
        // "Max.kan" gives "Max", and the line below accepts either form. A file name without a
        // point is used whole, since rfind then returns npos and substr takes everything.
        const std::string stem = row.file.substr(0, row.file.rfind('.'));
        if (SameName(stem, name) || SameName(row.file, name)) return row.command;
    }
    return std::nullopt;
}

// Takes no values. Its messages are marked as results, which sends the information text to
// standard output, where a calling program can collect it apart from notes and errors.
Statement ParseAnalysis(uint32_t id, const EffectTable& effects) {
    Statement statement = CommandStatement(id);
    statement.name = EffectName(id, effects);
    statement.answers.commandName = statement.name;
    statement.answers.resultsToStdout = true;
    return statement;
}

// What the dialogs of a command ask for, in order, when `do` runs it.
enum class Arg { kPath, kMode, kBits, kChannels };
// One row of the table below: a command and the arguments it needs, in the order its dialogs ask.
// ParseDo depends on kChannels following directly after kBits, because it reads the two together.
struct DialogArgs {
    uint32_t command;
    std::vector<Arg> args;
};

// A command that is not listed takes no arguments. A command that opens a file or mode dialog has
// to be listed to receive an answer, since a dialog without one is cancelled. The table is built
// on the first call and shared by later ones.
const std::vector<DialogArgs>& CommandDialogArgs() {
    static const std::vector<DialogArgs> table = {
        {cmdid::kOpen, {Arg::kPath}},
        {cmdid::kSaveAs, {Arg::kPath}},
        {cmdid::kSaveAndClose, {Arg::kPath}},
        {cmdid::kCopyToFile, {Arg::kPath}},
        {cmdid::kCutToFile, {Arg::kPath}},
        {cmdid::kDivideByMark, {Arg::kPath}},
        {cmdid::kSeparateChannels, {Arg::kPath, Arg::kPath}},
        {cmdid::kEditFromOutFile, {Arg::kPath, Arg::kMode}},
        {cmdid::kSetOutFormat, {Arg::kBits, Arg::kChannels}},
    };
    return table;
}

// Builds the message from the same list that ParseDo checks against, so the two cannot disagree.
// For LR Separate Out the list holds two paths, and the text ends in "PATH PATH".
std::string ArgUsage(const std::string& name, const std::vector<Arg>& args) {
    std::string usage = "usage: do " + Quoted(name);
    for (Arg arg : args) {
        switch (arg) {
            case Arg::kPath:
                usage += " PATH";
                break;
            case Arg::kMode:
                usage += " MODE";
                break;
            case Arg::kBits:
                usage += " BITS";
                break;
            case Arg::kChannels:
                usage += " CHANNELS";
                break;
        }
    }
    return usage;
}

// The type of a saved file follows its extension: the dialog's second type is MP3.
FileAnswer SaveAnswer(const std::string& path, const StatementContext& context) {
    FileAnswer answer = FileFor(path, context);
    // The extension is compared in lower case, so "Song.MP3" gives index 1 as "song.mp3" does. Any
    // other extension, or none, gives index 0.
    answer.typeIndex =
        Lowered(std::filesystem::path(answer.path).extension().string()) == ".mp3" ? 1 : 0;
    return answer;
}

Statement ParseDo(const Words& args, const StatementContext& context) {
    if (args.empty()) throw UsageError("usage: do NAME [ARG ...]");
    const std::string& name = args.front();
    const Words rest(args.begin() + 1, args.end());
    // The command table is asked first, so a name found there is not looked up among the effects
    // and analyses.
    const CommandInfo* info = FindCommandByName(name);
    if (!info) {
        // The effect and analysis commands live in the effect table, not the command table.
        if (auto id = EffectCommand(name, context)) return ParseEffect(*id, rest, context);
        // Reached only when no effect matched, so an effect takes precedence over an analysis of
        // the same name.
        if (auto id = AnalysisCommand(name, context.effects)) {
            if (!rest.empty()) throw UsageError("usage: do " + Quoted(name));
            return ParseAnalysis(*id, context.effects);
        }
        throw UsageError("unknown command: " + Quoted(name));
    }
    const uint32_t id = info->id;
    // These are in the command table too, but they take parameter values instead of the fixed
    // arguments of CommandDialogArgs, so they leave before the count is checked.
    if (IsBuiltInEffect(id)) return ParseEffect(id, rest, context);

    Statement statement = CommandStatement(id);
    switch (id) {
        // View commands the batch program carries out itself, on the document's records.
        case cmdid::kSelectAll:
            // Assigning a fresh statement drops the command id, name and answers set above; the
            // name is filled in again after the switch.
            statement = OfKind(Kind::kSelectAll);
            break;
        case cmdid::kReleaseSelection:
            statement = OfKind(Kind::kSelectNone);
            break;
        case cmdid::kDeleteAllMarks:
            statement = OfKind(Kind::kMarkClear);
            break;
        case cmdid::kSelectionLock:
            statement = OfKind(Kind::kLock);
            // The menu command has no on or off of its own, so it flips the present state, unlike
            // the "lock on|off" statement, which sets it.
            statement.toggle = true;
            break;
        default:
            break;
    }
    // The kind changed only for the commands carried out on the records, and none of them takes an
    // argument.
    if (statement.kind != Kind::kCommand) {
        if (!rest.empty()) throw UsageError("usage: do " + Quoted(name));
        statement.name = PlainName(id);
        return statement;
    }

    const auto& table = CommandDialogArgs();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const DialogArgs& d) { return d.command == id; });
    // A command without a row gets an empty list, so the test below refuses any argument given to
    // it.
    const std::vector<Arg> wanted = it == table.end() ? std::vector<Arg>() : it->args;
    // The count must match exactly. This is also what keeps rest[i] and rest[i + 1] in the loop
    // below in range.
    if (rest.size() != wanted.size()) throw UsageError(ArgUsage(statement.name, wanted));
    for (size_t i = 0; i < wanted.size(); ++i) {
        switch (wanted[i]) {
            case Arg::kPath:
                // Only Save As derives the file type from the extension. The paths are queued in
                // the order given, so with LR Separate Out the first one answers the first file
                // dialog.
                statement.answers.files.push_back(id == cmdid::kSaveAs
                                                      ? SaveAnswer(rest[i], context)
                                                      : FileFor(rest[i], context));
                break;
            case Arg::kMode:
                statement.answers.choice = EditMode(rest[i]);
                break;
            case Arg::kBits:
                // Reads the channels from the next argument as well, because the format dialog is
                // answered once with both; the turn of kChannels then has nothing left to do.
                statement.answers.format = OutFormat(rest[i], rest[i + 1]);
                break;
            case Arg::kChannels:
                break;  // read with the bits
        }
    }
    return statement;
}

// The one-word forms are tested before the count, since the general form needs at least two
// arguments.
Statement ParseSelect(const Words& args) {
    if (args.size() == 1 && SameName(args[0], "all")) return OfKind(Kind::kSelectAll);
    if (args.size() == 1 && SameName(args[0], "none")) return OfKind(Kind::kSelectNone);
    ExpectCount(args, 2, 3, "select START END [left|both|right] | select all | select none");
    Statement statement = OfKind(Kind::kSelect);
    statement.name = PlainName(cmdid::kSetSelection);
    // Start and end are checked for their form only. Whether they lie in the wave or in the right
    // order depends on the document and cannot be told here.
    statement.start = Position(args[0]);
    statement.end = Position(args[1]);
    if (args.size() == 3) {
        // The numbers follow the order left, both, right, so "both" is 1 and not the last. Without
        // a third argument the statement keeps its default channel.
        const std::string channel = Lowered(args[2]);
        if (channel == "left")
            statement.channel = 0;
        else if (channel == "both")
            statement.channel = 1;
        else if (channel == "right")
            statement.channel = 2;
        else
            throw UsageError("not a channel: " + Quoted(args[2]) + " (left, both or right)");
    }
    return statement;
}

Statement ParseMp3(const Words& args) {
    ExpectCount(args, 2, 3, "mp3 MODE BITRATE [psy]");
    Statement statement = OfKind(Kind::kMp3);
    const std::string mode = Lowered(args[0]);
    const auto it = std::find_if(std::begin(kMp3Modes), std::end(kMp3Modes), [&](const Mp3Mode& m) {
        // Accepts the short word in any case, or the dialog's own item text, which is compared
        // exactly as it was typed.
        return m.word == mode || m.item == args[0];
    });
    if (it == std::end(kMp3Modes))
        throw UsageError("not an encode mode: " + Quoted(args[0]) +
                         " (mono, stereo, joint, mid-side or dual)");
    statement.mp3.mode = std::string(it->item);
    const auto bitrate = Integer(args[1]);
    // A negative number turns into a very large unsigned one here; that is not in the list, so it
    // is refused like any other wrong bitrate.
    if (!bitrate || std::find(std::begin(kMp3Bitrates), std::end(kMp3Bitrates),
                              uint32_t(*bitrate)) == std::end(kMp3Bitrates))
        throw UsageError("not a bitrate: " + Quoted(args[1]) +
                         " (32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320)");
    statement.mp3.bitrate = uint32_t(*bitrate);
    if (args.size() == 3) {
        // A third argument other than "psy" is an error, so that a misspelt word does not silently
        // leave the analysis off.
        if (!SameName(args[2], "psy")) throw UsageError("usage: mp3 MODE BITRATE [psy]");
        statement.mp3.psychoAcoustic = true;
    }
    return statement;
}

// The range is not checked here because it depends on the encoder, which is known only when a file
// is saved; only negative numbers and text that is not a number are refused.
Statement ParseEncode(const Words& args) {
    ExpectCount(args, 1, 1, "encode VALUE");
    const auto value = Integer(args[0]);
    if (!value || *value < 0)
        throw UsageError("not an encoder setting: " + Quoted(args[0]) + " (a number)");
    Statement statement = OfKind(Kind::kEncode);
    // The setting is matched as the text of a list entry, so the number is written out afresh:
    // "+5" and "05" both become "5".
    statement.encode = std::to_string(*value);
    return statement;
}

// Needs at least one word, because it reads the first one without a test; ParseLine skips empty
// lines for this reason. The keyword is matched in any case, while the arguments keep theirs, as
// paths need.
Statement Parse(const Words& words, const StatementContext& context) {
    const std::string keyword = Lowered(words.front());
    const Words args(words.begin() + 1, words.end());
    if (keyword == "open") {
        ExpectCount(args, 1, 1, "open PATH");
        Statement statement = CommandStatement(cmdid::kOpen);
        statement.answers.files.push_back(FileFor(args[0], context));
        return statement;
    }
    if (keyword == "new") {
        ExpectCount(args, 0, 0, "new");
        return CommandStatement(cmdid::kNew);
    }
    if (keyword == "select") return ParseSelect(args);
    if (keyword == "lock") {
        ExpectCount(args, 1, 1, "lock on|off");
        Statement statement = OfKind(Kind::kLock);
        // Only "on" sets the flag; "off" leaves it as OfKind created it, and any other word is an
        // error.
        if (SameName(args[0], "on"))
            statement.on = true;
        else if (!SameName(args[0], "off"))
            throw UsageError("usage: lock on|off");
        return statement;
    }
    if (keyword == "mark") {
        if (args.size() == 2 && SameName(args[0], "add")) {
            Statement statement = OfKind(Kind::kMarkAdd);
            statement.name = PlainName(cmdid::kAddMark);
            statement.start = Position(args[1]);
            return statement;
        }
        if (args.size() == 1 && SameName(args[0], "clear")) return OfKind(Kind::kMarkClear);
        throw UsageError("usage: mark add POS | mark clear");
    }
    if (keyword == "clipboard") {
        ExpectCount(args, 1, 1, "clipboard PATH");
        Statement statement = CommandStatement(cmdid::kEditFromOutFile);
        // This command opens two dialogs, one for the file and one for the mode, so both answers
        // are given. With the mode missing, the second dialog would count as cancelled.
        statement.answers.files.push_back(FileFor(args[0], context));
        statement.answers.choice = COrvandoDoc::kEditCopy;
        return statement;
    }
    if (keyword == "do") return ParseDo(args, context);
    if (keyword == "effect") {
        if (args.empty()) throw UsageError("usage: effect NAME [V0 V1 ...] [--selection-only]");
        const auto id = EffectCommand(args[0], context);
        if (!id) throw UsageError("unknown effect: " + Quoted(args[0]));
        // The effect's name is taken off, so ParseEffect sees values and flags only, just as it
        // does when ParseDo calls it.
        return ParseEffect(*id, Words(args.begin() + 1, args.end()), context);
    }
    if (keyword == "analyse" || keyword == "analyze") {
        ExpectCount(args, 1, 1, "analyse NAME");
        const auto id = AnalysisCommand(args[0], context.effects);
        if (!id) throw UsageError("unknown analysis: " + Quoted(args[0]));
        return ParseAnalysis(*id, context.effects);
    }
    if (keyword == "format") {
        ExpectCount(args, 2, 2, "format BITS CHANNELS");
        Statement statement = CommandStatement(cmdid::kSetOutFormat);
        statement.answers.format = OutFormat(args[0], args[1]);
        return statement;
    }
    if (keyword == "mp3") return ParseMp3(args);
    if (keyword == "encode") return ParseEncode(args);
    if (keyword == "save") {
        // One or three arguments are allowed but not two, which a range check could not express:
        // bits without channels would be half a format.
        if (args.size() != 1 && args.size() != 3)
            throw UsageError("usage: save PATH [BITS CHANNELS]");
        Statement statement = CommandStatement(cmdid::kSaveAs);
        FileAnswer answer = SaveAnswer(args[0], context);
        if (args.size() == 3) {
            const UiPort::Format format = OutFormat(args[1], args[2]);
            // The format goes into the file dialog's answer, so it belongs to this save. With a
            // path alone both fields stay empty and the dialog's presets hold.
            answer.bits = format.bits;
            answer.channels = format.channels;
        }
        statement.answers.files.push_back(answer);
        return statement;
    }
    if (keyword == "undo" || keyword == "redo") {
        ExpectCount(args, 0, 0, keyword == "undo" ? "undo" : "redo");
        return CommandStatement(keyword == "undo" ? cmdid::kUndo : cmdid::kRedo);
    }
    if (keyword == "info") {
        ExpectCount(args, 0, 0, "info");
        return OfKind(Kind::kInfo);
    }
    // Quotes the word as it was typed, not in lower case, so that it can be found in the script.
    throw UsageError("unknown statement: " + Quoted(words.front()));
}

}  // namespace

// Splits at blanks outside quotes. Quoted and plain parts that touch form one word: a"b c"d gives
// "ab cd". A line that is blank or only a comment gives no words.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // Needed beside the text itself, because an empty word and no word at all both leave the text
    // empty.
    bool inWord = false;  // a word has begun (an empty "" is a word too)
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            // A "#" starts a comment only where a word could begin, so "take#2.wav" stays whole.
            // Inside quotes it is an ordinary character as well.
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                // The end of the line is tested before the character is read. A quoted text
                // therefore cannot run on into the next line.
                if (i >= line.size()) throw UsageError("a quote is not closed");
                if (line[i] == '"') break;
                // A backslash is an escape only inside quotes and only before a quote or another
                // backslash; the step forward then skips it. Elsewhere it is kept, so "a\b" still
                // holds its backslash.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
        } else {
            inWord = true;
            word += c;
        }
    }
    // Stores the last word when the line ends without a blank after it.
    if (inWord) words.push_back(word);
    return words;
}

// Expects words that are not empty, and its errors carry no origin; ParseLine sees to both.
Statement ParseStatement(const std::vector<std::string>& words, const StatementContext& context) {
    return Parse(words, context);
}

void ParseLine(std::string_view line, const std::string& where, const StatementContext& context,
               std::vector<Statement>* statements) {
    try {
        const std::vector<std::string> words = SplitWords(line);
        // Blank lines and comments add no statement, and this also meets the need of Parse for a
        // first word.
        if (words.empty()) return;
        Statement statement = ParseStatement(words, context);
        statement.where = where;
        // Reached only after the whole line was understood, so a line that fails leaves the list
        // as it was.
        statements->push_back(std::move(statement));
    } catch (const UsageError& e) {
        // Puts the origin in front, as in "fades.txt:3: an empty path", so the message alone tells
        // which statement to correct.
        throw UsageError(where + ": " + e.what());
    }
}

// The first bad line ends the whole call with its exception, and the statements read up to then
// are discarded with it.
std::vector<Statement> ParseScript(std::string_view text, const std::string& origin,
                                   const StatementContext& context) {
    std::vector<Statement> statements;
    int number = 0;
    while (!text.empty()) {
        // Counts every line, including blank ones and comments, so the number agrees with what an
        // editor shows.
        ++number;
        const size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // Moves the view past the line break without copying the text. A break at the very end
        // leaves an empty view, so it does not count as a further line. The carriage return of a
        // Windows line ending stays in the line and is treated as a blank by SplitWords.
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
        ParseLine(line, origin + ":" + std::to_string(number), context, &statements);
    }
    return statements;
}

// Printed by --help after the options. The keywords, argument counts and lists of values are
// written out by hand, so a change to a parser above has to be repeated in this text.
std::string StatementHelp() {
    return R"(Statements, one per -e or per line of SCRIPT ("#" starts a comment; paths and texts
may be double-quoted). Each one returns when the jobs it started have ended.

  open PATH                    File > Open (MP3, FLAC, Ogg Vorbis, Opus and AIFF through
                               the file-format plug-ins)
  new                          File > New
  select START END [left|both|right]
                               the selection; positions are frame numbers or times
                               (hh:mm:ss.mmm, as the Set Selection dialog reads them);
                               END is exclusive
  select all | select none     Select All | Release Selection
  lock on|off                  Selection Lock
  mark add POS | mark clear    add a mark | delete all marks
  clipboard PATH               Edit from Out File > Copy: PATH becomes the clipboard wave
  do NAME [ARG ...]            the command whose menu text (without "&", "..." and the key)
                               or id is NAME: do "Fade In", do delete, do 32829. ARGs answer
                               its dialogs: the path of Copy to File, Cut to File, Divide to
                               File by Mark, Save & Close, Open and Save As; two paths for
                               LR Separate Out; a path and a mode for Edit from Out File
                               (paste, mix, real-mix, cross-fade, before, after, copy)
  effect NAME [V0 V1 ...] [--selection-only]
                               an effect by its menu text or display name, or a built-in
                               dialog: "Auto Maximize", "Sample Rate Convert", "Both Ends
                               Silence Delete", "Both Ends Silence Insert", "Real Fade",
                               "Real Mix" clipboard|PATH. Values are the parameters'
                               delivered values in order, handed over exactly; missing
                               ones keep the knobs' remembered values
  analyse NAME                 an analysis ("Average", "Range Average", "Average for Auto
                               Maximize", Max); prints its result
  format BITS CHANNELS         Set Out Format (8, 16 or 24; 1 or 2)
  mp3 MODE BITRATE [psy]       the MP3 encoder's settings for later saves: MODE mono,
                               stereo, joint, mid-side or dual; BITRATE 32 ... 320; psy for
                               psycho-acoustic analysis (default: joint 128, off)
  encode VALUE                 the other encoders' setting for later saves: FLAC's
                               compression level 0 ... 8 (default 5), Ogg Vorbis's quality
                               0 ... 10 (default 4), Opus's bitrate per channel in kbit/s:
                               6, 12, 16, 24, 32, 48, 64, 96, 128, 160, 192 or 256
                               (default 64)
  save PATH [BITS CHANNELS]    Save As; the type follows PATH's extension (.wav, .mp3,
                               .flac, .ogg, .oga, .opus, .aif, .aiff)
  undo | redo                  Undo | Redo
  info                         prints length=N rate=N bits=N channels=N version=N top=N
                               modified=0|1

Message boxes print "error: TEXT" (stop icon; the program then ends with status 1) or
"note: TEXT" on standard error. A command that is not available now is an error. Questions
get the answer that loses nothing. Usage errors end with status 2 before anything runs.
)";
}

}  // namespace orvando::cli
