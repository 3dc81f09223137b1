// The runs that write elsewhere than a new version (copy, split, import to the clipboard)
// and the reverse run.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/pipeline/runs.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// A stereo wave whose sides differ in size, so that a mono average is not zero:
// left = 2·(i mod 5000), right = 4·(i mod 5000), their average 3·(i mod 5000).
int RampLeft(uint32_t i) {
    // The largest values are 2·4999 = 9998 here and 4·4999 = 19996 on the right, so both fit in 16
    // bits. The sum is always even, so halving it for mono loses nothing: frame 20999 holds 1998
    // and 3996, average 2997.
    return 2 * int(i % 5000);
}
int RampRight(uint32_t i) {
    return 4 * int(i % 5000);
}

void WriteRamps(const std::string& path, uint32_t frames) {
    // Widened before the multiplication, since 2 · frames could wrap in 32 bits. Samples are
    // interleaved: frame i has its left at 2i and its right at 2i + 1.
    std::vector<int16_t> s(2 * size_t(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        s[2 * size_t(i)] = static_cast<int16_t>(RampLeft(i));
        s[2 * size_t(i) + 1] = static_cast<int16_t>(RampRight(i));
    }
    WriteWave16(path, 2, 44100, s);
}

// Appends the low 16 bits of v, low byte first, as wave data stores them. Negative values come out
// in two's complement: −2 gives FE FF.
void Put16(std::string& out, int v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The file bytes of source frame i in the given output format.
using FrameBytes = std::function<std::string(uint32_t)>;

// One output format together with the bytes it must produce. The expected bytes are computed here
// from the source formulas, independently of the converter under test.
struct CopyCase {
    const char* name;
    bool ramps;  // else the staircase
    uint32_t bits, channels;
    FrameBytes bytes;
};
// Names the case in test listings (the default prints raw bytes).
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyFormats : public StoreTest, public ::testing::WithParamInterface<CopyCase> {};

// Copies 1000 selected frames and checks both the header and the raw data against the case's own
// encoding. The selection starts well inside the wave, so a copy that began at frame 0 or ran on
// past the end would show.
TEST_P(CopyFormats, SelectionInTheOutputFormat) {
    const CopyCase c = GetParam();
    if (c.ramps) {
        WriteRamps(userPath, 30000);
        Open(userPath);
    } else {
        OpenStaircase(30000);
    }
    // Must come before StoreCopyRequest, which takes the bits and channels of the request from the
    // store, as it does the selection.
    store->Format().SetOutFormat(c.bits, c.channels);
    Select(20000, 21000);
    const std::string target = env.dir / "copy.wav";

    // A list rather than a flag, so that the final comparison also proves that the callback ran
    // exactly once.
    std::vector<bool> started;
    CopyRequest request = StoreCopyRequest(*store, target, false);
    request.started = [&](bool begun) { started.push_back(begun); };
    CopyRange(*store, request);

    const HeaderFields h = ReadHeader(target);
    EXPECT_TRUE(h.riff);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.bits, c.bits);
    EXPECT_EQ(h.rate, 44100u);
    EXPECT_EQ(h.dataBytes, 1000u * c.channels * c.bits / 8);
    std::string expected;
    // The lambdas take the frame's number in the source, not in the copy, hence the 20000.
    for (uint32_t k = 0; k < 1000; ++k)
        expected += c.bytes(20000 + k);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both byte strings, up to 6000
    // bytes long, on a failure.
    EXPECT_TRUE(DataBytes(target) == expected) << "the copied samples differ";
    EXPECT_EQ(started, std::vector<bool>{true});
}

INSTANTIATE_TEST_SUITE_P(
    Copy, CopyFormats,
    ::testing::Values(CopyCase{"Stereo16", false, 16, 2,
                               [](uint32_t i) {
                                   std::string s;
                                   Put16(s, StairLeft(i));
                                   Put16(s, StairRight(i));
                                   return s;
                               }},
                      // 8 bits: v / 256 truncated toward zero, offset 128.
                      CopyCase{"Stereo8", false, 8, 2,
                               [](uint32_t i) {
                                   // Integer division truncates toward zero, so −20000 becomes −78
                                   // + 128 = 50; a right shift would give 49. The full 16-bit
                                   // range maps onto 0 to 255.
                                   return std::string{static_cast<char>(StairLeft(i) / 256 + 128),
                                                      static_cast<char>(StairRight(i) / 256 + 128)};
                               }},
                      // 24 bits: v · 256, so the low byte is 0 and the upper two are v itself.
                      CopyCase{"Stereo24", false, 24, 2,
                               [](uint32_t i) {
                                   std::string s;
                                   s.push_back(0);
                                   Put16(s, StairLeft(i));
                                   s.push_back(0);
                                   Put16(s, StairRight(i));
                                   return s;
                               }},
                      CopyCase{"Mono16", true, 16, 1,
                               [](uint32_t i) {
                                   std::string s;
                                   Put16(s, (RampLeft(i) + RampRight(i)) / 2);
                                   return s;
                               }},
                      CopyCase{"Mono8", true, 8, 1,
                               [](uint32_t i) {
                                   // Dividing the sum by 512 averages and scales in one step. That
                                   // equals halving first, as the ramps are never negative: 1998 +
                                   // 3996 = 5994 gives 11 + 128 = 139.
                                   return std::string{
                                       static_cast<char>((RampLeft(i) + RampRight(i)) / 512 + 128)};
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The insertion makes version 1 differ from the user's file, so a copy taken from the wrong one of
// the two cannot pass.
TEST_F(StoreTest, CopyOfWholeWaveTakesTheCurrentVersion) {
    OpenStaircase(10000);
    Select(0, 0);
    InsertStage insert(100);
    ASSERT_TRUE(RunStage(*store, insert, 0));
    // A narrow selection that the copy has to ignore: the last argument of StoreCopyRequest, true,
    // asks for the whole wave.
    Select(10, 20);
    const std::string target = env.dir / "copy.wav";

    CopyRange(*store, StoreCopyRequest(*store, target, true));

    // Compares the complete files, header included, not just the samples.
    EXPECT_EQ(ReadAll(target), ReadAll(Version(1)));
}

TEST_F(StoreTest, CopyInTheFilesOwnFormatKeepsEveryByte) {
    // Samples chosen to touch both ends of each encoding.
    struct Case {
        uint16_t bits, channels;
        std::string data;
    };
    // The explicit length 6 is needed because the 8-bit data begins with a zero byte, at which a
    // plain C string would end. The three entries hold 3 stereo, 6 mono and 3 stereo frames.
    const std::vector<Case> cases = {
        {8, 2, std::string("\x00\xff\x80\x7f\x01\xfe", 6)},
        {16, 1, EncodeInt16({-32768, 32767, 0, -1, 1, 12345})},
        {24, 2, EncodeInt24({-8388608, 8388607, 0, -1, 1, 654321})},
    };
    for (const Case& c : cases) {
        WaveLayout layout;
        layout.bits = c.bits;
        layout.channels = c.channels;
        WriteAll(userPath, MakeWave(layout, c.data));
        Open(userPath);
        // Set to the file's own format after opening it, so the copy has nothing to convert and
        // any changed byte is an error.
        store->Format().SetOutFormat(c.bits, c.channels);
        const std::string target = env.dir / "same.wav";
        CopyRange(*store, StoreCopyRequest(*store, target, true));
        EXPECT_EQ(DataBytes(target), c.data) << c.bits << " bits";
    }
}

TEST_F(StoreTest, CopyReplacesExistingTargetAndReopensWriterOnTemp) {
    OpenStaircase(150000);
    // 140000 frames are more than two blocks of 65536, so the copy has to join several blocks
    // without a gap or a repeat.
    Select(1000, 141000);
    const std::string target = env.dir / "copy.wav";
    WriteAll(target, "old contents");

    CopyRange(*store, StoreCopyRequest(*store, target, false));

    EXPECT_TRUE(StereoFramesAre(target, 140000, [](uint32_t k) { return Stair(1000 + k); }));
    // The exact listing also shows that no part file is left beside the target.
    EXPECT_EQ(FileNames(env.dir.Path()), (std::vector<std::string>{"copy.wav", "take.wav"}));
    EXPECT_TRUE(store->Writer().IsOpen());
    EXPECT_EQ(store->Writer().GetFilePath(), store->GetTempPath());
    // A copy makes no new version, so the view goes on reading the user's file.
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_TRUE(trigger->queue.Contains(Target::MainWindow, cmd::kJobFinished));
    EXPECT_TRUE(env.ui.Messages().empty()) << AllMessages();
}

// Whoever asked for a copy into the temp file reads it from there: the writer must not
// re-create (and so empty) that file.
TEST_F(StoreTest, CopyIntoTempPathStaysInPlaceWithWriterClosed) {
    OpenStaircase(3000);
    Select(100, 1100);

    CopyRange(*store, StoreCopyRequest(*store, store->GetTempPath(), false));

    // The opposite of a copy to any other target, after which the writer is open on the temp file
    // again.
    EXPECT_FALSE(store->Writer().IsOpen());
    EXPECT_TRUE(
        StereoFramesAre(store->GetTempPath(), 1000, [](uint32_t k) { return Stair(100 + k); }));
    EXPECT_EQ(WorkFiles(Work()), (std::vector<std::string>{"own/ProcessTemp.wav"}));
}

// A copy that cannot begin reports false through the callback, shows a single message and leaves
// the store ready for the next run.
TEST_F(StoreTest, CopyIntoMissingFolderTellsUserAndKeepsWriterOnTemp) {
    OpenStaircase(3000);
    Select(0, 1000);
    const std::string target = env.dir / "no/such/folder/copy.wav";
    std::vector<bool> started;
    CopyRequest request = StoreCopyRequest(*store, target, false);
    request.started = [&](bool begun) { started.push_back(begun); };

    CopyRange(*store, request);

    EXPECT_EQ(started, std::vector<bool>{false});
    EXPECT_FALSE(FileExists(target));
    EXPECT_EQ(env.ui.Messages().size(), 1u) << AllMessages();
    EXPECT_TRUE(store->Writer().IsOpen());
    EXPECT_EQ(store->Writer().GetFilePath(), store->GetTempPath());
}

// Both targets exist beforehand, so this also covers replacing them. Each result is mono, at the
// source's rate and full length.
TEST_F(StoreTest, SplitStaircaseGivesEachSideAsMonoFile) {
    OpenStaircase(150000);
    const std::string left = env.dir / "left.wav", right = env.dir / "right.wav";
    WriteAll(left, "old left");
    WriteAll(right, "old right");

    SplitChannels(*store, left, right);

    EXPECT_TRUE(MonoSamplesAre(left, 150000, [](uint32_t i) { return StairLeft(i); }));
    EXPECT_TRUE(MonoSamplesAre(right, 150000, [](uint32_t i) { return StairRight(i); }));
    EXPECT_EQ(ReadHeader(left).rate, 44100u);
    EXPECT_EQ(FileNames(env.dir.Path()),
              (std::vector<std::string>{"left.wav", "right.wav", "take.wav"}));
    // Splitting reads the document but must leave the user's file byte for byte as it was.
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

// Targets that are symbolic links stay links: the files they name receive the copies, and
// the part files are written beside those.
TEST_F(StoreTest, CopiesOntoLinksWriteTheFilesTheLinksName) {
    namespace fs = std::filesystem;
    OpenStaircase(1000);
    // The trailing slashes matter: the paths below are formed by plain concatenation of folder and
    // name.
    const std::string real = env.dir / "real/", links = env.dir / "links/";
    ASSERT_TRUE(CreateFolder(real) && CreateFolder(links));
    for (const char* name : {"copy.wav", "left.wav", "right.wav"}) {
        WriteAll(real + name, "old");
        // A relative link is resolved from the folder that holds it, so "../real/" leads from
        // links/ to its sibling, whatever the working directory.
        fs::create_symlink(std::string("../real/") + name, links + name);
    }
    CopyRange(*store, StoreCopyRequest(*store, links + "copy.wav", true));
    SplitChannels(*store, links + "left.wav", links + "right.wav");

    EXPECT_TRUE(StereoFramesAre(real + "copy.wav", 1000, Stair));
    EXPECT_TRUE(MonoSamplesAre(real + "left.wav", 1000, [](uint32_t i) { return StairLeft(i); }));
    EXPECT_TRUE(MonoSamplesAre(real + "right.wav", 1000, [](uint32_t i) { return StairRight(i); }));
    // is_symlink looks at the link itself. Had a copy been renamed over it, an ordinary file would
    // stand here, even with the right contents.
    for (const char* name : {"copy.wav", "left.wav", "right.wav"})
        EXPECT_TRUE(fs::is_symlink(links + name)) << name;
    EXPECT_EQ(FileNames(real), (std::vector<std::string>{"copy.wav", "left.wav", "right.wav"}));
}

TEST_F(StoreTest, SplitOfMonoWaveGivesTwoEqualFiles) {
    std::vector<int16_t> mono(1000);
    // For small i the unsigned subtraction wraps, and the cast to 16 bits brings the negative
    // value back: i = 0 gives −3000, i = 999 gives 3993.
    for (uint32_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<int16_t>(7 * i - 3000);
    WriteWave16(userPath, 1, 44100, mono);
    Open(userPath);
    const std::string left = env.dir / "left.wav", right = env.dir / "right.wav";

    SplitChannels(*store, left, right);

    // Converted to int before subtracting, so that the expected value is negative without any
    // wrap.
    EXPECT_TRUE(MonoSamplesAre(left, 1000, [](uint32_t i) { return int(7 * i) - 3000; }));
    EXPECT_EQ(ReadAll(left), ReadAll(right));
}

struct ImportCase {
    const char* name;
    uint32_t bits, channels;                             // the document's output format
    bool monoOther;                                      // else the ramps, stereo
    std::function<std::pair<int, int>(uint32_t)> frame;  // clipboard frame (mono: first)
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImportCase.
void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportCases : public StoreTest, public ::testing::WithParamInterface<ImportCase> {};

// Imports a file whose channel count differs from the document's and checks the clipboard, then
// that view and writer are back where they were.
TEST_P(ImportCases, ClipboardGetsOtherFramesInDocumentFormatAndRate) {
    const ImportCase c = GetParam();
    OpenStaircase(10000);
    // The view must come back to the current version, not to the user's file.
    Select(0, 0);
    InsertStage insert(10);
    ASSERT_TRUE(RunStage(*store, insert, 0));
    store->Format().SetOutFormat(c.bits, c.channels);
    const std::string other = env.dir / "other.wav";
    if (c.monoOther) {
        std::vector<int16_t> mono(500);
        for (uint32_t j = 0; j < mono.size(); ++j)
            mono[j] = StairLeft(j);
        WriteWave16(other, 1, 22050, mono);
    } else {
        WriteRamps(other, 500);
    }
    WriteAll(store->GetClipboardPath(), "old clipboard");

    ImportToClipboard(*store, other);

    const std::string clip = store->GetClipboardPath();
    // The mono file is marked 22050 Hz, yet its 500 frames must arrive as 500 frames under the
    // document's rate: the samples are not resampled.
    EXPECT_EQ(ReadHeader(clip).rate, 44100u);
    if (c.channels == 2) {
        EXPECT_TRUE(StereoFramesAre(clip, 500, c.frame));
    } else {
        EXPECT_TRUE(MonoSamplesAre(clip, 500, [&](uint32_t j) { return c.frame(j).first; }));
    }
    EXPECT_EQ(store->ViewReader().GetPath(), Version(1));
    // The opened 10000 frames plus the 10 inserted ones.
    EXPECT_EQ(store->ViewReader().GetFrames(), 10010u);
    EXPECT_TRUE(store->Writer().IsOpen());
    EXPECT_EQ(store->Writer().GetFilePath(), store->GetTempPath());
    EXPECT_EQ(WorkFiles(Work()),
              (std::vector<std::string>{"Clipbord.wav", "own/ProcessTemp.wav", "own/take1.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    Import, ImportCases,
    ::testing::Values(ImportCase{"MonoIntoStereo", 16, 2, true,
                                 [](uint32_t j) {
                                     // A mono sample goes to both sides at full size.
                                     return std::pair{int(StairLeft(j)), int(StairLeft(j))};
                                 }},
                      ImportCase{"StereoIntoMono", 16, 1, false,
                                 [](uint32_t j) {
                                     // The average is 3·j, for example 998 and 1996 give 1497 at j
                                     // = 499. The second value is a filler, since the mono check
                                     // reads just the first.
                                     return std::pair{(RampLeft(j) + RampRight(j)) / 2, 0};
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The old clipboard must survive a failed import, so it may not be emptied before the other file
// has been opened.
TEST_F(StoreTest, ImportOfUnreadableFileKeepsClipboardAndView) {
    OpenStaircase(10000);
    WriteAll(store->GetClipboardPath(), "old clipboard");

    ImportToClipboard(*store, env.dir / "missing.wav");

    EXPECT_EQ(ReadAll(store->GetClipboardPath()), "old clipboard");
    EXPECT_EQ(store->ViewReader().GetPath(), userPath);
    EXPECT_EQ(store->ViewReader().GetFrames(), 10000u);
    EXPECT_EQ(store->Writer().GetFilePath(), store->GetTempPath());
    EXPECT_EQ(WorkFiles(Work()), (std::vector<std::string>{"Clipbord.wav", "own/ProcessTemp.wav"}));
}

// The range is half open: end is the first frame after the selection.
struct ReverseCase {
    const char* name;
    uint32_t frames, start, end;
};
void PrintTo(const ReverseCase& c, std::ostream* os) {
    *os << c.name;
}

class ReverseCases : public StoreTest, public ::testing::WithParamInterface<ReverseCase> {};

TEST_P(ReverseCases, SelectedFramesInReverseOrderRestUnchanged) {
    const ReverseCase c = GetParam();
    OpenStaircase(c.frames);
    Select(c.start, c.end);

    Reverse(*store);

    // Holds for the empty selection too: the run still adds a version, with the same frames as
    // before.
    ASSERT_EQ(store->Current(), 1);
    // Frame i takes the one mirrored within the range, start + end − 1 − i. For 10 to 20, frame 10
    // gets 19 and frame 19 gets 10.
    EXPECT_TRUE(StereoFramesAre(Version(1), c.frames, [&](uint32_t i) {
        return i >= c.start && i < c.end ? Stair(c.start + c.end - 1 - i) : Stair(i);
    }));
    EXPECT_EQ(ReadAll(userPath), userBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Reverse, ReverseCases,
    ::testing::Values(ReverseCase{"Middle", 100, 10, 20}, ReverseCase{"Whole", 100, 0, 100},
                      ReverseCase{"ToTheEnd", 100, 90, 100}, ReverseCase{"Empty", 100, 50, 50},
                      ReverseCase{"LongerThanBlock", 200000, 25000, 175000},
                      ReverseCase{"ExactlyOneBlock", 140000, 1000, 1000 + 65536}),
    [](const auto& info) { return std::string(info.param.name); });

// The peak summary's entries as a run or a scan left them, both channels one after the other.
std::vector<int16_t> PeakEntries(WaveStore& store) {
    // Takes the entries filled so far, which may be fewer than the summary has room for.
    const uint32_t n = store.Peaks().Filled();
    std::vector<int16_t> left(n), right(n);
    store.Peaks().CopyEntries(0, n, left.data(), right.data());
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Reverse in each file format: every selected frame's bytes come out whole, in reverse order,
// the rest as they were, and the new peak summary is the one a scan of the result gives.
TEST_F(StoreTest, ReverseInEveryFormatMovesWholeFramesAndSumsUpTheirPeaks) {
    struct Case {
        const char* name;
        uint16_t bits, channels;
    };
    const Case cases[] = {{"8-bit mono", 8, 1},   {"8-bit stereo", 8, 2},
                          {"16-bit mono", 16, 1}, {"16-bit stereo", 16, 2},
                          {"24-bit mono", 24, 1}, {"24-bit stereo", 24, 2}};
    const uint32_t frames = 150000, start = 1001, end = 140003;  // more than two blocks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t frameBytes = size_t(c.bits) / 8 * c.channels;
        std::string data(frames * frameBytes, '\0');
        // Restarted for each format, so the data is the same on every run of the test.
        uint32_t noise = 7;
        for (char& b : data) {
            // Unsigned arithmetic wraps by definition. The byte is cut from the high bits, as the
            // low bits of such a generator repeat after short periods.
            noise = noise * 1103515245u + 12345u;
            b = static_cast<char>(noise >> 23);
        }
        WaveLayout layout;
        layout.bits = c.bits;
        layout.channels = c.channels;
        WriteAll(userPath, MakeWave(layout, data));
        // A new store for each format, since the check after the run expects version number 1
        // every time.
        MakeStore();
        Open(userPath);
        Select(start, end);

        Reverse(*store);

        ASSERT_EQ(store->Current(), 1);
        std::string expected = data;
        // Reads from data and writes to expected; reversing within one string would pick up frames
        // already replaced.
        for (uint32_t i = start; i < end; ++i)
            expected.replace(i * frameBytes, frameBytes, data, (start + end - 1 - i) * frameBytes,
                             frameBytes);
        EXPECT_TRUE(DataBytes(Version(1)) == expected) << "the frames are not reversed whole";
        // Has to be taken before ScanPeaks, or the scan would be compared with itself.
        const std::vector<int16_t> peaks = PeakEntries(*store);
        // Shows that the run itself filled the summary, for both channels, with at most the last
        // entry missing.
        EXPECT_GE(peaks.size(), 2 * size_t(store->Peaks().Entries() - 1));
        store->ScanPeaks();
        EXPECT_EQ(peaks, PeakEntries(*store));
    }
}

// With an output format other than the file's, the reversed frames are converted to it.
TEST_F(StoreTest, ReverseWritesTheOutputFormat) {
    // Slightly more than one block of 65536 frames, so the conversion also has to work across a
    // block edge.
    OpenStaircase(70000);
    store->Format().SetOutFormat(24, 2);
    Select(0, 70000);

    Reverse(*store);

    ASSERT_EQ(store->Current(), 1);
    EXPECT_EQ(ReadHeader(Version(1)).bits, 24u);
    std::string expected;
    for (uint32_t i = 0; i < 70000; ++i) {
        // 24 bits: v · 256, so the low byte is 0 and the upper two are v itself.
        expected.push_back(0);
        // The whole wave is selected, so output frame 0 is source frame 69999.
        Put16(expected, StairLeft(69999 - i));
        expected.push_back(0);
        Put16(expected, StairRight(69999 - i));
    }
    EXPECT_TRUE(DataBytes(Version(1)) == expected) << "the reversed samples differ";
}

// The copy writes what it was asked: a range and a format of its own, whatever the selection
// and the format record say (which stay as they were).
TEST_F(StoreTest, CopyWritesTheRequestedRangeInTheRequestedFormat) {
    OpenStaircase(3000);
    Select(0, 3000);
    // Starts from the store's selection and format, then overrides all four values, so anything
    // still read from the store would show in the result.
    CopyRequest request = StoreCopyRequest(*store, env.dir / "part.wav", false);
    request.start = 500;
    request.length = 700;
    request.bits = 8;
    request.channels = 1;

    CopyRange(*store, request);

    const HeaderFields h = ReadHeader(env.dir / "part.wav");
    EXPECT_EQ(h.bits, 8u);
    EXPECT_EQ(h.channels, 1u);
    // 700 frames of one 8-bit channel take one byte each.
    EXPECT_EQ(h.dataBytes, 700u);
    EXPECT_EQ(store->Format().GetBits(), 16u);
    EXPECT_EQ(store->Format().GetChannels(), 2u);
    EXPECT_EQ(store->Selection().start, 0u);
    EXPECT_EQ(store->Selection().end, 3000u);
}

}  // namespace
