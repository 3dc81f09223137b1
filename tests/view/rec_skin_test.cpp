// The recording window's skins: where their files are, what "Setting.ini" says and what it
// leaves to the defaults, the list of skins and which image a skinned button shows.
#include "view/rec_skin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/file_system.h"
#include "core/platform/profile.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

using Place = RecSkin::Place;

// Each test gets its own temporary folder as the program folder. dir is declared first because
// program is initialized from it.
struct RecSkinTest : ::testing::Test {
    test::TempDir dir;
    std::string program = dir.Path();
    // Makes a skin folder and returns its path with the trailing slash that RecSkin::folder is
    // expected to have. With an empty setting no Setting.ini is written at all, which is how the
    // defaults are tested. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::string Skin(const std::string& name, const std::string& setting = "") {
        const std::string folder = program + "Skin/Rec/" + name + "/";
        EXPECT_TRUE(CreateFolder(folder));
        if (!setting.empty()) test::WriteAll(folder + "Setting.ini", setting);
        return folder;
    }
};

TEST_F(RecSkinTest, WithoutSettingIniEverythingIsAtItsDefault) {
    const std::string folder = Skin("plain");
    const RecSkin skin = RecSkin::Read(program, "plain");
    EXPECT_EQ(skin.folder, folder);
    EXPECT_EQ(skin.BackPath(), folder + "back.bmp");
    EXPECT_EQ(skin.fontSize, 135);
    EXPECT_EQ(skin.fontFamily, "Arial");
    EXPECT_FALSE(skin.shaped);
    // Indexed by Button: kRec, for one, is the first entry, (165, 101). The inner braces are for
    // the plain array inside std::array.
    const std::array<Place, RecSkin::kButtons> places{
        {{165, 101}, {208, 101}, {257, 101}, {257, 21}, {303, 61}, {303, 101}}};
    EXPECT_EQ(skin.buttons, places);
    EXPECT_EQ(skin.device, (Place{26, 21}));
    EXPECT_EQ(skin.deviceWidth, 215);
    EXPECT_EQ(skin.deviceHeight, 2);
    EXPECT_EQ(skin.rate, (Place{26, 48}));
    EXPECT_EQ(skin.rateWidth, 215);
    EXPECT_EQ(skin.status, (Place{35, 85}));
    EXPECT_EQ(skin.time, (Place{35, 110}));
}

TEST_F(RecSkinTest, SettingIniPlacesWhatItNamesAndLeavesTheRest) {
    Skin("round",
         "[Font]\nSize=100\nFamilyName=DejaVu Sans\n[Base]\nRgn=1\n[Stop]\nPosX=80\n"
         "[Device]\nPosY=12\nSizeY=22\n[Time]\nPosX=200\nPosY=36\n");
    const RecSkin skin = RecSkin::Read(program, "round");
    EXPECT_EQ(skin.fontSize, 100);
    EXPECT_EQ(skin.fontFamily, "DejaVu Sans");
    EXPECT_TRUE(skin.shaped);
    // Defaults apply key by key, not section by section: [Stop] gives only PosX, so y stays 101,
    // and [Device] gives only PosY, so x stays 26.
    EXPECT_EQ(skin.buttons[RecSkin::kStop], (Place{80, 101}));
    EXPECT_EQ(skin.buttons[RecSkin::kRec], (Place{165, 101}));
    EXPECT_EQ(skin.device, (Place{26, 12}));
    EXPECT_EQ(skin.deviceHeight, 22);
    EXPECT_EQ(skin.time, (Place{200, 36}));
    // Only a count above 0 shapes the window.
    Skin("flat", "[Base]\nRgn=0\n");
    EXPECT_FALSE(RecSkin::Read(program, "flat").shaped);
    Skin("negative", "[Base]\nRgn=-1\n");
    EXPECT_FALSE(RecSkin::Read(program, "negative").shaped);
}

TEST_F(RecSkinTest, EachButtonHasTheImagesItsFilesName) {
    // No "default" folder is created here, so the paths come from the names alone and do not
    // depend on the files being there.
    const RecSkin skin = RecSkin::Read(program, "default");
    struct Case {
        RecSkin::Button button;
        RecSkin::Image image;
        // The digit follows the image: 1 normal, 2 pressed, 3 disabled, 4 on. An empty name marks
        // an image the button does not have, for which ImagePath must return an empty string and
        // not the bare folder.
        std::string file;
    } const cases[] = {
        {RecSkin::kRec, RecSkin::kNormal, "rec1.bmp"},
        {RecSkin::kRec, RecSkin::kDisabled, "rec3.bmp"},
        {RecSkin::kRec, RecSkin::kOn, ""},
        {RecSkin::kStop, RecSkin::kPressed, "stop2.bmp"},
        {RecSkin::kMonitor, RecSkin::kOn, "monitor4.bmp"},
        {RecSkin::kClose, RecSkin::kPressed, "close2.bmp"},
        {RecSkin::kClose, RecSkin::kDisabled, ""},
        {RecSkin::kChangeLevel, RecSkin::kNormal, "cl1.bmp"},
        {RecSkin::kReset, RecSkin::kPressed, "reset2.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin.ImagePath(c.button, c.image), c.file.empty() ? "" : skin.folder + c.file)
            << c.button << " " << c.image;
}

TEST_F(RecSkinTest, TheListHoldsEverySkinFolderByName) {
    // Skin/Rec does not exist yet; that gives an empty list, not a failure.
    EXPECT_TRUE(RecSkin::List(program).empty());
    // Created from 12 down to 1, so the expected order cannot come from the order of creation. The
    // leading zero makes name order equal number order; without it "skin10" would sort before
    // "skin2".
    for (int i = 12; i >= 1; --i)
        Skin("skin" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    // If files were listed, this one would make the count 13 and, sorted by name, come before
    // "skin01".
    test::WriteAll(program + "Skin/Rec/notes.txt", "a file is no skin");
    const std::vector<std::string> names = RecSkin::List(program);
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "skin01");
    EXPECT_EQ(names.back(), "skin12");
}

TEST_F(RecSkinTest, TheSkinInUseIsTheSettingOrDefault) {
    Profile settings(dir / "Orvando.ini");
    EXPECT_EQ(RecSkin::CurrentName(settings), "default");
    // An entry that is present but empty counts the same as a missing one.
    settings.WriteString("Skin", "Rec", "");
    EXPECT_EQ(RecSkin::CurrentName(settings), "default");
    settings.WriteString("Skin", "Rec", "capsule");
    EXPECT_EQ(RecSkin::CurrentName(settings), "capsule");
}

// A state whose image is not loaded falls through to another image: with only normal and pressed
// loaded, a disabled button shows normal. With only the on image loaded, a pressed button shows it
// even though on is false, while an idle one has nothing to show. kImages is the result when there
// is no image to show.
TEST(ShownImageTest, PressedThenDisabledThenOnThenNormal) {
    using I = RecSkin::Image;
    // The slots are in Image order: normal, pressed, disabled, on.
    constexpr std::array<bool, 4> all{true, true, true, true};
    constexpr std::array<bool, 4> twoImages{true, true, false, false};
    constexpr std::array<bool, 4> onOnly{false, false, false, true};
    constexpr std::array<bool, 4> none{false, false, false, false};
    struct Case {
        std::array<bool, 4> loaded;
        bool pressed, disabled, on;
        I shown;
    } const cases[] = {
        {all, false, false, false, RecSkin::kNormal},
        {all, true, false, false, RecSkin::kPressed},
        {all, true, true, true, RecSkin::kPressed},
        {all, false, true, true, RecSkin::kDisabled},
        {all, false, false, true, RecSkin::kOn},
        {twoImages, false, true, false, RecSkin::kNormal},
        {twoImages, false, false, true, RecSkin::kNormal},
        {onOnly, true, false, false, RecSkin::kOn},
        {onOnly, false, false, false, RecSkin::kImages},
        {none, true, true, true, RecSkin::kImages},
    };
    int i = 0;
    for (const Case& c : cases)
        EXPECT_EQ(ShownImage(c.loaded, c.pressed, c.disabled, c.on), c.shown) << "case " << i++;
}

}  // namespace
}  // namespace orvando
