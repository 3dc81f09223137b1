/*
 * Checks the naming rules behind the file dialogs and the list of recent folders, without a
 * document or a window. The filter string ties the dialog rules together: ConvertibleFilter builds
 * it from a list of extensions, and WithTypeExtension uses the index of a chosen type in it to
 * complete a name. Where the result must be a wave, WaveFileName makes the proposal and
 * WaveNameProblem judges the name that comes back. RecentList is tried in memory first, then
 * through a settings file in a temporary folder.
 */
#include <gtest/gtest.h>

#include "app/recent_list.h"
#include "app/wave_file_dialog.h"
#include "core/platform/profile.h"
#include "tests/support/test_env.h"

namespace orvando {
namespace {

TEST(WaveFileDialogTest, FormatTextShows32BitsAs24) {
    EXPECT_EQ(FormatText(44100, 16, 1), "44100 Hz, 16 bit, モノラル");
    EXPECT_EQ(FormatText(48000, 32, 2), "48000 Hz, 24 bit, ステレオ");
    // 8 passes through as it is, unlike the 32 above, which is shown as 24.
    EXPECT_EQ(DialogBits(8), 8u);
}

TEST(WaveFileDialogTest, ANameWithoutExtensionTakesTheChosenTypes) {
    const struct {
        const char* path;
        int type;
        const char* expected;
    } cases[] = {
        {"/m/take", 0, "/m/take.wav"},
        {"/m/take", 1, "/m/take.mp3"},
        {"/m/take", 2, "/m/take.wav"},  // "All Files"
        {"/m/take.wav", 1, "/m/take.wav"},
        {"/m/take.aiff", 0, "/m/take.aiff"},
        {"/m.dir/take", 0, "/m.dir/take.wav"},  // a dot in the folder is no extension
    };
    // With no filter passed, index 2 is "All Files"; in the longer filter of the next test the
    // same index is FLAC. An extension already in the name wins over the type.
    for (const auto& c : cases) EXPECT_EQ(WithTypeExtension(c.path, c.type), c.expected) << c.path;
}

TEST(WaveFileDialogTest, ThePluginsFormatsFollowWaveAndMp3AndTheirTypesGiveTheirExtension) {
    EXPECT_EQ(ConvertibleFilter({}), kWaveMp3Filter);
    // MP3 keeps its place, and a wave is no foreign format.
    const std::string filter = ConvertibleFilter({"flac", "mp3", "wav", "ogg", "aiff"});
    // "mp3" and "wav" from the list add no second entry, and the others keep the order they were
    // given in.
    EXPECT_EQ(filter,
              "PCM Wave File (*.wav)|*.wav|MP3 File (*.mp3)|*.mp3|FLAC File (*.flac)|*.flac|"
              "OGG File (*.ogg)|*.ogg|AIFF File (*.aiff)|*.aiff|All Files (*.*)|*.*||");
    const struct {
        int type;
        const char* expected;
    } cases[] = {
        {0, "/m/take.wav"}, {1, "/m/take.mp3"},  {2, "/m/take.flac"},
        {3, "/m/take.ogg"}, {4, "/m/take.aiff"}, {5, "/m/take.wav"},  // "All Files"
        {9, "/m/take.wav"}, {-1, "/m/take.wav"},
    };
    // Five formats take indexes 0 to 4; "All Files" and indexes outside the filter, 9 and -1, fall
    // back to ".wav".
    for (const auto& c : cases)
        EXPECT_EQ(WithTypeExtension("/m/take", c.type, filter), c.expected) << c.type;
    // The typed extension stays even though this filter has no Opus type and index 2 is FLAC.
    EXPECT_EQ(WithTypeExtension("/m/take.opus", 2, filter), "/m/take.opus");
}

TEST(WaveFileDialogTest, WaveDialogsProposeAndTakeOnlyWaveNames) {
    const struct {
        const char* title;
        const char* proposed;
    } proposals[] = {
        {"take.mp3", "take.wav"},   {"take.MP3", "take.wav"},     {"take.wav", "take.wav"},
        {"take.WAV", "take.WAV"},   {"Untitled", "Untitled.wav"}, {"my.song.aiff", "my.song.wav"},
        {".hidden", ".hidden.wav"},
    };
    // Only the part after the last dot is replaced, a leading dot belongs to the name, and ".WAV"
    // keeps its case.
    for (const auto& p : proposals)
        EXPECT_EQ(WaveFileName(p.title), p.proposed) << p.title;
    for (const char* wave : {"/m/take.wav", "/m/take.WAV", "/m.mp3/take.wav"})
        EXPECT_EQ(WaveNameProblem(wave), "") << wave;
    EXPECT_EQ(WaveNameProblem("/m/take.mp3"),
              "Cannot save a wave as \"/m/take.mp3\": the name must end in \".wav\".");
    EXPECT_NE(WaveNameProblem("/m/take.aiff"), "");
    // The ending must be the file's own: ".wav" on the folder does not count.
    EXPECT_NE(WaveNameProblem("/m.wav/take"), "");
}

TEST(RecentListTest, MostRecentFirstWithoutRepeatsAndBoundedInSize) {
    RecentList list("FileOpen", "Folder%d", 3);
    // With room for three, the list goes from c, b, a to b, c, a when /b/ returns; /d/ then pushes
    // /a/ out.
    for (const char* folder : {"/a/", "/b/", "/c/", "/b/", "/d/"}) list.Add(folder);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/d/", "/b/", "/c/"}));
    EXPECT_EQ(list.Front(), "/d/");
    // An index past the end gives an empty string.
    EXPECT_EQ(list.At(5), "");
}

// A path added again leaves its earlier place, wherever that was, and takes no second one.
TEST(RecentListTest, APathAddedAgainMovesToTheTop) {
    RecentList list("FileOpen", "Folder%d", 10);
    for (const char* folder : {"/a/", "/b/", "/c/", "/a/"}) list.Add(folder);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/a/", "/c/", "/b/"}));
    list.Add("/b/");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/b/", "/a/", "/c/"}));
    // Adding the path that is already on top changes nothing.
    list.Add("/b/");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/b/", "/a/", "/c/"}));
}

TEST(RecentListTest, WrittenAndReadBackThroughTheSettings) {
    test::TempDir dir;
    Profile profile(dir / "Orvando.ini");
    RecentList list("FileOpen", "Folder%d", 10);
    list.Add("/a/");
    list.Add("/b/");
    list.Write(profile);
    // Keys count from 1 with the most recent first, so the order must survive reading as well as
    // writing.
    EXPECT_EQ(profile.GetString("FileOpen", "Folder1", ""), "/b/");
    EXPECT_EQ(profile.GetString("FileOpen", "Folder2", ""), "/a/");
    RecentList again("FileOpen", "Folder%d", 10);
    again.Read(profile);
    EXPECT_EQ(again.Entries(), list.Entries());
}

TEST(RecentListTest, ShortenedPathsKeepTheLastNameWhole) {
    EXPECT_EQ(ShortenedPath("/home/ann/", 20), "/home/ann/");
    // The full path has 21 characters, one too many; with the middle replaced by dots it has 19.
    EXPECT_EQ(ShortenedPath("/home/ann/music/take/", 20), "/home/ann/.../take/");
    // The last name alone takes 24 characters with its slash and is still not cut, so the result
    // may exceed the limit.
    EXPECT_EQ(ShortenedPath("/x/a-very-long-folder-name/", 20), "a-very-long-folder-name/");
    EXPECT_LE(ShortenedPath("/home/annabelle/music/live/2026/", 20).size(), 20u);
}

}  // namespace
}  // namespace orvando
