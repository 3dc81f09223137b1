// Conversions that run: Process on the converter's worker behind the progress dialog, with
// the real MP3 plug-ins and their libraries, and with test plug-ins and a test encoder library
// for what those cannot do wrong.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosts/format_converter_fixture.h"
#include "tests/shims/mp3_signal.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// The header of the first frame of sound: the one after the info tag's frame.
FrameHeader SoundFrameHeader(const std::string& bytes) {
    // A valid tag is required before going on, because its rate is the divisor below. An invalid
    // one is handed back as it is, so the caller's check of `valid` fails.
    const FrameHeader tag = FirstFrameHeader(bytes);
    if (!tag.valid) return tag;
    // Bytes in a Layer III frame: 144000 * kbps / rate for MPEG-1, half that factor otherwise,
    // plus one when the padding bit of the third header byte is set. At 128 kbit/s and 44100 Hz
    // that is 417, or 418 with padding. Reading the bit from bytes[2] relies on the frame starting
    // at byte 0.
    const size_t size = (tag.mpeg1 ? 144000u : 72000u) * unsigned(tag.kbps) / unsigned(tag.rate) +
                        ((static_cast<unsigned char>(bytes[2]) >> 1) & 1);
    // A file that ends with the tag's frame gives a default header. Without the check, substr
    // would throw for a size past the end.
    return size < bytes.size() ? FirstFrameHeader(bytes.substr(size)) : FrameHeader{};
}

// RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process. That
// handle counts as one more reference, so it must be closed again or the check itself would keep
// the library loaded.
bool Loaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

class ConversionTest : public FormatConverterTest {
  protected:
    // A 16-bit wave of two tones in the work folder.
    std::string MakeWave(const std::string& name, uint32_t frames, uint16_t channels = 2,
                         uint32_t rate = 44100) {
        // The samples stay in `source` so that a test can compare them with what comes back from
        // the MP3. A second call replaces them.
        source = TwoTones(frames, channels, rate);
        WriteWave16(Work(name), channels, rate, source);
        return Work(name);
    }

    // The settings dialog answered with OK after `change`.
    void AnswerSettings(std::function<void(PluginDialog&)> change = [](PluginDialog&) {}) {
        // Every encoding in these tests queues one answer first, since the encoder's Init shows
        // its dialog. The decodings queue none.
        env.ui.QueuePluginDialog(std::move(change));
    }

    // The interleaved samples of the last MakeWave.
    std::vector<int16_t> source;
};

TEST_F(ConversionTest, AWaveSavedAsMp3OpensAgainWithEveryFrameInPlace) {
    InstallEncoder();
    InstallDecoder();
    // 44433 frames are no multiple of the 1152 samples in an MPEG-1 MP3 frame (38 full ones and a
    // rest), so the exact length can come back only if the encoder's padding is trimmed.
    const std::string wave = MakeWave("take.wav", 44100 + 333);
    AnswerSettings();
    env.ui.SetCancelProgress(true);  // would press Cancel, were it enabled
    ASSERT_EQ(Convert(wave, Work("take.mp3"), Direction::Encode), ConvertOutcome::Ran);
    EXPECT_TRUE(env.ui.Messages().empty());

    const FrameHeader header = SoundFrameHeader(ReadAll(Work("take.mp3")));
    ASSERT_TRUE(header.valid);
    EXPECT_TRUE(header.mpeg1);
    EXPECT_EQ(header.kbps, 128);
    EXPECT_EQ(header.mode, 1);  // joint stereo
    EXPECT_EQ(header.rate, 44100);

    // One report per frame, before it is encoded, repeats dropped: 0, 1, 2 ... in steps of one.
    std::vector<PostedCommand> others;
    const std::vector<int64_t> percents = Progress(&others);
    ASSERT_FALSE(percents.empty());
    // The wave fills about 39 MP3 frames, few enough for a divisor of 1. The reports therefore
    // count frames and stop well short of 100.
    for (size_t i = 0; i < percents.size(); ++i)
        EXPECT_EQ(percents[i], int64_t(i));
    EXPECT_LE(percents.back(), 100);
    const std::vector<PostedCommand> finished = {{Target::MainWindow, cmd::kJobFinished, 0}};
    EXPECT_EQ(others, finished);  // and no Cancel (161)
    EXPECT_EQ(env.ui.ProgressRuns(), 1);
    EXPECT_TRUE(dialog.CancelAllowed());  // disabled for that run only

    ASSERT_EQ(Convert(Work("take.mp3"), Work("back.wav"), Direction::Decode), ConvertOutcome::Ran);
    // The offsets below are those of a plain 44-byte wave header: channels at 22, rate at 24, data
    // length at 40. Four bytes a stereo frame make 44433 * 4 = 177732 bytes of data.
    const std::string bytes = ReadAll(Work("back.wav"));
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(Le16(bytes, 22), 2);
    EXPECT_EQ(Le32(bytes, 24), 44100u);
    EXPECT_EQ(Le32(bytes, 40), (44100u + 333) * 4);
    const std::vector<int16_t> decoded = ReadWave16(Work("back.wav"));
    ASSERT_EQ(decoded.size(), source.size());
    // MP3 is lossy, so the samples are compared by correlation, one channel at a time. As no shift
    // is allowed for, sound that came back displaced would lower the result too.
    EXPECT_GT(Correlation(source, decoded, 2, 0), 0.99);
    EXPECT_GT(Correlation(source, decoded, 2, 1), 0.99);
    for (const int64_t percent : Progress()) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }
    EXPECT_EQ(env.ui.ProgressRuns(), 2);
}

TEST_F(ConversionTest, TheChosenSettingsReachTheMp3AndEveryDialogStartsOnTheDefaults) {
    struct Case {
        int mode;     // index in the dialog's list
        int bitrate;  // index in the dialog's list
        bool psycho;
        int kbps;       // in the frames of sound
        int frameMode;  // 0 stereo, 1 joint stereo, 3 mono
        uint16_t channels;
    };
    // Each index of the mode list is taken once, and no two rows share a bit rate, so a take.mp3
    // left over from the row before could not pass for the new one.
    const Case cases[] = {
        {0, 13, false, 320, 3, 1}, {1, 0, false, 32, 0, 2}, {3, 8, true, 128, 1, 2},
        {4, 10, false, 192, 0, 2}, {2, 4, false, 64, 1, 2},
    };
    InstallEncoder();
    InstallDecoder();
    const std::string wave = MakeWave("take.wav", 13000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.kbps << " kbit/s");
        AnswerSettings([&](PluginDialog& asked) {
            asked.fields[0].selected = c.mode;
            asked.fields[1].selected = c.bitrate;
            // This choice leaves no mark in the header fields checked here. That it arrives is
            // checked by EncoderProtocolTest, in the "set 8" call.
            asked.fields[2].checked = c.psycho;
        });
        ASSERT_EQ(Convert(wave, Work("take.mp3"), Direction::Encode), ConvertOutcome::Ran);
        const FrameHeader header = SoundFrameHeader(ReadAll(Work("take.mp3")));
        EXPECT_EQ(header.kbps, c.kbps);
        EXPECT_EQ(header.mode, c.frameMode);
        ASSERT_EQ(Convert(Work("take.mp3"), Work("back.wav"), Direction::Decode),
                  ConvertOutcome::Ran);
        const std::string bytes = ReadAll(Work("back.wav"));
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(Le16(bytes, 22), c.channels);
        // The wave going in is always stereo. The mono row must come back with 13000 * 2 * 1 =
        // 26000 bytes of data, the others with 52000.
        EXPECT_EQ(Le32(bytes, 40), 13000u * 2 * c.channels);
    }
    // The recorded dialogs hold the fields as they were before the answer changed them. If choices
    // were remembered between runs, the second dialog would open with the first row's 0 and 13
    // instead of 2 and 8.
    for (const PluginDialog& asked : env.ui.PluginDialogs()) {
        EXPECT_EQ(asked.fields[0].selected, 2);
        EXPECT_EQ(asked.fields[1].selected, 8);
        EXPECT_FALSE(asked.fields[2].checked);
    }
}

TEST_F(ConversionTest, AMonoWaveAtAnotherRateComesBackAsItWas) {
    InstallEncoder();
    InstallDecoder();
    // 22050 Hz is an MPEG-2 rate, so this takes the encoder and decoder through the other frame
    // layout, with 576 samples a frame. The 5 extra samples again leave the last frame partly
    // filled.
    const std::string wave = MakeWave("mono.MP3.wav", 22050 + 5, 1, 22050);
    AnswerSettings([](PluginDialog& asked) { asked.fields[1].selected = 4; });  // 64 kbit/s
    ASSERT_EQ(Convert(wave, Work("mono.MP3"), Direction::Encode), ConvertOutcome::Ran);
    ASSERT_EQ(Convert(Work("mono.MP3"), Work("mono.wav"), Direction::Decode), ConvertOutcome::Ran);
    const std::string bytes = ReadAll(Work("mono.wav"));
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(Le16(bytes, 22), 1);
    EXPECT_EQ(Le32(bytes, 24), 22050u);
    const std::vector<int16_t> decoded = ReadWave16(Work("mono.wav"));
    ASSERT_EQ(decoded.size(), source.size());
    EXPECT_GT(Correlation(source, decoded, 1, 0), 0.98);
}

TEST_F(ConversionTest, WhatIsNoMp3OpensIntoNoWave) {
    InstallDecoder();
    WriteAll(Work("notes.mp3"), "these are notes, not sound\n");
    for (const char* name : {"notes.mp3", "missing.mp3"}) {
        SCOPED_TRACE(name);
        // Ran tells only that the conversion was carried out, not that it produced anything.
        // Failure shows in the absent output file and in the lack of progress reports.
        EXPECT_EQ(Convert(Work(name), Work("out.wav"), Direction::Decode), ConvertOutcome::Ran);
        EXPECT_FALSE(std::filesystem::exists(Work("out.wav")));
        EXPECT_TRUE(Progress().empty());
    }
}

TEST_F(ConversionTest, TheEncoderSaysWhyAnInputCannotBeEncoded) {
    InstallEncoder();
    WriteAll(Work("text.wav"), "not a wave");
    struct Case {
        const char* input;
        const char* message;
    };
    for (const Case& c : {Case{"missing.wav", "入力ファイルを開けませんでした\n"},
                          Case{"text.wav", "解析エラーが発生しました\n"}}) {
        SCOPED_TRACE(c.input);
        // The dialog is answered with OK even for these inputs: the settings are asked for before
        // the input is looked at.
        AnswerSettings();
        EXPECT_EQ(Convert(Work(c.input), Work("out.mp3"), Direction::Encode), ConvertOutcome::Ran);
        EXPECT_FALSE(std::filesystem::exists(Work("out.mp3")));
        const std::vector<ScriptedUi::Message> messages = env.ui.Messages();
        ASSERT_FALSE(messages.empty());
        // Messages accumulate over the loop, so the last one belongs to this input.
        EXPECT_EQ(messages.back().text, c.message);
        EXPECT_EQ(messages.back().icon, UiPort::Icon::Stop);
        EXPECT_TRUE(Progress().empty());
    }
}

TEST_F(ConversionTest, TheEnvironmentMayNameTheEncoderLibrary) {
    InstallEncoder(false);
    // The variable must be set before Convert, because Init already looks for the library before
    // its dialog is up.
    setenv("ORVANDO_GOGO_DLL", BuiltFile("libgogo.so").c_str(), 1);
    const std::string wave = MakeWave("take.wav", 5000);
    AnswerSettings();
    ASSERT_EQ(Convert(wave, Work("take.mp3"), Direction::Encode), ConvertOutcome::Ran);
    EXPECT_TRUE(SoundFrameHeader(ReadAll(Work("take.mp3"))).valid);
}

// A test plug-in shows what the host hands over: the paths, the module, another thread.
TEST_F(ConversionTest, ProcessRunsOnAWorkerWithTheRecordInitGot) {
    InstallFake("FakeDecoder.kfm");
    WriteAll(Work("song.MP3"), "input");
    ASSERT_EQ(Convert(Work("song.MP3"), Work("song.wav"), Direction::Decode), ConvertOutcome::Ran);
    // The fake decoder writes a report in place of sound: the input path it was given, whether it
    // ran on a worker thread, and whether its module was right. The content of song.MP3 therefore
    // does not matter.
    EXPECT_EQ(ReadAll(Work("song.wav")), Work("song.MP3") + "\nworker\nmodule ok\n");
    std::vector<PostedCommand> others;
    EXPECT_EQ(Progress(&others), (std::vector<int64_t>{50, 100}));
    const std::vector<PostedCommand> finished = {{Target::MainWindow, cmd::kJobFinished, 0}};
    EXPECT_EQ(others, finished);
    const std::vector<ScriptedUi::Message> messages = env.ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "fake: converted");
    EXPECT_EQ(messages[0].icon, UiPort::Icon::Information);
}

// gogo.kfm against a test encoder library that logs every call and fails where told.
class EncoderProtocolTest : public ConversionTest {
  protected:
    // The base SetUp comes first, since the steps after it use the work folder and the plug-in
    // folder. The variables must be in place before a conversion loads the test library.
    void SetUp() override {
        ConversionTest::SetUp();
        InstallEncoder(false);
        library = TestLibrary("libfakegogo.so");
        setenv("ORVANDO_GOGO_DLL", library.c_str(), 1);
        setenv("FAKE_GOGO_LOG", Work("calls.log").c_str(), 1);
        WriteAll(Work("take.wav"), "never read by the test library");
    }

    // Runs one conversion with the dialog's defaults accepted. Tests that need other choices queue
    // their own answer and call Convert themselves.
    ConvertOutcome Encode() {
        AnswerSettings();
        return Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode);
    }

    // Returns the library's log, one line a call, and removes the file, so each use sees only what
    // was logged since the one before. Without a log the list is empty, as when the library was
    // never called.
    std::vector<std::string> Calls() {
        std::istringstream text(ReadAll(Work("calls.log")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        std::filesystem::remove(Work("calls.log"));
        return lines;
    }

    // The text of the message shown since the last call, "" for none.
    std::string MessageText() {
        const std::vector<ScriptedUi::Message> messages = env.ui.Messages();
        // Remembers the new count and gets the old one in a single step. With one message seen and
        // two present, the second is returned; more than one new message fails the test.
        const size_t seen = std::exchange(messagesSeen, messages.size());
        EXPECT_LE(messages.size(), seen + 1);
        return messages.size() > seen ? messages.back().text : std::string();
    }
    // How many messages MessageText has already accounted for.
    size_t messagesSeen = 0;

    // Path of the test library in use; a test may point it to a copy of its own.
    std::string library;
};

TEST_F(EncoderProtocolTest, TheDefaultsAndTheChoicesReachTheEncoderInOrder) {
    // Both file names are set before the options, and "detect" comes after all of them. "process"
    // then appears once a frame, and "close" and "end" finish the run in that order.
    ASSERT_EQ(Encode(), ConvertOutcome::Ran);
    const std::vector<std::string> defaults = {
        "init",
        "set 2 0 " + Work("take.mp3"),
        "set 1 0 " + Work("take.wav"),
        "set 4 128 -",
        "set 8 0 -",
        "set 3 2 -",
        "detect",
        "get 15",
        "process",
        "process",
        "process",
        "close",
        "end",
    };
    EXPECT_EQ(Calls(), defaults);
    EXPECT_EQ(Progress(), (std::vector<int64_t>{0, 1, 2}));  // 3 frames: the divisor is 1

    AnswerSettings([](PluginDialog& asked) {
        asked.fields[0].selected = 0;
        asked.fields[1].selected = 13;
        asked.fields[2].checked = true;
    });
    ASSERT_EQ(Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode), ConvertOutcome::Ran);
    const std::vector<std::string> calls = Calls();
    // Guards the slice below, which skips "init" and the two file names and takes the three option
    // calls.
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 3, calls.begin() + 6),
              (std::vector<std::string>{"set 4 320 -", "set 8 1 -", "set 3 0 -"}));
    // Only the bit rate is changed, so index 0 must give 32 whatever the run before had chosen.
    AnswerSettings([](PluginDialog& asked) { asked.fields[1].selected = 0; });
    ASSERT_EQ(Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode), ConvertOutcome::Ran);
    EXPECT_EQ(Calls()[3], "set 4 32 -");
}

TEST_F(EncoderProtocolTest, ProgressIsTheFramesDoneOverAHundredthOfTheTotal) {
    struct Case {
        const char* frames;
        std::vector<int64_t> percents;  // repeats dropped
    };
    // Fewer than a hundred frames have a divisor of 1, so 50 frames report 0 to 49: each report
    // comes before its frame is encoded, and the total itself is never posted.
    std::vector<int64_t> fifty(50);
    for (int i = 0; i < 50; ++i)
        fifty[size_t(i)] = i;
    // Three frames in a row share a value: frames 0, 1 and 2 give 0, and frame 200 gives 66. That
    // makes 67 different values.
    std::vector<int64_t> twoHundredOne(67);  // divisor 3: 200 / 3 is the last
    for (int i = 0; i < 67; ++i)
        twoHundredOne[size_t(i)] = i;
    for (const Case& c : {Case{"0", {}}, Case{"50", fifty}, Case{"201", twoHundredOne}}) {
        SCOPED_TRACE(c.frames);
        setenv("FAKE_GOGO_FRAMES", c.frames, 1);
        ASSERT_EQ(Encode(), ConvertOutcome::Ran);
        EXPECT_EQ(Progress(), c.percents);
        const std::vector<std::string> calls = Calls();
        // The log must hold one "process" a frame. For "0" the lower bound of 1 applies, although
        // no progress is posted.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "process"),
                  std::max(1, std::atoi(c.frames)));  // a total of 0 still encodes
    }
}

TEST_F(EncoderProtocolTest, FailuresAreToldAndTheEncoderIsClosedAndEnded) {
    struct Case {
        const char* variable;
        const char* value;
        std::string message;
        bool closed;
    };
    // In the third row the failure comes in the middle of encoding, at the second "process". Even
    // then the encoder has to be closed and ended.
    const Case cases[] = {
        {"FAKE_GOGO_DETECT", "13", "入力ファイルを開けませんでした\n", true},
        {"FAKE_GOGO_DETECT", "3", "解析エラーが発生しました\n", true},
        {"FAKE_GOGO_FAIL_AT", "2", "エラーが発生しました errcode = 7 \n", true},
        {"FAKE_GOGO_INIT", "5", "", false},  // says nothing and stops at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variable << "=" << c.value);
        setenv(c.variable, c.value, 1);
        ASSERT_EQ(Encode(), ConvertOutcome::Ran);
        // Cleared before the next row, so that each failure is met alone.
        unsetenv(c.variable);
        EXPECT_EQ(MessageText(), c.message);
        const std::vector<std::string> calls = Calls();
        ASSERT_FALSE(calls.empty());
        if (c.closed) {
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[calls.size() - 2], "close");
            EXPECT_EQ(calls.back(), "end");
        } else {
            // A failed "init" leaves nothing to close or end, so no further call may follow it.
            EXPECT_EQ(calls, std::vector<std::string>{"init"});
        }
        // Drops the commands this run posted, so that they do not pile up for the next row.
        env.poster.Take();
    }
}

// Freeing a library whose encoder did not end could pull code from under it: it stays, even
// past the plug-in's own unloading, and the next conversion gets the same one.
TEST_F(EncoderProtocolTest, TheLibraryStaysLoadedWhileItsEndCallFails) {
    // A copy of its own, which no conversion before this test can have left loaded.
    library = Work("libfakegogo-own.so");
    std::filesystem::copy_file(TestLibrary("libfakegogo.so"), library);
    setenv("ORVANDO_GOGO_DLL", library.c_str(), 1);
    // A run that ends properly frees the library. This has to hold first, or finding it loaded
    // after the failing run would prove nothing.
    ASSERT_EQ(Encode(), ConvertOutcome::Ran);
    EXPECT_FALSE(Loaded(library));
    setenv("FAKE_GOGO_END", "1", 1);
    ASSERT_EQ(Encode(), ConvertOutcome::Ran);
    EXPECT_TRUE(Loaded(library));  // though the host has freed the plug-in
    unsetenv("FAKE_GOGO_END");
    // Throws away the log of the first two runs. Their "end" lines could otherwise satisfy the
    // check on the third.
    Calls();
    ASSERT_EQ(Encode(), ConvertOutcome::Ran);
    EXPECT_EQ(Calls().back(), "end");
    // A failing end call is not reported to the user in any of the three runs.
    EXPECT_TRUE(env.ui.Messages().empty());
}

TEST_F(EncoderProtocolTest, ALibraryWithoutEveryFunctionIsToldAndFreed) {
    const std::string incomplete = TestLibrary("libfakegogo-incomplete.so");
    setenv("ORVANDO_GOGO_DLL", incomplete.c_str(), 1);
    ASSERT_EQ(Encode(), ConvertOutcome::Ran);
    EXPECT_EQ(MessageText(), "DLLの内容を正しく識別することが出来ませんでした\n");
    EXPECT_FALSE(Loaded(incomplete));
    // The library is rejected before any of its functions is called, so even "init" is missing
    // from the log.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EncoderProtocolTest, ALibraryGoneBetweenInitAndProcessIsTold) {
    const std::string copy = Work("libgone.so");
    // A copy is used because the test deletes the file, and the built library is needed by other
    // tests.
    std::filesystem::copy_file(library, copy);
    setenv("ORVANDO_GOGO_DLL", copy.c_str(), 1);
    // Init has found the library when its dialog is up; it is gone by the time Process looks.
    AnswerSettings([&](PluginDialog&) { std::filesystem::remove(copy); });
    ASSERT_EQ(Convert(Work("take.wav"), Work("take.mp3"), Direction::Encode), ConvertOutcome::Ran);
    EXPECT_EQ(
        MessageText(),
        "DLLの読み込みを失敗しました。\nDLLをEXEファイルと同じディレクトリへ複写してください\n");
    EXPECT_FALSE(std::filesystem::exists(Work("take.mp3")));
}

}  // namespace
