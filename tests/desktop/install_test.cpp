// `cmake --install` of this build (what `make install PREFIX=...` runs) into a folder of the
// test's own: every file where the system looks for it, and the launchers run from PATH as
// a user runs them.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/desktop/desktop_files.h"
#include "tests/desktop/program_run.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {
namespace {

bool IsExecutable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXOTH);
}

struct InstallTest : ::testing::Test {
    TempDir dir;
    std::string prefix = dir / "prefix";

    void SetUp() override {
        const ProgramRun run =
            RunProgram({ORVANDO_CMAKE_COMMAND, "--install", ORVANDO_BUILD_DIR, "--prefix", prefix});
        ASSERT_EQ(run.status, 0) << Describe(run);
    }
    std::string Installed(const std::string& relative) const { return prefix + "/" + relative; }
};

TEST_F(InstallTest, PutsEachFileWhereItBelongs) {
    // Programs must be runnable and data files must not; the linker's libraries may be.
    enum Mode { kProgram, kData, kLibrary };
    struct Expected {
        std::string path;
        Mode mode;
        std::string source;  // the file it is a copy of, when it comes from the source tree
    };
    const std::string launcher = "resources/desktop/orvando-launcher.sh";
    const std::string desktop = "resources/desktop/" + kDesktopId;
    const std::vector<Expected> expected = {
        {"bin/orvando", kProgram, launcher},
        {"bin/orvando-cli", kProgram, launcher},
        {"lib/orvando/orvando", kProgram, ""},
        {"lib/orvando/orvando-cli", kProgram, ""},
        {"lib/orvando/libvbmp3.so", kLibrary, ""},
        {"lib/orvando/Kan/Max.kan", kLibrary, ""},
        {"lib/orvando/Kfx/Bandlimit.kfx", kLibrary, ""},
        {"lib/orvando/help/index.html", kData, "resources/help/index.html"},
        {"lib/orvando/ReadMe.txt", kData, "resources/ReadMe.txt"},
        {"share/applications/" + kDesktopId + ".desktop", kData, desktop + ".desktop"},
        {"share/metainfo/" + kDesktopId + ".metainfo.xml", kData, desktop + ".metainfo.xml"},
        {"share/icons/hicolor/scalable/apps/" + kDesktopId + ".svg", kData, desktop + ".svg"},
        {"share/man/man1/orvando.1", kData, "resources/man/orvando.1"},
        {"share/man/man1/orvando-cli.1", kData, "resources/man/orvando-cli.1"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        const std::string path = Installed(e.path);
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        if (e.mode != kLibrary) {
            EXPECT_EQ(IsExecutable(path), e.mode == kProgram);
        }
        if (!e.source.empty()) {
            EXPECT_EQ(ReadAll(path), ReadAll(SourceFile(e.source)));
        }
    }
    // The build's test plug-ins stay behind, and what belongs to the desktop and the manual
    // is not in the program folder as well.
    for (const char* absent : {"lib/orvando/test-plugins", "lib/orvando/desktop", "lib/orvando/man",
                               "lib/orvando/screenshots"})
        EXPECT_FALSE(std::filesystem::exists(Installed(absent))) << absent;

    // The software centre's view of the installed tree: the metainfo found under
    // share/metainfo and the desktop file it launches found under share/applications (a
    // tree without metainfo passes with a mere note, hence the file's name in the report).
    const ProgramRun tree =
        RunProgram({"appstreamcli", "validate-tree", "--no-net", "--strict", prefix});
    EXPECT_EQ(tree.status, 0) << Describe(tree);
    EXPECT_NE(tree.out.find(kDesktopId + ".metainfo.xml"), std::string::npos) << Describe(tree);
}

// Each launcher starts the program of its name, which finds its plug-ins in the installed
// program folder and keeps its settings and working files where the user's data go.
TEST_F(InstallTest, LaunchersRunTheirProgramWithTheUsersDataFolder) {
    const std::string user = dir / "user";
    const std::string wave = dir / "take.wav";
    std::filesystem::create_directories(user);
    WriteStaircase(wave, 1000);
    const char* path = std::getenv("PATH");
    const std::string searchPath =
        "PATH=" + Installed("bin") + ":" + (path ? path : "/usr/bin:/bin");

    struct Case {
        const char* what;
        std::vector<std::string> environment;
        std::string home;  // where Orvando.ini must appear
    };
    for (const Case& c : std::vector<Case>{
             {"the default", {"ORVANDO_HOME", "XDG_DATA_HOME"}, user + "/.local/share/orvando"},
             {"XDG_DATA_HOME",
              {"ORVANDO_HOME", "XDG_DATA_HOME=" + dir / "data"},
              dir / "data/orvando"},
             {"ORVANDO_HOME", {"ORVANDO_HOME=" + dir / "chosen", "XDG_DATA_HOME"}, dir / "chosen"},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> environment = {searchPath, "HOME=" + user};
        environment.insert(environment.end(), c.environment.begin(), c.environment.end());
        const ProgramRun run = RunProgram({"orvando-cli", "--lang", "en", "-e", "open " + wave,
                                           "-e", "analyse max", "-e", "info"},
                                          environment);
        ASSERT_EQ(run.status, 0) << Describe(run);
        EXPECT_EQ(run.out.rfind("Max", 0), 0u) << run.out;  // Kan/Max.kan was found
        EXPECT_NE(run.out.find("length=1000 "), std::string::npos) << run.out;
        EXPECT_TRUE(std::filesystem::exists(c.home + "/Orvando.ini"));
        EXPECT_TRUE(std::filesystem::is_directory(c.home + "/Temp"));
        EXPECT_FALSE(std::filesystem::exists(Installed("lib/orvando/Orvando.ini")));
        EXPECT_FALSE(std::filesystem::exists(Installed("lib/orvando/Temp")));
    }

    const ProgramRun editor = RunProgram(
        {"orvando", "--help"}, {searchPath, "HOME=" + user, "DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(editor.status, 0) << Describe(editor);
    EXPECT_EQ(editor.out.rfind("usage: orvando [", 0), 0u) << editor.out;
}

}  // namespace
}  // namespace orvando::test
