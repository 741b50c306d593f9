// The matcher's reports as the command shows them: warnings in English,
// merged when they repeat, and the reports that only repeat a failure left
// out.
#include "report_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qen/book.h"

namespace qen_command {
namespace {

std::vector<diagnostic> warnings_of(const std::string& grammar_text, const std::string& text) {
    qen::book grammar;
    qen::report_list reading;
    grammar.make(grammar_text, reading);
    qen::report_list reports;
    qen::parse_options options;
    options.sink = &reports;
    grammar.parse(text, options);
    return parse_warnings(reports.reports);
}

TEST(parse_warnings, shows_a_repeated_report_once_at_its_first_place_with_its_count) {
    const std::vector<diagnostic> warnings = warnings_of("x = y | 'a';", "a a a");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, severity::warning);
    EXPECT_EQ(warnings[0].offset, 0u);
    EXPECT_EQ(warnings[0].message,
              "'y' names no character class, named character or sub definition, so it never matches (reported 3 "
              "times)");
}

TEST(parse_warnings, leaves_out_the_reports_that_repeat_the_failure) {
    // The mismatch report, the loop report, the budget's and a second piece's
    // reports all say what the parse error says.
    EXPECT_TRUE(warnings_of("x = 'a';", "b").empty());
    EXPECT_TRUE(warnings_of("x = ?'a';", "ab").empty());
    EXPECT_TRUE(warnings_of("x = 'a';", "").empty());
}

TEST(parse_warnings, names_left_recursion_and_nesting_in_english) {
    const std::vector<diagnostic> recursion = warnings_of("x = s;\ns = a | 'd';\na = s, '+';", "d");
    ASSERT_EQ(recursion.size(), 1u);
    EXPECT_EQ(recursion[0].message,
              "left recursion: 's' is entered again before it consumed any text; that attempt fails");
}

TEST(parse_warnings, points_to_the_depth_option_when_nesting_is_too_deep) {
    qen::book grammar;
    grammar.make("s = p; p = '(', ?p, ')';");
    qen::report_list reports;
    qen::parse_options options;
    options.sink = &reports;
    options.max_depth = 2;
    grammar.parse("((()))", options);
    const std::vector<diagnostic> warnings = parse_warnings(reports.reports);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "'p' nests deeper than 2 levels; that attempt fails (see --max-depth)");
}

// The reports cut at their bound end in a note, which the command keeps.
TEST(parse_warnings, keeps_the_note_that_further_reports_were_left_out) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "a" + std::to_string(i) + " ";
    const std::vector<diagnostic> warnings = warnings_of("x = y | CTYPE_alnum;", text);
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().level, severity::note);
    EXPECT_EQ(warnings.back().message, "further reports are left out: they would print more than 1048576 bytes");
    EXPECT_EQ(warnings.back().offset, diagnostic::no_place);
}

}  // namespace
}  // namespace qen_command
