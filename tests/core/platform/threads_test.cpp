// The platform pieces that the engine's worker threads share with the user-interface thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/ui_port.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

constexpr int kThreads = 8;

TEST(QueuePosterThreadsTest, KeepsEveryPostAndEachThreadsOrder) {
    constexpr int kPosts = 2000;
    QueuePoster poster;
    std::vector<PostedCommand> taken;
    // Starts at the full count rather than counting up, so the consumer cannot see zero and leave
    // before the producers have begun.
    std::atomic<int> running{kThreads};
    // A consumer takes while the producers post, as the user-interface thread would.
    std::thread consumer([&] {
        while (running.load() > 0) {
            for (const PostedCommand& c : poster.Take())
                taken.push_back(c);
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                poster.Post(Target::MainWindow, 1000 + t, i);
            // Counted down only after this thread's last post, so zero means that nothing more
            // will be posted.
            --running;
        });
    }
    for (std::thread& p : producers)
        p.join();
    consumer.join();
    // Posts made between the consumer's last take and the count reaching zero are still queued.
    // With all threads joined, this take picks them up behind the earlier ones.
    for (const PostedCommand& c : poster.Take())
        taken.push_back(c);

    ASSERT_EQ(taken.size(), size_t{kThreads} * kPosts);
    // The next param expected from each thread. Threads may interleave freely, but the posts with
    // id 1003, for example, must carry 0, 1, 2 and so on up to 1999 in slot 3.
    std::vector<int64_t> next(kThreads, 0);
    for (const PostedCommand& c : taken) {
        const size_t t = c.id - 1000;
        ASSERT_LT(t, next.size());
        ASSERT_EQ(c.param, next[t]) << "thread " << t;
        ++next[t];
    }
}

TEST(ProfileThreadsTest, WritesFromManyThreadsAreNotLost) {
    constexpr int kWrites = 40;
    test::TempDir dir;
    Profile profile(dir / "Orvando.ini");
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            // The bound is inclusive, so the last value written is kWrites itself, which the check
            // after the joins expects.
            for (int i = 0; i <= kWrites; ++i) {
                // Each thread has a key of its own, so the value read back is certain even though
                // all of them change the same file. A failed ASSERT here leaves only this thread's
                // lambda.
                ASSERT_TRUE(profile.WriteInt("Threads", "Key" + std::to_string(t), i));
                ASSERT_EQ(profile.GetInt("Threads", "Key" + std::to_string(t), -1), i);
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(profile.GetInt("Threads", "Key" + std::to_string(t), -1), kWrites) << t;
    }
}

TEST(ProfileThreadsTest, ReadersNeverSeeAHalfWrittenFile) {
    test::TempDir dir;
    Profile writer(dir / "Orvando.ini");
    // A second store on the path has its own lock, so reads really race the rewrites.
    Profile reader(dir / "Orvando.ini");
    // Written before any reader starts, so "missing" can only come from a read that caught the
    // file in a bad state.
    ASSERT_TRUE(writer.WriteString("File", "Stable", "yes"));
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                if (reader.GetString("File", "Stable", "missing") != "yes") ++misses;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        // The length runs from 0 to 1960 and drops back to 0 at every 50th write, so the file
        // shrinks as well as grows under the readers.
        ASSERT_TRUE(writer.WriteString("File", "Counter", std::string(i % 50 * 40, 'x')));
    }
    done = true;
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(misses.load(), 0);
}

TEST(ScriptedUiThreadsTest, EachScriptedAnswerIsGivenOnce) {
    constexpr int kQuestions = 100;
    ScriptedUi ui;
    // Scripts 400 answers for 800 questions. The unscripted half gets no Yes, so a count of
    // exactly 400 shows that none was lost or given twice.
    for (int i = 0; i < kThreads * kQuestions / 2; ++i)
        ui.QueueAnswer(UiPort::Answer::Yes);
    std::atomic<int> yes{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < kThreads; ++t) {
        askers.emplace_back([&] {
            for (int i = 0; i < kQuestions; ++i) {
                if (ui.AskYesNoCancel("?") == UiPort::Answer::Yes) ++yes;
                ui.ShowMessage("!", UiPort::Icon::Information);
            }
        });
    }
    for (std::thread& a : askers)
        a.join();
    EXPECT_EQ(yes.load(), kThreads * kQuestions / 2);
    EXPECT_EQ(ui.Questions().size(), size_t{kThreads} * kQuestions);
    EXPECT_EQ(ui.Messages().size(), size_t{kThreads} * kQuestions);
}

}  // namespace
}  // namespace orvando
