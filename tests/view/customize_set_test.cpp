/*
 * Checks the set of view colours and background picture in its two stored forms, as bytes for a
 * file and as keys in the profile, and then the settings of the general page. Most tests send one
 * sample set out and read it back, and some also compare the stored form itself, so that a mistake
 * made alike in writing and reading still shows. Damaged or missing input is covered too: a
 * cut-off file must leave the set untouched, and unusable settings fall back to defaults. The
 * settings tests each work on the profile of their own test environment.
 */
#include "view/customize_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "view/general_customize.h"

namespace orvando {
namespace {

using Bytes = std::vector<uint8_t>;

// Every colour byte that is not zero occurs only once, so two colours swapped, or bytes in the
// wrong order, cannot go unnoticed.
CustomizeSet Sample() {
    CustomizeSet set;
    set.back = 0x00010203;
    set.dot = 0x00040506;
    set.fat = 0x00070809;
    set.line = 0x000A0B0C;
    set.bitmap = "/srv/Skin/back.bmp";
    return set;
}

TEST(CustomizeSetTest, FileHoldsBackgroundDottedFatLineThenPath) {
    // Each colour takes four bytes, lowest first: 0x00010203 becomes 03 02 01 00. Then comes the
    // length of the path, 18, and its characters without a closing zero, 16 + 1 + 18 = 35 bytes in
    // all.
    const Bytes expected = {0x03, 0x02, 0x01, 0x00, 0x06, 0x05, 0x04, 0x00, 0x09, 0x08, 0x07, 0x00,
                            0x0C, 0x0B, 0x0A, 0x00, 18,   '/',  's',  'r',  'v',  '/',  'S',  'k',
                            'i',  'n',  '/',  'b',  'a',  'c',  'k',  '.',  'b',  'm',  'p'};
    EXPECT_EQ(Sample().ToBytes(), expected);

    CustomizeSet read;
    ASSERT_TRUE(read.FromBytes(expected));
    EXPECT_EQ(read, Sample());
}

TEST(CustomizeSetTest, RoundTripKeepsEveryValue) {
    CustomizeSet set = Sample();
    set.back = 0xFFFFFFFFu;  // whatever a file held comes back unchanged
    // With more than 255 bytes the length no longer fits into the single byte seen above, and the
    // path also holds a character outside ASCII.
    set.bitmap = std::string(300, 'p') + "/あ.bmp";
    CustomizeSet read;
    ASSERT_TRUE(read.FromBytes(set.ToBytes()));
    EXPECT_EQ(read, set);
}

TEST(CustomizeSetTest, ATruncatedFileChangesNothing) {
    const Bytes whole = Sample().ToBytes();
    // Tries every shorter length, from no bytes at all to one missing, so the cut falls inside
    // each colour, before the length and inside the path.
    for (size_t n = 0; n < whole.size(); ++n) {
        CustomizeSet read;
        EXPECT_FALSE(read.FromBytes(Bytes(whole.begin(), whole.begin() + long(n)))) << n;
        EXPECT_EQ(read, CustomizeSet()) << n;
    }
    // Bytes after the path are not part of the set and do no harm.
    Bytes longer = whole;
    longer.push_back(0x55);
    CustomizeSet read;
    EXPECT_TRUE(read.FromBytes(longer));
    EXPECT_EQ(read, Sample());
}

struct CustomizeSettingsTest : testing::Test {
    test::TestEnv env;
    // Refers to the profile owned by `env`, so `env` has to be declared first.
    Profile& settings = *env.profile;
};

TEST_F(CustomizeSettingsTest, MissingColoursReadAsThePagesDefaults) {
    const CustomizeSet read = CustomizeSet::ReadFromSettings(settings);
    EXPECT_EQ(read.back, 16777215u);
    EXPECT_EQ(read.line, 16711680u);
    EXPECT_EQ(read.dot, 0u);
    EXPECT_EQ(read.fat, 10197915u);
    EXPECT_EQ(read.bitmap, "");
}

TEST_F(CustomizeSettingsTest, CustomizeSetIsWrittenToTheCustomizeSection) {
    ASSERT_TRUE(Sample().WriteToSettings(settings));
    // The default of -1 differs from each expected colour, so a key that was not written fails the
    // check.
    EXPECT_EQ(settings.GetInt("Customize", "ViewBackColor", -1), 0x00010203);
    EXPECT_EQ(settings.GetInt("Customize", "ViewDotColor", -1), 0x00040506);
    EXPECT_EQ(settings.GetInt("Customize", "ViewFatColor", -1), 0x00070809);
    EXPECT_EQ(settings.GetInt("Customize", "ViewLineColor", -1), 0x000A0B0C);
    EXPECT_EQ(settings.GetString("Customize", "BackBmp", "?"), "/srv/Skin/back.bmp");
    EXPECT_EQ(CustomizeSet::ReadFromSettings(settings), Sample());

    // A colour with its top bit set (from some file) survives the settings too.
    CustomizeSet odd = Sample();
    // Read as a signed 32-bit number this is -16777215, so it must neither be refused as negative
    // nor lose its top byte on the way.
    odd.line = 0xFF000001u;
    ASSERT_TRUE(odd.WriteToSettings(settings));
    EXPECT_EQ(CustomizeSet::ReadFromSettings(settings).line, 0xFF000001u);
}

TEST_F(CustomizeSettingsTest, GeneralPageDefaultsAndRange) {
    EXPECT_EQ(GeneralCustomize::ReadFromSettings(settings), GeneralCustomize());
    EXPECT_EQ(GeneralCustomize().moveWithOv, 2);
    EXPECT_FALSE(GeneralCustomize().bigToolBar);

    // Only 0 to 2 are valid for the move, so 3 and -1 both read as the default 2. For the tool bar
    // a number other than 0 counts as on, as 5 does, and a text that is no number counts as off.
    const struct {
        const char* move;
        const char* big;
        int moveRead;
        bool bigRead;
    } cases[] = {
        {"0", "1", 0, true}, {"1", "0", 1, false},  {"2", "5", 2, true},
        {"3", "", 2, false}, {"-1", "x", 2, false},
    };
    for (const auto& c : cases) {
        settings.WriteString("Visual", "MoveWithOv", c.move);
        settings.WriteString("ToolBar", "Big", c.big);
        const GeneralCustomize read = GeneralCustomize::ReadFromSettings(settings);
        EXPECT_EQ(read.moveWithOv, c.moveRead) << c.move;
        EXPECT_EQ(read.bigToolBar, c.bigRead) << c.big;
    }
}

TEST_F(CustomizeSettingsTest, GeneralPageWritesItsTwoKeys) {
    GeneralCustomize general;
    general.moveWithOv = GeneralCustomize::kApart;
    general.bigToolBar = true;
    ASSERT_TRUE(general.WriteToSettings(settings));
    // Read as text, which shows the exact form stored: kApart as 0 and true as 1.
    EXPECT_EQ(settings.GetString("Visual", "MoveWithOv", "?"), "0");
    EXPECT_EQ(settings.GetString("ToolBar", "Big", "?"), "1");
    EXPECT_EQ(GeneralCustomize::ReadFromSettings(settings), general);
}

// The two habits of other editors are off unless chosen, and read where the view and the
// effect dialog look for them.
TEST_F(CustomizeSettingsTest, GeneralPageHabitsAreOffUnlessChosen) {
    EXPECT_FALSE(GeneralCustomize().zoomKeepsSelection);
    EXPECT_FALSE(GeneralCustomize().knobWheelUp);
    GeneralCustomize general;
    general.zoomKeepsSelection = true;
    general.knobWheelUp = true;
    ASSERT_TRUE(general.WriteToSettings(settings));
    EXPECT_EQ(settings.GetString("Option", "ZoomKeepsSelection", "?"), "1");
    EXPECT_EQ(settings.GetString("Effect", "KnobWheelUp", "?"), "1");
    EXPECT_EQ(GeneralCustomize::ReadFromSettings(settings), general);
    settings.WriteString("Effect", "KnobWheelUp", "0");
    settings.WriteString("Option", "ZoomKeepsSelection", "x");
    // The other two settings were saved with their default values, so with both habits off again
    // the whole set equals a new one.
    EXPECT_EQ(GeneralCustomize::ReadFromSettings(settings), GeneralCustomize());
}

}  // namespace
}  // namespace orvando
