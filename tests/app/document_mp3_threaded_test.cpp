// Opening and saving MP3 through the document: the real plug-ins and codec libraries,
// installed into the test's program folder.
#include <cmath>

#include "app/wave_file_dialog.h"
#include "core/wave/wave_header.h"
#include "tests/app/document_fixture.h"

namespace orvando::test {
namespace {

using namespace cmdid;

struct DocumentMp3Test : DocumentTest {
    void SetUp() override {
        env.InstallPlugin("Kfm/VBMP3.kfm");
        env.InstallPlugin("libvbmp3.so");
        env.InstallPlugin("Kfm/gogo.kfm");
        env.InstallPlugin("libgogo.so");
        DocumentTest::SetUp();
    }
    // A 1 kHz tone, so the MP3 comes back close to it.
    std::string OpenTone(uint32_t frames, uint16_t bits = 16) {
        const std::string path = env.dir / "tone.wav";
        std::vector<int16_t> samples;
        for (uint32_t i = 0; i < frames; ++i) {
            const auto v = int16_t(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
            samples.push_back(v);
            samples.push_back(v);
        }
        WriteWave16(path, 2, 44100, samples);
        EXPECT_TRUE(doc->Files().OpenPath(path));
        Settle();
        if (bits != 16) doc->Store().Format().SetOutFormat(bits, 2);
        return path;
    }
    void AcceptEncoderDefaults() {
        env.ui.QueuePluginDialog([](PluginDialog&) {});
    }
};

TEST_F(DocumentMp3Test, SaveAsMp3ThenOpenItBack) {
    OpenTone(44100);
    Select(0, 4410);
    ASSERT_TRUE(Run(kDelete));
    AcceptEncoderDefaults();
    env.ui.QueueFile(FileDialogResult{env.dir / "take", 1, 16, 2});  // the second type: MP3
    ASSERT_TRUE(Run(kSaveAs));
    const std::string mp3 = env.dir / "take.mp3";
    ASSERT_TRUE(FileExists(mp3));
    EXPECT_EQ(doc->PathName(), mp3);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(env.ui.PluginDialogs().size(), 1u);
    EXPECT_EQ(env.ui.PluginDialogs()[0].title, "午後のこ～だ設定");

    ASSERT_TRUE(doc->Files().OpenPath(mp3));
    Settle();
    EXPECT_EQ(Length(), 44100u - 4410u);  // gapless: the very length saved
    EXPECT_EQ(doc->Title(), "take.mp3");
    EXPECT_EQ(CurrentPath(), doc->Store().OwnFolder() + "take.wav");
    EXPECT_TRUE(StopMessages().empty());
}

TEST_F(DocumentMp3Test, CancellingTheEncoderSettingsSavesNothing) {
    const std::string path = OpenTone(4410);
    Select(0, 441);
    ASSERT_TRUE(Run(kDelete));
    env.ui.QueuePluginDialog(nullptr);  // Cancel
    doc->Files().SaveTo(env.dir / "take.mp3", false, 0, 0);
    Settle();
    EXPECT_FALSE(FileExists(env.dir / "take.mp3"));
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentMp3Test, A24BitDocumentIsEncodedFromA16BitCopy) {
    OpenTone(4410, 24);
    AcceptEncoderDefaults();
    doc->Files().SaveTo(env.dir / "deep.MP3", false, 0, 0);
    Settle();
    ASSERT_TRUE(FileExists(env.dir / "deep.MP3"));
    EXPECT_TRUE(env.ui.Messages().empty());  // the encoder took its input
    EXPECT_LT(FileSize(doc->Store().GetTempPath()).value_or(0), 100u);  // the copy is gone
    EXPECT_EQ(doc->Store().Format().GetBits(), 24u);     // and the document keeps its bits
    // Upper-case extensions open as MP3 too.
    ASSERT_TRUE(doc->Files().OpenPath(env.dir / "deep.MP3"));
    Settle();
    EXPECT_EQ(Length(), 4410u);
}

TEST_F(DocumentMp3Test, ABrokenMp3CannotBeOpenedAndTheWaveStays) {
    OpenTone(4410);
    const std::string bad = env.dir / "bad.mp3";
    WriteAll(bad, std::string(4000, 'x'));
    EXPECT_FALSE(doc->Files().OpenPath(bad));
    Settle();
    EXPECT_EQ(StopMessages(), std::vector<std::string>{"Loading error!"});
    EXPECT_EQ(Length(), 4410u);
}

// Save & Close of an opened MP3 writes a wave, and never under the MP3's own name.
TEST_F(DocumentMp3Test, SaveAndCloseOfAnMp3WritesAWaveBesideIt) {
    OpenTone(4410);
    AcceptEncoderDefaults();
    const std::string mp3 = env.dir / "take.mp3";
    doc->Files().SaveTo(mp3, false, 0, 0);
    Settle();
    ASSERT_TRUE(doc->Files().OpenPath(mp3));
    Settle();
    const std::string encoded = ReadAll(mp3);
    Select(0, 441);
    ASSERT_TRUE(Run(kDelete));  // Save & Close saves changes only

    env.ui.QueueFile(mp3);  // the name typed over the proposal
    ASSERT_TRUE(Run(kSaveAndClose));
    EXPECT_EQ(env.ui.FileRequests().back().fileName, "take.wav");
    EXPECT_EQ(StopMessages().size(), 1u);
    EXPECT_TRUE(ReadAll(mp3) == encoded);  // byte for byte, not dumped
    EXPECT_TRUE(doc->HasWave());

    env.ui.QueueFile(env.dir / env.ui.FileRequests().back().fileName);  // the proposal
    ASSERT_TRUE(Run(kSaveAndClose));
    EXPECT_TRUE(ReadAll(mp3) == encoded);  // byte for byte, not dumped
    EXPECT_TRUE(IsPcmWave(env.dir / "take.wav"));
    EXPECT_EQ(FileSize(env.dir / "take.wav"), 44u + (4410u - 441u) * 4);
    EXPECT_FALSE(doc->HasWave());
}

}  // namespace
}  // namespace orvando::test
