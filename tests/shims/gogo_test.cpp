// libgogo.so on its own: waves of known samples encoded frame by frame, and the MP3s it writes
// decoded with libmpg123 in gapless mode, which must give back exactly the wave's frames.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shims/gogo/gogo.h"
#include "tests/shims/mp3_signal.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando::test;

namespace {

// When detection is refused, frames, calls and last keep their zeros, so a refusal is read from
// detected alone.
struct Encoding {
    uint32_t detected = 0;
    uint32_t frames = 0;  // what MPGE_FRAMES announced
    uint32_t calls = 0;   // MPGE_processFrame calls made
    uint32_t last = 0;    // the last one's result
};

// Runs one whole session: start, settings, detection, frames, close, end. The checks inside are
// EXPECTs because an ASSERT can't return from a function with a result, and because the session
// has to be ended even after a failure.
Encoding Encode(const std::string& wave, const std::string& mp3, uint32_t mode = 2,
                uint32_t kbps = 128, uint32_t psy = 0) {
    Encoding result;
    EXPECT_EQ(MPGE_initializeWork(), uint32_t(MPGE_OK));
    MPGE_setConfigure(MPGE_OUTPUTFILE, 0, mp3.c_str());
    MPGE_setConfigure(MPGE_INPUTFILE, 0, wave.c_str());
    MPGE_setConfigure(MPGE_BITRATE, kbps, nullptr);
    MPGE_setConfigure(MPGE_USEPSY, psy, nullptr);
    MPGE_setConfigure(MPGE_ENCODEMODE, mode, nullptr);
    // Must follow the two file settings: without files named, detection answers MPGE_ERR_STATE, as
    // the last test shows.
    result.detected = MPGE_detectConfigure();
    if (result.detected == MPGE_OK) {
        EXPECT_EQ(MPGE_getConfigure(MPGE_FRAMES, &result.frames), uint32_t(MPGE_OK));
        // The bound stops a library that keeps answering MPGE_OK: with 3 frames announced the loop
        // gives up after the fifth call. As the test comes at the end, even a wave of no frames
        // gets one call.
        do {
            result.last = MPGE_processFrame();
            ++result.calls;
        } while (result.last == MPGE_OK && result.calls <= result.frames + 1);
    }
    // Reached after a refused detection too, so the next Encode in a test's loop starts from an
    // ended session.
    MPGE_closeCoder();
    EXPECT_EQ(MPGE_endCoder(), uint32_t(MPGE_OK));
    return result;
}

struct Decoded {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    int mode = -1;  // MPG123_M_*
    int kbps = 0;
    std::vector<int16_t> samples;
    // The samples are interleaved, so 88,234 of them in 2 channels are 44,117 frames. When the
    // open failed channels is still 0, which must not be divided by.
    uint32_t Frames() const { return channels ? uint32_t(samples.size() / channels) : 0; }
};

Decoded DecodeWithMpg123(const std::string& path) {
    Decoded out;
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle) return out;
    // Set before the open, so that trimming already applies when the first frame with its delay
    // and padding is read.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    int encoding = 0;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
        mpg123_getformat(handle, &out.rate, &out.channels, &encoding) == MPG123_OK) {
        // Clearing the format list and allowing just this one pins the output to 16 bits, which
        // the cast to int16_t below relies on.
        mpg123_format_none(handle);
        mpg123_format(handle, out.rate, out.channels, MPG123_ENC_SIGNED_16);
        mpg123_frameinfo info{};
        mpg123_info(handle, &info);
        out.mode = info.mode;
        out.kbps = info.bitrate;
        std::vector<unsigned char> buffer(1 << 16);
        int result;
        do {
            size_t done = 0;
            // done counts bytes, hence the half of it below. The samples are appended before the
            // result is looked at, since the read that reports the end can still deliver some.
            result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
            out.samples.insert(out.samples.end(), samples, samples + done / 2);
        } while (result == MPG123_OK || result == MPG123_NEW_FORMAT);
        // A stream that breaks off with an error leaves ok false, though samples may already hold
        // its beginning.
        out.ok = result == MPG123_DONE;
    }
    mpg123_close(handle);
    mpg123_delete(handle);
    return out;
}

class GogoTest : public ::testing::Test {
  protected:
    // Keeps the samples in source for the later correlation. Inside the fixture this name hides
    // orvando::test::MakeWave, so tests that need a special header call that one by its full name.
    std::string MakeWave(uint32_t frames, uint16_t channels = 2, uint32_t rate = 44100) {
        source = TwoTones(frames, channels, rate);
        WriteWave16(wave, channels, rate, source);
        return wave;
    }

    // Has to stay ahead of wave and mp3, whose initializers use it: members are built in the order
    // of their declaration.
    TempDir dir;
    std::string wave = dir / "in.wav";
    std::string mp3 = dir / "out.mp3";
    std::vector<int16_t> source;
};

// Lengths around the frame size of 1,152: the info tag carries the delay and padding, so the
// decoder trims exactly to the wave's length.
TEST_F(GogoTest, EveryLengthComesBackExactlyOneCallPerFrameOfInput) {
    for (uint32_t frames : {1u, 1151u, 1152u, 1153u, 44117u}) {
        SCOPED_TRACE(frames);
        MakeWave(frames);
        const Encoding encoding = Encode(wave, mp3);
        ASSERT_EQ(encoding.detected, uint32_t(MPGE_OK));
        // Rounds up: 1,152 frames fill one MP3 frame, 1,153 need two, and 44,117 need 39.
        EXPECT_EQ(encoding.frames, (frames + 1151) / 1152);
        // The call that encodes the last frame also reports MPGE_END, so no extra call is made to
        // learn of the end.
        EXPECT_EQ(encoding.calls, encoding.frames);
        EXPECT_EQ(encoding.last, uint32_t(MPGE_END));
        const Decoded decoded = DecodeWithMpg123(mp3);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.rate, 44100);
        EXPECT_EQ(decoded.channels, 2);
        EXPECT_EQ(decoded.Frames(), frames);
        // The short waves hold too little sound to compare. That of one frame is pure silence, as
        // both sines start at 0, and Correlation gives 0 for it.
        if (frames > 40000) {
            EXPECT_GT(Correlation(source, decoded.samples, 2, 0), 0.99);
            EXPECT_GT(Correlation(source, decoded.samples, 2, 1), 0.99);
        }
    }
}

TEST_F(GogoTest, RatesAndChannelsOfTheWaveAreKept) {
    struct Case {
        uint32_t rate;
        uint16_t channels;
    };
    for (const Case c : {Case{8000, 1}, Case{22050, 1}, Case{32000, 2}, Case{48000, 2}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch");
        // Half a second and a bit, so the length is no whole number of MP3 frames: 8,000 Hz gives
        // 4,077, which is 3 times 1,152 and 621 over.
        const uint32_t frames = c.rate / 2 + 77;
        MakeWave(frames, c.channels, c.rate);
        // Rates under 32,000 Hz are MPEG-2 or 2.5, which have their own bitrate table. Mode 2,
        // joint stereo, is passed for the mono waves as well, and they must still come back with
        // one channel.
        const Encoding encoding = Encode(wave, mp3, 2, c.rate < 32000 ? 32 : 128);
        ASSERT_EQ(encoding.detected, uint32_t(MPGE_OK));
        EXPECT_EQ(encoding.last, uint32_t(MPGE_END));
        const Decoded decoded = DecodeWithMpg123(mp3);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.rate, long(c.rate));
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.Frames(), frames);
        EXPECT_GT(Correlation(source, decoded.samples, c.channels, 0), 0.95);
    }
}

TEST_F(GogoTest, ModeIndexesAndBitratesReachTheFrames) {
    struct Case {
        uint32_t mode;
        uint32_t kbps;
        int expectedMode;
        int channels;
    };
    // The source is stereo throughout, so mode 0 has to mix it down to one channel. Modes 1 and 4
    // both show up as plain stereo, 2 and 3 both as joint stereo.
    const Case cases[] = {
        {0, 64, MPG123_M_MONO, 1},   {1, 128, MPG123_M_STEREO, 2}, {2, 128, MPG123_M_JOINT, 2},
        {3, 192, MPG123_M_JOINT, 2}, {4, 320, MPG123_M_STEREO, 2}, {2, 32, MPG123_M_JOINT, 2},
    };
    MakeWave(11025);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.kbps << " kbit/s");
        ASSERT_EQ(Encode(wave, mp3, c.mode, c.kbps).last, uint32_t(MPGE_END));
        const Decoded decoded = DecodeWithMpg123(mp3);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.mode, c.expectedMode);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.kbps, int(c.kbps));
        EXPECT_EQ(decoded.Frames(), 11025u);
    }
}

TEST_F(GogoTest, ThePsychoAcousticSwitchStillGivesTheSameLength) {
    MakeWave(20000);
    // The last argument switches MPGE_USEPSY on; the other tests leave it at 0.
    ASSERT_EQ(Encode(wave, mp3, 2, 128, 1).last, uint32_t(MPGE_END));
    const Decoded decoded = DecodeWithMpg123(mp3);
    EXPECT_EQ(decoded.Frames(), 20000u);
    EXPECT_GT(Correlation(source, decoded.samples, 2, 0), 0.99);
}

TEST_F(GogoTest, InputsThatCannotBeEncodedAreRefusedBeforeAnyOutputExists) {
    WaveLayout eightBit;
    eightBit.bits = 8;
    WaveLayout threeChannels;
    threeChannels.channels = 3;
    WaveLayout floats;
    floats.formatTag = 3;
    floats.bits = 32;
    struct Case {
        const char* what;
        std::string bytes;  // nothing: the input is missing
        uint32_t expected;
    };
    const Case cases[] = {
        {"missing", "", MPGE_ERR_INPUT},
        {"text", "not a wave at all, just text\n", MPGE_ERR_FORMAT},
        {"8-bit", orvando::test::MakeWave(eightBit, std::string(400, '\x80')), MPGE_ERR_FORMAT},
        {"3 channels", orvando::test::MakeWave(threeChannels, std::string(600, '\0')),
         MPGE_ERR_FORMAT},
        {"float", orvando::test::MakeWave(floats, std::string(800, '\0')), MPGE_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the wave of the case before; in the first case there is none, and remove
        // merely returns false.
        std::filesystem::remove(wave);
        if (!c.bytes.empty()) WriteAll(wave, c.bytes);
        EXPECT_EQ(Encode(wave, mp3).detected, c.expected);
        // Encode has named the output and ended the session by now, and neither step may leave a
        // file at that path.
        EXPECT_FALSE(std::filesystem::exists(mp3));
    }
}

TEST_F(GogoTest, AnOutputThatCannotBeCreatedIsNotTheInputsFault) {
    MakeWave(2000);
    // The wave is valid, so the output alone can be the cause. The error comes from detection
    // already, before a frame is asked for.
    EXPECT_EQ(Encode(wave, dir / "no such folder/out.mp3").detected, uint32_t(MPGE_ERR_OUTPUT));
}

TEST_F(GogoTest, ADataSizePastTheEndOfTheFileEncodesWhatIsThere) {
    WaveLayout lying;
    // The header claims 100,000,000 bytes where 3,000 stereo frames take 12,000. Counting by the
    // header would announce 21,702 MP3 frames instead of 3.
    lying.dataSizeOverride = 100000000;
    source = TwoTones(3000, 2, 44100);
    WriteAll(wave, orvando::test::MakeWave(lying, EncodeInt16(source)));
    const Encoding encoding = Encode(wave, mp3);
    ASSERT_EQ(encoding.last, uint32_t(MPGE_END));
    EXPECT_EQ(encoding.frames, 3u);
    EXPECT_EQ(DecodeWithMpg123(mp3).Frames(), 3000u);
}

TEST_F(GogoTest, AnEmptyWaveTakesNoFrameCallsAndFinishesAtOnce) {
    MakeWave(0);
    const Encoding encoding = Encode(wave, mp3);
    EXPECT_EQ(encoding.frames, 0u);
    EXPECT_EQ(encoding.last, uint32_t(MPGE_END));
}

TEST_F(GogoTest, CallsOutOfOrderAreRefused) {
    // The library's functions take no handle, so a session left open elsewhere in the process
    // would change the answers below. The result is ignored, as there may be none to end.
    MPGE_endCoder();
    EXPECT_EQ(MPGE_setConfigure(MPGE_BITRATE, 128, nullptr), uint32_t(MPGE_ERR_STATE));
    EXPECT_EQ(MPGE_detectConfigure(), uint32_t(MPGE_ERR_STATE));
    EXPECT_EQ(MPGE_processFrame(), uint32_t(MPGE_ERR_STATE));
    uint32_t frames = 99;
    EXPECT_EQ(MPGE_getConfigure(MPGE_FRAMES, &frames), uint32_t(MPGE_ERR_STATE));
    ASSERT_EQ(MPGE_initializeWork(), uint32_t(MPGE_OK));
    EXPECT_EQ(MPGE_detectConfigure(), uint32_t(MPGE_ERR_STATE));  // no files named
    // The modes run from 0 to 4, so 5 is the first one out of range. The refused value must not
    // stick, which the default read back below confirms.
    EXPECT_EQ(MPGE_setConfigure(MPGE_ENCODEMODE, 5, nullptr), uint32_t(MPGE_ERR_ITEM));
    EXPECT_EQ(MPGE_setConfigure(99, 0, nullptr), uint32_t(MPGE_ERR_ITEM));
    uint32_t mode = 0;
    EXPECT_EQ(MPGE_getConfigure(MPGE_ENCODEMODE, &mode), uint32_t(MPGE_OK));
    EXPECT_EQ(mode, 2u);  // the default, joint stereo
    MPGE_endCoder();
}

}  // namespace
