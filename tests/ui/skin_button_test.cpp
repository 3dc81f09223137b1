// A skinned button: its size is its normal bitmap's, and it shows the image of its state.
#include "ui/skin_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>

#include "core/platform/file_system.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

struct SkinButtonTest : ::testing::Test {
    test::TempDir dir;
    RecSkin skin;
    // Each image of the monitor button in a colour of its own.
    const QRgb colours[RecSkin::kImages] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200),
                                            qRgb(200, 200, 0)};

    void SetUp() override {
        EXPECT_TRUE(CreateFolder(dir / "Skin/Rec/test/"));
        skin = RecSkin::Read(dir.Path(), "test");
        for (int i = 0; i < RecSkin::kImages; ++i)
            Save(RecSkin::Image(i));
    }
    void Save(RecSkin::Image image) {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(colours[image]);
        ASSERT_TRUE(
            picture.save(QString::fromStdString(skin.ImagePath(RecSkin::kMonitor, image)), "BMP"));
    }
    static QRgb Seen(SkinButton& button) {
        return button.grab().toImage().pixel(button.width() / 2, button.height() / 2);
    }
};

TEST_F(SkinButtonTest, ShowsTheImageOfItsState) {
    SkinButton button;
    button.LoadImages(skin, RecSkin::kMonitor);
    EXPECT_EQ(button.size(), QSize(30, 20));
    EXPECT_EQ(Seen(button), colours[RecSkin::kNormal]);
    button.SetOn(true);
    EXPECT_EQ(Seen(button), colours[RecSkin::kOn]);
    button.setDown(true);
    EXPECT_EQ(Seen(button), colours[RecSkin::kPressed]);
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(Seen(button), colours[RecSkin::kDisabled]);
}

TEST_F(SkinButtonTest, AMissingImageFallsBackAndAClickIsAClick) {
    RemoveFile(skin.ImagePath(RecSkin::kMonitor, RecSkin::kPressed));
    SkinButton button;
    button.LoadImages(skin, RecSkin::kMonitor);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    // Pressed without a pressed image: the on image, as a press of a button that has one.
    EXPECT_EQ(button.Shown(), RecSkin::kOn);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.Shown(), RecSkin::kNormal);

    // The stop button has no images in this skin: nothing to show, no size.
    SkinButton none;
    none.LoadImages(skin, RecSkin::kStop);
    EXPECT_EQ(none.Shown(), RecSkin::kImages);
    EXPECT_EQ(none.size(), QSize(0, 0));
}

}  // namespace
}  // namespace orvando
