// The grammar checks, one table row per grammar: each finding with its line,
// column, level and message, and grammars that must give none.
#include "grammar_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qen/book.h"

namespace qen_command {
namespace {

// "LINE:COLUMN LEVEL: MESSAGE" for each finding.
std::vector<std::string> findings_of(const std::string& text) {
    // The reading reports are kept so check_grammar_text can list them with its own findings.
    qen::book grammar;
    qen::report_list reports;
    grammar.make(text, reports);
    std::vector<std::string> lines;
    for (const diagnostic& item : check_grammar_text(grammar, text, reports.reports)) {
        std::string place = "-";
        // A finding with no_place has no offset in the text and is written as "-".
        if (item.offset != diagnostic::no_place) {
            // position_in turns a byte offset into a line and column counted from 1. For "x = 'a',
            // y;" the 'y' at offset 9 becomes 1:10.
            const qen::text_position where = qen::position_in(text, item.offset);
            place = std::to_string(where.line) + ":" + std::to_string(where.column);
        }
        lines.push_back(place + " " + severity_name(item.level) + ": " + item.message);
    }
    return lines;
}

using findings = std::vector<std::string>;

// These message tails are shared by several expected findings, which append them to their own
// start.
const std::string missing = " names no character class, named character or sub definition";
const std::string refused = "; the parse refuses to enter it again there, so this path never matches";
const std::string empty_repeat = " can match empty text; the repetition ends at its first empty match";
const std::string choice_mark =
    "'?' has no effect on an alternative of a choice; to make the choice optional, mark the element that refers to it";

// No finding is expected when every name resolves (including ones defined after their use),
// recursion first consumes a '(' or a '+', and solid definitions repeat.
TEST(check_grammar, finds_nothing_in_grammars_that_work) {
    const char* texts[] = {
        "x = CTYPE_digit, ASCII_equal, later;\nlater = 'a';",
        "list = group;\ngroup = '(', ?*group, ')';",
        "x = a;\na = '(', ?a, ')';",
        "x = sum;\nsum = CTYPE_digit, ?*addition;\naddition = '+', CTYPE_digit;",
        "solid x = *y;\nsolid y = CTYPE_alpha | CTYPE_digit;",
        "x = ?'a', 'b';",
    };
    // Expected is an empty list, so even a note would fail the row.
    for (const char* text : texts) EXPECT_EQ(findings_of(text), findings{}) << text;
}

// Each unresolved name is an error at the name's own column, one finding per name.
TEST(check_grammar, reports_names_that_name_nothing_as_errors) {
    EXPECT_EQ(findings_of("x = 'a', y;"), (findings{"1:10 error: 'y'" + missing}));
    EXPECT_EQ(findings_of("x = CTYPE_nothing | ASCII_nothing;"),
              (findings{"1:5 error: 'CTYPE_nothing'" + missing, "1:21 error: 'ASCII_nothing'" + missing}));
    // The main definition cannot be referred to by name; a note says so.
    EXPECT_EQ(findings_of("list = '(', ?*list, ')';"),
              (findings{"1:15 error: 'list'" + missing,
                        "1:1 note: 'list' is the main definition, which no identifier can refer to; move its "
                        "elements into a sub definition"}));
}

// The cycle is reported at the element that enters it, with the path in parentheses. In "e = t |
// s;" that is the 's' at column 9, not 'e' itself. An optional '-', an optional 'o' or an empty
// string before the call still counts as consuming nothing.
TEST(check_grammar, reports_left_recursion_once_per_cycle_at_the_element_that_starts_it) {
    const struct {
        const char* text;
        findings expected;
    } cases[] = {
        {"x = a;\na = a | 'z';",
         {"2:5 error: left recursion: 'a' can reach itself without consuming text (a -> a)" + refused}},
        {"x = e;\ne = t | s;\ns = e, '+';\nt = 'a';",
         {"2:9 error: left recursion: 'e' can reach itself without consuming text (e -> s -> e)" + refused}},
        // Through elements that may be absent or match empty text.
        {"x = a;\na = ?'-', b;\nb = o, a, '!';\no = ?'x';",
         {"2:11 error: left recursion: 'a' can reach itself without consuming text (a -> b -> a)" + refused}},
        {"x = a;\na = \"\", *a, 'z';",
         {"2:10 error: left recursion: 'a' can reach itself without consuming text (a -> a)" + refused}},
    };
    // One finding per row shows a cycle is not reported again from each definition on it.
    for (const auto& row : cases) EXPECT_EQ(findings_of(row.text), row.expected) << row.text;
}

// The second "a" is warned at its name (column 7, after "solid "), and a note points to the first
// one.
TEST(check_grammar, warns_of_unused_and_repeated_definitions) {
    EXPECT_EQ(findings_of("x = 'a';\nspare = 'b';"),
              (findings{"2:1 warning: definition 'spare' is never used: the main definition 'x' does not reach it"}));
    EXPECT_EQ(findings_of("x = a;\na = 'a';\nsolid a = 'b';"),
              (findings{"3:7 warning: definition 'a' repeats a name: identifiers refer to the first 'a', so this one "
                        "is never used",
                        "2:1 note: the first 'a' is here"}));
    // Definitions reached only from unused ones are unused too.
    EXPECT_EQ(findings_of("x = 'a';\nb = c;\nc = 'c';"),
              (findings{"2:1 warning: definition 'b' is never used: the main definition 'x' does not reach it",
                        "3:1 warning: definition 'c' is never used: the main definition 'x' does not reach it"}));
}

// A repetition is warned of when its element can match empty text, whether it is optional, the
// empty string or a choice with an empty alternative.
TEST(check_grammar, warns_of_repeated_elements_that_can_match_empty_text) {
    EXPECT_EQ(findings_of("x = *y, 'a';\ny = ?'b';"), (findings{"1:5 warning: repeated element 'y'" + empty_repeat}));
    EXPECT_EQ(findings_of("x = 'a', ?*\"\";"), (findings{"1:10 warning: repeated element \"\"" + empty_repeat}));
    EXPECT_EQ(findings_of("x = 'a', *y;\ny = z | \"\";\nz = 'z';"),
              (findings{"1:10 warning: repeated element 'y'" + empty_repeat}));
}

// The '?' on an alternative of a choice is warned of at the mark itself, column 5.
TEST(check_grammar, warns_of_marks_that_a_choice_ignores) {
    EXPECT_EQ(findings_of("x = ?'a' | 'b';"), (findings{"1:5 " + std::string("warning: ") + choice_mark}));
}

// A main definition that may match empty text is a warning. One that can match nothing but empty
// text is an error, placed at the start of the text.
TEST(check_grammar, tells_a_main_definition_that_can_match_empty_text_from_one_that_matches_nothing_else) {
    EXPECT_EQ(findings_of("x = ?'a';"),
              (findings{"1:1 warning: the main definition 'x' can match empty text; a parse then fails where it "
                        "matches nothing instead of naming what was expected there"}));
    EXPECT_EQ(findings_of("x = ?y, \"\";\ny = \"\";"),
              (findings{"1:1 error: the main definition 'x' can match only empty text, so no text but white "
                        "space parses"}));
}

// Reading faults come first in reading order, then the check's findings, such as the unresolved
// 'b' that the broken entry left behind.
TEST(check_grammar_text, puts_reading_faults_first_and_refuses_an_empty_grammar) {
    EXPECT_EQ(findings_of("x = 'a' 'b';"),
              (findings{"1:9 error: '\\'' cannot stand between entries: expected ',', ':', '|' or ';'",
                        "1:11 error: '\\'' cannot stand between entries: expected ',', ':', '|' or ';'",
                        "1:12 error: expected an element (a name, a 'character' or a \"string\"); found ';'",
                        "1:10 error: 'b'" + missing}));
    // A blank text and an empty one both give one error without a place.
    EXPECT_EQ(findings_of(" \n\t"), (findings{"- error: the grammar holds no definition"}));
    EXPECT_EQ(findings_of(""), (findings{"- error: the grammar holds no definition"}));
}

}  // namespace
}  // namespace qen_command
