// What each analysis library shows the host: exactly two exports, the interface version, and
// an analyser that says its name and whether it wants the whole wave.

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/plugins/analysis/analyzer_fixture.h"

using namespace orvando;
using namespace orvando::test;

namespace {

// The symbols a 64-bit ELF file defines in its dynamic symbol table.
std::set<std::string> DynamicExports(const std::string& path) {
    const std::string elf = ReadAll(path);
    std::set<std::string> names;
    // A file too short for the header gives an empty set, which then fails the comparison with the
    // expected names.
    if (elf.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    // The structures are copied out because a string's bytes need not be aligned for them.
    std::memcpy(&header, elf.data(), sizeof header);
    const auto section = [&](size_t index) {
        // A section header that would reach past the end of the file stays zeroed. Its type is
        // then SHT_NULL, so the loop below skips it.
        Elf64_Shdr s{};
        const size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof s <= elf.size()) std::memcpy(&s, elf.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        // In a dynamic symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (size_t at = symbols.sh_offset;
             at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, elf.data() + at, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined symbols are imports, and local ones cannot be linked against from outside.
            // Unique symbols count as exports because C++ code can emit them for static data of
            // templates and inline functions.
            if (sym.st_shndx == SHN_UNDEF ||
                (binding != STB_GLOBAL && binding != STB_WEAK && binding != STB_GNU_UNIQUE))
                continue;
            // st_name is an offset into the string table, where each name ends with a zero byte,
            // so the C string stops there.
            names.insert(elf.c_str() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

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
