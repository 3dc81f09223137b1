/*
 * Drives a peak summary with known frames and reads the entries back, then saves and reloads it as
 * a cache file. The length held in the wave format decides how many entries Reset makes room for,
 * so a test sets or loads the format first, then resets, then adds frames. Two entries, a maximum
 * and a minimum, cover each 64 frames. A cache also carries the marks and the selection, and the
 * later tests show which files are refused and that a refused one leaves the marks alone.
 */
#include "core/store/peak_summary.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "core/platform/file_system.h"
#include "core/store/mark_list.h"
#include "core/store/selection_range.h"
#include "core/store/zoom_state.h"
#include "core/wave/wave_format_info.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

class PeakTest : public ::testing::Test {
  protected:
    // The summary works on the fixture's own records through these pointers, so a test steers it
    // by changing format, marks or selection directly.
    void SetUp() override { peaks.Attach(&marks, &selection, &zoom, &format); }
    // CopyEntries fills both sides in one call, so the right side needs a buffer of full size even
    // though it is thrown away here.
    std::vector<int16_t> Left() {
        std::vector<int16_t> l(peaks.Filled()), r(l.size());
        peaks.CopyEntries(0, peaks.Filled(), l.data(), r.data());
        return l;
    }
    std::vector<int16_t> Right() {
        std::vector<int16_t> l(peaks.Filled()), r(l.size());
        peaks.CopyEntries(0, peaks.Filled(), l.data(), r.data());
        return r;
    }
    // A staircase wave "w.wav" of `frames` frames in env's folder, its format loaded and the
    // summary reset for its length.
    std::string StaircaseWave(const TestEnv& env, uint32_t frames) {
        const std::string wave = env.dir / "w.wav";
        WriteStaircase(wave, frames);
        format.LoadWaveFormat(wave, nullptr);
        // Reset must follow the loading of the format, because the entry count comes from the
        // length read there.
        peaks.Reset();
        return wave;
    }
    MarkList marks;
    SelectionRange selection;
    ZoomState zoom;
    WaveFormatInfo format;
    PeakSummary peaks;
};

}  // namespace

TEST_F(PeakTest, OneMaximumAndOneMinimumPerSpanOfTwoBlocks) {
    format.SetLength(100);
    peaks.Reset();
    EXPECT_EQ(peaks.Entries(), 3u) << "100 / 32";
    std::vector<StereoFrame> frames(100, StereoFrame{10, 10});
    // Frames 3 and 63 both fall in the first span, 0 to 63. The left values exceed 16 bits and are
    // clipped to 32767 and -32768.
    frames[3] = {40000, -5};
    frames[63] = {-40000, 7};
    frames[64] = {-999, 999};  // in the last, incomplete span: no entries
    peaks.Add(frames.data(), 100);
    EXPECT_EQ(Left(), (std::vector<int16_t>{32767, -32768}));
    // On the right the maximum 10 comes from the unchanged frames, and the 7 in frame 63 is
    // neither a maximum nor a minimum. Two entries are filled of the three there is room for,
    // because frames 64 to 99 do not complete a span.
    EXPECT_EQ(Right(), (std::vector<int16_t>{10, -5}));
}

TEST_F(PeakTest, SpansStartAtZeroAndPiecesAddUpLikeOneBlock) {
    format.SetLength(6400);
    peaks.Reset();
    std::vector<StereoFrame> frames(6400);
    // Left runs from 100 to 149 and right from -0.5 down to -76.5, so each side keeps one sign and
    // the starting value 0 shows up as the other extreme. In the first span the lowest right value
    // is -63.5, at frame 63.
    for (int i = 0; i < 6400; ++i)
        frames[i] = {float(100 + i % 50), float(-(i % 77)) - 0.5f};
    peaks.Add(frames.data(), 6400);
    const auto whole = Left();
    const auto wholeRight = Right();
    EXPECT_EQ(whole[1], 0) << "a span of positive samples has minimum 0";
    EXPECT_EQ(wholeRight[0], 0) << "and one of negative samples maximum 0";
    EXPECT_EQ(wholeRight[1], -63) << "-63.5 truncated toward zero";
    peaks.Reset();
    // The pieces grow as 1, 2, 4, 8 and so on. The one starting at 63 holds 64 frames and crosses
    // the border at 64, so an unfinished span has to carry over between calls.
    for (int at = 0; at < 6400;) {
        const int n = std::min(6400 - at, 1 + at % 97);
        peaks.Add(frames.data() + at, n);
        at += n;
    }
    EXPECT_EQ(Left(), whole);
    EXPECT_EQ(Right(), wholeRight);
    EXPECT_EQ(peaks.Filled(), 200u);
}

TEST_F(PeakTest, CacheRoundTripRestoresEntriesSelectionAndMarks) {
    TestEnv env;
    const std::string wave = StaircaseWave(env, 6400);
    std::vector<StereoFrame> frames(6400);
    for (int i = 0; i < 6400; ++i)
        frames[i] = {float(StairLeft(i)), float(StairRight(i))};
    peaks.Add(frames.data(), 6400);
    const auto left = Left();
    selection = {0, 100, 200, SelectionRange::kRight};
    marks.Add(5);
    marks.Add(6000);
    const std::string cache = env.dir / "w.kpc";
    ASSERT_TRUE(peaks.SaveCache(cache, wave));
    // The 12 bytes are the mark count and two marks of 4 bytes each; each of the 200 entries takes
    // two bytes per side.
    EXPECT_EQ(FileSize(cache), 20u + 12 + 4 * 200);

    // Everything the cache should bring back is emptied first, or the old values would satisfy the
    // checks below.
    selection.Clear();
    marks.Clear();
    peaks.Clear();
    ASSERT_TRUE(peaks.IsCacheValid(cache, wave));
    ASSERT_TRUE(peaks.LoadCache(cache));
    EXPECT_EQ(Left(), left);
    EXPECT_EQ(selection.start, 100u);
    EXPECT_EQ(selection.end, 200u);
    EXPECT_EQ(selection.channel, SelectionRange::kRight);
    EXPECT_EQ(marks.Positions(), (std::vector<uint32_t>{5, 6000}));
}

TEST_F(PeakTest, AWaveTooShortForOneEntryHasAnEmptyCache) {
    TestEnv env;
    const std::string wave = env.dir / "tiny.wav";
    // Ten frames give 10 / 32 = 0 entries, yet the mark must still survive the round trip.
    WriteStaircase(wave, 10);
    format.LoadWaveFormat(wave, nullptr);
    peaks.Reset();
    marks.Add(3);
    const std::string cache = env.dir / "tiny.kpc";
    ASSERT_TRUE(peaks.SaveCache(cache, wave));
    marks.Clear();
    ASSERT_TRUE(peaks.IsCacheValid(cache, wave));
    ASSERT_TRUE(peaks.LoadCache(cache));
    EXPECT_EQ(peaks.Entries(), 0u);
    EXPECT_EQ(marks.Positions(), std::vector<uint32_t>{3});
}

TEST_F(PeakTest, StaleOrBrokenCachesAreNotUsed) {
    TestEnv env;
    const std::string wave = StaircaseWave(env, 6400);
    const std::string cache = env.dir / "w.kpc";
    ASSERT_TRUE(peaks.SaveCache(cache, wave));
    ASSERT_TRUE(peaks.IsCacheValid(cache, wave));

    format.SetLength(64000);
    EXPECT_FALSE(peaks.IsCacheValid(cache, wave)) << "the entry count no longer fits the length";
    // The right length is put back so that only the wave's time can cause the next refusal.
    format.SetLength(6400);
    WriteStaircase(wave, 6400);
    // Moving the time forward makes the wave newer than the cache without waiting for the clock to
    // tick.
    std::filesystem::last_write_time(
        wave, std::filesystem::last_write_time(wave) + std::chrono::seconds(5));
    EXPECT_FALSE(peaks.IsCacheValid(cache, wave)) << "the wave was changed after the cache";

    const std::string bytes = ReadAll(cache);
    // This mark is not in the saved bytes, so it would vanish if a failed load had already
    // replaced the list.
    marks.Add(42);
    // The cuts leave an empty file, less than one 4-byte number, one byte more than the 20 fixed
    // bytes, and a file lacking only its last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(21), bytes.size() - 1}) {
        WriteAll(cache, bytes.substr(0, cut));
        EXPECT_FALSE(peaks.LoadCache(cache)) << "cut at " << cut;
    }
    WriteAll(cache, bytes + "x");
    EXPECT_FALSE(peaks.LoadCache(cache)) << "trailing bytes";
    EXPECT_EQ(marks.Positions(), std::vector<uint32_t>{42}) << "a refused cache touches nothing";
}

// The header says how long a cache is: a file of any other length is refused before its
// arrays are read, so padding cannot make the loader read (and hold) gigabytes.
TEST_F(PeakTest, APaddedCacheIsRefusedWithoutBeingRead) {
    TestEnv env;
    const std::string wave = StaircaseWave(env, 6400);
    const std::string cache = env.dir / "w.kpc";
    ASSERT_TRUE(peaks.SaveCache(cache, wave));
    constexpr uint64_t kPadded = uint64_t(1) << 30;
    std::filesystem::resize_file(cache, kPadded);  // sparse: costs no disk
    marks.Add(42);

    // ru_maxrss is a high-water mark, counted in kilobytes on Linux, so the limit is 64 MiB of
    // growth against a file of 1 GiB.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(peaks.LoadCache(cache));
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes of peak memory";
    EXPECT_EQ(marks.Positions(), std::vector<uint32_t>{42});
}

// Marks of a cache lie inside the wave it belongs to; one beyond the end (a cache of
// another file of the same name, or a broken one) is dropped, one at the end is kept.
TEST_F(PeakTest, MarksBeyondTheWavesEndAreDroppedFromALoadedCache) {
    TestEnv env;
    const std::string wave = StaircaseWave(env, 6400);
    // With 6400 frames, 6400 is the last position kept and 6401 the first one dropped. The largest
    // uint32_t would wrap to 0 if one were added to it.
    for (uint32_t m : {5u, 6400u, 6401u, 90000u, 0xFFFFFFFFu})
        marks.Add(m);
    const std::string cache = env.dir / "w.kpc";
    ASSERT_TRUE(peaks.SaveCache(cache, wave));
    marks.Clear();

    ASSERT_TRUE(peaks.IsCacheValid(cache, wave));
    ASSERT_TRUE(peaks.LoadCache(cache));
    EXPECT_EQ(marks.Positions(), (std::vector<uint32_t>{5, 6400}));
}
