// FLAC, Ogg Vorbis, Opus and AIFF through the document's open and save, with the real
// sndfile.kfm installed into the test's program folder.
#include <cmath>
#include <cstring>

#include "app/wave_file_dialog.h"
#include "core/wave/wave_header.h"
#include "tests/app/document_fixture.h"
#include "tests/support/wave_maker.h"

namespace orvando::test {
namespace {

using namespace cmdid;

// Runs the document fixture with the sndfile plug-in added. The MP3 plug-ins are not installed
// here, though the dialogs still list MP3 in second place.
struct DocumentSndfileTest : DocumentTest {
    void SetUp() override {
        env.InstallPlugin("Kfm/sndfile.kfm");
        DocumentTest::SetUp();
    }
    // A stereo tone of `frames` frames at `rate`, opened as the document.
    std::string OpenTone(uint32_t frames, uint32_t rate) {
        const std::string path = env.dir / "tone.wav";
        std::vector<int16_t> samples;
        for (uint32_t i = 0; i < frames; ++i) {
            // The right side is the left negated; a peak of 12000 leaves room for that in 16 bits.
            // At 48000 Hz a period is 48 frames, so frame 12 holds 12000 and -12000.
            const auto v = int16_t(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / rate)));
            samples.push_back(v);
            samples.push_back(int16_t(-v));
        }
        WriteWave16(path, 2, rate, samples);
        // EXPECT, because ASSERT returns without a value and so cannot stand in a function that
        // returns a string.
        EXPECT_TRUE(doc->Files().OpenPath(path));
        Settle();
        return path;
    }
    // The index of the type named `name` in a dialog's filter.
    static int TypeIndex(const std::string& filter, const std::string& name) {
        // A filter is a run of "name|pattern|" pairs, and the index counts pairs from 0: "MP3
        // File" gives 1 when one wave type precedes it. The name need only match the beginning of
        // the entry, and an absent name gives -1.
        int index = 0;
        for (size_t at = 0; at < filter.size(); ++index) {
            if (filter.compare(at, name.size(), name) == 0) return index;
            // Skips two bars, the one after the name and the one after the pattern. At the closing
            // "||" the search runs out and leaves npos, which is above any size and so ends the
            // outer loop.
            for (int field = 0; field < 2 && at != std::string::npos; ++field) {
                at = filter.find('|', at);
                if (at != std::string::npos) ++at;
            }
        }
        return -1;
    }
};

TEST_F(DocumentSndfileTest, TheOpenAndSaveDialogsOfferTheFormats) {
    OpenTone(100, 44100);
    for (const uint32_t command : {kOpen, kSaveAs}) {
        SCOPED_TRACE(command);
        // An empty answer names no file: the command runs only so that the dialog's filter is
        // recorded.
        env.ui.QueueFile(std::optional<FileDialogResult>());
        Run(command);
        const std::string filter = env.ui.FileRequests().back().filter;
        // Searching backwards from position 0 can match only there, so this asks whether the
        // filter begins with the text.
        EXPECT_EQ(filter.rfind("PCM Wave File (*.wav)|*.wav|MP3 File (*.mp3)|*.mp3|", 0), 0u);
        for (const char* type : {"FLAC File (*.flac)|*.flac|", "OGG File (*.ogg)|*.ogg|",
                                 "OGA File (*.oga)|*.oga|", "OPUS File (*.opus)|*.opus|",
                                 "AIF File (*.aif)|*.aif|", "AIFF File (*.aiff)|*.aiff|"})
            EXPECT_NE(filter.find(type), std::string::npos) << type;
        // 21 is the length of the expected ending, so nothing may follow "All Files".
        EXPECT_EQ(filter.substr(filter.size() - 21), "All Files (*.*)|*.*||");
    }
}

// A 24-bit document goes into FLAC as it is, not through the 16-bit copy MP3 takes.
TEST_F(DocumentSndfileTest, SaveAsFlacKeeps24BitsAndOpensBackBitForBit) {
    WaveLayout layout;
    layout.bits = 24;
    layout.rate = 96000;
    std::vector<int32_t> values;
    // 9000 stereo frames. The largest product, 17999 * 92821 = 1670685179, still fits in 32 bits,
    // and the results lie between -4194303 and 4194303, well inside 24 bits.
    for (int32_t i = 0; i < 2 * 9000; ++i)
        values.push_back((i * 92821) % 8388607 - 4194303);
    const std::string samples = EncodeInt24(values);
    const std::string path = env.dir / "deep.wav";
    WriteAll(path, MakeWave(layout, samples));
    ASSERT_TRUE(doc->Files().OpenPath(path));
    Settle();
    // Had opening already reduced the wave to 16 bits, the comparison at the end would say nothing
    // about FLAC.
    ASSERT_EQ(doc->Store().Format().GetBits(), 24u);
    // The cut marks the document modified, so the save has a flag to clear, and it leaves 8000
    // frames.
    Select(0, 1000);
    ASSERT_TRUE(Run(kDelete));

    env.ui.QueuePluginDialog([](PluginDialog& dialog) { dialog.fields.at(0).selected = 8; });
    // The first Save As is cancelled and serves to read the filter, since FLAC's index depends on
    // what the plug-in offers. The settings answer queued above stays unused until the second one.
    env.ui.QueueFile(std::optional<FileDialogResult>());
    Run(kSaveAs);
    const int flac = TypeIndex(env.ui.FileRequests().back().filter, "FLAC File");
    // Wave is 0 and MP3 is 1, so a plug-in type comes later; a missing FLAC (-1) stops the test
    // here as well.
    ASSERT_GT(flac, 1);
    env.ui.QueueFile(FileDialogResult{env.dir / "take", flac, 24, 2});
    ASSERT_TRUE(Run(kSaveAs));
    const std::string saved = env.dir / "take.flac";
    ASSERT_TRUE(FileExists(saved));
    EXPECT_EQ(doc->PathName(), saved);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(env.ui.PluginDialogs().size(), 1u);
    EXPECT_EQ(env.ui.PluginDialogs()[0].title, "FLAC Settings");

    ASSERT_TRUE(doc->Files().OpenPath(saved));
    Settle();
    EXPECT_TRUE(StopMessages().empty());
    EXPECT_EQ(doc->Title(), "take.flac");
    EXPECT_EQ(doc->Store().Format().GetBits(), 24u);
    EXPECT_EQ(doc->Store().Format().GetRate(), 96000u);
    ASSERT_EQ(Length(), 8000u);
    const std::string back = ReadAll(CurrentPath());
    // The header takes 44 bytes and a frame 6, two sides of 3 bytes each: 48044 bytes in all.
    ASSERT_EQ(back.size(), 44u + 8000u * 6);
    // The first 1000 frames were deleted, so the file must match the source from byte 6000 on. The
    // source string holds samples without a header.
    EXPECT_TRUE(back.substr(44) == samples.substr(1000 * 6));  // not dumped: pages of bytes
}

TEST_F(DocumentSndfileTest, AnOpusOfOneSecondOpensAsOneSecond) {
    OpenTone(48000, 48000);
    env.ui.QueuePluginDialog([](PluginDialog&) {});
    doc->Files().SaveTo(env.dir / "take.opus", false, 0, 0);
    Settle();
    ASSERT_TRUE(doc->Files().OpenPath(env.dir / "take.opus"));
    Settle();
    EXPECT_TRUE(StopMessages().empty());
    // Opus codes whole packets and adds a lead-in, so the exact count holds only when both are
    // trimmed away again.
    EXPECT_EQ(Length(), 48000u);
    EXPECT_EQ(doc->Store().Format().GetRate(), 48000u);
    EXPECT_EQ(doc->Store().Format().GetBits(), 16u);
}

TEST_F(DocumentSndfileTest, OpusAt44100HzSavesNothingAndTheDocumentStaysAsItWas) {
    const std::string path = OpenTone(4410, 44100);
    // An unsaved edit comes first, so that a refused save which wrongly cleared the modified flag
    // would show.
    Select(0, 441);
    ASSERT_TRUE(Run(kDelete));
    doc->Files().SaveTo(env.dir / "take.opus", false, 0, 0);
    Settle();
    EXPECT_FALSE(FileExists(env.dir / "take.opus"));
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(StopMessages().size(), 1u);
    EXPECT_NE(StopMessages()[0].find("this wave is 44100 Hz"), std::string::npos);
    // The refusal comes before the encoder's settings are asked for, which is why no dialog answer
    // is queued.
    EXPECT_TRUE(env.ui.PluginDialogs().empty());
}

// The plug-in says what is wrong; the host adds its own line; the open wave stays.
TEST_F(DocumentSndfileTest, ACutOffFileCannotBeOpenedAndTheWaveStays) {
    // 48000 Hz, because the same wave is saved in all four formats and Opus refuses 44100.
    OpenTone(4410, 48000);
    struct Case {
        const char* name;
        const char* hostText;
    };
    // FLAC is found short while decoding (Process), the others when opened (Init).
    const Case cases[] = {{"cut.flac", "Loading error!"},
                          {"cut.ogg", "Cannot convert!"},
                          {"cut.opus", "Cannot convert!"},
                          {"cut.aiff", "Cannot convert!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension is taken from the case's name: "cut.flac" gives "whole.flac".
        const std::string whole = env.dir / (std::string("whole") + (std::strchr(c.name, '.')));
        env.ui.QueuePluginDialog([](PluginDialog&) {});
        doc->Files().SaveTo(whole, false, 0, 0);
        Settle();
        const std::string bytes = ReadAll(whole);
        // Makes sure there is a real file to cut; a third of its bytes is dropped from the end.
        ASSERT_GT(bytes.size(), 1000u);
        const std::string cut = env.dir / c.name;
        WriteAll(cut, bytes.substr(0, bytes.size() * 2 / 3));
        // Messages pile up over the rounds, so each round looks only at the two added since this
        // count: the plug-in's at index before, the host's right after it.
        const size_t before = StopMessages().size();
        EXPECT_FALSE(doc->Files().OpenPath(cut));
        Settle();
        const std::vector<std::string> told = StopMessages();
        ASSERT_EQ(told.size(), before + 2);
        EXPECT_EQ(told[before].rfind(std::string("\"") + c.name + "\"", 0), 0u) << told[before];
        EXPECT_EQ(told[before + 1], c.hostText);
        EXPECT_EQ(Length(), 4410u);
        // The save renamed the document to the whole file, and the failed open must leave that
        // name; the next round then saves the same wave again.
        EXPECT_EQ(doc->Title(), "whole" + std::string(std::strchr(c.name, '.')));
    }
}

}  // namespace
}  // namespace orvando::test
