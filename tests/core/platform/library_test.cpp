/*
 * Exercises Library with two small plugins that export the same function but answer with different
 * numbers, so the answer shows which file was really loaded. The tests cover opening by absolute
 * path and relative to a program folder, failures, and moving the handle. Loaded asks the dynamic
 * loader itself whether a file is still in the process, independently of what Library reports.
 */
#include "core/platform/library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/platform/file_system.h"
#include "core/platform/folders.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

using test::TempDir;
using AnswerFn = int (*)();

const std::string kPlugin = ORVANDO_TEST_PLUGIN;             // answers 42
const std::string kOtherPlugin = ORVANDO_TEST_PLUGIN_OTHER;  // answers 7

// Gives -1 when the function is not found, a value neither plugin answers.
int Answer(const Library& library) {
    auto answer = library.Function<AnswerFn>("orvando_test_answer");
    return answer ? answer() : -1;
}

// Whether the process still has `path` loaded (RTLD_NOLOAD only looks).
bool Loaded(const std::string& path) {
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it must be given back or this
    // check would itself keep the library loaded.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

TEST(LibraryTest, LoadsByAbsolutePathAndUnloadsOnClose) {
    Library library;
    ASSERT_TRUE(library.Open(kPlugin)) << library.Error();
    EXPECT_TRUE(library.IsOpen());
    EXPECT_TRUE(library.Error().empty());
    EXPECT_EQ(Answer(library), 42);
    EXPECT_EQ(library.Symbol("no_such_symbol"), nullptr);
    library.Close();
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Symbol("orvando_test_answer"), nullptr);
    EXPECT_FALSE(Loaded(kPlugin));
}

TEST(LibraryTest, RelativePathsResolveAgainstTheProgramFolder) {
    TempDir dir;
    ASSERT_TRUE(CreateFolder(dir / "Kfx"));
    std::filesystem::copy_file(kOtherPlugin, dir / "Kfx/echo.so");
    // Folder and file name are split from the absolute plugin path, so that joining them again
    // must give the same file.
    const Folders pluginFolder{FolderOf(kPlugin), dir.Path()};
    const Folders program{dir.Path(), dir.Path()};

    Library library;
    ASSERT_TRUE(library.Open(pluginFolder, FileNameOf(kPlugin))) << library.Error();
    EXPECT_EQ(Answer(library), 42);
    // Opened without a Close in between: the new library takes the place of the one before.
    ASSERT_TRUE(library.Open(program, "Kfx/echo.so")) << library.Error();
    EXPECT_EQ(Answer(library), 7);
    // An absolute path is taken as it is, whatever the program folder.
    ASSERT_TRUE(library.Open(program, kPlugin)) << library.Error();
    EXPECT_EQ(Answer(library), 42);
}

// The copies in the current directory answer 42 and the one in the program folder 7, so the last
// check would show a wrong pick.
TEST(LibraryTest, CurrentDirectoryIsNeverSearched) {
    TempDir cwd, program, empty;
    test::CwdGuard guard;
    std::filesystem::copy_file(kPlugin, cwd / "codec.so");
    ASSERT_TRUE(CreateFolder(cwd / "Kfx"));
    std::filesystem::copy_file(kPlugin, cwd / "Kfx/codec.so");
    std::filesystem::copy_file(kOtherPlugin, program / "codec.so");
    std::filesystem::current_path(cwd.Path());

    Library library;
    EXPECT_FALSE(library.Open(Folders{empty.Path(), empty.Path()}, "codec.so"));
    EXPECT_FALSE(library.Error().empty());
    EXPECT_FALSE(library.Open(Folders{empty.Path(), empty.Path()}, "Kfx/codec.so"));
    // Without a program folder there is nothing to resolve against.
    EXPECT_FALSE(library.Open(Folders{}, "codec.so"));
    // Without a folder argument a relative path is refused. Passed on to dlopen, "./codec.so"
    // would be looked up from the current directory.
    EXPECT_FALSE(library.Open("codec.so"));
    EXPECT_FALSE(library.Open("./codec.so"));
    EXPECT_FALSE(library.IsOpen());

    ASSERT_TRUE(library.Open(Folders{program.Path(), program.Path()}, "codec.so"))
        << library.Error();
    EXPECT_EQ(Answer(library), 7);
}

TEST(LibraryTest, FailureReportsTheReasonAndFreesTheEarlierLibrary) {
    TempDir dir;
    test::WriteAll(dir / "broken.so", "not an ELF file");
    Library library;
    ASSERT_TRUE(library.Open(kPlugin));
    // The first failure must already have let go of kPlugin. The other two start from a closed
    // library.
    for (const std::string& path : {dir / "missing.so", dir / "broken.so", dir.Path()}) {
        EXPECT_FALSE(library.Open(path)) << path;
        EXPECT_FALSE(library.IsOpen());
        EXPECT_FALSE(library.Error().empty()) << path;
    }
    EXPECT_FALSE(Loaded(kPlugin));
    ASSERT_TRUE(library.Open(kPlugin));
    // A successful Open clears the text left by the failure before it.
    EXPECT_TRUE(library.Error().empty());
}

TEST(LibraryTest, MovesTransferTheHandle) {
    Library first;
    ASSERT_TRUE(first.Open(kPlugin));
    Library second(std::move(first));
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): moved-from is closed
    EXPECT_EQ(Answer(second), 42);

    Library third;
    ASSERT_TRUE(third.Open(kOtherPlugin));
    // `third` holds another library at this point, so the assignment has to close that one before
    // it takes over the handle.
    third = std::move(second);
    EXPECT_FALSE(second.IsOpen());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(Answer(third), 42);
    // What `third` held before is let go, not leaked.
    EXPECT_FALSE(Loaded(kOtherPlugin));
    { Library scoped(std::move(third)); }
    EXPECT_FALSE(Loaded(kPlugin));
}

}  // namespace
}  // namespace orvando
