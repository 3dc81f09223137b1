#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "programs/orvando-cli/batch_ui.h"

namespace orvando {
class EffectTable;
struct Services;
}  // namespace orvando

namespace orvando::cli {

// A statement that cannot be run as written; the program ends with status 2 before it runs
// anything.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& text) : std::runtime_error(text) {}
};

// A line split into words: blanks separate them, double quotes keep blanks and "#" inside a
// word (\" and \\ stand for " and \ there), and a "#" that starts a word starts a comment.
std::vector<std::string> SplitWords(std::string_view line);

// One statement, ready to run.
struct Statement {
    enum class Kind {
        kCommand,  // a document command with the answers to its dialogs
        kSelect,   // the selection from typed positions
        kSelectAll,
        kSelectNone,  // Release Selection
        kLock,
        kMarkAdd,
        kMarkClear,
        kMp3,
        kEncode,
        kInfo,
    };
    Kind kind = Kind::kCommand;
    std::string where;  // "script:3" or "-e 2", for messages

    uint32_t command = 0;
    std::string name;  // the command's plain menu text ("Fade In")
    Answers answers;

    std::string start, end;  // kSelect (start, end) and kMarkAdd (start): positions as typed
    int32_t channel = -1;    // kSelect: 0 left, 1 both, 2 right; -1 keeps the channel
    bool on = false;         // kLock: the lock's new state
    bool toggle = false;     // kLock: the other state instead (the menu command)
    Mp3Answer mp3;           // kMp3
    std::string encode;      // kEncode: the entry to pick in the other encoders' dialogs
};

// What statements are read against: the document's effect table (effect and analysis
// names), the program folder (effect display names) and the folder relative paths start in.
struct StatementContext {
    const EffectTable& effects;
    const Services& services;
    std::string currentFolder;
};

// The statement of `words` (not empty). Raises UsageError.
Statement ParseStatement(const std::vector<std::string>& words, const StatementContext& context);

// One line's statement (nothing for an empty line or a comment) added to *statements, its
// place set to `where`; a usage error carries `where` in front of its text.
void ParseLine(std::string_view line, const std::string& where, const StatementContext& context,
               std::vector<Statement>* statements);

// The statements a script's text holds, one per line; blank and comment lines hold none.
// `origin` names the script in messages. Raises UsageError naming the line.
std::vector<Statement> ParseScript(std::string_view text, const std::string& origin,
                                   const StatementContext& context);

// The --help text: the statements and what they do.
std::string StatementHelp();

}  // namespace orvando::cli
