// orvando-cli: the batch editor. Runs statements on one document, each a command of the
// editor with its dialogs answered from the statement.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/orvando_doc.h"
#include "core/platform/folders.h"
#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/services.h"
#include "programs/orvando-cli/batch_runner.h"
#include "programs/orvando-cli/batch_ui.h"
#include "programs/orvando-cli/statements.h"

namespace {

using namespace orvando;
using namespace orvando::cli;

// A statement failed or an exception reached main; earlier statements may already have taken
// effect.
constexpr int kFailed = 1;
// The command line or a statement could not be read, and no statement has run.
constexpr int kUsage = 2;
constexpr const char* kUsageLine =
    "usage: orvando-cli [--home DIR] [--lang en|ja] [-e STATEMENT]... [SCRIPT]\n";

constexpr const char* kOptionsHelp = R"(
  --home DIR      where Orvando.ini, Temp/ and Cache/ are (default: $ORVANDO_HOME, or the
                  program folder when it is writable, or ~/.local/share/orvando)
  --lang en|ja    the language of effect and analysis texts, written to the settings as
                  every start of the editor does (default en)
  -e STATEMENT    a statement; several run in order, before those of SCRIPT
  SCRIPT          a file of statements, one a line; - reads standard input
  --              ends the options: what follows is SCRIPT, even if it starts with -
  -h, --help      print this text and end

)";

struct Options {
    std::string home;
    std::string language = "en";  // as every start of the editor, English unless asked
    std::vector<std::string> expressions;
    std::string script;  // "-": standard input
    bool help = false;
};

// A usage error of the command line itself.
struct BadOption {
    // Not derived from std::exception, so Main has to catch it itself; the handler in main would
    // not.
    std::string text;
};

// A repeated --home or --lang replaces the earlier one, -e values add up in order, and a second
// SCRIPT is refused.
Options ParseOptions(int argc, char** argv) {
    Options options;
    bool optionsEnd = false;
    // Takes `i` by reference, so the loop skips the word used as the value. That word is taken
    // whatever it looks like: "--home -e" names a folder "-e".
    auto value = [&](int& i, const std::string& option) {
        if (i + 1 >= argc) throw BadOption{option + " needs a value"};
        return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && arg == "--") {
            // From here on each word is a script name, so "-- -e" reads a file called "-e".
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            options.help = true;
        } else if (!optionsEnd && (arg == "--home" || arg.starts_with("--home="))) {
            // Both "--home=" and "--lang=" are 7 characters long, so substr(7) is what follows the
            // equals sign.
            options.home = arg == "--home" ? value(i, arg) : arg.substr(7);
            // An empty string already means that no folder was given, so it cannot also be a
            // value.
            if (options.home.empty()) throw BadOption{"--home needs a folder"};
        } else if (!optionsEnd && (arg == "--lang" || arg.starts_with("--lang="))) {
            options.language = arg == "--lang" ? value(i, arg) : arg.substr(7);
            if (options.language != "en" && options.language != "ja")
                throw BadOption{"--lang takes en or ja, not \"" + options.language + "\""};
        } else if (!optionsEnd && arg == "-e") {
            options.expressions.push_back(value(i, arg));
        } else if (!optionsEnd && arg.size() > 1 && arg.front() == '-') {
            throw BadOption{"unknown option " + arg};
        } else if (options.script.empty()) {
            // A lone "-" arrives here because the unknown-option test wants more than one
            // character; ReadScript takes it as standard input.
            options.script = arg;
        } else {
            throw BadOption{"one SCRIPT only (\"" + options.script + "\" and \"" + arg + "\")"};
        }
    }
    return options;
}

bool ReadScript(const std::string& path, std::string* text, std::string* error) {
    if (path == "-") {
        *text = std::string(std::istreambuf_iterator<char>(std::cin), {});
        return true;
    }
    // Binary keeps the bytes as they are; a carriage return left at a line's end counts as a blank
    // in SplitWords.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

// Returns the exit status, so that a caller can report and leave in one statement.
int Usage(const std::string& text) {
    std::fprintf(stderr, "orvando-cli: %s\n%s(orvando-cli --help lists the statements)\n",
                 text.c_str(), kUsageLine);
    return kUsage;
}

// Reads every statement, then runs them on a document of their own.
int RunStatements(const Options& options, const std::string& scriptText, const Folders& folders,
                  Profile& profile) {
    QueuePoster poster;
    BatchUi ui(stdout, stderr, ::isatty(STDERR_FILENO) == 1);
    const Services services{folders, &profile, &poster, &ui};

    COrvandoDoc doc(services);
    BatchRunner runner(doc, ui, poster);
    ui.Attach(&poster, [&runner](const PostedCommand& post) { runner.Deliver(post); });
    profile.WriteInt("Kfx", "Language", options.language == "ja" ? 1 : 0);

    // Every statement is read before the first runs, so that a typo on the last line does
    // not leave the work half done.
    std::error_code ec;
    const StatementContext context{doc.Effects(), services,
                                   std::filesystem::current_path(ec).string()};
    std::vector<Statement> statements;
    try {
        int number = 0;
        for (const std::string& expression : options.expressions)
            ParseLine(expression, "-e " + std::to_string(++number), context, &statements);
        if (!options.script.empty()) {
            const std::string origin = options.script == "-" ? "stdin" : options.script;
            for (Statement& statement : ParseScript(scriptText, origin, context))
                statements.push_back(std::move(statement));
        }
    } catch (const UsageError& e) {
        return Usage(e.what());
    }

    bool ok = true;
    for (const Statement& statement : statements)
        if (!(ok = runner.Run(statement))) break;
    // An unchanged wave keeps its peak cache as the editor keeps it before New, Open and
    // Exit, so that the next run on the file need not scan it again.
    if (!doc.IsModified()) doc.Files().SaveModified();
    return ok ? 0 : kFailed;
}

int Main(int argc, char** argv) {
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const BadOption& bad) {
        return Usage(bad.text);
    }
    if (options.help) {
        std::fputs(kUsageLine, stdout);
        std::fputs(kOptionsHelp, stdout);
        std::fputs(StatementHelp().c_str(), stdout);
        return 0;
    }
    if (options.expressions.empty() && options.script.empty())
        return Usage("nothing to do: give -e STATEMENT or a SCRIPT");

    std::string scriptText;
    if (!options.script.empty()) {
        std::string error;
        if (!ReadScript(options.script, &scriptText, &error))
            return Usage("cannot read " + options.script + ": " + error);
    }

    // The program folder is the executable's, whatever the current folder; the home folder
    // is --home, $ORVANDO_HOME or the usual places.
    const Folders folders = Folders::Resolve(options.home);
    Profile profile(folders.IniPath());
    // The settings file is written once, after the document is gone (it writes the recent
    // lists as it ends), and only when a setting changed.
    profile.HoldWrites();
    int status = RunStatements(options, scriptText, folders, profile);
    if (!profile.Flush()) {
        std::fprintf(stderr, "orvando-cli: cannot write the settings file %s\n",
                     profile.GetPath().c_str());
        if (status == 0) status = kFailed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return kFailed;
    }
}
