// What each analysis library shows the host: exactly two exports, the interface version, and
// an analyser that says its name and whether it wants the whole wave.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/plugins/analysis/analyzer_fixture.h"
#include "tests/support/elf_symbols.h"

using namespace orvando;
using namespace orvando::test;

namespace {

struct PluginCase {
    const char* file;
    const char* name;
    int32_t wholeWave;
};
void PrintTo(const PluginCase& c, std::ostream* os) {
    *os << c.file;
}

class AnalysisLibraries : public AnalyzerTest, public ::testing::WithParamInterface<PluginCase> {};

TEST_P(AnalysisLibraries, ExportOnlyGetAnalyAndGetKanVer) {
    // Comparing whole sets catches a missing function as well as an extra one. A function exported
    // without C linkage would appear under its mangled name and fail too.
    EXPECT_EQ(DynamicExports(BuiltFile(std::string("Kan/") + GetParam().file)),
              (std::set<std::string>{"GetAnaly", "GetKanVer"}));
}

TEST_P(AnalysisLibraries, AnalyserDescribesItselfAndVersionIsOne) {
    const PluginCase c = GetParam();
    LoadPlugin(c.file);
    // LoadPlugin has already opened the library and set analyzer, so this lookup and the checks
    // below depend on it having run.
    const auto getKanVer = library.Function<GetKanVerFunction>("GetKanVer");
    ASSERT_NE(getKanVer, nullptr);
    EXPECT_EQ(getKanVer(), 1);
    EXPECT_EQ(analyzer->name, c.name);
    EXPECT_EQ(analyzer->wholeWave, c.wholeWave);
    // One object per library: asking again gives the same one.
    EXPECT_EQ(library.Function<GetAnalyFunction>("GetAnaly")(), analyzer);
}

INSTANTIATE_TEST_SUITE_P(Kan, AnalysisLibraries,
                         ::testing::Values(PluginCase{"MeanLevel.kan", "Average", 0},
                                           PluginCase{"FitMean.kan", "Average for Auto Maximize",
                                                      1},
                                           PluginCase{"Max.kan", "Max", 1}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut off: Max.kan becomes Max.
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
