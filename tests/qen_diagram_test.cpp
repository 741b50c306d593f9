// Railroad diagrams: a small grammar drawn byte for byte as its golden file,
// one group per definition for every shipped grammar, links that reach their
// targets, and labels that stay well-formed XML whatever bytes a literal holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "qen/book.h"
#include "qen/diagram.h"

namespace qen {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string draw(const std::string& grammar) {
    book rules;
    report_list reports;
    rules.make(grammar, reports);
    return railroad_svg(rules);
}

std::size_t count_of(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Every text that stands between `opening` and the next `closing`.
std::set<std::string> values_after(const std::string& text, const std::string& opening, char closing = '"') {
    std::set<std::string> found;
    for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
        const std::size_t begin = at + opening.size();
        found.insert(text.substr(begin, text.find(closing, begin) - begin));
    }
    return found;
}

TEST(railroad_svg, draws_a_small_grammar_as_its_golden_file) {
    // The golden case of `qen dump --svg`, drawn here by the library itself.
    const std::filesystem::path folder = std::filesystem::path(QEN_SOURCE_DIR) / "tests/golden/qen_dump_svg";
    EXPECT_EQ(draw(read_file(folder / "grammar.def.txt")), read_file(folder / "stdout"));
}

TEST(railroad_svg, draws_each_shipped_definition_once_with_links_that_reach_their_targets) {
    const std::filesystem::path project = QEN_SOURCE_DIR;
    std::vector<std::filesystem::path> grammars = {project / "data/json.def.txt", project / "data/qenfmt.def.txt"};
    for (const auto& entry : std::filesystem::directory_iterator(project / "examples"))
        if (std::filesystem::exists(entry.path() / "grammar.def.txt"))
            grammars.push_back(entry.path() / "grammar.def.txt");
    for (const auto& path : grammars) {
        book rules;
        report_list reports;
        rules.make(read_file(path), reports);
        const std::string svg = railroad_svg(rules);
        EXPECT_EQ(count_of(svg, "<g class=\"definition\""), rules.subdefinitions().size() + 1) << path;
        const std::set<std::string> targets = values_after(svg, "href=\"#");
        const std::set<std::string> ids = values_after(svg, " id=\"");
        EXPECT_FALSE(targets.empty()) << path;
        for (const std::string& target : targets) EXPECT_EQ(ids.count(target), 1u) << path << " " << target;
        // Printable ASCII and line ends only: valid UTF-8 and no character XML refuses.
        for (const char c : svg) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << path << " " << int(c);
    }
}

TEST(railroad_svg, escapes_markup_and_shows_control_and_high_bytes_as_escapes) {
    // The literal '\xE9' holds the byte itself, which is no UTF-8 on its own.
    const std::string svg = draw("odd = '<', '&', \"a\\\"b\", '\\n', '\xE9', \">\";\n");
    for (const char* label :
         {">'&lt;'<", ">'&amp;'<", ">&quot;a\\&quot;b&quot;<", ">'\\n'<", ">'\\xE9'<", ">&quot;&gt;&quot;<"})
        EXPECT_NE(svg.find(label), std::string::npos) << label << "\n" << svg;
    EXPECT_EQ(svg.find('\xE9'), std::string::npos);
}

TEST(railroad_svg, links_names_of_sub_definitions_only_and_gives_a_repeated_name_one_id) {
    const std::string svg = draw(
        "top = item, CTYPE_digit, top, missing;\n"
        "item = 'a';\n"
        "item = 'b';\n");
    EXPECT_EQ(values_after(svg, "href=\"#"), std::set<std::string>{"definition-item"});
    EXPECT_EQ(count_of(svg, "id=\"definition-item\""), 1u);
    EXPECT_EQ(count_of(svg, "<g class=\"definition\""), 3u);
}

TEST(railroad_svg, draws_marks_choices_and_solid_as_their_own_shapes) {
    const std::string plain = draw("a = 'x', 'y';\n");
    EXPECT_EQ(count_of(plain, "class=\"skip\""), 0u);
    EXPECT_EQ(count_of(plain, "class=\"back\""), 0u);
    EXPECT_EQ(count_of(plain, "class=\"solid\""), 0u);
    const std::string marked = draw("solid a = ?'x', *'y', ?*'z';\n");
    EXPECT_EQ(count_of(marked, "class=\"skip\""), 2u);  // '?' and '?*'
    EXPECT_EQ(count_of(marked, "class=\"back\""), 2u);  // '*' and '?*'
    EXPECT_EQ(count_of(marked, "class=\"solid\""), 1u);
    EXPECT_NE(marked.find(">solid a</text>"), std::string::npos);
    // A choice of three stacks them: each alternative at its own depth.
    const std::string choice = draw("a = 'x' | 'y' | 'z';\n");
    EXPECT_EQ(values_after(choice, "translate(20 ", ')').size(), 3u) << choice;
}

}  // namespace
}  // namespace qen
