// The splash window: its place from the window placement, its picture when the program
// folder has one, and closing by itself or on a click.
#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QTest>

#include "core/platform/profile.h"
#include "tests/support/test_env.h"
#include "tests/ui/dialog_driver.h"
#include "ui/splash_window.h"

namespace orvando::test {
namespace {

TEST(SplashWindowTest, ClosesByItselfAfterItsTime) {
    TestEnv env;
    QPointer<SplashWindow> splash = new SplashWindow(env.folders.program, *env.profile);
    splash->show();
    EXPECT_TRUE(splash->isVisible());
    // It deletes itself once closed; the limit is generous, the splash's own time is 2 s.
    EXPECT_TRUE(PumpUntil([&] { return splash.isNull(); }));
}

TEST(SplashWindowTest, AClickClosesItAtOnce) {
    TestEnv env;
    QPointer<SplashWindow> splash = new SplashWindow(env.folders.program, *env.profile);
    splash->show();
    QTest::mouseClick(splash, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(SplashWindowTest, StandsBesideTheMainWindowsPlace) {
    TestEnv env;
    {
        SplashWindow splash(env.folders.program, *env.profile);
        EXPECT_EQ(splash.pos(), QPoint(200, 280));  // both keys default to 100
        EXPECT_FALSE(splash.HasPicture());
        splash.setAttribute(Qt::WA_DeleteOnClose, false);
    }
    env.profile->WriteInt("WindowPosition", "left", 40);
    env.profile->WriteInt("WindowPosition", "top", 10);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(env.folders.program + "ovtitle.bmp"), "BMP"));
    SplashWindow splash(env.folders.program, *env.profile);
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(splash.pos(), QPoint(140, 190));
    EXPECT_TRUE(splash.HasPicture());
    // The picture is drawn at the top left corner, the texts beside it.
    const QImage shown = splash.grab().toImage();
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::darkGreen));
    EXPECT_EQ(ProgramCredits().front(), "Orvando");
    EXPECT_TRUE(ProgramCredits()[1].startsWith("ver. "));
}

}  // namespace
}  // namespace orvando::test
