#include "tests/support/test_env.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvando::test {

TempDir::TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvando-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestEnv::TestEnv() {
    folders.program = dir.Path() + "program/";
    folders.home = dir.Path() + "home/";
    std::filesystem::create_directories(folders.program);
    std::filesystem::create_directories(folders.home);
    profile = std::make_unique<Profile>(folders.IniPath());
    ui.Attach(&poster);
}

Services TestEnv::services() {
    return Services{folders, profile.get(), &poster, &ui};
}

std::string BuiltFile(const std::string& relative) {
    return std::string(ORVANDO_BIN_DIR) + relative;
}

std::string TestEnv::InstallPlugin(const std::string& relative) {
    const std::filesystem::path target = folders.program + relative;
    std::filesystem::create_directories(target.parent_path());
    // create_symlink fails on an existing name, so an earlier link goes first; removing a missing
    // one is no error.
    std::filesystem::remove(target);
    std::filesystem::create_symlink(BuiltFile(relative), target);
    return target.string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int ConnectToInstance(const std::string& folder, bool nonBlocking) {
    const int fd =
        ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/orvando.sock";
    // A path as long as sun_path is refused too, which leaves room for the terminating zero that
    // the cleared address supplies.
    if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void AsUnprivilegedUser(const TempDir& dir, const std::function<void()>& check) {
    if (::geteuid() != 0) {
        check();
        return;
    }
    constexpr uid_t kNobody = 65534;
    constexpr gid_t kNogroup = 65534;
    std::error_code ec;
    const std::filesystem::path root(dir.Path());
    // lchown changes a link itself, so the build's own plug-ins behind InstallPlugin's links keep
    // their owner.
    ASSERT_EQ(::lchown(dir.Path().c_str(), kNobody, kNogroup), 0);
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ASSERT_EQ(::lchown(it->path().c_str(), kNobody, kNogroup), 0) << it->path();
    // Output still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The groups are changed before the user id, because after setuid the process may no longer
    // change them.
    if (child == 0) {
        // The child ends with _exit: the parent's objects (the TempDir among them) stay its own.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        check();
        // _exit skips the stdio flush, so the child's failure messages are pushed out by hand.
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3) << "could not become the user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed as the user nobody (see above)";
}

}  // namespace orvando::test
