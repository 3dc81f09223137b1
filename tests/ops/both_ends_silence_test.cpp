// Both Ends Silence Delete and Insert: their knobs, the detector, the side-silence stage and
// the two operations over real waves.

#include "ops/both_ends_silence.h"

#include <gtest/gtest.h>

#include "ops/both_ends_silence_insert_params.h"
#include "ops/both_ends_silence_insert_stage.h"
#include "ops/both_ends_silence_delete_params.h"
#include "ops/silence_detector.h"
#include "tests/ops/ops_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// ---- the knobs

struct Described {
    // Copies of what the parameters describe, so that they outlive the object and compare as a
    // whole.
    std::string name, japaneseName;
    std::vector<std::pair<std::string, uint32_t>> params;
};

template <class Params>
Described Describe(int16_t language) {
    Params p;
    // The language has to be chosen before DescribeParams, which picks the names by it: 0 gives
    // the English ones, 1 the Japanese.
    p.option.language = language;
    p.DescribeParams();
    p.DescribeParams();  // a second call replaces, never appends
    Described d{p.name, p.japaneseName, {}};
    // Only the first paramCount entries are in use. If the second call had appended, the list
    // would come out twice as long.
    for (int i = 0; i < p.paramCount; ++i)
        d.params.emplace_back(p.params[i].name, p.params[i].type);
    return d;
}

TEST(BothEndsSilenceDeleteParams, DescribesFourKnobsInEitherLanguage) {
    const Described en = Describe<BothEndsSilenceDeleteParams>(0);
    EXPECT_EQ(en.name, "Silence Cut");
    EXPECT_EQ(en.japaneseName, "");
    EXPECT_EQ(en.params,
              (decltype(en.params){
                  {"Start Level", 3}, {"Start Room", 28}, {"End Level", 3}, {"End Room", 28}}));
    const Described ja = Describe<BothEndsSilenceDeleteParams>(1);
    EXPECT_EQ(ja.name, "Silence Cut");
    EXPECT_EQ(ja.japaneseName, "両端無音削除");
    EXPECT_EQ(ja.params,
              (decltype(ja.params){
                  {"前検出ﾚﾍﾞﾙ", 3}, {"前遊び (ms)", 28}, {"後検出ﾚﾍﾞﾙ", 3}, {"後遊び (ms)", 28}}));
}

TEST(BothEndsSilenceInsertParams, DescribesTwoKnobsInEitherLanguage) {
    const Described en = Describe<BothEndsSilenceInsertParams>(0);
    EXPECT_EQ(en.name, "Side Insert Silence");
    EXPECT_EQ(en.params, (decltype(en.params){{"Pre (sec)", 29}, {"Post (sec)", 29}}));
    const Described ja = Describe<BothEndsSilenceInsertParams>(1);
    EXPECT_EQ(ja.name, "Side Insert Silence");
    EXPECT_EQ(ja.japaneseName, "両端無音挿入");
    EXPECT_EQ(ja.params, (decltype(ja.params){{"前 (sec)", 29}, {"後 (sec)", 29}}));
}

TEST(BothEndsSilenceDeleteParams, ProcessesNothing) {
    // The parameters object can be run like an effect but passes frames through untouched. The
    // cutting is done by BothEndsSilenceDelete, which takes only the knob values from it.
    BothEndsSilenceDeleteParams p;
    p.Start();
    StereoFrame f{123.0f, -456.0f};
    p.ProcessFrame(&f);
    EXPECT_EQ(f.left, 123.0f);
    EXPECT_EQ(f.right, -456.0f);
}

// ---- the detector alone

struct LevelCase {
    double db, threshold;
};

TEST(SilenceDetector, LevelsBecomeTruncatedSampleThresholds) {
    // The threshold is 32768 * 10^(dB / 20) with the fraction cut off: -48 dB gives 130.45 and so
    // 130, -6 dB gives 16422.9 and so 16422, and -96 dB gives 0.52 and so 0.
    for (const LevelCase c : {LevelCase{-96, 0}, {-48, 130}, {-6, 16422}, {0, 32768}}) {
        SilenceDetector d(c.db, 0, c.db, 0);
        d.Start();
        EXPECT_EQ(d.startThreshold, c.threshold) << c.db << " dB";
        EXPECT_EQ(d.endThreshold, c.threshold) << c.db << " dB";
    }
}

struct RoomCase {
    double ms;
    int32_t rate;
    uint32_t frames;
};

TEST(SilenceDetector, RoomsAreTimesAtTheWavesRate) {
    for (const RoomCase c : {RoomCase{500, 44100, 22050},
                             {10, 44100, 441},
                             {0, 44100, 0},
                             {500, 48000, 24000},
                             {1000, 96000, 96000},
                             {333.3, 44100, 14698}}) {
        SilenceDetector d(-48, c.ms, -48, c.ms);
        // Set before Start, which turns milliseconds into frames at this rate: 333.3 ms at 44100
        // Hz are 14698.53 frames, truncated to 14698.
        d.sampleRate = c.rate;
        d.Start();
        EXPECT_EQ(d.startRoomFrames, c.frames) << c.ms << " ms at " << c.rate;
        EXPECT_EQ(d.endRoomFrames, c.frames) << c.ms << " ms at " << c.rate;
    }
}

// At -96 dB the threshold is 0: the first positive sample starts the sound, while zero and
// negative samples never do.
TEST(SilenceDetector, OnlyPositiveSamplesRiseAboveALevel) {
    SilenceDetector d(-96, 0, -96, 0);
    d.Start();
    const float frames[][2] = {{0, 0},   {-30000, -1}, {0, -0.0f}, {0, 0.5f},
                               {-7, -7}, {3, 0},       {0, 0}};
    for (const auto& f : frames)
        d.AddFrame(f);
    d.Finish();
    // Frame 3 starts the sound with its right channel alone, and frame 5 is the last loud one with
    // its left. soundEnd is one past that frame, hence 6.
    EXPECT_EQ(d.soundStart, 3u);
    EXPECT_EQ(d.soundEnd, 6u);
}

// ---- the operations over real waves

struct Segment {
    // Frames `from` up to but not including `to`, all with the same two sample values.
    uint32_t from, to;
    int left, right;
};

// The dialog's values: levels in dB, rooms in ms.
struct Knobs {
    double startLevel, startRoom, endLevel, endRoom;
};

struct CutCase {
    const char* name;
    std::vector<Segment> sound;  // silence elsewhere
    Knobs knobs;
    // The part of the source that must remain, again without the frame at keptTo.
    uint32_t keptFrom, keptTo;
};
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

std::pair<int, int> SoundAt(const std::vector<Segment>& sound, uint32_t i) {
    for (const Segment& s : sound)
        if (i >= s.from && i < s.to) return {s.left, s.right};
    return {0, 0};
}

class SilenceDeleteCases : public StoreTest, public ::testing::WithParamInterface<CutCase> {};

// 20,000 frames at 44,100 Hz; a room of 10 ms is 441 frames.
TEST_P(SilenceDeleteCases, KeepsTheSoundAndItsRooms) {
    const CutCase c = GetParam();
    const FrameFn wave = [&](uint32_t i) { return SoundAt(c.sound, i); };
    WriteStereo(userPath, 20000, wave);
    Open(userPath);
    Select(100, 200);  // plays no part
    BothEndsSilenceDeleteParams params;
    // The order of the values is that of the knobs: start level, start room, end level, end room.
    params.paramValues[0] = c.knobs.startLevel;
    params.paramValues[1] = c.knobs.startRoom;
    params.paramValues[2] = c.knobs.endLevel;
    params.paramValues[3] = c.knobs.endRoom;

    ASSERT_TRUE(BothEndsSilenceDelete(*store, params)) << AllMessages();

    const uint32_t kept = c.keptTo - c.keptFrom;
    EXPECT_EQ(store->Format().GetLength(), kept);
    // Frame i of the result must be frame keptFrom + i of the source, so a cut that is off by one
    // frame shows at the edges of the sound.
    EXPECT_TRUE(
        StereoFramesAre(Version(1), kept, [&](uint32_t i) { return wave(c.keptFrom + i); }));
}

// At -48 dB the threshold is 130, so the left channel's 1000 counts as sound while the right one's
// -1000 does not. With rooms of 441 frames the kept part runs from 5000 - 441 = 4559 to 15000 +
// 441 = 15441.
const std::vector<Segment> kMiddle{{5000, 15000, 1000, -1000}};
const Knobs kTenMs{-48, 10, -48, 10};
INSTANTIATE_TEST_SUITE_P(
    BothEnds, SilenceDeleteCases,
    ::testing::Values(
        CutCase{"SilenceBeyondTheRoomsGoes", kMiddle, kTenMs, 4559, 15441},
        CutCase{"SoundFromFrameZeroKeepsFrameZero", {{0, 15000, 1000, 1000}}, kTenMs, 0, 15441},
        CutCase{"EndRoomZeroEndsAtTheLastLoudFrame", kMiddle, {-48, 10, -48, 0}, 4559, 15000},
        CutCase{"RoomsStopAtTheEdgesOfTheWave",
                {{200, 19900, 500, 500}},
                {-48, 100, -48, 100},
                0,
                20000},
        // Negative samples, however loud, do not start the sound; the first positive one does.
        CutCase{"MinusNinetySixStartsAtFirstPositiveSample",
                {{2000, 3000, -20000, -20000}, {3000, 3001, 0, 1}, {3001, 15000, 1000, 1000}},
                {-96, 10, -48, 10},
                2559,
                15441},
        // In a 16-bit wave nothing rises above 0 dB: only the end room is left.
        CutCase{"ZeroDecibelsKeepsOnlyTheEndRoom",
                {{5000, 15000, 32767, 32767}},
                {0, 10, -48, 10},
                0,
                441},
        // Nothing after the first loud frame rose above the end level: the range would be
        // inverted, so the sound runs to the end.
        CutCase{"OneLoudFrameKeepsFromItToTheEnd", {{5000, 5001, 1000, 1000}}, kTenMs, 4559, 20000},
        CutCase{"NeverAboveTheEndLevelKeepsToTheEnd", kMiddle, {-48, 10, -6, 10}, 4559, 20000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, SilenceDeleteDropsMarksInTheCutEndsAndMovesTheRest) {
    WriteStereo(userPath, 20000, [](uint32_t i) { return SoundAt(kMiddle, i); });
    Open(userPath);
    // Two marks sit on the edges: 4559 is the first kept frame and becomes 0, while 15441 is the
    // first one cut and goes. 5000 moves to 441 and 15440 to 10881.
    SetMarks({100, 4559, 5000, 15440, 15441, 19999});
    BothEndsSilenceDeleteParams params;
    params.paramValues[0] = params.paramValues[2] = -48;
    params.paramValues[1] = params.paramValues[3] = 10;

    ASSERT_TRUE(BothEndsSilenceDelete(*store, params));

    EXPECT_EQ(Marks(), (std::vector<uint32_t>{0, 441, 10881}));
}

TEST_F(StoreTest, SilenceDeleteRoomsFollowTheWavesRate) {
    WriteStereo(
        userPath, 20000, [](uint32_t i) { return SoundAt(kMiddle, i); }, 48000);
    Open(userPath);
    BothEndsSilenceDeleteParams params;
    params.paramValues[0] = params.paramValues[2] = -48;
    params.paramValues[1] = params.paramValues[3] = 10;  // 480 frames at 48 kHz

    ASSERT_TRUE(BothEndsSilenceDelete(*store, params));

    // Kept are 5000 - 480 = 4520 up to 15000 + 480 = 15480. Rooms counted at 44100 Hz would be 39
    // frames shorter on either side.
    EXPECT_TRUE(StereoFramesAre(Version(1), 15480 - 4520,
                                [](uint32_t i) { return SoundAt(kMiddle, 4520 + i); }));
}

TEST_F(StoreTest, CancelledDetectionLeavesTheWaveAlone) {
    // The first progress post cancels, which is while the silence is still being looked for, so no
    // version has been made yet.
    MakeStoreCancellingAt(1);
    WriteStereo(userPath, 200000, [](uint32_t i) { return SoundAt(kMiddle, i); });
    Open(userPath);
    BothEndsSilenceDeleteParams params;
    params.paramValues[0] = params.paramValues[2] = -48;

    EXPECT_FALSE(BothEndsSilenceDelete(*store, params));

    EXPECT_EQ(store->Current(), 0);
    EXPECT_FALSE(FileExists(Version(1)));
    EXPECT_EQ(store->Format().GetLength(), 200000u);
}

struct InsertCase {
    const char* name;
    uint32_t frames, rate;
    double pre, post;
    // The seconds above turned into frames at the wave's rate, which is what the result must
    // contain.
    uint32_t preFrames, postFrames;
};
void PrintTo(const InsertCase& c, std::ostream* os) {
    *os << c.name;
}

class BothEndsSilenceInsertCases : public StoreTest,
                               public ::testing::WithParamInterface<InsertCase> {};

TEST_P(BothEndsSilenceInsertCases, SilenceBeforeAndAfterAndMarksMoveRight) {
    const InsertCase c = GetParam();
    WriteStaircase(userPath, c.frames, c.rate);
    Open(userPath);
    // An empty wave has no frame to mark, and c.frames - 1 would wrap around to the largest
    // unsigned value.
    if (c.frames > 0) SetMarks({0, c.frames / 2, c.frames - 1});
    BothEndsSilenceInsertParams params;
    params.paramValues[0] = c.pre;
    params.paramValues[1] = c.post;

    ASSERT_TRUE(BothEndsSilenceInsert(*store, params));

    const uint32_t total = c.preFrames + c.frames + c.postFrames;
    EXPECT_EQ(store->Format().GetLength(), total);
    EXPECT_TRUE(StereoFramesAre(Version(1), total, [&](uint32_t i) {
        // Outside the source's range every frame must be zero; inside it the source appears
        // shifted by preFrames.
        return i >= c.preFrames && i < c.preFrames + c.frames ? Stair(i - c.preFrames)
                                                              : std::pair{0, 0};
    }));
    if (c.frames > 0) {
        // All marks move by the silence in front and none is lost. In OneAndTwoSeconds 0, 5000 and
        // 9999 become 44100, 49100 and 54099; silence added behind moves nothing.
        EXPECT_EQ(Marks(), (std::vector<uint32_t>{c.preFrames, c.preFrames + c.frames / 2,
                                                  c.preFrames + c.frames - 1}));
    }
}

// The lengths are chosen around the block of 65536 frames: 10000 fits in one, 200000 needs four,
// and 131072 fills two exactly, so no partly filled block is left to carry the tail. The empty
// wave must still yield 441 + 882 = 1323 frames of silence.
INSTANTIATE_TEST_SUITE_P(
    BothEnds, BothEndsSilenceInsertCases,
    ::testing::Values(InsertCase{"NothingAdded", 10000, 44100, 0, 0, 0, 0},
                      // The wave fits in one block: the tail comes with the empty block after it.
                      InsertCase{"OneAndTwoSeconds", 10000, 44100, 1, 2, 44100, 88200},
                      InsertCase{"SourceOfSeveralBlocks", 200000, 44100, 0.5, 0.25, 22050, 11025},
                      InsertCase{"SourceOfWholeBlocks", 131072, 44100, 0.1, 0.1, 4410, 4410},
                      InsertCase{"OnlyAfter", 10000, 44100, 0, 1, 0, 44100},
                      InsertCase{"AtTheWavesRate", 1000, 48000, 1, 0.5, 48000, 24000},
                      InsertCase{"EmptyWave", 0, 44100, 0.01, 0.02, 441, 882},
                      // 14698.53 and 29401.47 frames: truncated, not rounded.
                      InsertCase{"SecondsOfNoWholeFrame", 1000, 44100, 0.3333, 0.6667, 14698,
                                 29401}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
