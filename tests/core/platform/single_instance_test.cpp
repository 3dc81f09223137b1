#include "core/platform/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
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

std::string HandOffMessage(const std::string& path) {
    const uint32_t head[2] = {SingleInstance::kHandOffTag, static_cast<uint32_t>(path.size())};
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + path;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `body` in a child process and gives its exit status, or -1 when it had not ended
// after `limitSeconds` (it is killed then): a hand-off that hangs must fail the test, not
// hang it.
int RunWithLimit(const std::function<int()>& body, double limitSeconds) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (SecondsSince(start) > limitSeconds) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A running instance in a folder of its own, and what an event loop does with it: wait
// until its descriptor is readable (or a while has passed).
class RunningInstanceTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(first->IsFirst()); }
    void WaitForWork() const {
        pollfd waiting{first->WatchDescriptor(), POLLIN, 0};
        poll(&waiting, 1, 100);
    }

    test::TempDir dir;
    const std::string folder = dir / "run";
    std::unique_ptr<SingleInstance> first = SingleInstance::Acquire(folder);
};

TEST_F(RunningInstanceTest, AHandOffGivesUpWhenTheRunningInstanceTakesNoConnections) {
    // Starts that never finish their message fill the queue of connections nobody accepts.
    std::vector<int> queued;
    for (int fd; queued.size() < 64 && (fd = test::ConnectToInstance(folder, true)) >= 0;)
        queued.push_back(fd);
    ASSERT_LT(queued.size(), 64u);
    const int status = RunWithLimit(
        [&] {
            auto later = SingleInstance::Acquire(folder);
            const auto start = std::chrono::steady_clock::now();
            const bool taken = later->HandOff("/music/blocked.wav");
            return taken ? 1 : SecondsSince(start) < 3 ? 0 : 2;
        },
        10);
    EXPECT_EQ(status, 0) << "-1: it hung, 1: it claims success, 2: it took too long";
    for (int fd : queued)
        close(fd);
}

TEST_F(RunningInstanceTest, ASlowClientDoesNotHoldTheRunningInstance) {
    const std::string message = HandOffMessage("/music/slow.wav");
    const int slow = test::ConnectToInstance(folder);
    ASSERT_GE(slow, 0);
    ASSERT_EQ(write(slow, message.data(), 3), 3);
    std::thread trickle([&] {
        for (size_t i = 3; i < message.size(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            if (write(slow, &message[i], 1) != 1) break;
        }
    });
    std::vector<std::string> got;
    double longest = 0;
    const auto start = std::chrono::steady_clock::now();
    while (got.empty() && SecondsSince(start) < 5) {
        // The descriptor wakes the loop for the pieces as they come.
        WaitForWork();
        const auto call = std::chrono::steady_clock::now();
        for (const std::string& p : first->TakeHandOffs())
            got.push_back(p);
        longest = std::max(longest, SecondsSince(call));
    }
    trickle.join();
    close(slow);
    EXPECT_EQ(got, std::vector<std::string>{"/music/slow.wav"});
    EXPECT_LT(longest, 0.03) << "a call waited for the slow client";
}

TEST_F(RunningInstanceTest, StalledAndOversizedMessagesAreDropped) {
    const std::string stalledMessage = HandOffMessage("/music/stalled.wav");
    const int stalled = test::ConnectToInstance(folder);
    ASSERT_EQ(write(stalled, stalledMessage.data(), 10), 10);
    const int huge = test::ConnectToInstance(folder);
    const uint32_t head[2] = {SingleInstance::kHandOffTag, 1u << 30};
    ASSERT_EQ(write(huge, head, sizeof head), static_cast<ssize_t>(sizeof head));
    EXPECT_TRUE(first->TakeHandOffs().empty());
    // The oversized one is closed at once; the stalled one once its time is up, and the
    // descriptor wakes the loop for that too.
    char byte;
    EXPECT_LE(read(huge, &byte, 1), 0);
    const auto start = std::chrono::steady_clock::now();
    pollfd closed{stalled, POLLIN, 0};
    while (poll(&closed, 1, 0) == 0 && SecondsSince(start) < 5) {
        WaitForWork();
        EXPECT_TRUE(first->TakeHandOffs().empty());
    }
    EXPECT_LE(read(stalled, &byte, 1), 0);
    EXPECT_LT(SecondsSince(start), 4);
    close(stalled);
    close(huge);
}

TEST(SingleInstanceTest, AFolderOthersCanEnterOrTooDeepForASocketIsNotUsed) {
    test::TempDir dir;
    const std::string open = dir / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    // A socket's path has room for about a hundred bytes; the lock would fit.
    const std::string deep = dir / std::string(120, 'd');
    for (const std::string& folder : {open, deep}) {
        auto instance = SingleInstance::Acquire(folder);
        EXPECT_FALSE(instance->IsUsable()) << folder;
        EXPECT_FALSE(instance->IsFirst()) << folder;
        EXPECT_FALSE(instance->HandOff("/x.wav")) << folder;
        // Nor does it keep the lock from the next start, which would find nobody to hand to.
        EXPECT_FALSE(SingleInstance::Acquire(folder)->IsUsable()) << folder;
    }
}

TEST(SingleInstanceTest, WithoutARuntimeFolderTheLockLivesUnderTheUsersHome) {
    // Not a fixed name in the shared temporary folder, where another user could make the
    // folder first and so switch the guard off.
    test::TempDir dir;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("HOME", (dir / "user").c_str(), 1);
    EXPECT_EQ(SingleInstance::DefaultFolder(), dir / "user/.cache/orvando/");
    auto instance = SingleInstance::Acquire();
    EXPECT_EQ(instance->Folder(), dir / "user/.cache/orvando/");
    EXPECT_TRUE(instance->IsFirst());
    struct stat st {};
    ASSERT_EQ(stat(instance->Folder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
    EXPECT_EQ(SingleInstance::DefaultFolder(), dir / "runtime/orvando/");
    instance.reset();
    if (runtime)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    if (home)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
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
        const int fd = test::ConnectToInstance(folder);
        if (fd < 0) _exit(5);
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
