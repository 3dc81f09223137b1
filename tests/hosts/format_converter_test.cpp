// The file-format host up to the point where a plug-in would start working: the extension
// test, the search of Kfm/, the failure texts and the plug-ins that refuse in Init. Nothing
// here reaches the worker thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/platform/library.h"
#include "sdk/kfm_plugin.h"
#include "tests/hosts/format_converter_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Both sides are lower-cased before comparing, so ".MP3" given as the extension still matches
// "take.Mp3". What counts is the text from the last dot of the file name: a dot in a folder name
// does not count.
TEST(HasExtensionTest, ComparesTheLastExtensionLowerCased) {
    struct Case {
        const char* path;
        const char* extension;
        bool expected;
    };
    // The "/home/a/.mp3" row differs from std::filesystem::path::extension(), which gives an empty
    // extension for a name that is nothing but a leading dot and letters. Replacing HasExtension
    // with it would break this row.
    const Case cases[] = {
        {"/home/a/take.wav", ".wav", true},
        {"/home/a/TAKE.WAV", ".wav", true},
        {"take.Mp3", ".MP3", true},
        {"take.wav.mp3", ".wav", false},
        {"take", ".wav", false},
        {"/home/a.wav/take", ".wav", false},
        {"/home/a/.mp3", ".mp3", true},
        {"take.wave", ".wav", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasExtension(c.path, c.extension), c.expected) << c.path << " " << c.extension;
}

// FindPlugin needs two things of a plug-in's record: an entry equal to the extension and the
// wanted direction. It returns the full path of the file it found, or an empty string.
TEST_F(FormatConverterTest, TheSearchMatchesExtensionAndDirection) {
    InstallFake("FakeDecoder.kfm");  // decodes "MP3 mp2 ogg"
    InstallFake("FakeEncoder.kfm");  // encodes "mp3"
    // This one exports no GetKfmData, so it has no record to match. The folder is read in the file
    // system's order, so the search may meet it first and must go on past it.
    InstallFake("NoData.kfm");
    struct Case {
        const char* extension;
        Direction direction;
        std::string expected;
    };
    // The extension may come with or without its dot and in either case. Encoding ".mp2" finds
    // nothing although FakeDecoder lists mp2, because the entry counts for that plug-in's
    // direction alone. An empty extension and a lone dot must not match some empty entry.
    const Case cases[] = {
        {".mp3", Direction::Decode, Kfm("FakeDecoder.kfm")},
        {".MP3", Direction::Decode, Kfm("FakeDecoder.kfm")},
        {"mp2", Direction::Decode, Kfm("FakeDecoder.kfm")},
        {".mp3", Direction::Encode, Kfm("FakeEncoder.kfm")},
        {".mp2", Direction::Encode, ""},
        {".flac", Direction::Decode, ""},
        {"", Direction::Decode, ""},
        {".", Direction::Decode, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(FormatConverter::FindPlugin(env.folders, c.extension, c.direction), c.expected);
    }
}

// The entries come back lower-cased and in the list's order, so callers can compare them directly
// with a lower-cased extension.
TEST(ExtensionEntriesTest, AListSplitsAtEveryCharacterThatIsNoLetterOrDigit) {
    using Entries = std::vector<std::string>;
    EXPECT_EQ(FormatConverter::ExtensionEntries("mp3"), Entries{"mp3"});
    EXPECT_EQ(FormatConverter::ExtensionEntries("MP3 mp2 ogg"), (Entries{"mp3", "mp2", "ogg"}));
    // Separators that follow one another, or end the list, leave no empty entry: the four
    // semicolons here give three entries, not five.
    EXPECT_EQ(FormatConverter::ExtensionEntries("flac;ogg;;opus;"),
              (Entries{"flac", "ogg", "opus"}));
    // Star, dot, comma and space all separate, so a list written as file patterns gives the bare
    // extensions.
    EXPECT_EQ(FormatConverter::ExtensionEntries("*.aif, *.AIFF"), (Entries{"aif", "aiff"}));
    EXPECT_EQ(FormatConverter::ExtensionEntries(""), Entries{});
}

// An extension matches a whole entry of a list, never a part of one.
TEST_F(FormatConverterTest, TheSearchMatchesWholeEntriesOnly) {
    InstallFake("FakeDecoder.kfm");  // decodes "MP3 mp2 ogg"
    // One file that serves both directions, so the rows below expect the same path for opening and
    // for saving.
    env.InstallPlugin("Kfm/sndfile.kfm");
    const std::string both = Kfm("sndfile.kfm");
    struct Case {
        const char* extension;
        Direction direction;
        std::string expected;
    };
    // The near misses cut an entry at its end (og, mp, fla) or at its start (p3, lac), or run past
    // it (aiffx). A plain substring search over the list text would accept the shortened ones. The
    // last row has mp3 listed, but by a decoder only.
    const Case cases[] = {
        {".og", Direction::Decode, ""},     {"p3", Direction::Decode, ""},
        {".mp", Direction::Decode, ""},     {".fla", Direction::Decode, ""},
        {".aiffx", Direction::Decode, ""},  {".lac", Direction::Encode, ""},
        {".FLAC", Direction::Decode, both}, {".flac", Direction::Encode, both},
        {".aif", Direction::Encode, both},  {".aiff", Direction::Decode, both},
        {".opus", Direction::Encode, both}, {".oga", Direction::Decode, both},
        {".mp3", Direction::Encode, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(FormatConverter::FindPlugin(env.folders, c.extension, c.direction), c.expected);
    }
    // Converts takes no direction: one plug-in listing the extension for either is enough, as with
    // .mp2, which can be opened here but not saved.
    for (const char* converted : {".ogg", "mp3", ".mp2", ".flac", ".AIF"})
        EXPECT_TRUE(FormatConverter::Converts(env.folders, converted)) << converted;
    for (const char* refused : {".og", ".fla", ".wav", "", "."})
        EXPECT_FALSE(FormatConverter::Converts(env.folders, refused)) << refused;
}

// What the dialogs list: each extension once, in the folder's order and the lists' own.
TEST_F(FormatConverterTest, TheExtensionsOfEachDirectionAreListedOnce) {
    InstallFake("FakeDecoder.kfm");  // decodes "MP3 mp2 ogg"
    InstallFake("FakeEncoder.kfm");  // encodes "mp3"
    env.InstallPlugin("Kfm/sndfile.kfm");
    std::vector<std::string> opened = FormatConverter::Extensions(env.folders, Direction::Decode);
    std::vector<std::string> saved = FormatConverter::Extensions(env.folders, Direction::Encode);
    // The folder's order is the file system's: compare as sets, each entry once.
    std::sort(opened.begin(), opened.end());
    std::sort(saved.begin(), saved.end());
    // FakeDecoder gives three entries and sndfile six. Both list ogg, which is kept once, so eight
    // remain.
    EXPECT_EQ(opened, (std::vector<std::string>{"aif", "aiff", "flac", "mp2", "mp3", "oga", "ogg",
                                                "opus"}));
    // One entry from FakeEncoder and six from sndfile, with none in common, make seven. The mp2 of
    // the decoder must not appear among the formats to save.
    EXPECT_EQ(saved,
              (std::vector<std::string>{"aif", "aiff", "flac", "mp3", "oga", "ogg", "opus"}));
    // The MP3 encoder takes 16-bit waves; the sndfile plug-in takes any depth.
    EXPECT_FALSE(FormatConverter::TakesAnyDepth(env.folders, "/m/take.mp3"));
    EXPECT_TRUE(FormatConverter::TakesAnyDepth(env.folders, "/m/take.FLAC"));
    // Nothing installed here encodes mp2, and without an encoder the answer is false rather than
    // an error.
    EXPECT_FALSE(FormatConverter::TakesAnyDepth(env.folders, "/m/take.mp2"));
}

// Both directions from one library: the old record for a host that knows GetKfmData only.
TEST_F(FormatConverterTest, TheSndfilePluginDescribesBothDirections) {
    // The plug-in is loaded directly, without FormatConverter, to check the exports themselves.
    // The pointers are asserted because the lines after them call through them.
    Library plugin;
    ASSERT_TRUE(plugin.Open(env.InstallPlugin("Kfm/sndfile.kfm"))) << plugin.Error();
    const auto getKfmData = plugin.Function<GetKfmDataFunction>("GetKfmData");
    const auto getKfmDataFor = plugin.Function<GetKfmDataForFunction>("GetKfmDataFor");
    const auto takesAnyDepth = plugin.Function<KfmTakesAnyDepthFunction>("KfmTakesAnyDepth");
    ASSERT_NE(getKfmData, nullptr);
    ASSERT_NE(getKfmDataFor, nullptr);
    ASSERT_NE(takesAnyDepth, nullptr);
    EXPECT_NE(takesAnyDepth(), 0);
    struct Case {
        const KfmData* data;
        int32_t decodes;
        const char* description;
    };
    // All three calls are made before the loop reads any result. The two directions therefore need
    // separate records: if GetKfmDataFor refilled a shared one, the last call would turn the first
    // two rows into the encoder as well.
    const Case cases[] = {
        {getKfmData(), 1, "libsndfile Wrapping ... FLAC, Ogg Vorbis, Opus and AIFF Decoder"},
        {getKfmDataFor(1), 1, "libsndfile Wrapping ... FLAC, Ogg Vorbis, Opus and AIFF Decoder"},
        {getKfmDataFor(0), 0, "libsndfile Wrapping ... FLAC, Ogg Vorbis, Opus and AIFF Encoder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.data->head, 1);
        EXPECT_EQ(c.data->decodes, c.decodes);
        EXPECT_STREQ(c.data->description, c.description);
        EXPECT_STREQ(c.data->extensions, "flac;ogg;oga;opus;aif;aiff");
        EXPECT_NE(c.data->library, nullptr);
    }
}

TEST_F(FormatConverterTest, TheSearchTakesKfmFilesOnlyInAnyCase) {
    // A folder whose name ends in .kfm must be passed over and not end the search. The call also
    // creates Kfm/ itself.
    std::filesystem::create_directories(Kfm("Folder.kfm"));
    // A working decoder under another suffix: the empty result below can then come only from the
    // file name, not from a plug-in that does not match.
    InstallFake("FakeDecoder.kfm", "FakeDecoder.so");
    EXPECT_EQ(FormatConverter::FindPlugin(env.folders, ".mp3", Direction::Decode), "");
    // The suffix is compared without regard to case, but the path returned keeps the spelling
    // found on disk.
    InstallFake("FakeDecoder.kfm", "UPPER.KFM");
    EXPECT_EQ(FormatConverter::FindPlugin(env.folders, ".mp3", Direction::Decode),
              Kfm("UPPER.KFM"));
}

// Both plug-ins list mp3, so the direction in their records is all that tells them apart. A search
// that stopped at the first mp3 entry would return the same file for both lookups and fail one of
// them in each round.
TEST_F(FormatConverterTest, OpenUsesTheDecoderAndSaveTheEncoderWhateverTheirNames) {
    for (const bool decoderFirst : {true, false}) {
        SCOPED_TRACE(decoderFirst);
        std::filesystem::remove_all(Kfm(""));
        env.InstallPlugin("libvbmp3.so");
        env.InstallPlugin("libgogo.so");
        const std::string decoder =
            Link(BuiltFile("Kfm/VBMP3.kfm"), decoderFirst ? "Kfm/a.kfm" : "Kfm/z.kfm");
        const std::string encoder =
            Link(BuiltFile("Kfm/gogo.kfm"), decoderFirst ? "Kfm/z.kfm" : "Kfm/a.kfm");
        EXPECT_EQ(FormatConverter::FindPlugin(env.folders, ".mp3", Direction::Decode), decoder);
        EXPECT_EQ(FormatConverter::FindPlugin(env.folders, ".mp3", Direction::Encode), encoder);
    }
}

// Each failure raises an OrvandoError whose text tells how far Convert got: the extension test,
// the search, the load, or the lookup of the exports.
TEST_F(FormatConverterTest, FailuresBeforeTheConversionRaiseTheirTextsAndWriteNothing) {
    struct Case {
        const char* what;
        std::vector<std::string> fakes;
        std::string input;
        std::string output;
        Direction direction;
        std::string expected;
    };
    // The first text stands for an extension that cannot be converted, the second for no plug-in
    // found, the third for one that does not load and the last for a damaged one. mp3 gets as far
    // as the search even in an empty folder, whereas flac, listed by nothing here, fails the
    // extension test. ogg passes that test because the decoder lists it, and fails only in the
    // search for an encoder.
    const Case cases[] = {
        {"flac, which no plug-in lists",
         {"FakeDecoder.kfm"},
         "song.flac",
         "song.wav",
         Direction::Decode,
         "変換できません。"},
        {"og, only part of the entry ogg",
         {"FakeDecoder.kfm"},
         "song.og",
         "song.wav",
         Direction::Decode,
         "変換できません。"},
        {"ogg, listed for opening only, to save",
         {"FakeDecoder.kfm"},
         "in.wav",
         "out.ogg",
         Direction::Encode,
         "Kfmがみつかりません。"},
        {"saving as wave",
         {"FakeEncoder.kfm"},
         "in.wav",
         "out.wav",
         Direction::Encode,
         "変換できません。"},
        {"no extension",
         {"FakeDecoder.kfm"},
         "song",
         "song.wav",
         Direction::Decode,
         "変換できません。"},
        {"empty Kfm folder",
         {},
         "song.mp3",
         "song.wav",
         Direction::Decode,
         "Kfmがみつかりません。"},
        {"no GetKfmData",
         {"NoData.kfm"},
         "song.mp3",
         "song.wav",
         Direction::Decode,
         "Kfmがみつかりません。"},
        {"an encoder only, to open",
         {"FakeEncoder.kfm"},
         "song.mp3",
         "song.wav",
         Direction::Decode,
         "Kfmがみつかりません。"},
        {"a decoder only, to save",
         {"FakeDecoder.kfm"},
         "in.wav",
         "out.mp3",
         Direction::Encode,
         "Kfmがみつかりません。"},
        {"gone after the search",
         {"Vanishing.kfm"},
         "song.mp3",
         "song.wav",
         Direction::Decode,
         "Kfmがロードできません。"},
        {"no Process",
         {"NoProcess.kfm"},
         "song.mp3",
         "song.wav",
         Direction::Decode,
         "Kfmが壊れている可能性があります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kfm("") is the folder itself. It is made again at once so that the case without fakes
        // meets an empty folder; a missing one has its own test below.
        std::filesystem::remove_all(Kfm(""));
        std::filesystem::create_directories(Kfm(""));
        for (const std::string& fake : c.fakes)
            InstallFake(fake);
        // The input exists in every case, so a text about the plug-in cannot be hiding a missing
        // file.
        WriteAll(Work(c.input), "input");
        EXPECT_EQ(ConvertError(Work(c.input), Work(c.output), c.direction), c.expected);
        EXPECT_FALSE(std::filesystem::exists(Work(c.output)));
        // The progress dialog was never run, and nothing was posted to the window: the failure
        // came before any work was started.
        EXPECT_EQ(env.ui.ProgressRuns(), 0);
        EXPECT_TRUE(env.poster.Take().empty());
    }
}

// The input is not written either, and the text is still the one about the plug-in: the search
// comes before the input is needed.
TEST_F(FormatConverterTest, AMissingKfmFolderFindsNothing) {
    EXPECT_EQ(ConvertError(Work("song.mp3"), Work("song.wav"), Direction::Decode),
              "Kfmがみつかりません。");
}

// A refusal in Init is an outcome, not an error: Convert returns Refused and raises nothing,
// unlike the failures above.
TEST_F(FormatConverterTest, APluginWhoseInitRefusesConvertsNothing) {
    InstallFake("Refusing.kfm");
    WriteAll(Work("song.mp3"), "input");
    EXPECT_EQ(Convert(Work("song.mp3"), Work("song.wav"), Direction::Decode),
              ConvertOutcome::Refused);
    EXPECT_FALSE(std::filesystem::exists(Work("song.wav")));
    EXPECT_EQ(env.ui.ProgressRuns(), 0);
    EXPECT_TRUE(env.poster.Take().empty());
}

// The search still finds both plug-ins, since their records do not depend on the codec library.
// The refusal comes later, and the encoder must notice the missing library before it shows its
// settings.
TEST_F(FormatConverterTest, WithoutTheirLibrariesTheMp3PluginsRefuseWithoutAsking) {
    InstallDecoder(false);
    InstallEncoder(false);
    WriteAll(Work("song.mp3"), "input");
    WriteAll(Work("take.wav"), "input");
    EXPECT_EQ(Convert(Work("song.mp3"), Work("song.wav"), Direction::Decode),
              ConvertOutcome::Refused);
    EXPECT_EQ(Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode),
              ConvertOutcome::Refused);
    EXPECT_FALSE(std::filesystem::exists(Work("song.wav")));
    EXPECT_FALSE(std::filesystem::exists(Work("take.mp3")));
    EXPECT_TRUE(env.ui.PluginDialogs().empty());
    EXPECT_TRUE(env.ui.Messages().empty());
    EXPECT_EQ(env.ui.ProgressRuns(), 0);
}

TEST_F(FormatConverterTest, ARelativeEncoderPathInTheEnvironmentIsNotFollowed) {
    InstallEncoder(false);
    // The working directory belongs to the whole process, so the guard is made before the change
    // below and lasts until the test ends.
    const CwdGuard cwd;
    // A library that would load if the relative path were followed. Without this copy the refusal
    // would prove nothing, as the path would lead nowhere.
    std::filesystem::copy_file(BuiltFile("libgogo.so"), Work("libgogo.so"));
    std::filesystem::current_path(env.dir.Path());
    // The fixture's TearDown unsets this variable again, so it does not reach the next test.
    setenv("ORVANDO_GOGO_DLL", "./libgogo.so", 1);
    WriteAll(Work("take.wav"), "input");
    EXPECT_EQ(Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode),
              ConvertOutcome::Refused);
    // With its library loaded the encoder asks for its settings first, so the absence of a dialog
    // shows that the library was not taken.
    EXPECT_TRUE(env.ui.PluginDialogs().empty());
}

TEST_F(FormatConverterTest, CancellingTheEncoderSettingsLeavesNoMp3) {
    InstallEncoder();
    WriteAll(Work("take.wav"), "input");  // never read: the dialog comes first
    // Unscripted, the dialog is cancelled.
    EXPECT_EQ(Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode),
              ConvertOutcome::Refused);
    EXPECT_FALSE(std::filesystem::exists(Work("take.mp3")));
    EXPECT_EQ(env.ui.ProgressRuns(), 0);

    const std::vector<PluginDialog> asked = env.ui.PluginDialogs();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "午後のこ～だ設定");
    ASSERT_EQ(asked[0].fields.size(), 3u);
    const PluginDialog::Field& mode = asked[0].fields[0];
    EXPECT_EQ(mode.kind, PluginDialog::Field::Kind::List);
    EXPECT_EQ(mode.label, "エンコードモード");
    EXPECT_EQ(mode.items,
              (std::vector<std::string>{"モノラル/強制モノラル", "ステレオ", "ジョイントステレオ",
                                        "ミッドサイドステレオ", "デュアルチャネル"}));
    // The index counts from 0, so 2 is the third entry, joint stereo. Reordering the items would
    // change the default without changing this number.
    EXPECT_EQ(mode.selected, 2);
    const PluginDialog::Field& bitrate = asked[0].fields[1];
    EXPECT_EQ(bitrate.label, "ビットレート");
    EXPECT_EQ(bitrate.items,
              (std::vector<std::string>{"32", "40", "48", "56", "64", "80", "96", "112", "128",
                                        "160", "192", "224", "256", "320"}));
    // Entry 8, counted from 0, is "128".
    EXPECT_EQ(bitrate.selected, 8);
    const PluginDialog::Field& psycho = asked[0].fields[2];
    EXPECT_EQ(psycho.kind, PluginDialog::Field::Kind::Check);
    EXPECT_EQ(psycho.label, "音響心理解析");
    EXPECT_FALSE(psycho.checked);
}

// The description records as the plug-ins hand them out, with and without their library.
TEST_F(FormatConverterTest, ThePluginsDescribeThemselves) {
    struct Case {
        const char* plugin;
        const char* library;
        const char* description;
        int32_t decodes;
    };
    const Case cases[] = {
        {"Kfm/VBMP3.kfm", "libvbmp3.so", "VBMP3.DLL Wrapping ... MP3 Decoder", 1},
        {"Kfm/gogo.kfm", "libgogo.so", "GOGO.DLL Wrapping ... MP3 Encoder", 0},
    };
    for (const Case& c : cases) {
        // The round without the library has to come first: once installed, the file stays in the
        // program folder for the following round. The two plug-ins need different libraries, so
        // the first one's does not disturb the second's.
        for (const bool withLibrary : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.plugin << (withLibrary ? " with" : " without"));
            if (withLibrary) env.InstallPlugin(c.library);
            Library plugin;
            ASSERT_TRUE(plugin.Open(env.InstallPlugin(c.plugin))) << plugin.Error();
            const auto getKfmData = plugin.Function<GetKfmDataFunction>("GetKfmData");
            ASSERT_NE(getKfmData, nullptr);
            const KfmData* data = getKfmData();
            EXPECT_EQ(data->head, 1);
            EXPECT_STREQ(data->description, c.description);
            EXPECT_EQ(data->decodes, c.decodes);
            EXPECT_STREQ(data->extensions, "mp3");
            // The library field is the one part of the record that changes: null while the codec
            // library is missing, set once it is there. Description, direction and extensions stay
            // the same, which keeps the plug-in findable.
            EXPECT_EQ(data->library != nullptr, withLibrary);
            EXPECT_NE(plugin.Symbol("Init"), nullptr);
            EXPECT_NE(plugin.Symbol("Process"), nullptr);
        }
    }
}

// The plug-ins load their codec library at run time: none is linked in.
TEST(FileFormatPluginTest, ThePluginsLinkNoCodecLibrary) {
    for (const char* plugin : {"Kfm/VBMP3.kfm", "Kfm/gogo.kfm"}) {
        SCOPED_TRACE(plugin);
        std::string needed;
        // ldd also lists the libraries that the dependencies need in turn. Its error output is
        // merged in so that a failure shows up in the messages below, and the quotes keep a path
        // with spaces in one piece.
        FILE* pipe = ::popen(("ldd '" + BuiltFile(plugin) + "' 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        // A line longer than 511 characters arrives in several pieces; appending them joins it
        // again, so no name is lost at a cut.
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            needed += line;
        // The exit status is checked before the text is searched, since a failed ldd would print
        // no library names and pass for a plug-in without dependencies.
        ASSERT_EQ(::pclose(pipe), 0) << needed;
        // The names are looked for anywhere in the text, so a lib prefix or a version suffix does
        // not hide one.
        for (const char* library : {"vbmp3", "gogo", "mpg123", "mp3lame"})
            EXPECT_EQ(needed.find(library), std::string::npos) << needed;
    }
}

}  // namespace
