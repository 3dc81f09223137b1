/*
 * Checks how wave headers are made and parsed, and how the format of a file is taken over. The
 * files are built from a layout whose defaults describe 16-bit stereo PCM at 44,100 Hz, so a case
 * changes just the fields it is about. ReadWaveHeader answers true or false, while LoadWaveFormat
 * throws an error with the text for the user. Frame counts come from the bytes the file really
 * holds, not from what its header claims.
 */
#include "core/wave/wave_header.h"

#include <gtest/gtest.h>

#include "core/platform/error.h"
#include "core/platform/profile.h"
#include "core/wave/wave_format_info.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// One file to build and what parsing it must give. For a refused file the frames and the encoding
// are not compared.
struct ParseCase {
    const char* name;
    WaveLayout shape;
    std::string samples;
    bool accepted;
    uint32_t frames;
    SampleEncoding encoding;
};

// Lets change alter a default layout and returns it, so a table entry can state its special fields
// in place.
WaveLayout With(std::function<void(WaveLayout&)> change) {
    WaveLayout s;
    change(s);
    return s;
}

}  // namespace

TEST(WaveHeader, WrittenHeaderIsTheFortyFourBytesOfThePcmFormat) {
    // A frame is 2 channels of 2 bytes, so the data takes 4,000,000 bytes and the byte rate is
    // 44,100 x 4 = 176,400. The RIFF size also counts the 36 header bytes that follow it outside
    // the data.
    const auto header = MakeWaveHeader(44100, 16, 2, 1000000);
    const std::string h(header.begin(), header.end());
    EXPECT_EQ(h.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(h, 4), 4000000u + 36);
    EXPECT_EQ(h.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(h, 16), 16u);
    EXPECT_EQ(Le16(h, 20), 1);
    EXPECT_EQ(Le16(h, 22), 2);
    EXPECT_EQ(Le32(h, 24), 44100u);
    EXPECT_EQ(Le32(h, 28), 176400u);
    EXPECT_EQ(Le16(h, 32), 4);
    EXPECT_EQ(Le16(h, 34), 16);
    EXPECT_EQ(h.substr(36, 4), "data");
    EXPECT_EQ(Le32(h, 40), 4000000u);
}

TEST(WaveHeader, FindsChunksAndCountsOnlyTheFramesTheFileHolds) {
    // 400 bytes are 100 frames of 16-bit stereo, 400 of 8-bit mono or 50 of 32-bit stereo, which
    // gives the counts in the table.
    const std::string eight(400, '\0');
    // The data size in a header is an upper bound: a claim of 4000 or 0xFFFFFFFF bytes is cut to
    // the 400 there are. A partial frame is left out too, as 403 / 4 gives 100.
    const ParseCase cases[] = {
        {"plain 16-bit stereo", {}, eight, true, 100, SampleEncoding::Int16},
        {"odd chunk before data is padded", With([](WaveLayout& s) {
             // Three bytes of content are followed by a pad byte. A parser that skipped just 3
             // would look for the data chunk one byte too early.
             s.chunksBeforeData = {{"LIST", "abc"}};
         }),
         eight, true, 100, SampleEncoding::Int16},
        {"fmt of 18 bytes", With([](WaveLayout& s) { s.fmtSize = 18; }), eight, true, 100,
         SampleEncoding::Int16},
        {"data claims more than the file", With([](WaveLayout& s) { s.dataSizeOverride = 4000; }),
         eight, true, 100, SampleEncoding::Int16},
        {"streaming size", With([](WaveLayout& s) { s.dataSizeOverride = 0xFFFFFFFF; }), eight, true,
         100, SampleEncoding::Int16},
        {"partial last frame", {}, std::string(403, '\0'), true, 100, SampleEncoding::Int16},
        {"8-bit mono", With([](WaveLayout& s) {
             s.bits = 8;
             s.channels = 1;
         }),
         eight, true, 400, SampleEncoding::UInt8},
        {"24-bit stereo", With([](WaveLayout& s) { s.bits = 24; }), std::string(600, '\0'), true, 100,
         SampleEncoding::Int24},
        {"32-bit with tag 1 is the program's float", With([](WaveLayout& s) { s.bits = 32; }), eight,
         true, 50, SampleEncoding::Float16},
        {"IEEE float", With([](WaveLayout& s) {
             // 32-bit floats with tag 3 and with tag 1 must be told apart: FloatUnit here, Float16
             // in the case above.
             s.formatTag = 3;
             s.bits = 32;
         }),
         eight, true, 50, SampleEncoding::FloatUnit},
        {"extensible PCM 24", With([](WaveLayout& s) {
             // The sub-format stays at its default, PCM. 600 bytes at 6 per frame are 100 frames.
             s.formatTag = 0xFFFE;
             s.fmtSize = 40;
             s.bits = 24;
         }),
         std::string(600, '\0'), true, 100, SampleEncoding::Int24},
        {"extensible PCM 32 is integer", With([](WaveLayout& s) {
             // The rule that reads 32 bits with tag 1 as float must not reach the PCM sub-format
             // of an extensible header, which means integers.
             s.formatTag = 0xFFFE;
             s.fmtSize = 40;
             s.bits = 32;
         }),
         eight, true, 50, SampleEncoding::Int32},
        {"extensible float", With([](WaveLayout& s) {
             s.formatTag = 0xFFFE;
             s.fmtSize = 40;
             s.bits = 32;
             s.extensibleSubFormat = 3;
         }),
         eight, true, 50, SampleEncoding::FloatUnit},
        {"extensible ADPCM", With([](WaveLayout& s) {
             // The sub-format is what makes this file unreadable, so accepting the tag 0xFFFE by
             // itself would be wrong.
             s.formatTag = 0xFFFE;
             s.fmtSize = 40;
             s.extensibleSubFormat = 2;
         }),
         eight, false, 0, SampleEncoding::Int16},
        {"ADPCM", With([](WaveLayout& s) { s.formatTag = 2; }), eight, false, 0,
         SampleEncoding::Int16},
        {"fmt shorter than 16", With([](WaveLayout& s) { s.fmtSize = 14; }), eight, false, 0,
         SampleEncoding::Int16},
        {"not WAVE", With([](WaveLayout& s) { s.formType = "AVI "; }), eight, false, 0,
         SampleEncoding::Int16},
    };
    TestEnv env;
    for (const ParseCase& c : cases) {
        const std::string path = env.dir / "case.wav";
        WriteAll(path, MakeWave(c.shape, c.samples));
        WaveHeader header;
        // ASSERT ends the test at the first wrong verdict, as a header from a file that was
        // wrongly refused is not worth comparing.
        ASSERT_EQ(ReadWaveHeader(path, &header, true), c.accepted) << c.name;
        if (!c.accepted) continue;
        EXPECT_EQ(header.frames, c.frames) << c.name;
        EXPECT_EQ(header.encoding, c.encoding) << c.name;
        EXPECT_EQ(header.format.rate, 44100u) << c.name;
        EXPECT_TRUE(IsPcmWave(path)) << c.name;
    }
}

TEST(WaveHeader, WithoutWantDataTheDataChunkNeedNotExist) {
    TestEnv env;
    const std::string path = env.dir / "nodata.wav";
    // Without samples the file ends in the 8-byte header of an empty data chunk, so cutting 8
    // bytes leaves a file that stops after fmt.
    std::string bytes = MakeWave({}, "");
    bytes.resize(bytes.size() - 8);  // drop the data chunk header
    WriteAll(path, bytes);
    WaveHeader header;
    // The last argument says whether a data chunk is required. With false the format is enough,
    // but the file must still exist.
    EXPECT_TRUE(ReadWaveHeader(path, &header, false));
    EXPECT_FALSE(ReadWaveHeader(path, &header, true));
    EXPECT_FALSE(ReadWaveHeader(env.dir / "missing.wav", &header, false));
    EXPECT_FALSE(IsPcmWave(env.dir / "missing.wav"));
}

TEST(WaveFormatInfo, RefusesWithTheTextTheUserSees) {
    TestEnv env;
    // The texts are compared in full, so a new wording in the program needs the same change here.
    // They tell a broken file, a wrong channel count and a wrong sample size apart.
    const struct {
        WaveLayout shape;
        const char* text;
    } cases[] = {
        {With([](WaveLayout& s) { s.fmtSize = 14; }),
         "Cannot load for wrong format or file is broken."},
        {With([](WaveLayout& s) { s.formType = "RMID"; }),
         "Cannot load for wrong format or file is broken."},
        {With([](WaveLayout& s) { s.formatTag = 2; }),
         "Cannot load for wrong format or file is broken."},
        {With([](WaveLayout& s) { s.channels = 3; }), "Wave is not mono or stereo."},
        {With([](WaveLayout& s) { s.channels = 0; }), "Wave is not mono or stereo."},
        {With([](WaveLayout& s) { s.bits = 12; }), "Wave is not 8, 16, 24bit."},
        {With([](WaveLayout& s) {
             // Tag 3 is a known format, so the text is about the 64 bits and not about a wrong
             // format.
             s.formatTag = 3;
             s.bits = 64;
         }),
         "Wave is not 8, 16, 24bit."},
    };
    for (const auto& c : cases) {
        const std::string path = env.dir / "bad.wav";
        WriteAll(path, MakeWave(c.shape, std::string(96, '\0')));
        // A new object for each case, so nothing left from an earlier load can influence the
        // result.
        WaveFormatInfo info;
        try {
            // Returning normally is the failure here. ADD_FAILURE records it and lets the
            // remaining cases run.
            info.LoadWaveFormat(path, env.profile.get());
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const OrvandoError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(WaveFormatInfo, TakesTheFileFormatAndAlways24bit) {
    TestEnv env;
    const std::string path = env.dir / "take.wav";
    WaveLayout shape;
    shape.channels = 1;
    shape.rate = 22050;
    WriteAll(path, MakeWave(shape, std::string(200, '\0')));
    WaveFormatInfo info;
    info.LoadWaveFormat(path, env.profile.get());
    // 200 bytes at 2 per mono frame.
    EXPECT_EQ(info.GetLength(), 100u);
    EXPECT_EQ(info.GetBits(), 16u);
    EXPECT_EQ(info.GetChannels(), 1u);
    EXPECT_EQ(info.GetRate(), 22050u);
    EXPECT_EQ(info.SourceFormat().blockAlign, 2);

    // The setting is looked up while loading, so the file is loaded again to see its effect.
    env.profile->WriteInt("File", "Always24bit", 1);
    info.LoadWaveFormat(path, env.profile.get());
    EXPECT_EQ(info.GetBits(), 24u) << "the next version is written with 24 bits";
    EXPECT_EQ(info.SourceFormat().bitsPerSample, 16)
        << "the source format stays what the file says";

    // Reset goes back to 16 bits although Always24bit is still set in the profile.
    info.Reset();
    EXPECT_EQ(info.GetLength(), 0u);
    EXPECT_EQ(info.GetBits(), 16u);
    EXPECT_EQ(info.GetChannels(), 2u);
    EXPECT_EQ(info.GetRate(), 0u);
}
