// The stages that leave the samples as they are (delete, cut, trim, insert silence, paste), on
// real files of every stored format, mono and stereo: the new version holds exactly the
// bytes of the kept frames (in a format written as it is read) or their decoded values (in
// one that is not), and its peak summary is the one a scan of it gives.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/pipeline/runs.h"
#include "core/store/peak_summary.h"
#include "ops/cut_to_file_stage.h"
#include "ops/delete_stage.h"
#include "ops/keep_range_stage.h"
#include "ops/paste_stage.h"
#include "ops/silence_insert_stage.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// How a file stores its samples, and how the program writes a version of it.
struct Stored {
    const char* name;
    WaveLayout layout;
    uint32_t bytes;      // of one sample in the file
    bool writtenAsRead;  // the version's format is the file's own
};

WaveLayout Layout(uint16_t tag, uint16_t bits, uint16_t fmtSize = 16) {
    WaveLayout l;
    l.formatTag = tag;
    l.bits = bits;
    l.fmtSize = fmtSize;
    return l;
}

const Stored kFormats[] = {
    {"UInt8", Layout(1, 8), 1, true},
    {"Int16", Layout(1, 16), 2, true},
    {"Int24", Layout(1, 24), 3, true},
    {"Float16", Layout(1, 32), 4, true},
    {"Int32", Layout(0xFFFE, 32, 40), 4, false},
    {"FloatUnit", Layout(3, 32), 4, false},
};

// Sample bytes that reach every extreme of their format, the rest scattered over it.
std::string SourceBytes(const Stored& f, uint32_t samples) {
    std::string bytes(size_t(samples) * f.bytes, '\0');
    for (uint32_t i = 0; i < samples; ++i) {
        uint32_t u = (i * 2654435761u) ^ (i >> 3);
        if (i % 7 == 0) u = i % 2 ? 0xFFFFFFFFu : 0x80000000u >> (32 - 8 * f.bytes);
        if (i % 11 == 0) u = 0x7FFFFFFFu >> (32 - 8 * f.bytes);
        if (f.bytes == 4 && f.layout.formatTag != 0xFFFE) {
            // Floats: ordinary values of either scale, a few beyond full scale.
            const float v =
                (float(int32_t(u)) / 2147483648.0f) * (f.layout.formatTag == 3 ? 1.25f : 40000.0f);
            std::memcpy(&u, &v, 4);
        }
        for (uint32_t b = 0; b < f.bytes; ++b)
            bytes[size_t(i) * f.bytes + b] = static_cast<char>(u >> (8 * b));
    }
    return bytes;
}

// What the program writes for one source sample of a format it does not write as read: the
// value in 16-bit scale as a 32-bit float (a mono one through the average of its two sides).
std::string AsVersionSample(const Stored& f, const std::string& sample) {
    uint32_t u = 0;
    std::memcpy(&u, sample.data(), 4);
    float v = 0;
    if (f.layout.formatTag == 3) {
        std::memcpy(&v, &u, 4);
        v *= 32768.0f;
    } else {
        v = float(int32_t(u)) * (1.0f / 65536.0f);
    }
    if (f.layout.channels == 1) v = (v + v) * 0.5f;
    std::string out(4, '\0');
    std::memcpy(out.data(), &v, 4);
    return out;
}

class SampleKeepingTest : public StoreTest {
  protected:
    // Opens a file of `frames` frames in `format` with `channels`.
    void OpenStored(Stored format, uint16_t channels, uint32_t frames) {
        format.layout.channels = channels;
        stored = format;
        frameBytes = format.bytes * channels;
        source = SourceBytes(format, frames * channels);
        WriteAll(userPath, MakeWave(format.layout, source));
        Open(userPath);
        ASSERT_EQ(store->Format().GetLength(), frames);
    }
    // The source's frames [a, b) as the new version holds them.
    std::string Kept(uint32_t a, uint32_t b) const {
        const std::string bytes = source.substr(size_t(a) * frameBytes, size_t(b - a) * frameBytes);
        if (stored.writtenAsRead) return bytes;
        std::string out;
        for (size_t i = 0; i < bytes.size(); i += stored.bytes)
            out += AsVersionSample(stored, bytes.substr(i, stored.bytes));
        return out;
    }
    std::string Silence(uint32_t frames) const {
        const uint32_t written = stored.writtenAsRead ? stored.bytes : 4;
        const char zero = stored.bytes == 1 ? '\x80' : '\0';
        return std::string(size_t(frames) * stored.layout.channels * written, zero);
    }
    // The summary the run built, against a scan of the new version.
    ::testing::AssertionResult PeaksAreThoseOfAScan() {
        PeakSummary& peaks = store->Peaks();
        const uint32_t filled = peaks.Filled();
        if (filled + 1 < peaks.Entries())
            return ::testing::AssertionFailure()
                   << filled << " of " << peaks.Entries() << " entries filled";
        std::vector<int16_t> left(filled), right(filled);
        peaks.CopyEntries(0, filled, left.data(), right.data());
        store->ScanPeaks();
        std::vector<int16_t> scannedLeft(filled), scannedRight(filled);
        if (peaks.Filled() != filled ||
            peaks.CopyEntries(0, filled, scannedLeft.data(), scannedRight.data()) != filled)
            return ::testing::AssertionFailure()
                   << "the run filled " << filled << " entries, the scan " << peaks.Filled();
        for (uint32_t i = 0; i < filled; ++i)
            if (left[i] != scannedLeft[i] || right[i] != scannedRight[i])
                return ::testing::AssertionFailure()
                       << "entry " << i << " is (" << left[i] << ", " << right[i]
                       << "), the scan says (" << scannedLeft[i] << ", " << scannedRight[i] << ")";
        return ::testing::AssertionSuccess();
    }

    Stored stored{};
    uint32_t frameBytes = 0;
    std::string source;
};

struct KeepCase {
    uint32_t frames, start, end;
};

// Every stored format, mono and stereo, with the selections at the edges of the wave and of
// a block: the first frame, the last, all but one at either end, across a block boundary.
class DeleteEveryFormat
    : public SampleKeepingTest,
      public ::testing::WithParamInterface<std::tuple<int, uint16_t, KeepCase>> {};

TEST_P(DeleteEveryFormat, KeepsTheOtherFramesExactlyAndSummarisesThem) {
    const auto [formatIndex, channels, c] = GetParam();
    OpenStored(kFormats[formatIndex], channels, c.frames);
    Select(c.start, c.end);
    DeleteStage stage;

    ASSERT_TRUE(RunStage(*store, stage, 0));

    ASSERT_EQ(store->Current(), 1);
    const HeaderFields h = ReadHeader(Version(1));
    EXPECT_EQ(h.channels, channels);
    EXPECT_EQ(h.bits, stored.writtenAsRead ? stored.layout.bits : 32);
    EXPECT_TRUE(DataBytes(Version(1)) == Kept(0, c.start) + Kept(c.end, c.frames))
        << "the kept frames are not as they were";
    EXPECT_TRUE(PeaksAreThoseOfAScan());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DeleteEveryFormat,
    ::testing::Combine(::testing::Range(0, int(std::size(kFormats))), ::testing::Values(1, 2),
                       ::testing::Values(KeepCase{70001, 0, 1}, KeepCase{70001, 70000, 70001},
                                         KeepCase{70001, 0, 70000}, KeepCase{70001, 1, 70001},
                                         KeepCase{140001, 65000, 131500})),
    [](const auto& info) {
        const KeepCase c = std::get<2>(info.param);
        return std::string(kFormats[std::get<0>(info.param)].name) +
               (std::get<1>(info.param) == 1 ? "Mono" : "Stereo") + "From" +
               std::to_string(c.start) + "To" + std::to_string(c.end);
    });

class OtherStagesEveryFormat : public SampleKeepingTest,
                               public ::testing::WithParamInterface<std::tuple<int, uint16_t>> {
  protected:
    void SetUp() override {
        OpenStored(kFormats[std::get<0>(GetParam())], std::get<1>(GetParam()), kFrames);
    }
    static constexpr uint32_t kFrames = 70001;
};

TEST_P(OtherStagesEveryFormat, CutKeepsBothPartsExactly) {
    Select(1, kFrames - 1);
    CutToFileStage stage;
    const std::string cutPath = env.dir / "cut.wav";
    ASSERT_TRUE(stage.Open(cutPath));

    ASSERT_TRUE(RunStage(*store, stage, 0));

    EXPECT_TRUE(DataBytes(Version(1)) == Kept(0, 1) + Kept(kFrames - 1, kFrames));
    EXPECT_TRUE(DataBytes(cutPath) == Kept(1, kFrames - 1)) << "the cut file";
    EXPECT_TRUE(PeaksAreThoseOfAScan());
}

TEST_P(OtherStagesEveryFormat, TrimKeepsTheSelectionExactly) {
    for (const auto& [start, end] : {std::pair{1u, kFrames - 1}, std::pair{0u, 65537u}}) {
        Select(start, end);
        KeepRangeStage stage;
        StartJob();
        ASSERT_TRUE(RunStage(*store, stage, 0));
        EXPECT_TRUE(DataBytes(Version(store->Current())) == Kept(start, end))
            << start << " to " << end;
        EXPECT_TRUE(PeaksAreThoseOfAScan());
        store->Undo();
    }
}

TEST_P(OtherStagesEveryFormat, InsertedSilenceIsTheFormatsZero) {
    // At the start, at the end, and more than a block inside.
    const struct { uint32_t at, frames; } cases[] = {{0, 3}, {kFrames, 2}, {66000, 70000}};
    for (const auto& c : cases) {
        Select(c.at, c.at + c.frames);
        SilenceInsertStage stage;
        StartJob();
        ASSERT_TRUE(RunStage(*store, stage, 0));
        EXPECT_TRUE(DataBytes(Version(store->Current())) ==
                    Kept(0, c.at) + Silence(c.frames) + Kept(c.at, kFrames))
            << c.frames << " frames at " << c.at;
        EXPECT_TRUE(PeaksAreThoseOfAScan());
        store->Undo();
    }
}

TEST_P(OtherStagesEveryFormat, PasteOfTheDocumentsOwnFormatGoesInExactly) {
    // The clipboard as the document writes its format, then one in 16-bit stereo, which
    // must be converted on the way in whatever the document's format.
    const std::string clipPath = env.dir / "clip.wav";
    WaveLayout own = stored.layout;
    if (!stored.writtenAsRead) own = Layout(1, 32), own.channels = stored.layout.channels;
    const std::string clip = Kept(500, 66100);
    WriteAll(clipPath, MakeWave(own, clip));
    Select(kFrames, kFrames);
    {
        PasteStage stage;
        ASSERT_TRUE(stage.Open(clipPath));
        StartJob();
        ASSERT_TRUE(RunStage(*store, stage, 0));
    }
    EXPECT_TRUE(DataBytes(Version(1)) == Kept(0, kFrames) + clip) << "pasted at the end";
    EXPECT_TRUE(PeaksAreThoseOfAScan());

    store->Undo();
    WriteStereo(clipPath, 3, [](uint32_t i) { return std::pair{int(i) * 1000 - 32768, 32767}; });
    Select(0, 0);
    PasteStage stage;
    ASSERT_TRUE(stage.Open(clipPath));
    StartJob();
    ASSERT_TRUE(RunStage(*store, stage, 0));
    const std::string version = DataBytes(Version(store->Current()));
    const size_t clipBytes = version.size() - Kept(0, kFrames).size();
    EXPECT_EQ(clipBytes, 3 * (stored.writtenAsRead ? frameBytes : 4u * stored.layout.channels));
    // (The summary sees the converted clipboard before it is written, in its own precision,
    // so a scan of an 8-bit result would differ: no comparison here.)
    EXPECT_TRUE(version.substr(clipBytes) == Kept(0, kFrames)) << "pasted at the start";
}

INSTANTIATE_TEST_SUITE_P(Formats, OtherStagesEveryFormat,
                         ::testing::Combine(::testing::Range(0, int(std::size(kFormats))),
                                            ::testing::Values(1, 2)),
                         [](const auto& info) {
                             return std::string(kFormats[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == 1 ? "Mono" : "Stereo");
                         });

}  // namespace
