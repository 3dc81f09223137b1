/*
 * Checks the writer by reading back the files it leaves. The order of calls is Open, then
 * BeginFile with rate, bits, channels and the total of frames, then Write or WriteRaw, and
 * FixSizes before Close where the length was not known beforehand. BeginFile can refuse, and it
 * can be called again on the open file to start over. Write takes float frames and keeps to the
 * total, while WriteRaw takes bytes already in the file's format and keeps to the largest file
 * size.
 */
#include "core/wave/wave_file_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/platform/file_system.h"
#include "core/platform/poster.h"
#include "core/platform/ui_port.h"
#include "core/wave/block_observer.h"
#include "core/wave/wave_header.h"
#include "tests/support/fault_injection.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Stands in for the peak summary: it adds up the frames the writer passes on, to be compared with
// Written.
struct Counter : BlockObserver {
    void Add(const StereoFrame*, uint32_t count) override { frames += count; }
    uint32_t frames = 0;
};

// Take empties the queue, so each call returns the percentages posted since the one before and
// drops other posts.
std::vector<int64_t> Progress(QueuePoster& poster) {
    std::vector<int64_t> out;
    for (const auto& p : poster.Take())
        if (p.id == cmd::kProgress && p.target == Target::MainWindow) out.push_back(p.param);
    return out;
}

}  // namespace

TEST(WaveFileWriter, WritesHeaderAndSamplesAndDropsTheExcess) {
    TestEnv env;
    WaveFileWriter writer(&env.poster);
    Counter counter;
    writer.SetObserver(&counter);
    const std::string path = env.dir / "out.wav";
    WriteAll(path, std::string(1000, 'x'));  // Open replaces what was there
    ASSERT_TRUE(writer.Open(path, nullptr));
    ASSERT_EQ(writer.BeginFile(8000, 16, 2, 3), WaveFileWriter::Begin::Started);
    const StereoFrame frames[5] = {{1, -1}, {2, -2}, {40000, -40000}, {4, -4}, {5, -5}};
    writer.Write(frames, 2);
    // One frame of the total of 3 is left, so the first of these is written and the other two are
    // dropped. Its 40000 and -40000 are cut to the 16-bit limits.
    writer.Write(frames + 2, 3);
    writer.Close();
    EXPECT_EQ(writer.Written(), 3u);
    EXPECT_EQ(counter.frames, 3u) << "the peak summary sees what is written, not the excess";
    EXPECT_EQ(ReadWave16(path), (std::vector<int16_t>{1, -1, 2, -2, 32767, -32768}));
    const std::string bytes = ReadAll(path);
    // Three stereo 16-bit frames are 12 bytes after the 44-byte header; nothing of the 1,000 bytes
    // that were there remains.
    EXPECT_EQ(bytes.size(), 44u + 12);
    EXPECT_EQ(Le32(bytes, 24), 8000u);
    EXPECT_EQ(Le32(bytes, 40), 12u);
}

TEST(WaveFileWriter, ProgressIsPercentOfTheTotal) {
    TestEnv env;
    WaveFileWriter writer(&env.poster);
    std::vector<StereoFrame> block(1000, StereoFrame{0, 0});
    ASSERT_TRUE(writer.Open(env.dir / "p.wav", nullptr));
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 1000), WaveFileWriter::Begin::Started);
    writer.Write(block.data(), 500);
    writer.Write(block.data(), 250);
    writer.Write(block.data(), 250);
    EXPECT_EQ(Progress(env.poster), (std::vector<int64_t>{50, 75, 100}));
    // Beginning again on the open file also starts the count for the percentage anew.
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 100), WaveFileWriter::Begin::Started);
    writer.Write(block.data(), 100);
    EXPECT_EQ(Progress(env.poster), (std::vector<int64_t>{0})) << "a total of 100 or less shows 0";
}

TEST(WaveFileWriter, FixSizesRewritesTheHeader) {
    TestEnv env;
    WaveFileWriter writer(nullptr);
    const std::string path = env.dir / "f.wav";
    ASSERT_TRUE(writer.Open(path, nullptr));
    // Announces 1,000 frames but writes 10, so the sizes have to be put right afterwards.
    ASSERT_EQ(writer.BeginFile(44100, 24, 1, 1000), WaveFileWriter::Begin::Started);
    const StereoFrame frames[10] = {};
    writer.Write(frames, 10);
    writer.FixSizes(0);
    writer.Close();
    const std::string bytes = ReadAll(path);
    // Ten mono frames of 3 bytes are 30. The size at offset 4 counts the file without its first 8
    // bytes: 44 + 30 - 8 = 66.
    EXPECT_EQ(Le32(bytes, 4), 30u + 36);
    EXPECT_EQ(Le32(bytes, 40), 30u);
    WaveHeader header;
    ASSERT_TRUE(ReadWaveHeader(path, &header, true));
    EXPECT_EQ(header.frames, 10u);
}

TEST(WaveFileWriter, RefusesAResultAWaveCannotHold) {
    TestEnv env;
    WaveFileWriter writer(&env.poster);
    ASSERT_TRUE(writer.Open(env.dir / "big.wav", nullptr));
    // 0x20000000 frames of 8 bytes are exactly 2^32, which a 32-bit size would store as 0.
    const auto refused = writer.BeginFile(44100, 32, 2, 0x20000000);
    EXPECT_EQ(refused, WaveFileWriter::Begin::TooLarge) << "4 GiB of samples";
    EXPECT_EQ(RefusalText(refused), "The result is too large for a wave file (4 GB).");
    EXPECT_TRUE(env.ui.Messages().empty()) << "the caller tells the user";
    EXPECT_EQ(FileSize(env.dir / "big.wav"), 0u) << "no header with wrapped sizes";
    // 0x3FFFFFF0 frames of 4 bytes are 0xFFFFFFC0, and with the header 0xFFFFFFEC, which still
    // fits in 32 bits. The refusal before it leaves the writer usable.
    EXPECT_EQ(writer.BeginFile(44100, 16, 2, 0x3FFFFFF0), WaveFileWriter::Begin::Started)
        << "just under the limit is fine";
}

TEST(WaveFileWriter, ChecksTheFreeSpaceFirst) {
    TestEnv env;
    SmallDisk disk(env.dir / "disk", 3 * 1024 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    WaveFileWriter writer(&env.poster);
    ASSERT_TRUE(writer.Open(disk.Path() + "/out.wav", nullptr));
    // The disk has 3,145,728 bytes at most. The 500,000 frames tried last need 2,000,044 and fit,
    // on the same writer.
    const auto refused = writer.BeginFile(44100, 16, 2, 1000000);
    EXPECT_EQ(refused, WaveFileWriter::Begin::NoSpace) << "needs 4,000,044 bytes";
    EXPECT_EQ(RefusalText(refused), "Disk Free Space is not enough!");
    EXPECT_TRUE(env.ui.Messages().empty()) << "the caller tells the user";
    EXPECT_EQ(writer.BeginFile(44100, 16, 2, 500000), WaveFileWriter::Begin::Started);
}

TEST(WaveFileWriter, AFailedWriteIsRemembered) {
    TestEnv env;
    WaveFileWriter writer(&env.poster);
    ASSERT_TRUE(writer.Open(env.dir / "short.wav", nullptr));
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 100000), WaveFileWriter::Begin::Started);
    std::vector<StereoFrame> block(65536, StereoFrame{1, 1});
    {
        // The block asks for 262,144 bytes against a limit of 100,000. The braces end the limit,
        // so the failure is looked at, and the next file begun, without it.
        FileSizeLimit limit(100000);
        writer.Write(block.data(), 65536);
    }
    EXPECT_TRUE(writer.Failed());
    // The text names the file without its folder.
    EXPECT_NE(writer.FailureText().find("Cannot write \"short.wav\""), std::string::npos)
        << writer.FailureText();
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 10), WaveFileWriter::Begin::Started);
    EXPECT_FALSE(writer.Failed()) << "a new file starts clean";
}

// A recording's writes: no total to keep to, no progress posts, and never past what the
// 32-bit sizes can say (a writer whose largest file is lowered stands in for 4 GiB).
TEST(WaveFileWriter, RawWritesKeepToTheLargestWaveFileOnly) {
    TestEnv env;
    WaveFileWriter writer(&env.poster);
    const std::string path = env.dir / "raw.wav";
    ASSERT_TRUE(writer.Open(path, nullptr));
    // Room for the header and ten frames of 4 bytes, set before BeginFile.
    writer.SetLargestFile(44 + 10 * 4);
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 0), WaveFileWriter::Begin::Started);
    EXPECT_EQ(writer.RoomFrames(), 10u);
    const std::vector<int16_t> samples = {1, -1, 2, -2, 3, -3, 4,  -4,  5,  -5,  6,  -6,
                                          7, -7, 8, -8, 9, -9, 10, -10, 11, -11, 12, -12};
    writer.WriteRaw(reinterpret_cast<const uint8_t*>(samples.data()), 4);
    EXPECT_EQ(writer.Written(), 4u) << "beyond the total of 0";
    EXPECT_EQ(writer.RoomFrames(), 6u);
    // Starts at the fifth frame, index 8 of the interleaved samples. Eight frames are offered and
    // six fit, so the last two are dropped without a failure.
    writer.WriteRaw(reinterpret_cast<const uint8_t*>(samples.data() + 8), 8);
    EXPECT_EQ(writer.Written(), 10u) << "the frames that would not fit are dropped";
    EXPECT_EQ(writer.RoomFrames(), 0u);
    writer.FixSizes(0);
    writer.Close();
    // Twenty samples are the ten frames kept, in order and with no gap between the two calls.
    EXPECT_EQ(ReadWave16(path), std::vector<int16_t>(samples.begin(), samples.begin() + 20));
    EXPECT_EQ(Le32(ReadAll(path), 40), 40u);
    EXPECT_TRUE(Progress(env.poster).empty());
}

// A second take begins the same file again: nothing of the longer first one stays behind.
TEST(WaveFileWriter, BeginningAgainCutsTheFile) {
    TestEnv env;
    WaveFileWriter writer(nullptr);
    const std::string path = env.dir / "takes.wav";
    ASSERT_TRUE(writer.Open(path, nullptr));
    const std::vector<int16_t> first(2000, 5);
    ASSERT_EQ(writer.BeginFile(22050, 16, 2, 0), WaveFileWriter::Begin::Started);
    // The first take leaves 4,044 bytes. Writing the second over its start without cutting would
    // keep that length, not the 52 bytes expected below.
    writer.WriteRaw(reinterpret_cast<const uint8_t*>(first.data()), 1000);
    writer.FixSizes(0);
    const std::vector<int16_t> second = {7, -7, 8, -8};
    ASSERT_EQ(writer.BeginFile(22050, 16, 2, 0), WaveFileWriter::Begin::Started);
    writer.WriteRaw(reinterpret_cast<const uint8_t*>(second.data()), 2);
    writer.FixSizes(0);
    writer.Close();
    EXPECT_EQ(FileSize(path), 44u + 8);
    EXPECT_EQ(ReadWave16(path), second);
    WaveHeader header;
    ASSERT_TRUE(ReadWaveHeader(path, &header, true));
    // The frames of the first take are not carried over into the sizes either.
    EXPECT_EQ(header.frames, 2u);
}

// A write that fails counts nothing: the sizes fixed afterwards describe what is on disk.
TEST(WaveFileWriter, AFailedRawWriteIsNotCounted) {
    TestEnv env;
    WaveFileWriter writer(nullptr);
    const std::string path = env.dir / "full.wav";
    ASSERT_TRUE(writer.Open(path, nullptr));
    ASSERT_EQ(writer.BeginFile(44100, 16, 2, 0), WaveFileWriter::Begin::Started);
    const std::vector<int16_t> block(2 * 1000, 3);
    writer.WriteRaw(reinterpret_cast<const uint8_t*>(block.data()), 1000);
    {
        // The limit leaves 100 bytes for the second block of 4,000, so that write can stop
        // partway, after 25 frames. Those must not be counted, as the block was not written whole.
        FileSizeLimit limit(44 + 4000 + 100);
        writer.WriteRaw(reinterpret_cast<const uint8_t*>(block.data()), 1000);
    }
    EXPECT_TRUE(writer.Failed());
    EXPECT_EQ(writer.Written(), 1000u);
    // Fixing the sizes still works after a failure, so what was recorded before it stays readable:
    // 1,000 frames of 4 bytes.
    writer.FixSizes(0);
    writer.Close();
    WaveHeader header;
    ASSERT_TRUE(ReadWaveHeader(path, &header, true));
    EXPECT_EQ(header.frames, 1000u);
    EXPECT_EQ(Le32(ReadAll(path), 40), 4000u);
}
