/*
 * Checks the queue that holds posted commands until a test takes them, and the percentage that
 * PostProgress sends through it. Post appends, Contains looks without removing, and Take hands
 * over everything and leaves the queue empty.
 */
#include "core/platform/poster.h"

#include <gtest/gtest.h>

namespace orvando {
namespace {

TEST(QueuePosterTest, TakeGivesPostsOldestFirstAndEmptiesTheQueue) {
    QueuePoster poster;
    poster.Post(Target::View, cmd::kWaveChanged, 1);
    poster.Post(Target::MainWindow, cmd::kProgress, 50);
    poster.Post(Target::View, cmd::kWaveChanged, -2);
    EXPECT_EQ(poster.Take(), (std::vector<PostedCommand>{{Target::View, cmd::kWaveChanged, 1},
                                                         {Target::MainWindow, cmd::kProgress, 50},
                                                         {Target::View, cmd::kWaveChanged, -2}}));
    EXPECT_TRUE(poster.Take().empty());
}

// The number posted with a command plays no part in the match; target and id must both agree.
TEST(QueuePosterTest, ContainsMatchesTargetAndIdOfWhatIsNotYetTaken) {
    QueuePoster poster;
    poster.Post(Target::JobProgress, cmd::kCloseProgress, 0);
    EXPECT_TRUE(poster.Contains(Target::JobProgress, cmd::kCloseProgress));
    EXPECT_FALSE(poster.Contains(Target::MainWindow, cmd::kCloseProgress));
    EXPECT_FALSE(poster.Contains(Target::JobProgress, cmd::kProgress));
    poster.Take();
    EXPECT_FALSE(poster.Contains(Target::JobProgress, cmd::kCloseProgress));
}

struct ProgressCase {
    uint64_t done;
    uint64_t total;
    int64_t percent;
};

// GoogleTest finds this function by the argument's type and uses it to show the case in its
// messages.
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.done << " of " << c.total;
}

class PostProgressTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(PostProgressTest, PostsPercentToTheMainWindow) {
    QueuePoster poster;
    PostProgress(poster, GetParam().done, GetParam().total);
    EXPECT_EQ(
        poster.Take(),
        (std::vector<PostedCommand>{{Target::MainWindow, cmd::kProgress, GetParam().percent}}))
        << GetParam().done << " of " << GetParam().total;
}

// The percent is done / (total / 100) in whole numbers. For 1099 of 1099, total / 100 is 10 and
// 1099 / 10 gives 109. Totals below 100 would make the divisor 0, and these cases expect 0
// instead. The last case needs more than 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostProgressTest,
    testing::Values(ProgressCase{0, 100, 0}, ProgressCase{50, 100, 50}, ProgressCase{100, 100, 100},
                    ProgressCase{150, 1000, 15},
                    // Small totals give no percent at all.
                    ProgressCase{0, 0, 0}, ProgressCase{99, 99, 0}, ProgressCase{5, 1, 0},
                    // total / 100 is rounded down first, so the percent can pass 100.
                    ProgressCase{999, 1099, 99}, ProgressCase{1099, 1099, 109},
                    ProgressCase{uint64_t{1} << 40, uint64_t{1} << 41, 50}));

}  // namespace
}  // namespace orvando
