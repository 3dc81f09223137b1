// FLAC, Ogg Vorbis, Opus and AIFF through the host and the real sndfile.kfm: files the
// plug-in writes and reads back, its settings dialogs, the rates Opus refuses, and damaged
// or cut-off files. SoX, an independent reader and writer of FLAC, AIFF and Vorbis, checks
// that the files are what their names say.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/hosts/format_converter_fixture.h"
#include "tests/shims/mp3_signal.h"
#include "tests/support/wave_maker.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// The fields of a wave with a 44-byte header, as the plug-in writes them.
struct Wave {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    std::string data;
    uint32_t Frames() const { return uint32_t(data.size() / (channels * (bits / 8u))); }
};

Wave ReadWave(const std::string& path) {
    const std::string bytes = ReadAll(path);
    Wave wave;
    if (bytes.size() < 44) return wave;
    wave.tag = Le16(bytes, 20);
    wave.channels = Le16(bytes, 22);
    wave.rate = Le32(bytes, 24);
    wave.bits = Le16(bytes, 34);
    wave.data = bytes.substr(44, Le32(bytes, 40));
    return wave;
}

// Samples that reach both ends of each depth, with every byte value in them.
std::string Ramp(uint16_t bits, uint32_t frames, uint16_t channels) {
    const size_t samples = size_t(frames) * channels;
    if (bits == 8) {
        std::string bytes(samples, '\0');
        for (size_t i = 0; i < samples; ++i)
            bytes[i] = char((i * 37) & 0xFF);
        return bytes;
    }
    if (bits == 16) {
        std::vector<int16_t> values(samples);
        for (size_t i = 0; i < samples; ++i)
            values[i] = int16_t(uint16_t(i * 7919));
        values[0] = -32768;
        if (samples > 1) values[1] = 32767;
        return EncodeInt16(values);
    }
    if (bits == 24) {
        std::vector<int32_t> values(samples);
        for (size_t i = 0; i < samples; ++i)
            values[i] = int32_t(uint32_t(i * 1000003u) << 8) >> 8;
        values[0] = -8388608;
        if (samples > 1) values[1] = 8388607;
        return EncodeInt24(values);
    }
    // The editor's own 32-bit waves: floats in 16-bit scale, some beyond full scale.
    std::vector<float> values(samples);
    for (size_t i = 0; i < samples; ++i)
        values[i] = float(std::sin(double(i) * 0.001) * 40000.0) + float(i % 3) * 0.125f;
    return EncodeFloat(values);
}

// The leading bytes that say what a file is.
bool StartsAs(const std::string& bytes, const std::string& magic, size_t at = 0) {
    return bytes.size() >= at + magic.size() && bytes.compare(at, magic.size(), magic) == 0;
}

class SndfileConversionTest : public FormatConverterTest {
  protected:
    void SetUp() override {
        FormatConverterTest::SetUp();
        env.InstallPlugin("Kfm/sndfile.kfm");
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(Work(name), std::ios::binary) << bytes;
        return Work(name);
    }

    std::string WriteTones(const std::string& name, uint32_t frames, uint16_t channels,
                           uint32_t rate) {
        WriteWave16(Work(name), channels, rate, TwoTones(frames, channels, rate));
        return Work(name);
    }

    // Saves `wave` as `name` with the settings dialog (if any) left on its defaults.
    ConvertOutcome Save(const std::string& wave, const std::string& name) {
        env.ui.QueuePluginDialog([](PluginDialog&) {});
        return Convert(wave, Work(name), Direction::Encode);
    }

    // The stop messages shown since the `from`th.
    std::vector<std::string> Stops(size_t from = 0) const {
        std::vector<std::string> texts;
        for (const auto& message : env.ui.Messages())
            if (message.icon == UiPort::Icon::Stop) texts.push_back(message.text);
        texts.erase(texts.begin(), texts.begin() + std::min(from, texts.size()));
        return texts;
    }
};

TEST_F(SndfileConversionTest, LosslessFormatsGiveBackEveryBit) {
    struct Case {
        const char* name;
        uint16_t bits;
        uint16_t channels;
        uint32_t rate;
        const char* magic;
        size_t magicAt;
    };
    const Case cases[] = {
        {"take.flac", 16, 2, 44100, "fLaC", 0}, {"take.FLAC", 24, 1, 96000, "fLaC", 0},
        {"take.flac", 8, 2, 8000, "fLaC", 0},   {"take.aif", 8, 1, 22050, "AIFF", 8},
        {"take.aiff", 16, 2, 44100, "AIFF", 8}, {"take.aiff", 24, 2, 48000, "AIFF", 8},
        {"take.aiff", 32, 2, 44100, "AIFC", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.bits << " bits");
        std::filesystem::remove(Work(c.name));
        WaveLayout layout;
        layout.channels = c.channels;
        layout.rate = c.rate;
        layout.bits = c.bits;
        const uint32_t frames = 5000 + 77;
        const std::string samples = Ramp(c.bits, frames, c.channels);
        const std::string input = WriteFile("in.wav", MakeWave(layout, samples));

        ASSERT_EQ(Save(input, c.name), ConvertOutcome::Ran);
        EXPECT_TRUE(StartsAs(ReadAll(Work(c.name)), c.magic, c.magicAt));
        ASSERT_EQ(Convert(Work(c.name), Work("back.wav"), Direction::Decode), ConvertOutcome::Ran);
        EXPECT_TRUE(Stops().empty());

        const Wave back = ReadWave(Work("back.wav"));
        EXPECT_EQ(back.channels, c.channels);
        EXPECT_EQ(back.rate, c.rate);
        EXPECT_EQ(back.bits, c.bits);
        if (c.bits == 32) {
            // Floats come back as format 3, in unit scale: the same values over 32768.
            EXPECT_EQ(back.tag, 3);
            ASSERT_EQ(back.data.size(), samples.size());
            std::vector<float> in(samples.size() / 4), out(in.size());
            std::memcpy(in.data(), samples.data(), samples.size());
            std::memcpy(out.data(), back.data.data(), back.data.size());
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_EQ(out[i], in[i] / 32768.0f) << i;
        } else {
            EXPECT_EQ(back.tag, 1);
            EXPECT_EQ(back.data.size(), samples.size());
            EXPECT_TRUE(back.data == samples);  // not printed: the bytes would fill pages
        }
    }
}

// FLAC holds no floats: the editor's 32-bit waves go in as 24 bits, clipped at full scale.
TEST_F(SndfileConversionTest, FloatsGoIntoFlacAs24BitsAndClip) {
    const std::vector<float> values = {0.0f,     16384.0f,  -16384.0f, 0.5f, -12345.25f,
                                       40000.0f, -40000.0f, 32767.0f};  // in 16-bit scale
    WaveLayout layout;
    layout.channels = 2;
    layout.bits = 32;
    WriteFile("in.wav", MakeWave(layout, EncodeFloat(values)));
    ASSERT_EQ(Save(Work("in.wav"), "take.flac"), ConvertOutcome::Ran);
    ASSERT_EQ(Convert(Work("take.flac"), Work("back.wav"), Direction::Decode), ConvertOutcome::Ran);
    const Wave back = ReadWave(Work("back.wav"));
    ASSERT_EQ(back.bits, 24);
    ASSERT_EQ(back.data.size(), values.size() * 3);
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        const auto* p = reinterpret_cast<const uint8_t*>(back.data.data()) + 3 * i;
        const int32_t sample =
            int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        const double expected = std::clamp(double(values[i]) * 256.0, -8388608.0, 8388607.0);
        EXPECT_NEAR(sample, expected, 1.0);
    }
}

// Vorbis and Opus add samples before (Opus's pre-skip) and after (the last packet's padding);
// what comes back has the length that went in, at any length and rate they hold.
TEST_F(SndfileConversionTest, LossyFormatsKeepTheExactLength) {
    struct Case {
        const char* name;
        uint32_t rate;
        uint32_t frames;
        uint16_t channels;
        const char* codec;  // the identification header in the first Ogg page
    };
    const Case cases[] = {
        {"take.ogg", 44100, 44100, 2, "\x01vorbis"}, {"take.oga", 48000, 12345, 1, "\x01vorbis"},
        {"take.ogg", 22050, 1, 2, "\x01vorbis"},     {"take.opus", 48000, 48000, 2, "OpusHead"},
        {"take.opus", 16000, 16000, 1, "OpusHead"},  {"take.opus", 48000, 1001, 2, "OpusHead"},
        {"take.opus", 8000, 1, 1, "OpusHead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.rate << " Hz " << c.frames);
        const std::vector<int16_t> source = TwoTones(c.frames, c.channels, c.rate);
        WriteWave16(Work("in.wav"), c.channels, c.rate, source);
        ASSERT_EQ(Save(Work("in.wav"), c.name), ConvertOutcome::Ran);
        const std::string bytes = ReadAll(Work(c.name));
        EXPECT_TRUE(StartsAs(bytes, "OggS"));
        EXPECT_NE(bytes.find(c.codec), std::string::npos);

        ASSERT_EQ(Convert(Work(c.name), Work("back.wav"), Direction::Decode), ConvertOutcome::Ran);
        EXPECT_TRUE(Stops().empty());
        const Wave back = ReadWave(Work("back.wav"));
        EXPECT_EQ(back.bits, 16);
        EXPECT_EQ(back.rate, c.rate);
        EXPECT_EQ(back.channels, c.channels);
        EXPECT_EQ(back.Frames(), c.frames);
        if (c.frames >= 1000) {
            // Aligned with the source: a delay of even one frame would lower this well below.
            const std::vector<int16_t> decoded = ReadWave16(Work("back.wav"));
            for (uint16_t channel = 0; channel < c.channels; ++channel)
                EXPECT_GT(Correlation(source, decoded, c.channels, channel), 0.99);
        }
    }
}

TEST_F(SndfileConversionTest, OpusAtARateItCannotHoldIsRefusedAndSaysSo) {
    for (const uint32_t rate : {44100u, 22050u, 96000u}) {
        SCOPED_TRACE(rate);
        WriteTones("in.wav", 1000, 2, rate);
        EXPECT_EQ(Convert(Work("in.wav"), Work("take.opus"), Direction::Encode),
                  ConvertOutcome::Refused);
        EXPECT_FALSE(std::filesystem::exists(Work("take.opus")));
        EXPECT_TRUE(env.ui.PluginDialogs().empty());
        EXPECT_EQ(env.ui.ProgressRuns(), 0);
    }
    const std::vector<std::string> told = Stops();
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0],
              "Opus holds 8000, 12000, 16000, 24000 or 48000 Hz only, and this wave is 44100 Hz: "
              "convert its rate first (Sample Rate Convert), then save it as Opus.");
}

TEST_F(SndfileConversionTest, EachFormatAsksForItsOwnSettingAndTheChoiceReachesTheFile) {
    struct Case {
        const char* name;
        uint32_t rate;
        const char* title;
        const char* label;
        size_t items;
        int32_t byDefault;
        int32_t larger;  // the entry that makes the larger file, and the one that makes the smaller
        int32_t smaller;
    };
    const Case cases[] = {
        {"take.flac", 44100, "FLAC Settings", "Compression level (0 fastest, 8 smallest)", 9, 5, 0,
         8},
        {"take.ogg", 44100, "Ogg Vorbis Settings", "Quality (0 smallest, 10 best)", 11, 4, 10, 0},
        {"take.opus", 48000, "Opus Settings", "Bitrate per channel (kbit/s)", 12, 6, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t earlier = env.ui.PluginDialogs().size();
        WriteTones("in.wav", c.rate * 2, 2, c.rate);
        uintmax_t sizes[2] = {0, 0};
        for (const int32_t entry : {c.larger, c.smaller}) {
            env.ui.QueuePluginDialog(
                [entry](PluginDialog& dialog) { dialog.fields.at(0).selected = entry; });
            ASSERT_EQ(Convert(Work("in.wav"), Work(c.name), Direction::Encode),
                      ConvertOutcome::Ran);
            sizes[entry == c.smaller] = std::filesystem::file_size(Work(c.name));
        }
        EXPECT_GT(sizes[0], sizes[1]);

        std::vector<PluginDialog> asked = env.ui.PluginDialogs();
        asked.erase(asked.begin(), asked.begin() + long(earlier));
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].title, c.title);
        ASSERT_EQ(asked[0].fields.size(), 1u);
        EXPECT_EQ(asked[0].fields[0].label, c.label);
        EXPECT_EQ(asked[0].fields[0].items.size(), c.items);
        // Every dialog starts on the default, whatever was chosen before.
        EXPECT_EQ(asked[0].fields[0].selected, c.byDefault);
        EXPECT_EQ(asked[1].fields[0].selected, c.byDefault);

        // Cancel: nothing is written, and an older file of that name stays as it was.
        const std::string before = ReadAll(Work(c.name));
        EXPECT_EQ(Convert(Work("in.wav"), Work(c.name), Direction::Encode),
                  ConvertOutcome::Refused);
        EXPECT_EQ(ReadAll(Work(c.name)), before);
    }
    // AIFF has nothing to ask.
    const size_t asked = env.ui.PluginDialogs().size();
    WriteTones("in.wav", 100, 2, 44100);
    EXPECT_EQ(Convert(Work("in.wav"), Work("take.aiff"), Direction::Encode), ConvertOutcome::Ran);
    EXPECT_EQ(env.ui.PluginDialogs().size(), asked);
}

// Cut-off and damaged files of each format, and files that are no such file at all: one
// message that names the file, and no wave behind, whichever call found the fault.
TEST_F(SndfileConversionTest, ABrokenOrCutOffFileIsToldAndLeavesNoWave) {
    const char* const names[] = {"take.flac", "take.ogg", "take.opus", "take.aiff"};
    for (const char* name : names) {
        WriteTones("in.wav", 48000, 2, 48000);
        ASSERT_EQ(Save(Work("in.wav"), name), ConvertOutcome::Ran);
        const std::string whole = ReadAll(Work(name));
        std::string damaged = whole;
        for (size_t i = whole.size() / 3; i < whole.size() / 3 + 64; ++i)
            damaged[i] = char(i * 13);
        struct Variant {
            const char* what;
            std::string bytes;
        };
        const Variant variants[] = {
            {"empty", ""},
            {"header only", whole.substr(0, 60)},
            {"a third", whole.substr(0, whole.size() / 3)},
            {"all but the last bytes", whole.substr(0, whole.size() - 7)},
            {"text", std::string(4000, 'x')},
        };
        for (const Variant& v : variants) {
            SCOPED_TRACE(testing::Message() << name << ": " << v.what);
            std::filesystem::remove(Work("back.wav"));
            const size_t seen = Stops().size();
            WriteFile("broken" + std::filesystem::path(name).extension().string(), v.bytes);
            const std::string path =
                Work("broken" + std::filesystem::path(name).extension().string());
            Convert(path, Work("back.wav"), Direction::Decode);
            EXPECT_FALSE(std::filesystem::exists(Work("back.wav")));
            const std::vector<std::string> told = Stops(seen);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].rfind("\"broken", 0), 0u) << told[0];
        }
        // A few damaged bytes in the middle: FLAC's checks find them; the others may decode
        // through them, but never leave a wave of another length.
        SCOPED_TRACE(testing::Message() << name << ": damaged");
        std::filesystem::remove(Work("back.wav"));
        const size_t seen = Stops().size();
        const std::string path = WriteFile(name, damaged);
        Convert(path, Work("back.wav"), Direction::Decode);
        if (std::filesystem::exists(Work("back.wav")))
            EXPECT_EQ(ReadWave(Work("back.wav")).Frames(), 48000u);
        else
            EXPECT_EQ(Stops(seen).size(), 1u);
    }
}

// What the plug-in opens is told by the content, not by the name: MP3 frames or a wave under
// a name of ours are refused (MP3 stays with the MP3 plug-ins); a FLAC behind an ID3v2 tag
// opens as it would without it.
TEST_F(SndfileConversionTest, TheContentDecidesWhatOpens) {
    std::string mp3;
    for (int frame = 0; frame < 200; ++frame) {
        mp3 += std::string("\xFF\xFB\x90\x64", 4);
        mp3 += std::string(413, char(frame));
    }
    WriteTones("in.wav", 48000, 2, 48000);
    const std::string wave = ReadAll(Work("in.wav"));
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"mp3.flac", mp3},
                                      {"mp3.ogg", mp3},
                                      {"wave.aiff", wave},
                                      {"wave.flac", wave}}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(Work("back.wav"));
        const size_t seen = Stops().size();
        Convert(WriteFile(name, bytes), Work("back.wav"), Direction::Decode);
        EXPECT_FALSE(std::filesystem::exists(Work("back.wav")));
        const std::vector<std::string> told = Stops(seen);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("it is not a FLAC, Ogg or AIFF file."), std::string::npos)
            << told[0];
    }
    ASSERT_EQ(Save(Work("in.wav"), "take.flac"), ConvertOutcome::Ran);
    const std::string tag =
        std::string("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + std::string(20, '\0');
    Convert(WriteFile("tagged.flac", tag + ReadAll(Work("take.flac"))), Work("back.wav"),
            Direction::Decode);
    ASSERT_TRUE(std::filesystem::exists(Work("back.wav")));
    EXPECT_EQ(ReadWave(Work("back.wav")).Frames(), 48000u);
}

// SoX reads FLAC, AIFF and Vorbis with codecs of its own: what it makes of our files, and what
// we make of its files.
TEST_F(SndfileConversionTest, SoxAgreesOnTheFiles) {
    struct Case {
        const char* name;
        bool exact;
    };
    const Case cases[] = {{"take.flac", true}, {"take.aiff", true}, {"take.ogg", false}};
    const std::vector<int16_t> source = TwoTones(30000, 2, 44100);
    WriteWave16(Work("in.wav"), 2, 44100, source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Save(Work("in.wav"), c.name), ConvertOutcome::Ran);
        const std::string soxWave = Work("sox.wav");
        ASSERT_EQ(std::system(("sox -q '" + Work(c.name) + "' -b 16 '" + soxWave + "'").c_str()),
                  0);
        const std::vector<int16_t> read = ReadWave16(soxWave);
        ASSERT_EQ(read.size(), source.size());
        if (c.exact)
            EXPECT_EQ(read, source);
        else
            EXPECT_GT(Correlation(source, read, 2, 0), 0.99);

        const std::string soxFile = Work("sox-" + std::string(c.name));
        ASSERT_EQ(std::system(("sox -q '" + Work("in.wav") + "' '" + soxFile + "'").c_str()), 0);
        ASSERT_EQ(Convert(soxFile, Work("back.wav"), Direction::Decode), ConvertOutcome::Ran);
        const std::vector<int16_t> back = ReadWave16(Work("back.wav"));
        ASSERT_EQ(back.size(), source.size());
        if (c.exact)
            EXPECT_EQ(back, source);
        else
            EXPECT_GT(Correlation(source, back, 2, 1), 0.99);
    }
    EXPECT_TRUE(Stops().empty());
}

TEST_F(SndfileConversionTest, AFileOfMoreThanTwoChannelsIsToldAndNotOpened) {
    const std::string path = Work("surround.flac");
    ASSERT_EQ(
        std::system(("sox -q -n -c 6 -r 44100 -b 16 '" + path + "' synth 0.1 sine 440").c_str()),
        0);
    EXPECT_EQ(Convert(path, Work("back.wav"), Direction::Decode), ConvertOutcome::Refused);
    EXPECT_FALSE(std::filesystem::exists(Work("back.wav")));
    EXPECT_EQ(Stops(), std::vector<std::string>{
                           "\"surround.flac\" has 6 channels: only mono and stereo files can be "
                           "opened."});
    EXPECT_EQ(env.ui.ProgressRuns(), 0);
}

}  // namespace
