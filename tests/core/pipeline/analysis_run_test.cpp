// RunAnalysis: which frames an analyser is fed, what it is told, what is posted and shown.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/pipeline/runs.h"
#include "core/platform/profile.h"
#include "sdk/analyzer.h"
#include "sdk/block_processing.h"
#include "tests/core/pipeline/run_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// Keeps every frame it is fed and what it was told at Start; its result is the frame count.
class RecordingAnalyzer : public Analyzer {
  public:
    // A non-zero whole asks for the entire wave even when part of it is selected: with 1000 to
    // 3000 selected in a wave of 10000 frames, the run then covers 0 to 10000.
    explicit RecordingAnalyzer(int32_t whole = 0) { wholeWave = whole; }
    void Start() override {
        ++starts;
        // The range is copied here, so the tests see what had been set by the time Start was
        // called; a run that filled it in later would leave stale values in these copies.
        toldStart = startFrame;
        toldEnd = endFrame;
        // Clearing lets one analyser serve several runs in a test, with frames and the result
        // describing the latest run alone.
        frames.clear();
    }
    void AddFrame(const float* frame) override { frames.push_back({frame[0], frame[1]}); }
    void Finish() override {
        ++finishes;
        result = static_cast<double>(frames.size());
    }
    std::string GetResultText() override {
        // Counting the calls lets a test tell a text that was never requested from one that was
        // built but not shown.
        ++texts;
        resultText = "fed " + std::to_string(frames.size());
        return resultText;
    }

    // These counters add up over the analyser's lifetime, as Start does not reset them; a test
    // that expects 1 must run the analyser just once.
    int starts = 0, finishes = 0, texts = 0;
    uint32_t toldStart = 0, toldEnd = 0;
    std::vector<StereoFrame> frames;
};

// One of the program's own analysers: keeps the frames of the blocks it is fed and counts the
// frames that came one at a time.
class RecordingBlockAnalyzer : public BlockAnalyzer {
  public:
    void Start() override { frames.clear(); }
    void AddFrame(const float* frame) override {
        // The frame is still stored, so the contents can be compared whichever way they came,
        // while the counter reveals the frame-by-frame route.
        ++singleFrames;
        frames.push_back({frame[0], frame[1]});
    }
    void AddFrames(const StereoFrame* block, uint32_t count) override {
        ++blocks;
        // The frames are copied, so nothing here depends on how long the caller keeps the block.
        frames.insert(frames.end(), block, block + count);
    }
    void Finish() override {}

    int singleFrames = 0, blocks = 0;
    std::vector<StereoFrame> frames;
};

// The frames fed are the staircase's frames from `first` on, in order.
template <class Recorder>
::testing::AssertionResult FedStairFrom(const Recorder& a, uint32_t first) {
    // An analyser that was fed nothing passes this check, so callers have to test the number of
    // frames separately.
    for (uint32_t k = 0; k < a.frames.size(); ++k) {
        const auto [l, r] = Stair(first + k);
        if (a.frames[k].left != l || a.frames[k].right != r)
            return ::testing::AssertionFailure()
                   << "frame " << k << " fed is (" << a.frames[k].left << ", " << a.frames[k].right
                   << "), expected frame " << first + k;
    }
    return ::testing::AssertionSuccess();
}

// Keeps the order of posting and drops other commands, such as the one for the finished job.
std::vector<int64_t> ProgressPosts(const std::vector<PostedCommand>& posts) {
    std::vector<int64_t> percents;
    for (const PostedCommand& p : posts)
        if (p.id == cmd::kProgress) percents.push_back(p.param);
    return percents;
}

struct RangeCase {
    const char* name;
    // Equal selection bounds mean that nothing is selected, wherever they lie: 4000 to 4000 still
    // leads to the whole wave being analysed.
    uint32_t frames, selectionStart, selectionEnd;
    int32_t wholeWave;
    uint32_t start, end;  // the range analysed
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class AnalysisRanges : public StoreTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(AnalysisRanges, FeedsExactlyTheRangeInOrder) {
    const RangeCase c = GetParam();
    OpenStaircase(c.frames);
    Select(c.selectionStart, c.selectionEnd);
    RecordingAnalyzer analyzer(c.wholeWave);
    StartJob();

    EXPECT_TRUE(RunAnalysis(*store, analyzer, false));

    EXPECT_EQ(analyzer.toldStart, c.start);
    EXPECT_EQ(analyzer.toldEnd, c.end);
    // The end is exclusive: a selection from 1000 to 3000 feeds 2000 frames, the last one being
    // frame 2999.
    EXPECT_EQ(analyzer.frames.size(), c.end - c.start);
    EXPECT_TRUE(FedStairFrom(analyzer, c.start));
    EXPECT_EQ(analyzer.starts, 1);
    EXPECT_EQ(analyzer.finishes, 1);
    EXPECT_EQ(analyzer.channels, 2);
    EXPECT_EQ(analyzer.sampleRate, 44100);
    EXPECT_EQ(analyzer.fullScale, 32768);
    // A measurement makes no version.
    EXPECT_EQ(store->Current(), 0);
    EXPECT_EQ(store->Top(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Range, AnalysisRanges,
    ::testing::Values(RangeCase{"Selection1000To3000", 10000, 1000, 3000, 0, 1000, 3000},
                      RangeCase{"NothingSelected", 10000, 4000, 4000, 0, 0, 10000},
                      RangeCase{"NothingSelectedAtStart", 10000, 0, 0, 0, 0, 10000},
                      RangeCase{"WholeWaveWanted", 10000, 1000, 3000, 1, 0, 10000},
                      RangeCase{"SelectionAcrossBlocks", 200000, 60000, 140000, 0, 60000, 140000},
                      RangeCase{"WholeWaveOfSeveralBlocks", 200000, 0, 0, 0, 0, 200000},
                      RangeCase{"WholeWaveWantedOverBlocks", 200000, 5, 70000, 1, 0, 200000}),
    [](const auto& info) { return std::string(info.param.name); });

// A block analyser is fed the same frames a block at a time: a whole block from 60000, then
// the rest to 140000.
TEST_F(StoreTest, BlockAnalyserIsFedTheRangeInBlocks) {
    OpenStaircase(200000);
    Select(60000, 140000);
    RecordingBlockAnalyzer analyzer;
    StartJob();

    EXPECT_TRUE(RunAnalysis(*store, analyzer, false));

    EXPECT_EQ(analyzer.frames.size(), 80000u);
    EXPECT_TRUE(FedStairFrom(analyzer, 60000));
    // Blocks are counted from the start of the range, not from the start of the wave; cutting at
    // multiples of the block length within the wave would split this range into three.
    EXPECT_EQ(analyzer.blocks, 2);
    EXPECT_EQ(analyzer.singleFrames, 0);
}

TEST_F(StoreTest, AnalysisPostsProgressOncePerBlockThenTheEnd) {
    OpenStaircase(200000);
    RecordingAnalyzer analyzer;
    StartJob();

    ASSERT_TRUE(RunAnalysis(*store, analyzer, false));

    // Take also empties the queue, so the second run further down is judged by its own posts.
    const std::vector<PostedCommand> posts = trigger->queue.Take();
    // Frames done ÷ (200000 ÷ 100) after each of the four blocks.
    EXPECT_EQ(ProgressPosts(posts), (std::vector<int64_t>{32, 65, 98, 100}));
    // Guards the call to back() below, which is undefined on an empty vector.
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back(), (PostedCommand{Target::MainWindow, cmd::kJobFinished, 0}));

    // A range shorter than 100 frames reports 0.
    Select(10, 60);
    // With 50 frames the integer division 50 / 100 gives 0, which cannot serve as a divisor, so
    // the single block reports 0 rather than 100.
    ASSERT_TRUE(RunAnalysis(*store, analyzer, false));
    EXPECT_EQ(ProgressPosts(trigger->queue.Take()), (std::vector<int64_t>{0}));
}

TEST_F(StoreTest, AnalysisShowsTheResultTextOnlyWhenAsked) {
    OpenStaircase(10000);
    RecordingAnalyzer analyzer;
    StartJob();

    ASSERT_TRUE(RunAnalysis(*store, analyzer, false));
    EXPECT_EQ(analyzer.texts, 0);
    EXPECT_TRUE(env.ui.Messages().empty());

    ASSERT_TRUE(RunAnalysis(*store, analyzer, true));
    const auto messages = env.ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The count also shows that the second run started afresh; frames left over from the first
    // would make it 20000.
    EXPECT_EQ(messages[0].text, "fed 10000");
    EXPECT_EQ(messages[0].icon, UiPort::Icon::Information);
}

class AnalysisCancel : public StoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(AnalysisCancel, StopsAfterTheBlockFinishesAndShowsNothing) {
    // Cancel arrives with the progress of block n: n blocks were fed.
    const int n = GetParam();
    MakeStoreCancellingAt(n);
    OpenStaircase(200000);
    RecordingAnalyzer analyzer;
    StartJob();

    EXPECT_FALSE(RunAnalysis(*store, analyzer, true));

    // The minimum matters for n = 4: the last block is short, so four full blocks would exceed the
    // 200000 frames there are.
    EXPECT_EQ(analyzer.frames.size(), std::min<size_t>(200000, size_t(n) * kBlockFrames));
    EXPECT_TRUE(FedStairFrom(analyzer, 0));
    // Finish runs after a cancel too, so the result is computed from the frames fed up to then.
    EXPECT_EQ(analyzer.finishes, 1);
    EXPECT_EQ(analyzer.result, double(analyzer.frames.size()));
    EXPECT_EQ(analyzer.texts, 0);
    EXPECT_TRUE(env.ui.Messages().empty()) << AllMessages();
    EXPECT_TRUE(trigger->queue.Contains(Target::MainWindow, cmd::kJobFinished));
}

// The last block too: a cancel that comes with the final progress still counts.
INSTANTIATE_TEST_SUITE_P(Block, AnalysisCancel, ::testing::Values(1, 2, 4));

TEST_F(StoreTest, AnalysisCancelledBeforeItStartsFeedsNothingButFinishes) {
    OpenStaircase(10000);
    RecordingAnalyzer analyzer;
    // The flag is set before the run begins, so it has to be looked at before the first block is
    // fed, not just after each one.
    store->AbortFlag().store(1);

    EXPECT_FALSE(RunAnalysis(*store, analyzer, true));

    EXPECT_EQ(analyzer.starts, 1);
    EXPECT_TRUE(analyzer.frames.empty());
    EXPECT_EQ(analyzer.finishes, 1);
    EXPECT_TRUE(env.ui.Messages().empty());
}

struct LanguageCase {
    std::optional<int> setting;
    int16_t told;
};

TEST_F(StoreTest, AnalysisLanguageComesFromKfxLanguage) {
    OpenStaircase(100);
    // The case without a setting must come first: the profile lasts for the whole test, and a
    // value written by an earlier turn would hide the default of 1.
    for (const LanguageCase c : {LanguageCase{std::nullopt, 1}, LanguageCase{0, 0},
                                 LanguageCase{1, 1}, LanguageCase{2, 2}}) {
        if (c.setting) env.profile->WriteInt("Kfx", "Language", *c.setting);
        RecordingAnalyzer analyzer;
        // No case expects 99, so a run that left the field alone would fail in each of them.
        analyzer.language = 99;
        StartJob();
        ASSERT_TRUE(RunAnalysis(*store, analyzer, false));
        EXPECT_EQ(analyzer.language, c.told) << "setting " << c.setting.value_or(-1);
    }
}

TEST_F(StoreTest, AnalysisOfMonoWaveGetsBothChannelsAlikeAndItsFormat) {
    std::vector<int16_t> samples(3000);
    // The values climb from -10000 to 10993, so they fit 16 bits, cover both signs and differ in
    // every frame, which exposes a shifted or repeated one. The index becomes an int first because
    // unsigned arithmetic would wrap below zero.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(int(i) * 7 - 10000);
    WriteWave16(userPath, 1, 22050, samples);
    Open(userPath);
    RecordingAnalyzer analyzer;
    StartJob();

    ASSERT_TRUE(RunAnalysis(*store, analyzer, false));

    // The analyser is told the wave's own channel count, although each frame it gets still carries
    // two values.
    EXPECT_EQ(analyzer.channels, 1);
    EXPECT_EQ(analyzer.sampleRate, 22050);
    // The loop below indexes both vectors by the same counter, so a differing size has to end the
    // test here.
    ASSERT_EQ(analyzer.frames.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // A float holds any 16-bit integer exactly, so the comparison needs no tolerance.
        ASSERT_EQ(analyzer.frames[i].left, samples[i]) << i;
        ASSERT_EQ(analyzer.frames[i].right, samples[i]) << i;
    }
}

}  // namespace
