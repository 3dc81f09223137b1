// The effect table: the fixed maps, the system plug-ins' commands, and the commands given
// to plug-in files found in Kfx/.

#include "effects/effect_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

using namespace orvando;
using namespace orvando::test;

namespace {

using Path = std::vector<std::string>;

// What one row of the table must look like, in plain literals. The menu text is a single pointer
// here while the table keeps a list, so Texts() converts it before the two are compared.
struct ExpectedRow {
    uint32_t command;
    const char* text;  // nullptr: no menu item
    const char* file;
    Path menuPath;
};

// Paths run from the outer menu to the inner one. They must stay above kExpectedEffects, which
// copies them: objects at namespace scope are initialized in the order they are defined, so a path
// defined further down would be copied before it is constructed.
const Path kDynamics{"&Dynamics"}, kCompressor{"&Dynamics", "&Compressor"}, kSpace{"&Space"},
    kReverb{"&Space", "&Reverb"}, kFilter{"&Filter"}, kCustom{"&Filter", "&Custom Filter"},
    kEq{"&Filter", "E&Q"}, kEtc{"E&tc"};

// The effect map as the menus show it, transcribed separately from the table in the code.
const std::vector<ExpectedRow> kExpectedEffects = {
    {32778, "&Volume...", "fx01.kfx", kDynamics},
    {32883, "&RMS Compressor...", "fx02.kfx", kCompressor},
    {32859, "&Noise Gate...", "fx03.kfx", kDynamics},
    {32787, "&Peak Compressor", "fx04.kfx", kCompressor},
    {32774, "&Surround...", "fx05.kfx", kSpace},
    {32881, "C&horus...", "fx06.kfx", kSpace},
    {32901, "&Space EQ...", "fx07.kfx", kSpace},
    {32841, "&Ch Delay && Pan...", "fx08.kfx", kSpace},
    {32843, "&Normal Delay...", "fx09.kfx", kSpace},
    {32846, "&Simple Reverb...", "fx10.kfx", kReverb},
    {32854, "&Simple Reverb2...", "fx11.kfx", kReverb},
    {32976, "Simple Reverb3...", "fx12.kfx", kReverb},
    {32874, "&3Band EQ...", "fx13.kfx", kEq},
    {32882, "&Mastering Process...", "fx14.kfx", kFilter},
    {32891, "Dynamic &Lag...", "fx15.kfx", kFilter},
    {32959, nullptr, "fx16.kfx", {}},
    {32957, nullptr, "fx17.kfx", {}},
    {32793, "E&mphasis...", "fx18.kfx", kFilter},
    {32830, "&Enhancer...", "fx19.kfx", kFilter},
    {32832, "&1Point EQ...", "fx20.kfx", kEq},
    {32833, "&Graphic EQ..", "fx21.kfx", kEq},
    {32835, "&Paragraphic EQ...", "fx22.kfx", kEq},
    {32836, "&Booster...", "fx23.kfx", kFilter},
    {32844, "&Dynamic LPF...", "fx24.kfx", kFilter},
    {32848, "&IIR Filter...", "fx25.kfx", kCustom},
    {32852, "&Noise Suppresor...", "fx26.kfx", kFilter},
    {32786, "&FIR Filter...", "fx27.kfx", kCustom},
    {32837, nullptr, "fx28.kfx", {}},
    {32847, "&Vibrato...", "fx29.kfx", kEtc},
    {32849, "&Distortion...", "fx30.kfx", kEtc},
    {32855, "&SP Phaser...", "fx31.kfx", kEtc},
    {32862, "&Octaver...", "fx32.kfx", kEtc},
    {32871, "&Tremolo...", "fx33.kfx", kEtc},
};

// Turns the expected text into the list form of menuTexts. The null check is needed because a
// std::string must not be built from a null pointer; such a row, for example 32959, expects an
// empty list rather than a list with one empty text.
std::vector<std::string> Texts(const char* text) {
    return text ? std::vector<std::string>{text} : std::vector<std::string>{};
}

// Rows are compared by index, so their order is part of what is checked: the 33 table commands
// first, then the three system plug-ins at indexes 33 to 35. Inserting a row in the table means
// inserting it at the same place in kExpectedEffects.
TEST(EffectTableTest, EffectMapHoldsTheThirtyThreeTableCommandsThenTheSystemPlugins) {
    const EffectTable table;
    const auto& rows = table.EffectRows();
    // Fatal on purpose: the loops below index rows by the expected counts and would read past the
    // end of a shorter table.
    ASSERT_EQ(rows.size(), kExpectedEffects.size() + 3);
    for (size_t i = 0; i < kExpectedEffects.size(); ++i) {
        const ExpectedRow& e = kExpectedEffects[i];
        SCOPED_TRACE(e.command);
        EXPECT_EQ(rows[i].command, e.command);
        EXPECT_EQ(rows[i].file, e.file);
        EXPECT_EQ(rows[i].menuTexts, Texts(e.text));
        EXPECT_EQ(rows[i].menuPath, e.menuPath);
        EXPECT_EQ(rows[i].origin, EffectRow::Origin::Table);
        // A command that is not found gives a null pointer, so this has to stop the test before
        // the next line dereferences it.
        ASSERT_NE(table.FindEffect(e.command), nullptr);
        EXPECT_EQ(*table.FindEffect(e.command), e.file);
        EXPECT_FALSE(table.IsAnalysisCommand(e.command));
    }
    const std::vector<ExpectedRow> system = {
        {cmdid::kBandlimit, "Lpf Hpf...", "Bandlimit.kfx", kFilter},
        {cmdid::kCompressor, "Compressor...", "Compressor.kfx", kCompressor},
        {cmdid::kOverpress, "Minus Compressor...", "Overpress.kfx", kCompressor},
    };
    for (size_t i = 0; i < system.size(); ++i) {
        // System rows follow the table rows directly, hence the offset; for i = 0 this is row 33.
        const EffectRow& row = rows[kExpectedEffects.size() + i];
        EXPECT_EQ(row.command, system[i].command);
        EXPECT_EQ(row.file, system[i].file);
        EXPECT_EQ(row.menuTexts, Texts(system[i].text));
        EXPECT_EQ(row.menuPath, system[i].menuPath);
        EXPECT_EQ(row.origin, EffectRow::Origin::System);
        EXPECT_EQ(*table.FindEffect(row.command), system[i].file);
    }
}

// For commands handed out by a scan it is enough to check the first and last of the block, as
// those between them fall within the same bounds.
TEST(EffectTableTest, SystemCommandsLieOutsideEveryBlockOfMenuAndFrameworkCommands) {
    const EffectTable table;
    for (uint32_t command : {cmdid::kBandlimit, cmdid::kCompressor,
                             cmdid::kOverpress, EffectTable::kFirstFoundCommand,
                             EffectTable::kLastFoundCommand}) {
        EXPECT_TRUE(command > 33100 && command < 57344) << command;
    }
    // Every command of both maps is distinct.
    std::set<uint32_t> commands;
    // One set serves both maps, so a command that appears once as an effect and once as an
    // analysis is caught as well. insert() reports false in second when the command is already
    // there.
    for (const auto* rows : {&table.EffectRows(), &table.AnalysisRows()})
        for (const EffectRow& row : *rows)
            EXPECT_TRUE(commands.insert(row.command).second) << row.command;
}

TEST(EffectTableTest, AnalysisMapHoldsThreePluginsAndAverageHasTwoMenuItems) {
    const EffectTable table;
    ASSERT_EQ(table.AnalysisRows().size(), 3u);
    EXPECT_EQ(*table.FindAnalysis(32975), "FitMean.kan");
    EXPECT_EQ(*table.FindAnalysis(32974), "Max.kan");
    EXPECT_EQ(*table.FindAnalysis(32796), "MeanLevel.kan");
    // Two menu items share one command, so they are two texts of a single row and not two rows,
    // which would break the rule that commands are distinct.
    EXPECT_EQ(table.FindRow(32796)->menuTexts,
              (std::vector<std::string>{"&Average...", "&Range Average..."}));
    EXPECT_EQ(table.FindRow(32796)->menuPath, Path{"&Analysis"});
    EXPECT_EQ(table.FindRow(32975)->menuTexts,
              std::vector<std::string>{"Average for Auto &Maximize..."});
    // The row exists and names a file although no menu shows it: a command can be run without
    // having a menu item.
    EXPECT_TRUE(table.FindRow(32974)->menuTexts.empty());
    for (uint32_t command : {32975u, 32974u, 32796u})
        EXPECT_FALSE(table.IsEffectCommand(command)) << command;
}

// All three lookups answer null for a command they do not know. 40100 belongs to the block for
// found files, but stays unknown until a scan assigns it.
TEST(EffectTableTest, CommandsOutsideTheMapsAreNotFound) {
    const EffectTable table;
    // Real Fade and Sample Rate Convert name plug-in files but have handlers of their own;
    // Normalize and Auto Maximize name analysis files directly.
    for (uint32_t command : {cmdid::kRealFade, cmdid::kSampleRateConvert,
                             32779u, 32798u, 0u, 156u, 40000u, 40100u}) {
        EXPECT_EQ(table.FindEffect(command), nullptr) << command;
        EXPECT_EQ(table.FindAnalysis(command), nullptr) << command;
        EXPECT_EQ(table.FindRow(command), nullptr) << command;
    }
    // This answer reaches further than the rows: none of them holds fx34.kfx, yet the name counts
    // as taken. The scan depends on that, or it would give the file a second command.
    EXPECT_TRUE(table.NamesEffectFile("fx34.kfx"));
    EXPECT_TRUE(table.NamesEffectFile("Overpress.kfx"));
    EXPECT_FALSE(table.NamesEffectFile("fx35.kfx"));
}

class ScanTest : public ::testing::Test {
  protected:
    // Creates Kfx on first use, so a test that never calls this runs without the folder. The
    // program path is joined without a separator and must therefore end in one. The content is no
    // plug-in at all, so a scan that accepts these files goes by their names.
    void Put(const std::string& name) {
        std::filesystem::create_directories(env.folders.program + "Kfx");
        WriteAll(env.folders.program + "Kfx/" + name, "x");
    }
    // Keeps the order of the rows, so comparing the result checks the order of assignment along
    // with the commands.
    std::vector<std::pair<uint32_t, std::string>> Found(const EffectTable& table) const {
        std::vector<std::pair<uint32_t, std::string>> found;
        for (const EffectRow& row : table.EffectRows())
            if (row.origin == EffectRow::Origin::Found) found.emplace_back(row.command, row.file);
        return found;
    }
    TestEnv env;
};

TEST_F(ScanTest, FilesNoCommandNamesGetCommandsInFileNameOrder) {
    // A directory with a matching name must not be taken for a plug-in file.
    std::filesystem::create_directories(env.folders.program + "Kfx/folder.kfx");
    for (const char* name : {"Zeta.kfx", "alpha.kfx", "Upper.KFX", "R&B.kfx", "Bandlimit.kfx",
                             "fx05.kfx", "fx34.kfx", "fx17.kfx", "notes.txt", ".hidden.kfx", "kfx"})
        Put(name);
    EffectTable table;

    EXPECT_EQ(table.ScanEffectFolder(env.folders), 4);

    // Of the eleven files four remain. Bandlimit, fx05, fx17 and fx34 are already named by
    // commands; notes.txt, the hidden file and the bare kfx do not qualify. The order is by
    // character code, so capitals come before alpha, and the extension matches in either case.
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {40100, "R&B.kfx"}, {40101, "Upper.KFX"}, {40102, "Zeta.kfx"}, {40103, "alpha.kfx"}};
    EXPECT_EQ(Found(table), expected);
    // Named by the file; "&" shows as itself, not as a mnemonic.
    EXPECT_EQ(table.FindRow(40100)->menuTexts, std::vector<std::string>{"R&&B"});
    EXPECT_EQ(table.FindRow(40103)->menuTexts, std::vector<std::string>{"alpha"});
    EXPECT_TRUE(table.FindRow(40103)->menuPath.empty());
    EXPECT_EQ(*table.FindEffect(40102), "Zeta.kfx");
    EXPECT_EQ(table.EffectRows().size(), kExpectedEffects.size() + 3 + 4);
}

TEST_F(ScanTest, ASecondScanAddsOnlyFilesThatAppearedSince) {
    Put("beta.kfx");
    EffectTable table;
    ASSERT_EQ(table.ScanEffectFolder(env.folders), 1);
    EXPECT_EQ(table.ScanEffectFolder(env.folders), 0);
    Put("alpha.kfx");
    EXPECT_EQ(table.ScanEffectFolder(env.folders), 1);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{40100, "beta.kfx"},
                                                                    {40101, "alpha.kfx"}};
    EXPECT_EQ(Found(table), expected);
}

// A missing folder is an ordinary case: the scan returns 0 and leaves the 36 built-in rows as they
// were.
TEST_F(ScanTest, NoKfxFolderAddsNothing) {
    EffectTable table;
    EXPECT_EQ(table.ScanEffectFolder(env.folders), 0);
    EXPECT_EQ(table.EffectRows().size(), kExpectedEffects.size() + 3);
}

TEST_F(ScanTest, FoundCommandsStopAtTheEndOfTheirBlock) {
    // Both ends of the block can be assigned, hence the + 1. Five files more than that are
    // created, and the scan must neither count them nor give them commands past the end.
    const uint32_t room = EffectTable::kLastFoundCommand - EffectTable::kFirstFoundCommand + 1;
    for (uint32_t i = 0; i < room + 5; ++i)
        Put(std::to_string(10000 + i) + ".kfx");
    EffectTable table;
    EXPECT_EQ(table.ScanEffectFolder(env.folders), static_cast<int>(room));
    EXPECT_EQ(table.EffectRows().back().command, EffectTable::kLastFoundCommand);
}

}  // namespace
