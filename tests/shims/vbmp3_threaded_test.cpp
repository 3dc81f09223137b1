// libvbmp3.so on its own: MP3s made with libgogo.so decoded into waves on the library's own
// thread, watched through its state and its notifications.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shims/gogo/gogo.h"
#include "shims/vbmp3/vbmp3.h"
#include "tests/shims/mp3_signal.h"
#include "tests/support/test_env.h"
#include "tests/support/wave_maker.h"

using namespace orvando::test;

namespace {

// What the library told the callback, from its thread.
std::mutex noticesMutex;
// Global because the callback gets no context pointer and so can't reach the fixture. The
// library's thread appends while a test may read, so noticesMutex guards each access.
std::vector<std::pair<int32_t, int32_t>> notices;

int32_t Record(int32_t code, int32_t value) {
    std::lock_guard<std::mutex> lock(noticesMutex);
    notices.emplace_back(code, value);
    return code;
}

class Vbmp3Test : public ::testing::Test {
  protected:
    // The notices outlive a test, so they are emptied here, or a test that expects none would see
    // those of the one before.
    void SetUp() override {
        vbmp3_init();
        std::lock_guard<std::mutex> lock(noticesMutex);
        notices.clear();
    }
    void TearDown() override { vbmp3_free(); }

    // Sets neither bitrate nor mode, so the MP3 has the encoder's defaults: joint stereo, and the
    // 128 kbit/s that the first test expects. It returns void because the ASSERT macros need that.
    void MakeMp3(uint32_t frames, uint16_t channels = 2, uint32_t rate = 44100) {
        source = TwoTones(frames, channels, rate);
        WriteWave16(dir / "source.wav", channels, rate, source);
        ASSERT_EQ(MPGE_initializeWork(), uint32_t(MPGE_OK));
        MPGE_setConfigure(MPGE_OUTPUTFILE, 0, mp3.c_str());
        MPGE_setConfigure(MPGE_INPUTFILE, 0, (dir / "source.wav").c_str());
        ASSERT_EQ(MPGE_detectConfigure(), uint32_t(MPGE_OK));
        uint32_t result;
        // The work is done in the condition. An error ends the loop as well as the end does, so
        // the result is checked afterwards.
        while ((result = MPGE_processFrame()) == MPGE_OK) {
        }
        ASSERT_EQ(result, uint32_t(MPGE_END));
        MPGE_closeCoder();
        MPGE_endCoder();
    }

    // Waits for the end notice as a caller polling the state would.
    static void WaitUntilDone() {
        // 2,000 polls 5 ms apart allow about 10 seconds before the test fails instead of hanging.
        Vbmp3State state{};
        for (int i = 0; i < 2000; ++i) {
            vbmp3_getState(&state);
            if (!state.running) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        FAIL() << "decoding did not end";
    }

    // Returns a copy made under the lock, so a test compares a list that can't grow meanwhile.
    static std::vector<std::pair<int32_t, int32_t>> Notices() {
        std::lock_guard<std::mutex> lock(noticesMutex);
        return notices;
    }

    TempDir dir;
    std::string mp3 = dir / "in.mp3";
    std::string wave = dir / "out.wav";
    std::vector<int16_t> source;
};

TEST_F(Vbmp3Test, DecodesIntoAWaveOfExactlyTheEncodedFrames) {
    MakeMp3(30000);
    Vbmp3Info info{};
    ASSERT_NE(vbmp3_open(mp3.c_str(), &info), 0);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bitrate, 128);
    EXPECT_EQ(info.pcmFrames, 30000);
    EXPECT_GE(info.length, 27);  // 30,000 / 1,152 frames of sound, and the info frame
    EXPECT_LE(info.length, 29);
    // Registered before the decoding starts, or the VBMP3_STARTED notice could be missed.
    vbmp3_callback(Record);
    ASSERT_NE(vbmp3_decodeWave(wave.c_str()), 0);
    WaitUntilDone();
    // Read before vbmp3_close, after which there is no state to ask for. position counts MP3
    // frames, written counts PCM frames.
    Vbmp3State state{};
    vbmp3_getState(&state);
    EXPECT_EQ(state.position, info.length);
    EXPECT_EQ(state.written, 30000);
    EXPECT_EQ(vbmp3_close(), 1);

    const std::vector<std::pair<int32_t, int32_t>> expected = {{VBMP3_STARTED, 0},
                                                               {VBMP3_DONE, 30000}};
    EXPECT_EQ(Notices(), expected);
    const std::string bytes = ReadAll(wave);
    // 44 bytes of header and 30,000 frames of 2 channels at 2 bytes make 120,044; the RIFF size
    // leaves out its first 8 bytes, giving 120,036.
    ASSERT_EQ(bytes.size(), 44u + 30000u * 4);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(Le16(bytes, 20), 1);  // PCM
    EXPECT_EQ(Le16(bytes, 22), 2);  // channels
    EXPECT_EQ(Le32(bytes, 24), 44100u);
    EXPECT_EQ(Le16(bytes, 34), 16);  // bits
    EXPECT_EQ(Le32(bytes, 40), 30000u * 4);
    const std::vector<int16_t> decoded = ReadWave16(wave);
    EXPECT_GT(Correlation(source, decoded, 2, 0), 0.99);
    EXPECT_GT(Correlation(source, decoded, 2, 1), 0.99);
}

TEST_F(Vbmp3Test, AMonoMp3GivesAMonoWaveAtItsRate) {
    MakeMp3(11111, 1, 22050);
    Vbmp3Info info{};
    ASSERT_NE(vbmp3_open(mp3.c_str(), &info), 0);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 22050);
    ASSERT_NE(vbmp3_decodeWave(wave.c_str()), 0);
    WaitUntilDone();
    EXPECT_EQ(vbmp3_close(), 1);
    const std::string bytes = ReadAll(wave);
    EXPECT_EQ(Le16(bytes, 22), 1);
    EXPECT_EQ(Le32(bytes, 24), 22050u);
    // One channel of 16 bits is 2 bytes a frame, so 22,222 bytes in all.
    EXPECT_EQ(Le32(bytes, 40), 11111u * 2);
}

TEST_F(Vbmp3Test, WhatIsNoMp3IsNotOpenedAndNothingIsWritten) {
    std::string random(20000, '\0');
    // The fixed seed gives the same bytes in each run. The multiplication wraps at 32 bits, and
    // the top byte is taken because the low bits of such a generator repeat after a short period.
    uint32_t seed = 12345;
    for (char& c : random) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    struct Case {
        const char* what;
        std::string bytes;  // nothing: the file is missing
    };
    const Case cases[] = {
        {"missing", ""},
        {"empty", std::string("\0", 0)},
        {"text", "Orvando is a wave editor.\n"},
        {"wave", MakeWave(WaveLayout{}, EncodeInt16(TwoTones(5000, 2, 44100)))},
        {"random", random},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(mp3);
        // The "empty" case has no bytes either, so its name decides that a file of length 0 is
        // written.
        if (!c.bytes.empty() || std::string(c.what) == "empty") WriteAll(mp3, c.bytes);
        Vbmp3Info info{};
        EXPECT_EQ(vbmp3_open(mp3.c_str(), &info), 0);
        // With nothing open, decoding has to be refused before it creates the wave, and closing
        // has to report 0.
        EXPECT_EQ(vbmp3_decodeWave(wave.c_str()), 0);
        EXPECT_EQ(vbmp3_close(), 0);
        EXPECT_FALSE(std::filesystem::exists(wave));
    }
}

TEST_F(Vbmp3Test, AWaveThatCannotBeCreatedStartsNothing) {
    MakeMp3(5000);
    Vbmp3Info info{};
    ASSERT_NE(vbmp3_open(mp3.c_str(), &info), 0);
    vbmp3_callback(Record);
    EXPECT_EQ(vbmp3_decodeWave((dir / "no such folder/out.wav").c_str()), 0);
    // The open succeeded, but no run was completed, so closing gives 0 rather than the 1 that
    // follows a finished decode.
    EXPECT_EQ(vbmp3_close(), 0);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(Vbmp3Test, EachRunOpensAndClosesItsOwnFile) {
    MakeMp3(4000);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string out = dir / ("out" + std::to_string(run) + ".wav");
        Vbmp3Info info{};
        ASSERT_NE(vbmp3_open(mp3.c_str(), &info), 0);
        ASSERT_NE(vbmp3_decodeWave(out.c_str()), 0);
        // The short first run may be over by now, so the refusal has to hold until vbmp3_close and
        // not just while the thread works.
        EXPECT_EQ(vbmp3_decodeWave(out.c_str()), 0);  // one run at a time
        WaitUntilDone();
        EXPECT_EQ(vbmp3_close(), 1);
        EXPECT_EQ(ReadWave16(out).size(), 4000u * 2);
    }
    Vbmp3State state{};
    EXPECT_EQ(vbmp3_getState(&state), 0);  // nothing open any more
}

}  // namespace
