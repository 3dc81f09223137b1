/*
 * Checks the reader's ways into a wave file against small files written on the spot, so the
 * expected values follow from the frame number or from the bytes put in. ReadFrames and DecodeInto
 * hand out float frames on the 16-bit scale, ReadRaw the stored bytes, and LockedRead and
 * ReadForPlay work through a window that slides along the file. Positions and counts are in
 * frames; a count goes in as the number asked for and comes back as the number given. A preview
 * effect changes the frames inside the window, so the last tests depend on when it is reloaded.
 */
#include "core/wave/wave_file_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/platform/poster.h"
#include "core/wave/wave_file_writer.h"
#include "sdk/frame_effect.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Doubles both sides: easy to see whether a frame was processed once, twice or not at all.
class Doubler : public FrameEffect {
  public:
    void Start() override {}
    void ProcessFrame(StereoFrame* f) override {
        // No clamp here: 20000 becomes 40000 as a float, and ReadForPlay cuts it to 16 bits.
        f->left *= 2;
        f->right *= 2;
    }
    // Keeps the position of each start, so a test can count the reloads as well as see where they
    // began.
    void SetPosition(uint32_t frame) override { positions.push_back(frame); }
    std::vector<uint32_t> positions;
};

// Gives each test a new staircase file and a reader already open on it. Members are destroyed in
// reverse order, so reader goes before env, whose folder holds the file.
class ReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = env.dir / "stairs.wav";
        WriteStaircase(path, kFrames);
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // the reader again.
        ASSERT_TRUE(reader.Open(path, nullptr));
    }
    // More than three windows of 65,536 frames (196,608), so one load cannot hold the file and
    // reading through it has to move the window.
    static constexpr uint32_t kFrames = 200000;
    TestEnv env;
    std::string path;
    WaveFileReader reader;
};

}  // namespace

TEST_F(ReaderTest, ReadFramesIsCutAtTheEnd) {
    const struct {
        // The edges are a read that runs over the end, one that starts at it, one beyond it, where
        // an unsigned kFrames - position would wrap to 4,294,967,295, and one that crosses frame
        // 65,536.
        uint32_t position, asked, given;
    } cases[] = {{0, 65536, 65536},       {kFrames - 10, 65536, 10}, {kFrames, 65536, 0},
                 {kFrames + 1, 65536, 0}, {65530, 100, 100},         {123456, 1, 1}};
    for (const auto& c : cases) {
        uint32_t count = c.asked;
        const StereoFrame* f = reader.ReadFrames(c.position, &count);
        ASSERT_EQ(count, c.given) << c.position;
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_EQ(f[i].left, StairLeft(c.position + i)) << c.position + i;
            ASSERT_EQ(f[i].right, StairRight(c.position + i));
        }
    }
}

// DecodeInto gives the frames ReadFrames gives, in every format the program writes (the
// program's own 32-bit stereo is read straight into the buffer), cut at the end as they are.
TEST(WaveFileReader, DecodeIntoGivesTheFramesOfReadFrames) {
    TestEnv env;
    constexpr uint32_t kLength = 70000;  // more than a block
    std::vector<StereoFrame> frames(kLength);
    // The left side steps through the whole 16-bit range and begins again at frame 65,536. The
    // half on the right side falls between two 16-bit steps, so the narrower formats have to round
    // or cut it.
    for (uint32_t i = 0; i < kLength; ++i)
        frames[i] = {float(int(i % 65536) - 32768), float(int(i * 7 % 65536) - 32768) + 0.5f};
    for (const uint32_t bits : {8u, 16u, 24u, 32u}) {
        for (const uint32_t channels : {1u, 2u}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " ch");
            const std::string path = env.dir / "format.wav";
            WaveFileWriter writer(nullptr);
            ASSERT_TRUE(writer.Open(path, nullptr));
            ASSERT_EQ(writer.BeginFile(44100, bits, channels, kLength),
                      WaveFileWriter::Begin::Started);
            for (uint32_t done = 0; done < kLength; done += kBlockFrames)
                writer.Write(frames.data() + done, std::min(kBlockFrames, kLength - done));
            writer.FixSizes(0);
            writer.Close();
            WaveFileReader reader;
            ASSERT_TRUE(reader.Open(path, nullptr));
            const struct {
                uint32_t position, asked, given;
            } cases[] = {{0, 65536, 65536},     {kLength - 10, 65536, 10}, {kLength, 100, 0},
                         {kLength + 1, 100, 0}, {65530, 100, 100},         {1, 1, 1}};
            std::vector<StereoFrame> out(kBlockFrames, StereoFrame{-1.0f, -1.0f});
            for (const auto& c : cases) {
                // Both calls overwrite their count, hence two variables. The frames are compared
                // with those of ReadFrames and not with the source, because 8 and 16 bits cannot
                // hold the source exactly.
                uint32_t expected = c.asked, got = c.asked;
                const StereoFrame* want = reader.ReadFrames(c.position, &expected);
                reader.DecodeInto(c.position, &got, out.data());
                ASSERT_EQ(got, c.given) << c.position;
                ASSERT_EQ(expected, c.given) << c.position;
                for (uint32_t i = 0; i < got; ++i) {
                    ASSERT_EQ(out[i].left, want[i].left) << c.position + i;
                    ASSERT_EQ(out[i].right, want[i].right) << c.position + i;
                }
            }
        }
    }
}

TEST_F(ReaderTest, ReadRawGivesTheFileBytes) {
    uint32_t count = 3;
    const auto* raw = reinterpret_cast<const int16_t*>(reader.ReadRaw(1000, &count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(raw[0], StairLeft(1000));
    // Raw samples are interleaved, two to a frame: index 5 is 2 x 2 + 1, the right side of the
    // third frame, 1002.
    EXPECT_EQ(raw[5], StairRight(1002));
    count = 50;
    reader.ReadRaw(kFrames - 20, &count);
    EXPECT_EQ(count, 20u);
}

TEST(WaveFileReader, SamplesAfterTheDataChunkAreNotRead) {
    TestEnv env;
    WaveLayout shape;
    shape.channels = 1;
    std::string file = MakeWave(shape, EncodeInt16({100, 200, 300}));
    // The length is given because the literal holds zero bytes that would end it early: four bytes
    // of id, four of size, four of content. Read as 16-bit mono, these 12 bytes would look like
    // six more frames.
    file += std::string("LIST\x04\0\0\0junk", 12);
    WriteAll(env.dir / "tail.wav", file);
    WaveFileReader reader;
    ASSERT_TRUE(reader.Open(env.dir / "tail.wav", nullptr));
    EXPECT_EQ(reader.GetFrames(), 3u);
    uint32_t count = 3;
    // Two of the three frames asked for exist from position 1 on. f[2] lies past the count but
    // still inside the window, where the chunk's id would show if the load ran beyond the data.
    const StereoFrame* f = reader.ReadFrames(1, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(f[1].left, 300.0f);
    EXPECT_EQ(f[1].right, 300.0f);
    EXPECT_EQ(f[2].left, 0.0f) << "the window holds zeros past the data";
}

TEST(WaveFileReader, ReadsFloatAndExtensibleFiles) {
    TestEnv env;
    WaveLayout shape;
    shape.formatTag = 3;
    shape.bits = 32;
    WriteAll(env.dir / "float.wav", MakeWave(shape, EncodeFloat({0.5f, -1.0f, 0.25f, 0.0f})));
    // The same shape is reused, so each field that differs from the float file has to be set
    // again.
    shape.formatTag = 0xFFFE;
    shape.fmtSize = 40;
    shape.bits = 24;
    shape.channels = 1;
    WriteAll(env.dir / "ext.wav", MakeWave(shape, EncodeInt24({-8388608, 256})));
    WaveFileReader reader;
    ASSERT_TRUE(reader.Open(env.dir / "float.wav", nullptr));
    uint32_t count = 2;
    const StereoFrame* f = reader.ReadFrames(0, &count);
    // Floats are scaled by 32,768, so 0.5 gives 16384 and -1 gives -32768.
    EXPECT_EQ(f[0].left, 16384.0f);
    EXPECT_EQ(f[0].right, -32768.0f);
    EXPECT_EQ(f[1].left, 8192.0f);
    ASSERT_TRUE(reader.Open(env.dir / "ext.wav", nullptr));
    // The second Open replaces the first file, so the frames are fetched again; count is still 2
    // from the read before.
    f = reader.ReadFrames(0, &count);
    // 24-bit samples are divided by 256: -8388608 gives -32768 and 256 gives 1. The single channel
    // appears on both sides.
    EXPECT_EQ(f[0].left, -32768.0f);
    EXPECT_EQ(f[1].right, 1.0f);
}

TEST(WaveFileReader, RefusesWhatItCannotRead) {
    TestEnv env;
    WaveLayout shape;
    shape.channels = 3;
    WriteAll(env.dir / "three.wav", MakeWave(shape, std::string(60, '\0')));
    WaveFileReader reader;
    std::string error;
    EXPECT_FALSE(reader.Open(env.dir / "three.wav", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(reader.Open(env.dir / "missing.wav", &error));
    EXPECT_FALSE(reader.IsOpen());
    // With no file open a read must still set the count, or the caller would take 100 frames that
    // do not exist.
    uint32_t count = 100;
    reader.ReadFrames(0, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(ReaderTest, LockedReadKeepsLookBackAndSlides) {
    uint32_t count = 4096;
    // The window now starts at 100,000 - 32,768 = 67,232 and ends at 132,768, while the pointer
    // returned is that of frame 100,000 and not of the window's start.
    StereoFrame* f = reader.LockedRead(100000, &count);
    reader.Release();
    EXPECT_EQ(reader.WindowStart(), 100000u - 32768) << "a reload keeps 32,768 frames behind";
    EXPECT_EQ(f[0].left, StairLeft(100000));
    // Reading on past the window's end slides it: the last 32,768 frames move to the front.
    const uint32_t oldEnd = reader.WindowStart() + 65536;
    count = 4096;
    // Only 100 of the 4,096 frames are in the window. The slide moves its start to 100,000, and
    // the loop below crosses the seam between moved and newly loaded frames.
    f = reader.LockedRead(oldEnd - 100, &count);
    reader.Release();
    EXPECT_EQ(reader.WindowStart(), oldEnd - 32768);
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_EQ(f[i].left, StairLeft(oldEnd - 100 + i));
    // A position behind the window reloads.
    count = 10;
    f = reader.LockedRead(5000, &count);
    reader.Release();
    EXPECT_EQ(reader.WindowStart(), 5000u) << "no look-back before frame 32,768";
    EXPECT_EQ(f[0].right, StairRight(5000));
    // Past the end: zeros and nothing delivered.
    count = 10;
    f = reader.LockedRead(kFrames + 5, &count);
    reader.Release();
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(f[0].left, 0.0f);
}

TEST_F(ReaderTest, ReadForPlayRunsThePreviewOncePerReload) {
    Doubler doubler;
    QueuePoster clips;
    reader.SetPreview(&doubler, WaveFileReader::kLeftOnly, &clips);
    std::vector<int16_t> pcm(2 * 1000);
    // The request takes effect in the next ReadForPlay, which loads from the file and starts the
    // effect at 5000.
    reader.RequestReload();
    reader.ReadForPlay(5000, 1000, pcm.data());
    EXPECT_EQ(pcm[0], 10000);
    // Index 1998 is the left side of the last of the 1,000 frames, 5999.
    EXPECT_EQ(pcm[1998], 2 * 5999);
    EXPECT_EQ(pcm[1], StairRight(5000)) << "the right side is kept with the left-only preview";
    EXPECT_EQ(doubler.positions, std::vector<uint32_t>{5000});
    EXPECT_FALSE(clips.Contains(Target::EffectDialog, cmd::kClipReport));

    // The window holds processed frames: without a reload they are processed again.
    reader.ReadForPlay(5000, 1, pcm.data());
    // 5000 doubled twice; the reload that follows fetches the file's values again and gives 10000.
    EXPECT_EQ(pcm[0], 20000);
    reader.RequestReload();
    reader.ReadForPlay(5000, 1, pcm.data());
    EXPECT_EQ(pcm[0], 10000);

    reader.RequestReload();
    reader.ReadForPlay(20000, 10, pcm.data());
    EXPECT_EQ(pcm[0], 32767);
    EXPECT_TRUE(clips.Contains(Target::EffectDialog, cmd::kClipReport)) << "2 x 20000 clips";

    reader.RequestReload();
    // Setting the channel after the request still counts, as the reload happens in ReadForPlay.
    reader.SetPreviewChannel(WaveFileReader::kRightOnly);
    reader.ReadForPlay(100, 1, pcm.data());
    EXPECT_EQ(pcm[0], StairLeft(100));
    EXPECT_EQ(pcm[1], 2 * StairRight(100));

    reader.SetPreviewBypass(true);
    reader.RequestReload();
    reader.ReadForPlay(100, 1, pcm.data());
    EXPECT_EQ(pcm[1], StairRight(100));
}

// During a preview the play monitor reads what is being heard, about eight 50 ms buffers and
// the card's latency behind what the feeder last took: those frames are still in the window,
// processed once, and the feeder's next block is not processed twice.
TEST_F(ReaderTest, ThePlayMonitorSeesTheProcessedFramesBeingHeard) {
    Doubler doubler;
    reader.SetPreview(&doubler, WaveFileReader::kBoth, nullptr);
    constexpr uint32_t kBuffer = 2205;
    // 22,050 frames, less than the 32,768 a slide keeps behind, so the heard position stays in the
    // window. More latency than that would force a reload and lose the processed frames.
    constexpr uint32_t kHeardBehind = 8 * kBuffer + 4410;
    std::vector<int16_t> pcm(2 * kBuffer);
    reader.RequestReload();
    for (uint32_t fed = 0; fed + kBuffer < kFrames; fed += kBuffer) {
        reader.ReadForPlay(fed, kBuffer, pcm.data());
        ASSERT_EQ(pcm[0], std::min(2 * StairLeft(fed), 32767)) << fed;
        // Until 22,050 frames have been fed nothing is heard yet, and the unsigned subtraction
        // below would wrap.
        if (fed + kBuffer < kHeardBehind) continue;
        const uint32_t heard = fed + kBuffer - kHeardBehind;
        uint32_t count = 1024;
        const StereoFrame* f = reader.LockedRead(heard, &count);
        const float seen = f[0].left;
        reader.Release();
        // No limit at 32767 here, unlike the pcm above: the window keeps floats, so a doubled
        // 20000 stays 40000.
        ASSERT_EQ(seen, 2.0f * StairLeft(heard)) << "heard " << heard;
    }
}

TEST_F(ReaderTest, ReadForPlayPastTheEndIsSilence) {
    // Filled with 7 so that silence has to be written and cannot be what the buffer held before.
    std::vector<int16_t> pcm(2 * 100, 7);
    reader.ReadForPlay(kFrames - 10, 100, pcm.data());
    // Ten frames remain, so index 18 is the left side of the last one and the zeros begin at index
    // 20.
    EXPECT_EQ(pcm[18], StairLeft(kFrames - 1));
    for (int i = 20; i < 200; ++i)
        ASSERT_EQ(pcm[i], 0) << i;
    reader.ReadForPlay(kFrames + 1000, 100, pcm.data());
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(pcm[i], 0) << i;
}
