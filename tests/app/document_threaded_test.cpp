// The job protocol under the thread sanitizer: the worker, the windowless progress loop and
// the main window's Cancel meet on the store's flags.
#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

using namespace cmdid;

TEST_F(DocumentTest, AJobAndItsDialogMeetAndEndIdle) {
    OpenStaircase(300000);
    Select(1000, 200000);
    ASSERT_TRUE(Run(kDelete));
    EXPECT_EQ(Length(), 300000u - 199000u);
    ASSERT_TRUE(Run(kUndo));
    ASSERT_TRUE(Run(kReverse));
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_EQ(env.ui.ProgressRuns(), 2);
}

TEST_F(DocumentTest, CancelKeepsTheVersionOrTheJobHadEndedFirst) {
    OpenStaircase(2000000);
    Select(0, 1000000);
    env.ui.SetCancelProgress(true);
    ASSERT_TRUE(Run(kFadeIn));
    // Either the cancel came in time and nothing changed, or the job was over already.
    if (doc->Store().Current() == 0) {
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(Lefts()[10], StairLeft(10));
    } else {
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(Lefts()[0], 0);
    }
    EXPECT_FALSE(doc->IsBusy());
}

}  // namespace
}  // namespace orvando::test
