#include "core/platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "tests/support/test_env.h"

namespace orvando {
namespace {

// The running instance's side: collects hand-offs on a thread of its own, as the editor's
// event loop would, until told to stop.
class Receiver {
  public:
    explicit Receiver(SingleInstance& first)
        : thread_([this, &first] {
              while (!stop_.load()) {
                  for (const std::string& p : first.TakeHandOffs()) {
                      std::lock_guard<std::mutex> guard(mutex_);
                      paths_.push_back(p);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~Receiver() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> Paths() {
        std::lock_guard<std::mutex> guard(mutex_);
        return paths_;
    }

  private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> paths_;
    std::thread thread_;
};

TEST(SingleInstanceTest, ASecondStartHandsItsFileToTheFirst) {
    test::TempDir dir;
    const std::string folder = dir / "run";
    auto first = SingleInstance::Acquire(folder);
    ASSERT_TRUE(first->IsUsable());
    ASSERT_TRUE(first->IsFirst());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto second = SingleInstance::Acquire(folder);
    ASSERT_TRUE(second->IsUsable());
    EXPECT_FALSE(second->IsFirst());
    {
        Receiver receiver(*first);
        EXPECT_TRUE(second->HandOff("/music/take one.wav"));
        EXPECT_TRUE(second->HandOff("/music/take2.wav"));
        // A hand-off returns once the running instance has read it; it takes it in after.
        for (int i = 0; i < 500 && receiver.Paths().size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(receiver.Paths(),
                  (std::vector<std::string>{"/music/take one.wav", "/music/take2.wav"}));
    }
    // Once the first has gone, the next start is the running instance.
    first.reset();
    second.reset();
    auto next = SingleInstance::Acquire(folder);
    EXPECT_TRUE(next->IsFirst());
}

TEST(SingleInstanceTest, AHandOffDoesNotWaitForeverForABusyInstance) {
    test::TempDir dir;
    const std::string folder = dir / "run";
    auto first = SingleInstance::Acquire(folder);
    auto second = SingleInstance::Acquire(folder);
    // Nobody reads now: the hand-off gives up waiting, and the path waits in the socket.
    EXPECT_TRUE(second->HandOff("/music/later.wav"));
    EXPECT_EQ(first->TakeHandOffs(), std::vector<std::string>{"/music/later.wav"});
}

TEST(SingleInstanceTest, AFolderOthersCanEnterIsNotUsed) {
    test::TempDir dir;
    const std::string folder = dir / "open";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    auto instance = SingleInstance::Acquire(folder);
    EXPECT_FALSE(instance->IsUsable());
    EXPECT_FALSE(instance->IsFirst());
    EXPECT_FALSE(instance->HandOff("/x.wav"));
}

TEST(SingleInstanceTest, HandOffsFromAnotherUserAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "changing user needs root";
    test::TempDir dir;
    const std::string folder = dir / "run";
    auto first = SingleInstance::Acquire(folder);
    ASSERT_TRUE(first->IsFirst());
    // Another user cannot enter the folder at all; with the folder opened to them, the
    // socket still checks who is calling.
    chmod(dir.Path().c_str(), 0755);
    chmod(folder.c_str(), 0755);
    chmod((folder + "/orvando.sock").c_str(), 0777);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        auto intruder = SingleInstance::Acquire(folder);
        _exit(intruder->IsFirst() ? 4 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    std::vector<std::string> got;
    for (int i = 0; i < 10; ++i) {
        for (const std::string& p : first->TakeHandOffs())
            got.push_back(p);
    }
    EXPECT_TRUE(got.empty());
    // A raw connection as the other user, speaking the protocol, is dropped.
    const pid_t raw = fork();
    if (raw == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder + "/orvando.sock";
        std::memcpy(address.sun_path, path.c_str(), path.size());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(5);
        const uint32_t head[2] = {SingleInstance::kHandOffTag, 6};
        if (write(fd, head, sizeof head) != sizeof head || write(fd, "/x.wav", 6) != 6) _exit(6);
        close(fd);
        _exit(0);
    }
    waitpid(raw, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not even connect";
    for (int i = 0; i < 50 && got.empty(); ++i) {
        for (const std::string& p : first->TakeHandOffs())
            got.push_back(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(got.empty()) << got.front();
}

}  // namespace
}  // namespace orvando
