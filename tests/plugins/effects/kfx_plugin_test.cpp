/*
 * Holds the effect plug-ins to the interface the host drives them through, first at compile time
 * and then on the built shared objects. Two plain tests compare the C header with the host's
 * types. The others run once per row of kPlugins: some load the plug-in through KfxLibrary and
 * call its exports, the rest pass the built file to nm or ldd and parse the text that comes back.
 * A plug-in's settings live in its own static state, so one file must be closed before it is
 * opened again within a test.
 */
#include "sdk/kfx_plugin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "sdk/kfx_exports.h"
#include "sdk/kfx_option.h"
#include "tests/plugins/effects/kfx_library.h"

namespace orvando {
namespace {

using test::Frame;
using test::KfxLibrary;

// The C record a plug-in is built with and the host's record must be the same bytes.
TEST(KfxPluginHeaderTest, OptionRecordHasTheHostLayout) {
    // Checked while compiling, so a mismatch stops the build and the test body has nothing left to
    // do at run time.
    static_assert(sizeof(::KfxOption) == sizeof(orvando::KfxOption));
    static_assert(alignof(::KfxOption) == alignof(orvando::KfxOption));
    static_assert(offsetof(::KfxOption, channels) == offsetof(orvando::KfxOption, channels));
    static_assert(offsetof(::KfxOption, sampleRate) == offsetof(orvando::KfxOption, sampleRate));
    static_assert(offsetof(::KfxOption, fullScale) == offsetof(orvando::KfxOption, fullScale));
    static_assert(offsetof(::KfxOption, language) == offsetof(orvando::KfxOption, language));
    static_assert(offsetof(::KfxOption, reserved) == offsetof(orvando::KfxOption, reserved));
    // Equal sizes and offsets would still let an unsigned field through; the exact type keeps a
    // language of -1 negative on both sides.
    static_assert(std::is_same_v<decltype(::KfxOption::language), int16_t>);
    static_assert(std::is_same_v<decltype(::KfxOption::fullScale), int32_t>);
    SUCCEED();
}

// The prototypes the plug-ins define are the types the host calls them through.
TEST(KfxPluginHeaderTest, PrototypesMatchTheHostsFunctionTypes) {
    static_assert(std::is_same_v<decltype(&::GetKfxVer), GetKfxVerFunction>);
    static_assert(std::is_same_v<decltype(&::GetKfxName), GetKfxNameFunction>);
    static_assert(std::is_same_v<decltype(&::GetKfxJName), GetKfxJNameFunction>);
    static_assert(std::is_same_v<decltype(&::GetParamNum), GetParamNumFunction>);
    static_assert(std::is_same_v<decltype(&::GetParamType), GetParamTypeFunction>);
    static_assert(std::is_same_v<decltype(&::GetParamName), GetParamNameFunction>);
    static_assert(std::is_same_v<decltype(&::SetParam), SetParamFunction>);
    static_assert(std::is_same_v<decltype(&::Init), InitFunction>);
    static_assert(std::is_same_v<decltype(&::Proceed), ProceedFunction>);
    static_assert(std::is_same_v<decltype(&::ProceedFrames), ProceedFramesFunction>);
    // Spelled out with the C record because the two records are separate types, so pointers to
    // them differ; the layout test above is what makes passing one for the other work.
    static_assert(std::is_same_v<decltype(&::SetKfxOption), void (*)(::KfxOption*)>);
    SUCCEED();
}

// What one parameter must report; its position in PluginCase::params is the index passed to the
// plug-in.
struct ParamText {
    const char* english;
    const char* japanese;
    int32_t type;
};

struct PluginCase {
    const char* file;
    const char* name;
    std::vector<ParamText> params;
    bool blockExport = false;  // also exports the optional ProceedFrames
};

// The reported name need not resemble the file name: Overpress.kfx answers "Minus Compressor".
const std::vector<PluginCase> kPlugins = {
    {"Kfx/Bandlimit.kfx",
     "Lpf Hpf",
     {{"Lpf Freq", "LPF周波数", 5},
      {"Lpf Reso", "LPFﾚｿﾞﾅﾝｽ", 5},
      {"Hpf Freq", "HPF周波数", 0},
      {"Volume (dB)", "ﾎﾞﾘｭｰﾑ", 2}}},
    {"Kfx/Compressor.kfx",
     "Compressor",
     {{"Threshold", "ｽﾚｯｼｮﾙﾄﾞ", 21},
      {"Ratio", "ﾚｼｵ", 1},
      {"Attack", "ｱﾀｯｸ", 0},
      {"Release", "ﾘﾘｰｽ", 8},
      {"Stereo Link", "ｽﾃﾚｵﾘﾝｸ", 6},
      {"Post Load", "後読み", 0},
      {"Volume (dB)", "ﾎﾞﾘｭｰﾑ", 2}},
     true},
    {"Kfx/Overpress.kfx",
     "Minus Compressor",
     {{"Threshold", "ｽﾚｯｼｮﾙﾄﾞ", 21},
      {"Ratio", "ﾚｼｵ", 1},
      {"Attack", "ｱﾀｯｸ", 5},
      {"Release", "ﾘﾘｰｽ", 8},
      {"Volume", "ﾎﾞﾘｭｰﾑ", 2}}},
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PluginCase; otherwise a failure would show the struct's raw bytes.
void PrintTo(const PluginCase& plugin, std::ostream* os) {
    *os << plugin.file;
}

class EffectPluginTest : public testing::TestWithParam<PluginCase> {};

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectPluginTest, testing::ValuesIn(kPlugins),
                         [](const testing::TestParamInfo<PluginCase>& info) {
                             std::string name = info.param.file + 4;  // after "Kfx/"
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes: in "Bandlimit.kfx" the dot is at 9, which leaves
                             // "Bandlimit".
                             return name.substr(0, name.find('.'));
                         });

TEST_P(EffectPluginTest, DescribesItselfInTheChosenLanguage) {
    const PluginCase& plugin = GetParam();
    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open(plugin.file));
    EXPECT_EQ(kfx.getVer(), 1);
    EXPECT_STREQ(kfx.getName(), plugin.name);
    // Fatal on a mismatch, since the loops below use the table's length as the range of valid
    // indices.
    ASSERT_EQ(kfx.getParamNum(), static_cast<int32_t>(plugin.params.size()));

    // Before any option arrives the language is zero, so the names are English.
    for (size_t i = 0; i < plugin.params.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kfx.getParamType(static_cast<int32_t>(i)), plugin.params[i].type);
        EXPECT_STREQ(kfx.getParamName(static_cast<int32_t>(i)), plugin.params[i].english);
    }
    struct LanguageCase {
        int16_t language;
        bool japanese;
    };
    // Any nonzero value selects Japanese, negative ones included. The 0 after the 1 shows that a
    // later option switches the names back.
    for (const LanguageCase& c : {LanguageCase{1, true}, LanguageCase{0, false},
                                  LanguageCase{-1, true}, LanguageCase{0x7fff, true}}) {
        SCOPED_TRACE(c.language);
        kfx.SetOption(c.language);
        for (size_t i = 0; i < plugin.params.size(); ++i) {
            const ParamText& p = plugin.params[i];
            EXPECT_STREQ(kfx.getParamName(static_cast<int32_t>(i)),
                         c.japanese ? p.japanese : p.english);
        }
    }
}

// The record is copied: the caller's record may go away or change afterwards.
TEST_P(EffectPluginTest, KeepsACopyOfTheOption) {
    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open(GetParam().file));
    // On the heap so that the memory really goes away. The language is cleared first, so a plug-in
    // that kept only the pointer would not reliably answer in Japanese.
    auto* option = new orvando::KfxOption{2, 44100, 32768, 1, 0};
    kfx.setOption(option);
    option->language = 0;
    delete option;
    EXPECT_STREQ(kfx.getParamName(0), GetParam().params[0].japanese);
}

// Indices outside the parameter list are answered harmlessly and change nothing.
TEST_P(EffectPluginTest, IgnoresIndicesOutsideItsParameters) {
    const PluginCase& plugin = GetParam();
    const int32_t count = static_cast<int32_t>(plugin.params.size());
    const std::vector<double> values(plugin.params.size(), 1.0);
    std::vector<Frame> input;
    // The left channel swings within 30000 while the right climbs by 100 a frame and passes full
    // scale at frame 328 (32800), so the run covers quiet and loud levels.
    for (int i = 0; i < 2000; ++i)
        input.push_back({30000.0 * std::sin(i * 0.05), 100.0 * i});

    KfxLibrary reference;
    ASSERT_TRUE(reference.Open(plugin.file));
    reference.Start(values);
    const std::vector<Frame> expected = reference.Run(input);
    // Must come before the second Open, which refuses a library that is still loaded.
    reference.Close();

    KfxLibrary kfx;
    ASSERT_TRUE(kfx.Open(plugin.file));
    // The near misses on both sides, one index past the longest list (7 entries), and extremes: 1
    // << 30 times 4 wraps to 0 in 32 bits, so an unchecked offset could land on a real entry.
    for (int32_t index : {-1, count, 10, 1 << 30, INT32_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(kfx.getParamType(index), 0);
        EXPECT_STREQ(kfx.getParamName(index), "");
        kfx.setParam(1e300, index);
    }
    kfx.Start(values);
    // Repeated after Start because Start sets every real parameter and would hide a stray write
    // made before it.
    for (int32_t index : {-1, count})
        kfx.setParam(-1e300, index);
    // Exact equality: a single differing bit in a nonzero sample, or a NaN, fails the comparison.
    EXPECT_EQ(kfx.Run(input), expected);
}

// Runs a command and returns what it printed (empty when it could not run).
std::string Output(const std::string& command) {
    // Only standard output is captured and the exit status is dropped, so callers check for empty
    // text before parsing it.
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// The command goes through a shell, which would otherwise split a path at its spaces.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Only the version-1 exports are visible (and the optional block entry where a plug-in has
// one): no GetKfxJName, no GetEffect, nothing internal.
TEST_P(EffectPluginTest, ExportsExactlyTheVersionOneFunctions) {
    // Undefined symbols are left out because nm prints them without an address, which would put
    // the three-word reads below out of step.
    const std::string listing =
        Output("nm -D --defined-only " + Quoted(test::BuiltFile(GetParam().file)));
    ASSERT_FALSE(listing.empty());
    std::set<std::string> names;
    std::istringstream lines(listing);
    std::string address, kind, name;
    while (lines >> address >> kind >> name) {
        // Symbols the linker defines for every shared object are no exports of ours.
        if (kind == "A") continue;
        names.insert(name);
    }
    std::set<std::string> expected = {"GetKfxVer",   "GetKfxName",   "SetKfxOption",
                                      "GetParamNum", "GetParamType", "GetParamName",
                                      "SetParam",    "Init",         "Proceed"};
    if (GetParam().blockExport) expected.insert("ProceedFrames");
    // Sets compare regardless of nm's order, and both a missing and an extra symbol fail.
    EXPECT_EQ(names, expected) << listing;
}

// A plug-in needs nothing but the C run-time library and libm.
TEST_P(EffectPluginTest, LinksOnlyTheCRuntime) {
    if (ORVANDO_SANITIZED) GTEST_SKIP() << "sanitizer run-time libraries are linked in";
    const std::string listing = Output("ldd " + Quoted(test::BuiltFile(GetParam().file)));
    ASSERT_FALSE(listing.empty());
    std::istringstream lines(listing);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string library;
        words >> library;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so "linux-vdso.so.1" stays
        // whole while "/lib64/ld-linux-x86-64.so.2" loses its directory.
        const std::string base = library.substr(library.rfind('/') + 1);
        // The prefixes leave the version suffix open, but the ".so" keeps out names that merely
        // begin alike, such as libcrypt.so.
        const bool allowed = base.starts_with("linux-vdso.so") || base.starts_with("libc.so") ||
                             base.starts_with("libm.so") || base.starts_with("ld-linux");
        EXPECT_TRUE(allowed) << line;
        ++count;
    }
    // Keeps the test from passing on a listing too short to be a real dependency list.
    EXPECT_GE(count, 2) << listing;
}

}  // namespace
}  // namespace orvando
