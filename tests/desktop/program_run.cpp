/*
 * Runs a program in a child process and collects its exit status and output. The argument and
 * environment arrays are built first, with the program looked up on the changed PATH; the child
 * then sends its output to two temporary files and executes the program. The parent waits for its
 * end before reading them, so no pipe can fill up and block the child.
 */
#include "tests/desktop/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/test_env.h"

extern char** environ;

namespace orvando::test {
namespace {

std::string NameOf(const std::string& entry) {
    // Without '=' find gives npos and the whole entry is the name, so the change "DISPLAY" matches
    // an inherited "DISPLAY=:0".
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool changed = false;
        // An inherited entry goes if any change names it, whether that change sets or removes it;
        // a name thus never stands twice through inheritance.
        for (const std::string& change : changes)
            changed = changed || NameOf(change) == NameOf(entry);
        if (!changed) result.push_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) result.push_back(change);
    return result;
}

// The program as the run's own PATH finds it (execvpe would search this process's PATH).
std::string Located(const std::string& program, const std::vector<std::string>& environment) {
    if (program.find('/') != std::string::npos) return program;
    std::string path = "/usr/bin:/bin";
    for (const std::string& entry : environment)
        if (entry.rfind("PATH=", 0) == 0) path = entry.substr(5);
    size_t from = 0;
    // The 0 only lets the loop start. After the last folder colon is npos, which ends it; "a::b"
    // tries a, then "." for the empty part, then b.
    for (size_t colon = 0; colon != std::string::npos; from = colon + 1) {
        colon = path.find(':', from);
        const std::string folder =
            path.substr(from, colon == std::string::npos ? colon : colon - from);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment) {
    TempDir dir;
    const std::string outPath = dir / "out", errPath = dir / "err";
    // Everything the child needs is made before the fork: after it, only calls that are
    // safe between fork and exec.
    std::vector<std::string> args = argv, env = ChangedEnvironment(environment);
    if (!args.empty()) args[0] = Located(args[0], env);
    // These arrays point into the strings of args and env, so neither vector may change from here
    // until execve.
    std::vector<char*> rawArgs, rawEnv;
    for (std::string& a : args)
        rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    for (std::string& e : env)
        rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves without flushing stdio buffers copied from the parent, which would
        // otherwise be written twice.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(rawArgs[0], rawArgs.data(), rawEnv.data());
        _exit(127);
    }
    ProgramRun run;
    int status = 0;
    // A failed fork or a death by signal skips the assignment and leaves status at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

std::string Describe(const ProgramRun& run) {
    return "status " + std::to_string(run.status) + "\n--- standard output:\n" + run.out +
           "--- standard error:\n" + run.err;
}

}  // namespace orvando::test
