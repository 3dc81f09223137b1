// The skins that come with the program, as the build drew them into the program folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>
#include <string>

#include "core/platform/file_system.h"
#include "tests/support/test_env.h"
#include "ui/skin_bitmap.h"
#include "view/rec_skin.h"

namespace orvando {
namespace {

TEST(RecSkinArtTest, EverySkinHasEveryImageAtOneSizePerButtonAndTwiceThatSize) {
    const std::string program = test::BuiltFile("");
    const std::vector<std::string> names = RecSkin::List(program);
    // The list is compared whole and in order, so a skin added to the build has to be added here
    // too.
    ASSERT_EQ(names, (std::vector<std::string>{"capsule", "default"}));
    for (const std::string& name : names) {
        const RecSkin skin = RecSkin::Read(program, name);
        // An ASSERT inside the lambda leaves the lambda only: after an unreadable image the loop
        // goes on with the next one.
        const auto check = [&](const std::string& path, QSize* size) {
            const QImage image(QString::fromStdString(path));
            ASSERT_FALSE(image.isNull()) << path;
            // A default QSize is empty, so the first image sets the size and the later ones are
            // held to it.
            if (size->isEmpty()) *size = image.size();
            EXPECT_EQ(image.size(), *size) << path;
            std::string twice = path;
            twice.insert(twice.size() - 4, "@2x");
            EXPECT_EQ(QImage(QString::fromStdString(twice)).size(), *size * 2) << twice;
        };
        QSize back;
        check(skin.BackPath(), &back);
        for (int b = 0; b < RecSkin::kButtons; ++b) {
            // Declared per button, so the images of one button must agree while two buttons may
            // differ in size.
            QSize size;
            for (int i = 0; i < RecSkin::kImages; ++i) {
                const std::string path = skin.ImagePath(RecSkin::Button(b), RecSkin::Image(i));
                // An empty path stands for an image the skin does not have, and is passed over.
                if (!path.empty()) check(path, &size);
            }
            // Every button lies on the window.
            const RecSkin::Place at = skin.buttons[size_t(b)];
            // QRect::contains counts the edges as inside, so a button may touch the border of the
            // background.
            EXPECT_TRUE(QRect(QPoint(0, 0), back).contains(QRect(QPoint(at.x, at.y), size)))
                << name << " button " << b;
        }
    }
}

TEST(RecSkinArtTest, TheCapsuleIsShapedAndTheDefaultIsNot) {
    test::TempDir dir;
    const std::string program = test::BuiltFile("");
    EXPECT_FALSE(RecSkin::Read(program, "default").shaped);
    const RecSkin capsule = RecSkin::Read(program, "capsule");
    ASSERT_TRUE(capsule.shaped);
    // A copy of its background, so that the shape's file goes into the test's folder.
    const std::string back = dir / "back.bmp";
    ASSERT_TRUE(QImage(QString::fromStdString(capsule.BackPath()))
                    .save(QString::fromStdString(back), "BMP"));
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Load(back));
    std::string error;
    ASSERT_TRUE(bitmap.BuildRegion(0, true, false, &error)) << error;
    const QRegion& shape = bitmap.Region();
    // Two opposite corners are cut away, while the centre and the middle of the top edge belong to
    // the shape: only the ends are rounded.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(bitmap.Width() - 1, bitmap.Height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(bitmap.Width() / 2, bitmap.Height() / 2)));
    EXPECT_TRUE(shape.contains(QPoint(bitmap.Width() / 2, 0)));
    // BuildRegion stores its result beside the bitmap it was loaded from, under the same base
    // name.
    EXPECT_TRUE(FileExists(dir / "back.rgn"));
}

}  // namespace
}  // namespace orvando
