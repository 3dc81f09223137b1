/*
 * Checks how the program folder and the home folder are chosen and how names are joined to them.
 * Some tests call Folders::Resolve in this process and steer it through environment variables,
 * which EnvGuard puts back, and through the current directory. The program folder follows the
 * running executable, so the last two tests copy a small probe program into a temporary folder,
 * start it there with an exact environment and compare the two lines it prints.
 */
#include "core/platform/folders.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

#include "core/platform/file_system.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

using test::TempDir;

// Sets or clears environment variables for one test and puts them back afterwards.
class EnvGuard {
  public:
    // A variable that did not exist before is removed again, because setting it to an empty text
    // would still leave it defined.
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // Only the first call for a name saves the old value. After three calls for ORVANDO_HOME in
    // one test, the destructor still restores what was there before the first.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = getenv(name.c_str());
            // The text is copied at once, since the pointer from getenv may no longer hold the old
            // value after the setenv below.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

  private:
    // nullopt records that the variable was not set at all, which differs from being set to an
    // empty text.
    std::map<std::string, std::optional<std::string>> saved_;
};

// An empty path stays empty: adding a slash would turn "no folder" into the root folder.
TEST(FoldersTest, WithTrailingSlash) {
    EXPECT_EQ(WithTrailingSlash("/a"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(WithTrailingSlash("/"), "/");
    EXPECT_EQ(WithTrailingSlash(""), "");
}

TEST(FoldersTest, RelativeNamesResolveAgainstTheFolderNeverTheCurrentDirectory) {
    TempDir cwd;
    test::CwdGuard guard;
    std::filesystem::current_path(cwd.Path());
    // Built directly, without Resolve, so neither folder has to exist. The joins are checked as
    // text alone.
    const Folders folders{"/opt/orvando/", "/home/u/.local/share/orvando/"};
    EXPECT_EQ(folders.InProgram("Kfx/echo.so"), "/opt/orvando/Kfx/echo.so");
    EXPECT_EQ(folders.InProgram("/usr/lib/x.so"), "/usr/lib/x.so");
    // An empty name gives the folder itself, with its final slash.
    EXPECT_EQ(folders.InProgram(""), "/opt/orvando/");
    EXPECT_EQ(folders.InHome("Temp/"), "/home/u/.local/share/orvando/Temp/");
    EXPECT_EQ(folders.InHome("/tmp/x"), "/tmp/x");
    EXPECT_EQ(folders.IniPath(), "/home/u/.local/share/orvando/Orvando.ini");
}

// Each step takes away the stronger source: first the argument is given, then only the variable,
// then neither.
TEST(FoldersTest, ResolvePrefersExplicitHomeThenEnvironmentThenWritableProgramFolder) {
    TempDir dir;
    EnvGuard env;
    const std::string program = Folders::ExecutableFolder();
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(program.back(), '/');
    // Keeps a fallback to the user's data folder inside the test's folder.
    env.Set("XDG_DATA_HOME", dir / "xdg");
    // Resolve keeps home beside the program when that folder is writable. Whether the build folder
    // is depends on the user and the machine, so the expected value is worked out here.
    const std::string fallback =
        ::access(program.c_str(), W_OK) == 0 ? program : dir / "xdg/orvando/";

    // Set although the next call passes a folder, to show that the argument wins over the
    // variable.
    env.Set("ORVANDO_HOME", dir / "env");
    Folders explicitHome = Folders::Resolve(dir / "explicit/deep");
    EXPECT_EQ(explicitHome.program, program);
    EXPECT_EQ(explicitHome.home, dir / "explicit/deep/");
    // Neither "explicit" nor "explicit/deep" existed, so Resolve has made the missing parent as
    // well.
    EXPECT_TRUE(std::filesystem::is_directory(explicitHome.home));

    EXPECT_EQ(Folders::Resolve().home, dir / "env/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "env"));

    // A variable that is set but empty counts the same as one that is not set.
    env.Set("ORVANDO_HOME", "");
    EXPECT_EQ(Folders::Resolve().home, fallback);
    env.Set("ORVANDO_HOME", std::nullopt);
    EXPECT_EQ(Folders::Resolve().home, fallback);
}

TEST(FoldersTest, RelativeExplicitHomeIsFixedWhereItWasGiven) {
    TempDir dir;
    test::CwdGuard guard;
    std::filesystem::current_path(dir.Path());
    Folders folders = Folders::Resolve("data");
    // The relative name became absolute during the call, so a later change of directory cannot
    // move home. The canonical form is needed because the temporary folder may be reached through
    // a symbolic link.
    EXPECT_EQ(folders.home, std::filesystem::canonical(dir.Path()).string() + "/data/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
}

// Puts a copy of the probe program into `folder`: it reports the folders it resolves when
// started from there.
std::string CopyProbe(const std::string& folder) {
    // `folder` must end in a slash, as the name is simply appended.
    const std::string exe = folder + "probe";
    std::filesystem::copy_file(ORVANDO_FOLDERS_PROBE, exe);
    return exe;
}

// Runs `exe` with exactly `env`; its output lines (program folder, home folder), or none
// when it failed.
std::vector<std::string> RunProbe(const std::string& exe, const std::vector<std::string>& env) {
    // Index 0 is the end to read from, index 1 the end to write to.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe, and its copy of the read end
    // is closed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    // posix_spawn finds the end of both arrays by a null pointer.
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buffer[512];
    // The loop ends when read returns 0, which happens once no write end is open any more. That is
    // why this process closes its own write end first; otherwise it would wait forever.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    // Tested only after both ends of the pipe are closed, so a failed start leaves no descriptor
    // open. There is no child to wait for in that case.
    if (spawned != 0) return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal counts as a failure, as does any exit code but 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::string> lines;
    // Text after the last line end is dropped: "/a/\n/b/\n" gives "/a/" and "/b/", with no empty
    // third line.
    for (size_t start = 0, nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        lines.push_back(out.substr(start, nl - start));
    }
    return lines;
}

TEST(FoldersTest, ExecutableFolderIsWhereTheProgramLies) {
    TempDir dir;
    ASSERT_TRUE(CreateFolder(dir / "copy"));
    const std::string copy = std::filesystem::canonical(dir / "copy").string() + "/";
    // HOME is the whole environment, so an ORVANDO_HOME or XDG_DATA_HOME of the test run cannot
    // reach the probe.
    const std::vector<std::string> lines = RunProbe(CopyProbe(copy), {"HOME=" + dir.Path()});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], copy);
    // Writable and without $ORVANDO_HOME: a portable copy keeps its settings with it.
    EXPECT_EQ(lines[1], copy);
}

TEST(FoldersTest, ReadOnlyProgramFolderPutsHomeUnderTheUsersDataFolder) {
    TempDir dir;
    ASSERT_TRUE(CreateFolder(dir / "program"));
    const std::string program = std::filesystem::canonical(dir / "program").string() + "/";
    // Copied before the user changes: the build tree may be closed to others.
    const std::string exe = CopyProbe(program);
    // `env` must not be empty, because its last entry labels the case in failure messages.
    struct Case {
        std::vector<std::string> env;
        std::string home;
    };
    // The slash operator binds tighter than plus, so the path is joined before the "NAME=" text
    // goes in front. The cases expect XDG_DATA_HOME first, then .local/share under HOME when it is
    // empty or missing, and ORVANDO_HOME ahead of both.
    const std::vector<Case> cases{
        {{"HOME=" + dir / "user", "XDG_DATA_HOME=" + dir / "xdg"}, dir / "xdg/orvando/"},
        {{"HOME=" + dir / "user", "XDG_DATA_HOME="}, dir / "user/.local/share/orvando/"},
        {{"HOME=" + dir / "user"}, dir / "user/.local/share/orvando/"},
        {{"HOME=" + dir / "user", "ORVANDO_HOME=" + dir / "env"}, dir / "env/"},
    };
    // Every folder is writable for root.
    test::AsUnprivilegedUser(dir, [&] {
        // Reading and executing stay allowed, so the probe still starts, but nothing can be
        // created beside it.
        ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
        for (const Case& c : cases) {
            const std::vector<std::string> lines = RunProbe(exe, c.env);
            ASSERT_EQ(lines.size(), 2u) << c.env.back();
            EXPECT_EQ(lines[0], program);
            EXPECT_EQ(lines[1], c.home) << c.env.back();
            EXPECT_TRUE(std::filesystem::is_directory(c.home)) << c.home;
        }
        // TempDir must be able to remove it.
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    });
}

}  // namespace
}  // namespace orvando
