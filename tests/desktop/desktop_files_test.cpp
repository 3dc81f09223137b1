// The files the desktop reads about the program, checked by the desktop's own validators and
// against each other; the manual pages, checked by the formatters and against --help.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/desktop/desktop_files.h"
#include "tests/desktop/program_run.h"
#include "tests/support/test_env.h"

namespace orvando::test {
namespace {

std::string DesktopFile() {
    return SourceFile("resources/desktop/" + kDesktopId + ".desktop");
}
std::string Metainfo() {
    return SourceFile("resources/desktop/" + kDesktopId + ".metainfo.xml");
}

// Whitespace runs as one blank, none at either end.
std::string Collapse(const std::string& text) {
    std::istringstream words(text);
    std::string word, result;
    while (words >> word)
        result += (result.empty() ? "" : " ") + word;
    return result;
}

// The words of a "A;B;C;" list of a desktop file.
std::set<std::string> DesktopList(const std::string& value) {
    std::set<std::string> items;
    std::istringstream in(value);
    std::string item;
    while (std::getline(in, item, ';'))
        if (!item.empty()) items.insert(item);
    return items;
}

// The value of KEY= in the desktop file's text (empty when missing).
std::string DesktopValue(const std::string& text, const std::string& key) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return {};
    return m[2];
}

// The texts of every <tag ...>TEXT</tag> of an XML text, each with its attributes.
struct Element {
    std::string attributes;
    std::string text;
};
std::vector<Element> Elements(const std::string& xml, const std::string& tag) {
    std::vector<Element> found;
    const std::regex element("<" + tag + "(\\s[^>]*)?>([\\s\\S]*?)</" + tag + ">");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element);
         it != std::sregex_iterator(); ++it)
        found.push_back({(*it)[1], Collapse((*it)[2])});
    return found;
}
std::set<std::string> Texts(const std::string& xml, const std::string& tag) {
    std::set<std::string> texts;
    for (const Element& e : Elements(xml, tag))
        texts.insert(e.text);
    return texts;
}
std::string Attribute(const std::string& attributes, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(attributes, m, std::regex("\\b" + name + "=\"([^\"]*)\""))) return {};
    return m[1];
}

uint32_t Be32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

TEST(DesktopEntry, DesktopFilePassesDesktopFileValidate) {
    const ProgramRun run = RunProgram({"desktop-file-validate", DesktopFile()});
    // Hints and warnings leave the status at 0: any line it prints is a finding.
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out + run.err, "") << Describe(run);
}

TEST(DesktopEntry, MetainfoPassesAppstreamValidate) {
    // --no-net: the screenshot's address is where the project's site will serve it, which
    // a build machine need not reach. --strict fails on infos and warnings as well.
    const ProgramRun run =
        RunProgram({"appstreamcli", "validate", "--no-net", "--strict", "--explain", Metainfo()});
    EXPECT_EQ(run.status, 0) << Describe(run);
}

// What the validators cannot see: that the metainfo, the desktop file, the icon, the shipped
// screenshot and the project's version say the same things.
TEST(DesktopEntry, MetainfoAgreesWithTheDesktopFileTheScreenshotAndTheVersion) {
    const std::string xml = ReadAll(Metainfo());
    const std::string desktop = ReadAll(DesktopFile());
    ASSERT_FALSE(xml.empty());
    ASSERT_FALSE(desktop.empty());

    EXPECT_EQ(Texts(xml, "id"), std::set<std::string>{kDesktopId});
    EXPECT_EQ(Texts(xml, "launchable"), std::set<std::string>{kDesktopId + ".desktop"});
    EXPECT_EQ(DesktopValue(desktop, "Icon"), kDesktopId);
    EXPECT_TRUE(std::filesystem::exists(SourceFile("resources/desktop/" + kDesktopId + ".svg")));
    EXPECT_EQ(Texts(xml, "name"), std::set<std::string>{DesktopValue(desktop, "Name")});
    EXPECT_EQ(Texts(xml, "mediatype"), DesktopList(DesktopValue(desktop, "MimeType")));
    EXPECT_EQ(Texts(xml, "category"), DesktopList(DesktopValue(desktop, "Categories")));
    EXPECT_EQ(Texts(xml, "keyword"), DesktopList(DesktopValue(desktop, "Keywords")));
    EXPECT_EQ(Texts(xml, "binary"), (std::set<std::string>{"orvando", "orvando-cli"}));

    // The newest release, listed first, is the version the build says it is.
    std::smatch release;
    ASSERT_TRUE(std::regex_search(xml, release, std::regex("<release\\s+version=\"([^\"]*)\"")));
    EXPECT_EQ(release[1].str(), ORVANDO_PROJECT_VERSION);

    // Each screenshot is shipped under its address's file name, with the size it claims.
    const std::vector<Element> images = Elements(xml, "image");
    ASSERT_FALSE(images.empty());
    for (const Element& image : images) {
        SCOPED_TRACE(image.text);
        EXPECT_EQ(image.text.rfind("https://", 0), 0u);
        const std::string name = image.text.substr(image.text.rfind('/') + 1);
        const std::string png = ReadAll(SourceFile("resources/desktop/screenshots/" + name));
        ASSERT_GE(png.size(), 24u) << "missing: take it with make screenshots";
        ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        ASSERT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(std::to_string(Be32(png, 16)), Attribute(image.attributes, "width"));
        EXPECT_EQ(std::to_string(Be32(png, 20)), Attribute(image.attributes, "height"));
    }
}

// --help as a program prints it: the usage line, the options (two blanks in, the name up to
// the next two blanks) and, after the line that starts with "Statements", the statements,
// where "a | b" lists two.
struct Help {
    std::string usage;
    std::set<std::string> options;
    std::set<std::string> statements;
};

void AddEntry(const std::string& entry, bool splitAlternatives, std::set<std::string>* into) {
    if (!splitAlternatives) {
        into->insert(Collapse(entry));
        return;
    }
    size_t from = 0;
    for (size_t bar; (bar = entry.find(" | ", from)) != std::string::npos; from = bar + 3)
        into->insert(Collapse(entry.substr(from, bar - from)));
    into->insert(Collapse(entry.substr(from)));
}

Help ReadHelp(const std::string& text) {
    Help help;
    bool statements = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("usage: ", 0) == 0) {
            help.usage = Collapse(line.substr(7));
        } else if (line.rfind("Statements", 0) == 0) {
            statements = true;
        } else if (line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ') {
            const size_t end = line.find("  ", 2);
            const std::string entry = line.substr(2, end == std::string::npos ? end : end - 2);
            AddEntry(entry, statements, statements ? &help.statements : &help.options);
        }
    }
    return help;
}

// A manual page as mandoc renders it to HTML: the SYNOPSIS as one line, and the terms of the
// tagged lists of OPTIONS and STATEMENTS.
struct ManPage {
    std::string synopsis;
    std::set<std::string> options;
    std::set<std::string> statements;
};

std::string PlainText(const std::string& html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
        text = std::regex_replace(text, std::regex(entity), character);
    return Collapse(text);
}

std::string Section(const std::string& html, const std::string& name) {
    const size_t start = html.find("<h1 class=\"Sh\" id=\"" + name + "\"");
    if (start == std::string::npos) return {};
    const size_t heading = html.find("</h1>", start);
    const size_t end = html.find("</section>", heading);
    return html.substr(heading + 5, end == std::string::npos ? end : end - heading - 5);
}

ManPage ReadManPage(const std::string& html) {
    ManPage page;
    page.synopsis = PlainText(Section(html, "SYNOPSIS"));
    const std::regex term("<dt[^>]*>([\\s\\S]*?)</dt>");
    for (const auto& [section, split, into] :
         std::vector<std::tuple<std::string, bool, std::set<std::string>*>>{
             {"OPTIONS", false, &page.options}, {"STATEMENTS", true, &page.statements}}) {
        const std::string text = Section(html, section);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), term);
             it != std::sregex_iterator(); ++it)
            AddEntry(PlainText((*it)[1]), split, into);
    }
    return page;
}

// What only one side names, one line each; empty when both name the same.
std::string Differences(const std::string& what, const std::set<std::string>& help,
                        const std::set<std::string>& page) {
    std::string result;
    for (const std::string& item : help)
        if (!page.count(item)) result += what + " in --help only: " + item + "\n";
    for (const std::string& item : page)
        if (!help.count(item)) result += what + " in the manual page only: " + item + "\n";
    return result;
}

std::string Differences(const Help& help, const ManPage& page) {
    std::string result = Differences("option", help.options, page.options) +
                         Differences("statement", help.statements, page.statements);
    if (help.usage != page.synopsis)
        result += "usage \"" + help.usage + "\" but synopsis \"" + page.synopsis + "\"\n";
    return result;
}

ManPage RenderedManPage(const std::string& page) {
    const ProgramRun html = RunProgram({"mandoc", "-T", "html", "-O", "fragment", page});
    EXPECT_EQ(html.status, 0) << Describe(html);
    return ReadManPage(html.out);
}

struct PageCase {
    const char* program;  // in the build's program folder
    const char* page;     // in resources/man/
    std::vector<std::string> environment;
};

const std::vector<PageCase> kPages = {
    {"orvando-cli", "orvando-cli.1", {}},
    // The editor answers --help on a terminal without a display, as a user reading about
    // its options may well be at.
    {"orvando", "orvando.1", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}},
};

TEST(ManPages, RenderWithoutWarnings) {
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.page);
        const std::string page = SourceFile(std::string("resources/man/") + c.page);
        ASSERT_TRUE(std::filesystem::exists(page));
        // groff is what man runs; -ww turns every warning on.
        const ProgramRun groff = RunProgram({"groff", "-ww", "-z", "-man", page});
        EXPECT_EQ(groff.status, 0) << Describe(groff);
        EXPECT_EQ(groff.err, "") << Describe(groff);
        const ProgramRun lint = RunProgram({"mandoc", "-T", "lint", "-W", "warning", page});
        EXPECT_EQ(lint.status, 0) << Describe(lint);
        EXPECT_EQ(lint.out + lint.err, "") << Describe(lint);
    }
}

// The title line names the program and the version the build says it is, as the metainfo's
// newest release does.
TEST(ManPages, TitleTheProgramAndTheProjectsVersion) {
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.page);
        const std::string text = ReadAll(SourceFile(std::string("resources/man/") + c.page));
        std::smatch title;
        ASSERT_TRUE(std::regex_search(
            text, title, std::regex("(^|\n)\\.TH (\\S+) 1 \\S+ \"Orvando ([^\"]*)\"")));
        std::string program = c.program;
        for (char& ch : program)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(title[2].str(), program);
        EXPECT_EQ(title[3].str(), ORVANDO_PROJECT_VERSION);
    }
}

TEST(ManPages, NameWhatTheirProgramsHelpLists) {
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.program);
        const ProgramRun run = RunProgram({BuiltFile(c.program), "--help"}, c.environment);
        ASSERT_EQ(run.status, 0) << Describe(run);
        const Help help = ReadHelp(run.out);
        ASSERT_EQ(help.usage.rfind(std::string(c.program) + " ", 0), 0u) << run.out;
        EXPECT_TRUE(help.options.count("-h, --help")) << run.out;
        const ManPage page = RenderedManPage(SourceFile(std::string("resources/man/") + c.page));
        EXPECT_EQ(Differences(help, page), "");
    }
}

// The comparison above would pass on two empty lists: a statement added to --help alone, or
// one left in the page after it went from the program, is named.
TEST(ManPages, ComparisonNamesWhatOnlyOneSideLists) {
    const ProgramRun run = RunProgram({BuiltFile("orvando-cli"), "--help"});
    ASSERT_EQ(run.status, 0) << Describe(run);
    const ManPage page = RenderedManPage(SourceFile("resources/man/orvando-cli.1"));
    Help help = ReadHelp(run.out);
    ASSERT_TRUE(help.statements.count("undo")) << run.out;
    ASSERT_TRUE(help.statements.count("select none")) << run.out;
    ASSERT_EQ(Differences(help, page), "");

    help = ReadHelp(std::regex_replace(run.out, std::regex("\n  undo \\| redo"),
                                       "\n  redo\n  reverse FROM TO     a new statement"));
    EXPECT_EQ(Differences(help, page),
              "statement in --help only: reverse FROM TO\n"
              "statement in the manual page only: undo\n");
}

}  // namespace
}  // namespace orvando::test
