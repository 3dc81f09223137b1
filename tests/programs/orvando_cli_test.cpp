// The batch editor as users run it: the built program with its real plug-ins, a home folder
// of the test's own, statements from -e and from script files, and the files it writes.

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/file_system.h"
#include "core/platform/profile.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {
namespace {

struct CliRun {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Starts `program` in `folder` (so relative paths in statements are taken from there) with
// standard output and error in files, or standard error on `errFd` when given.
pid_t Start(const std::string& program, const std::string& folder,
            const std::vector<std::string>& args, int errFd) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: only async-signal-safe calls from here on.
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open((folder + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err =
        errFd >= 0 ? errFd : open((folder + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct BatchTest : ::testing::Test {
    TempDir dir;
    // The built program, its plug-ins beside it; a test may run a copy in a folder of its own.
    std::string program = BuiltFile("orvando-cli");

    std::string Home() const { return dir / "home"; }

    // The program with --home in the test's folder and these arguments.
    CliRun Cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", Home()});
        return RawCli(args);
    }
    CliRun RawCli(const std::vector<std::string>& args) {
        CliRun run;
        run.status = Wait(Start(program, dir.Path(), args, -1));
        run.out = ReadAll(dir.Path() + ".out");
        run.err = ReadAll(dir.Path() + ".err");
        return run;
    }
    // One -e per statement.
    CliRun Statements(const std::vector<std::string>& statements) {
        std::vector<std::string> args;
        for (const std::string& s : statements) {
            args.push_back("-e");
            args.push_back(s);
        }
        return Cli(args);
    }

    std::string Staircase(uint32_t frames, const std::string& name = "take.wav") {
        WriteStaircase(dir / name, frames);
        return dir / name;
    }

    static std::string Info(uint32_t length, int version, int top, bool modified,
                            uint32_t bits = 16, uint32_t channels = 2) {
        return "length=" + std::to_string(length) + " rate=44100 bits=" + std::to_string(bits) +
               " channels=" + std::to_string(channels) + " version=" + std::to_string(version) +
               " top=" + std::to_string(top) + " modified=" + (modified ? "1" : "0") + "\n";
    }

    static std::vector<int16_t> Lefts(const std::string& path) {
        const std::vector<int16_t> samples = ReadWave16(path);
        std::vector<int16_t> lefts;
        for (size_t i = 0; i < samples.size(); i += 2)
            lefts.push_back(samples[i]);
        return lefts;
    }
    static std::vector<int16_t> Stairs(uint32_t from, uint32_t to) {
        std::vector<int16_t> lefts;
        for (uint32_t i = from; i < to; ++i)
            lefts.push_back(StairLeft(i));
        return lefts;
    }
    static std::vector<int16_t> Concat(std::vector<int16_t> a, const std::vector<int16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    static uint32_t FramesIn(const std::string& path) {
        const std::string bytes = ReadAll(path);
        return bytes.size() < 44 ? 0 : uint32_t(bytes.size() - 44) / 4;
    }
};

TEST_F(BatchTest, InfoDescribesTheOpenedWave) {
    Staircase(1000);
    const CliRun run = Statements({"open take.wav", "info"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(1000, 0, 0, false));
    EXPECT_EQ(run.err, "");
}

TEST_F(BatchTest, AnUnchangedWaveKeepsItsPeakCacheForTheNextRun) {
    Staircase(1000);
    const CliRun run = Statements({"open take.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ListFiles(Home() + "/Cache").size(), 1u);
}

TEST_F(BatchTest, DeleteUndoAndRedoSwitchVersions) {
    Staircase(1000);
    const CliRun run = Statements(
        {"open take.wav", "select 100 300", "do delete", "info", "undo", "info", "redo", "info"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Back at the opened file there is nothing to save.
    EXPECT_EQ(run.out, Info(800, 1, 1, true) + Info(1000, 0, 1, false) + Info(800, 1, 1, true));
}

// With File/UndoDepth 3 in the home's settings, Undo takes back three of four edits, Redo
// gives them again, and a fourth Undo is not available.
TEST_F(BatchTest, UndoAndRedoWalkAsManyStepsAsTheUndoDepth) {
    Staircase(1000);
    std::filesystem::create_directories(Home());
    ASSERT_TRUE(Profile(Home() + "/Orvando.ini").WriteInt("File", "UndoDepth", 3));
    std::vector<std::string> statements = {"open take.wav"};
    for (int i = 0; i < 4; ++i)
        statements.insert(statements.end(), {"select 0 100", "do delete"});
    for (const char* step : {"undo", "undo", "undo", "info", "redo", "redo", "redo", "info", "undo",
                             "undo", "undo", "undo", "info"})
        statements.push_back(step);
    const CliRun run = Statements(statements);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Info(900, 1, 4, true) + Info(600, 4, 4, true));
    EXPECT_EQ(run.err, "error: command not available: Undo\n");
}

TEST_F(BatchTest, SaveWritesTheEditedWaveAndLeavesTheSourceAlone) {
    const std::string source = Staircase(1000);
    const std::string original = ReadAll(source);
    // 1 ms at 44.1 kHz is frame 44; the end beyond the wave is its length.
    const CliRun run = Statements({"open take.wav", "select 00:00:00.001 300", "do Delete",
                                   "save out/edited.wav", "save out/small.wav 8 1", "info"});
    // The folder does not exist: the first save fails and nothing after it runs.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("error: "), std::string::npos);
    EXPECT_EQ(run.out, "");

    std::filesystem::create_directory(dir / "out");
    const CliRun saved = Statements({"open take.wav", "select 00:00:00.001 300", "do Delete",
                                     "save out/edited.wav", "save out/small.wav 8 1", "info"});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, Info(744, 1, 1, false));
    EXPECT_EQ(Lefts(dir / "out/edited.wav"), Concat(Stairs(0, 44), Stairs(300, 1000)));
    const std::string small = ReadAll(dir / "out/small.wav");
    ASSERT_GE(small.size(), 44u);
    EXPECT_EQ(Le16(small, 22), 1);  // channels
    EXPECT_EQ(Le16(small, 34), 8);  // bits
    EXPECT_EQ(small.size(), 44u + 744u);
    EXPECT_EQ(ReadAll(source), original);
}

// New, and Save & Close (which ends in New), start a new history: nothing to undo.
TEST_F(BatchTest, NewAfterAnEditStartsANewHistory) {
    for (const char* closing : {"save saved.wav\nnew", "do \"Save & Close\" closed.wav"}) {
        Staircase(1000);
        WriteAll(dir / "script", std::string("open take.wav\nselect 0 100\ndo delete\n") + closing +
                                     "\ninfo\nundo\n");
        const CliRun run = Cli({"script"});
        EXPECT_EQ(run.out, "length=0 rate=0 bits=16 channels=2 version=0 top=0 modified=0\n")
            << closing;
        EXPECT_EQ(run.err, "error: command not available: Undo\n") << closing;
    }
}

// Two programs at once on one home, as the editor and a batch run share the default one:
// each edits in working files of its own, so both succeed every time.
TEST_F(BatchTest, TwoProgramsOnOneHomeAtOnceBothSucceed) {
    const std::string source = Staircase(1000);
    const std::string original = ReadAll(source);
    const std::vector<std::string> programs = {dir / "a/", dir / "b/"};
    std::vector<std::vector<std::string>> args;
    for (size_t p = 0; p < programs.size(); ++p) {
        std::filesystem::create_directories(programs[p]);
        args.push_back({"--home", Home(), "-e", "open ../take.wav"});
        // Program p removes 100 × (p + 1) frames three times.
        for (int edit = 0; edit < 3; ++edit)
            args[p].insert(args[p].end(),
                           {"-e", "select 0 " + std::to_string(100 * (p + 1)), "-e", "do delete"});
        args[p].insert(args[p].end(), {"-e", "save out.wav"});
    }
    for (int round = 0; round < 10; ++round) {
        std::vector<pid_t> pids;
        for (size_t p = 0; p < programs.size(); ++p)
            pids.push_back(Start(program, programs[p], args[p], -1));
        for (size_t p = 0; p < programs.size(); ++p) {
            EXPECT_EQ(Wait(pids[p]), 0)
                << "round " << round << ": " << ReadAll(programs[p] + ".err");
            EXPECT_EQ(Lefts(programs[p] + "out.wav"), Stairs(300 * (p + 1), 1000))
                << "round " << round;
        }
    }
    EXPECT_EQ(ReadAll(source), original);
    // Both ended and took their working files with them.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(Home() + "/Temp"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(BatchTest, ADisabledCommandEndsTheRunWithStatusOne) {
    Staircase(1000);
    const CliRun run = Statements({"open take.wav", "do cut", "info"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: command not available: Cut\n");
    EXPECT_EQ(run.out, "");  // info did not run
}

TEST_F(BatchTest, ABrokenFileIsAnError) {
    WriteAll(dir / "broken.wav", "RIFF\x10\0\0\0WAVEjunk" + std::string(20, 'x'));
    const CliRun run = Statements({"open broken.wav", "info"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("error: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

// What is wrong is said of the path given, in English whatever the language of the effects.
TEST_F(BatchTest, OpeningWhatIsNoWaveSaysWhatIsWrongWithIt) {
    WriteAll(dir / "garbage.mp3", std::string(4000, 'x'));
    const struct {
        const char* path;
        std::string error;
    } cases[] = {
        {"missing.wav", "The file \"" + dir / "missing.wav" + "\" does not exist."},
        {"garbage.mp3", "Loading error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CliRun run = Cli({"--lang", "en", "-e", std::string("open ") + c.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "error: " + c.error + "\n");
    }
}

// A plug-in in Kfx/ that does not start (no library at all, or one without the effect
// exports) is a failure: it is told, the run ends with status 1 and nothing after it runs.
// The same holds for the filter plug-in that Sample Rate Convert needs.
TEST_F(BatchTest, APluginThatDoesNotStartEndsTheRunWithStatusOne) {
    const std::string folder = dir / "program/";
    std::filesystem::create_directories(folder + "Kfx");
    std::filesystem::copy_file(program, folder + "orvando-cli");
    program = folder + "orvando-cli";
    WriteAll(folder + "Kfx/Broken.kfx", "not a shared library\n");
    std::filesystem::copy_file(BuiltFile("Kan/Max.kan"), folder + "Kfx/Exportless.kfx");
    std::filesystem::copy_file(BuiltFile("Kan/Max.kan"), folder + "Kfx/fx17.kfx");
    Staircase(1000);
    for (const char* effect :
         {"effect Broken", "effect Exportless", "effect \"Sample Rate Convert\" 22050"}) {
        const CliRun run = Statements({"open take.wav", effect, "info", "save out.wav"});
        EXPECT_EQ(run.status, 1) << effect;
        EXPECT_EQ(run.err, "error: Cannot start plugin.\n") << effect;
        EXPECT_EQ(run.out, "") << effect;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.wav")) << effect;
    }
}

// Every statement is read before the first runs: a bad one anywhere ends the program with
// status 2 and nothing done.
// The other formats open and save as MP3 does; encode answers their settings dialogs.
TEST_F(BatchTest, OpenAndSaveTakeTheFormatsOfTheFileFormatPlugins) {
    Staircase(1000);
    const CliRun run =
        Statements({"open take.wav", "select 0 100", "do delete", "encode 8", "save take.flac",
                    "save take.aif", "open take.flac", "info", "open take.aif", "info"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Info(900, 0, 0, false) + Info(900, 0, 0, false));
    EXPECT_EQ(ReadAll(dir / "take.flac").substr(0, 4), "fLaC");
    EXPECT_EQ(ReadAll(dir / "take.aif").substr(8, 4), "AIFF");

    // Each encoder's dialog must offer the value asked for; the mp3 statement is not theirs.
    const struct {
        std::vector<std::string> statements;
        std::string error;
    } failures[] = {
        {{"open take.wav", "encode 9", "save out.flac"},
         "error: \"FLAC Settings\" offers no \"9\"\n"},
        {{"open take.wav", "save out.opus"},
         "error: Opus holds 8000, 12000, 16000, 24000 or 48000 Hz only, and this wave is 44100 "
         "Hz: convert its rate first (Sample Rate Convert), then save it as Opus.\n"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.statements.back());
        const CliRun failed = Statements(f.statements);
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err, f.error);
    }
    const CliRun mp3First = Statements({"open take.wav", "mp3 stereo 320", "save out.ogg"});
    EXPECT_EQ(mp3First.status, 0) << mp3First.err;
    EXPECT_EQ(ReadAll(dir / "out.ogg").substr(0, 4), "OggS");
}

TEST_F(BatchTest, UsageErrorsEndWithStatusTwoBeforeAnythingRuns) {
    Staircase(1000);
    const struct {
        const char* statement;
        const char* says;
    } cases[] = {
        {"frobnicate", "unknown statement: \"frobnicate\""},
        {"open", "usage: open PATH"},
        {"open \"take.wav", "a quote is not closed"},
        {"select 10", "usage: select"},
        {"select 10 2x", "not a position: \"2x\""},
        {"select 0 10 middle", "not a channel"},
        {"lock maybe", "usage: lock on|off"},
        {"do", "usage: do NAME"},
        {"do nosuchcommand", "unknown command: \"nosuchcommand\""},
        {"do delete now", "usage: do \"Delete\""},
        {"do \"copy to file\"", "usage: do \"Copy to File\" PATH"},
        {"do \"edit from out file\" take.wav sideways", "not a mode: \"sideways\""},
        {"effect \"no such effect\"", "unknown effect"},
        {"effect \"Lpf Hpf\" 1 loud", "not a value: \"loud\""},
        {"effect \"Real Mix\"", "usage: effect \"Real Mix\" clipboard|PATH"},
        {"analyse nothing", "unknown analysis"},
        {"format 12 2", "bits must be 8, 16 or 24"},
        {"format 16 3", "channels must be 1 or 2"},
        {"mp3 quad 128", "not an encode mode"},
        {"mp3 joint 129", "not a bitrate"},
        {"encode loud", "not an encoder setting: \"loud\""},
        {"encode 5 6", "usage: encode VALUE"},
        {"save out.wav 16", "usage: save PATH [BITS CHANNELS]"},
        {"undo twice", "usage: undo"},
    };
    for (const auto& c : cases) {
        const CliRun run = Statements({"open take.wav", "info", c.statement});
        EXPECT_EQ(run.status, 2) << c.statement;
        EXPECT_EQ(run.out, "") << c.statement;
        EXPECT_NE(run.err.find(std::string("-e 3: ") + c.says), std::string::npos)
            << c.statement << ": " << run.err;
    }
}

TEST_F(BatchTest, CommandLineErrorsEndWithStatusTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},                              // nothing to do
             {"--frobnicate", "-e", "info"},  // unknown option
             {"--lang", "fr", "-e", "info"},  // unknown language
             {"-e"},                          // -e without its statement
             {"missing-script.txt"},          // a script that cannot be read
             {"a.txt", "b.txt"},              // two scripts
         }) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args.front());
        EXPECT_NE(run.err.find("usage: orvando-cli"), std::string::npos) << run.err;
    }
    const CliRun help = RawCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* statement : {"open PATH", "select START END", "clipboard PATH", "do NAME",
                                  "effect NAME", "analyse NAME", "format BITS CHANNELS",
                                  "mp3 MODE BITRATE", "encode VALUE", "save PATH", "undo", "info"})
        EXPECT_NE(help.out.find(statement), std::string::npos) << statement;
}

// A script whose name starts with "-" is read after "--", as --help and the manual say.
TEST_F(BatchTest, DoubleDashEndsTheOptions) {
    Staircase(1000);
    WriteAll(dir / "-edit.txt", "open take.wav\ninfo\n");
    const CliRun unknown = Cli({"-edit.txt"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option -edit.txt"), std::string::npos) << unknown.err;
    const CliRun run = Cli({"--", "-edit.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(1000, 0, 0, false));
}

TEST_F(BatchTest, ScriptsTakeQuotesAndComments) {
    Staircase(1000, "my #1 take.wav");
    WriteAll(dir / "edit.txt",
             "# a whole line of comment\n"
             "\n"
             "open \"my #1 take.wav\"   # the take, with a blank and a # in its name\n"
             "select \"0\" 100\r\n"  // a line from a Windows editor
             "   do   \"Delete\"#not a comment: the word goes on\n");
    const CliRun bad = Cli({"edit.txt"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("edit.txt:5: unknown command: \"Delete#not\""), std::string::npos)
        << bad.err;

    WriteAll(dir / "edit.txt",
             "# a whole line of comment\n"
             "\n"
             "open \"my #1 take.wav\"   # the take, with a blank and a # in its name\n"
             "select \"0\" 100\r\n"
             "   do   \"Delete\" # gone\n"
             "info\n");
    // -e statements run first, then the script's lines.
    const CliRun run = Cli({"-e", "info", "edit.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "length=0 rate=0 bits=16 channels=2 version=0 top=0 modified=0\n" +
                           Info(900, 1, 1, true));
}

TEST_F(BatchTest, ClipboardThenPasteInsertsTheFile) {
    Staircase(1000);
    std::vector<int16_t> clip;
    for (int16_t i = 0; i < 200; ++i) {
        clip.push_back(int16_t(-1000 - i));
        clip.push_back(int16_t(1000 + i));
    }
    WriteWave16(dir / "clip.wav", 2, 44100, clip);
    const CliRun run = Statements({"open take.wav", "clipboard clip.wav", "select 500 500",
                                   "do paste", "info", "save pasted.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(1200, 1, 1, true));
    std::vector<int16_t> clipLefts;
    for (size_t i = 0; i < clip.size(); i += 2)
        clipLefts.push_back(clip[i]);
    EXPECT_EQ(Lefts(dir / "pasted.wav"),
              Concat(Concat(Stairs(0, 500), clipLefts), Stairs(500, 1000)));
}

TEST_F(BatchTest, SelectionTakesTheSetSelectionDialogsRules) {
    Staircase(1000);
    // The end beyond the wave becomes its length; reversed positions are swapped; 10 ms are
    // 441 frames.
    CliRun run = Statements({"open take.wav", "select 5000 00:00:00.010", "do delete", "info"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(441, 1, 1, true));

    // A locked selection stays as it was.
    run = Statements({"open take.wav", "select 0 100", "lock on", "select 200 300", "select none",
                      "do delete", "info"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(900, 1, 1, true));
    EXPECT_NE(run.err.find("note: the selection is locked"), std::string::npos) << run.err;

    // Select None empties the selection, so Delete is not available.
    run = Statements({"open take.wav", "select all", "select none", "do delete"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: command not available: Delete\n");

    // Without a wave there is nothing to select in.
    run = Statements({"select 0 10"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: command not available: Set Selection\n");
}

TEST_F(BatchTest, DoAnswersTheDialogsOfTheCommand) {
    Staircase(1000);
    // Divide to File by Mark: one file per part between the marks (10 ms = frame 441).
    CliRun run = Statements({"open take.wav", "mark add 250", "mark add 00:00:00.010",
                             "do \"divide to file by mark\" part.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FramesIn(dir / "part00.wav"), 250u);
    EXPECT_EQ(FramesIn(dir / "part01.wav"), 191u);
    EXPECT_EQ(FramesIn(dir / "part02.wav"), 559u);

    // By id, with the path of Copy to File; and LR Separate Out with its two paths.
    run = Statements({"open take.wav", "select 10 20", "do 32950 ten.wav",
                      "do \"LR Separate Out\" left.wav right.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Lefts(dir / "ten.wav"), Stairs(10, 20));
    // Mono files: 2 bytes a frame.
    EXPECT_EQ(ReadAll(dir / "left.wav").size(), 44u + 2000u);
    EXPECT_EQ(ReadAll(dir / "right.wav").size(), 44u + 2000u);

    // Edit from Out File with its mode; a mode the dialog greys out is an error.
    run = Statements({"open take.wav", "do \"edit from out file\" take.wav after", "info",
                      "do \"edit from out file\" take.wav cross-fade", "info"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, Info(2000, 1, 1, true));
    EXPECT_EQ(run.err, "error: the mode \"Cross Fade\" is not available here\n");
}

TEST_F(BatchTest, FormatSetsTheOutputFormat) {
    Staircase(1000);
    const CliRun run = Statements({"open take.wav", "format 24 1", "info"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(1000, 0, 0, false, 24, 1));
}

TEST_F(BatchTest, AnalysisResultsGoToStandardOutput) {
    Staircase(1000);
    const CliRun run =
        Cli({"--lang", "en", "-e", "open take.wav", "-e", "analyse average", "-e", "analyse max"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Average", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nMax"), std::string::npos) << run.out;
}

// `do` takes an analysis or effect row by its id as well as by its name, as its help says.
TEST_F(BatchTest, DoTakesTheEffectTablesRowsByTheirIds) {
    Staircase(1000);
    const CliRun byName = Cli({"--lang", "en", "-e", "open take.wav", "-e", "do Max"});
    const CliRun byId = Cli({"--lang", "en", "-e", "open take.wav", "-e", "do 32974"});
    EXPECT_EQ(byId.status, 0) << byId.err;
    EXPECT_EQ(byId.err, "");
    EXPECT_EQ(byId.out, byName.out);
    EXPECT_EQ(byId.out.rfind("Max", 0), 0u) << byId.out;

    const CliRun effect =
        Statements({"open take.wav", "select 0 100", "do 40001 --selection-only", "info"});
    EXPECT_EQ(effect.status, 0) << effect.err;
}

TEST_F(BatchTest, LangWritesTheLanguageSetting) {
    Profile settings(Home() + "/Orvando.ini");
    for (const auto& [lang, value] : {std::pair{"ja", 1}, std::pair{"en", 0}}) {
        const CliRun run = Cli({"--lang", lang, "-e", "info"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(settings.GetInt("Kfx", "Language", -1), value) << lang;
    }
    // Without --lang the texts are English, as after every start of the editor.
    EXPECT_EQ(Cli({"--lang", "ja", "-e", "info"}).status, 0);
    EXPECT_EQ(Cli({"-e", "info"}).status, 0);
    EXPECT_EQ(settings.GetInt("Kfx", "Language", -1), 0);
}

// The effect dialog takes the statement's values; a later run with none keeps the knobs where
// the last one left them.
TEST_F(BatchTest, EffectsTakeTheirValuesAndRememberThem) {
    Staircase(1000);
    // Lpf Hpf: low-pass fully open, no high-pass, volume -40 dB.
    CliRun run =
        Statements({"open take.wav", "select 0 100",
                    "effect \"lpf hpf\" 100 1 0 -40 --selection-only", "info", "save quiet.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Info(1000, 1, 1, true));
    std::vector<int16_t> lefts = Lefts(dir / "quiet.wav");
    ASSERT_EQ(lefts.size(), 1000u);
    for (uint32_t i = 0; i < 100; ++i)
        EXPECT_LE(std::abs(lefts[i]), StairLeft(i) / 50 + 1) << i;
    EXPECT_EQ(std::vector<int16_t>(lefts.begin() + 100, lefts.end()), Stairs(100, 1000));

    // By its command id, with the remembered knobs and without the selection-only box.
    run = Statements({"open take.wav", "select 0 100", "effect 40001", "save all.wav"});
    EXPECT_EQ(run.status, 0) << run.err;
    lefts = Lefts(dir / "all.wav");
    ASSERT_EQ(lefts.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i)
        EXPECT_LE(std::abs(lefts[i]), StairLeft(i) / 50 + 1) << i;

    // More values than the effect has parameters.
    run = Statements({"open take.wav", "effect compressor 1 2 3 4 5 6 7 8 9 10", "info"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: Compressor takes 7 values, not 10\n");
    EXPECT_EQ(run.out, "");
}

// A value given to an effect reaches it as given, not as the knob's angle gives it back:
// 44100 Hz is 44100 Hz whatever the rate converted from, and 10 ms are 441 frames (10 × 44.1).
TEST_F(BatchTest, GivenValuesReachTheEffectExactly) {
    for (const uint32_t rate : {48000u, 22050u, 44100u}) {
        SCOPED_TRACE(rate);
        WriteWave16(dir / "rate.wav", 2, rate, std::vector<int16_t>(2 * 4800, 1000));
        const CliRun run =
            Statements({"open rate.wav", "effect \"Sample Rate Convert\" 44100", "info"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string converted = rate == 44100 ? "version=0 top=0" : "version=1 top=1";
        EXPECT_NE(run.out.find(" rate=44100 "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(converted), std::string::npos) << "equal rates make no version";
    }

    // The silence around the sound is cut to rooms of 441 frames; the next run remembers them.
    std::vector<int16_t> samples(2 * 5000, 0);
    std::fill(samples.begin() + 2 * 2000, samples.begin() + 2 * 3000, int16_t(1000));
    WriteWave16(dir / "quiet.wav", 2, 44100, samples);
    for (const char* values : {" -96 10 -96 10", ""}) {
        SCOPED_TRACE(values);
        const CliRun run = Statements({"open quiet.wav",
                                       std::string("effect \"Both Ends Silence Delete\"") + values,
                                       "save cut.wav"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(FramesIn(dir / "cut.wav"), 441u + 1000 + 441);
    }
}

// The standard rates are offered beside the rate knob, those beyond its 11,025 … 96,000 Hz
// too; another rate beyond it stops at the knob's end.
TEST_F(BatchTest, SampleRateConvertTakesTheStandardRatesBeyondTheKnob) {
    WriteWave16(dir / "rate.wav", 2, 44100, std::vector<int16_t>(2 * 4410, 1000));
    const struct {
        const char* given;
        const char* rate;
    } cases[] = {{"8000", " rate=8000 "}, {"192000", " rate=192000 "}, {"200000", " rate=96000 "}};
    for (const auto& c : cases) {
        const CliRun run = Statements(
            {"open rate.wav", std::string("effect \"Sample Rate Convert\" ") + c.given, "info"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.rate), std::string::npos) << c.given << ": " << run.out;
    }
}

// On a terminal, jobs draw a progress bar on standard error and take it away when they end.
TEST_F(BatchTest, ATerminalShowsProgress) {
    Staircase(300000);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const pid_t pid = Start(
        program, dir.Path(),
        {"--home", Home(), "-e", "open take.wav", "-e", "select 0 200000", "-e", "do reverse"},
        slave);
    close(slave);
    std::string terminal;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program has closed its end
        terminal.append(buffer, size_t(n));
    }
    close(master);
    EXPECT_EQ(Wait(pid), 0) << terminal;
    EXPECT_NE(terminal.find("] 100%"), std::string::npos) << terminal;
    EXPECT_TRUE(terminal.ends_with("\r\033[K")) << terminal;
}

}  // namespace
}  // namespace orvando::test
