// The grammar checks, one table row per grammar: each finding with its line,
// column, level and message, and grammars that must give none.
#include "qen_grammar_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qen/book.h"
#include "qen/check.h"
#include "test_support.h"

namespace qen {
namespace {

// "LINE:COLUMN LEVEL: MESSAGE" for each finding, each note after its finding.
void append_lines(const diagnostic& item, std::vector<std::string>& lines) {
    const std::string place = item.line == 0 ? "-" : std::to_string(item.line) + ":" + std::to_string(item.column);
    // The level word comes from severity_name; the tables expect "error", "warning" and "note".
    lines.push_back(place + " " + severity_name(item.level) + ": " + item.message);
    // Notes are flattened right after their finding in their stored order, and the recursion puts
    // a note's own notes right after that note.
    for (const diagnostic& note : item.notes) {
        // An attached item that is not a note fails the test but is still printed, so the line
        // tables can still be compared.
        EXPECT_EQ(note.level, severity::note) << note.message;
        append_lines(note, lines);
    }
}

// Runs the whole check with its default options and turns the findings into the flat lines that
// the tables below are written in.
std::vector<std::string> findings_of(const std::string& text) {
    std::vector<std::string> lines;
    for (const diagnostic& item : check_grammar(text)) {
        // A note is only expected attached to a finding; one at top level fails here and is
        // printed like any other finding.
        EXPECT_NE(item.level, severity::note) << "a note stands alone: " << item.message;
        append_lines(item, lines);
    }
    return lines;
}

using findings = std::vector<std::string>;

// Message tails shared by several tests; a full line is built by joining, e.g. "1:10 error: 'y'" +
// missing.
const std::string missing = " names no character class, named character or sub definition";
// Each left-recursion error in these tables ends with this tail, after its path in parentheses.
const std::string refused = "; the parse refuses to enter it again there, so this path never matches";
// Follows "repeated element" and the element as shown: a quoted name, a literal or "the group".
const std::string empty_repeat = " can match empty text; the repetition ends at its first empty match";
// The whole message; it is checked both in a version 1 text and inside a version 2 predicate.
const std::string choice_mark =
    "'?' has no effect on an alternative of a choice; to make the choice optional, mark the element that refers to it";

// The rows cover a name used before its definition, recursion behind a consumed '(', a repetition
// whose element consumes text, solid calling solid and an optional first element; none may give a
// finding.
TEST(check_grammar, finds_nothing_in_grammars_that_work) {
    const char* texts[] = {
        "x = CTYPE_digit, ASCII_equal, later;\nlater = 'a';",
        "list = group;\ngroup = '(', ?*group, ')';",
        "x = a;\na = '(', ?a, ')';",
        "x = sum;\nsum = CTYPE_digit, ?*addition;\naddition = '+', CTYPE_digit;",
        "solid x = *y;\nsolid y = CTYPE_alpha | CTYPE_digit;",
        "x = ?'a', 'b';",
    };
    // A failing row is named by streaming its text after the comparison.
    for (const char* text : texts) EXPECT_EQ(findings_of(text), findings{}) << text;
}

TEST(check_grammar, reports_names_that_name_nothing_as_errors) {
    // Columns count from 1: in "x = 'a', y;" the 'y' is the tenth byte, hence 1:10.
    EXPECT_EQ(findings_of("x = 'a', y;"), (findings{"1:10 error: 'y'" + missing}));
    // Both unknown names are reported in text order: CTYPE_nothing starts at column 5, and after
    // its 13 bytes, a space, '|' and a space, ASCII_nothing starts at column 21.
    EXPECT_EQ(findings_of("x = CTYPE_nothing | ASCII_nothing;"),
              (findings{"1:5 error: 'CTYPE_nothing'" + missing, "1:21 error: 'ASCII_nothing'" + missing}));
    // The main definition cannot be referred to by name; a note says so.
    EXPECT_EQ(findings_of("list = '(', ?*list, ')';"),
              (findings{"1:15 error: 'list'" + missing,
                        "1:1 note: 'list' is the main definition, which no identifier can refer to; move its "
                        "elements into a sub definition"}));
}

// The place is the element inside the recursive definition that leads back into the cycle, not the
// reference in the definition that closes it.
TEST(check_grammar, reports_left_recursion_once_per_cycle_at_the_element_that_starts_it) {
    // Each row pairs a grammar with its full list of expected lines.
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
    // In the second row the cycle e -> s -> e is reported once, at 2:9, the 's' in "e = t | s;",
    // and not again at the 'e' that begins "s = e, '+';"; in the last row the place is the name
    // after '*', column 10.
    for (const auto& row : cases) EXPECT_EQ(findings_of(row.text), row.expected) << row.text;
}

TEST(check_grammar, warns_of_unused_and_repeated_definitions) {
    // An unused definition is reported at the start of its line.
    EXPECT_EQ(findings_of("x = 'a';\nspare = 'b';"),
              (findings{"2:1 warning: definition 'spare' is never used: the main definition 'x' does not reach it"}));
    // The repeated definition is reported at its name, column 7 after "solid ", with a note at the
    // start of the first one's line.
    EXPECT_EQ(findings_of("x = a;\na = 'a';\nsolid a = 'b';"),
              (findings{"3:7 warning: definition 'a' repeats a name: identifiers refer to the first 'a', so this one "
                        "is never used",
                        "2:1 note: the first 'a' is here"}));
    // Definitions reached only from unused ones are unused too.
    EXPECT_EQ(findings_of("x = 'a';\nb = c;\nc = 'c';"),
              (findings{"2:1 warning: definition 'b' is never used: the main definition 'x' does not reach it",
                        "3:1 warning: definition 'c' is never used: the main definition 'x' does not reach it"}));
}

// The place is where the element starts, at its '*' or '?', not at the name inside it.
TEST(check_grammar, warns_of_repeated_elements_that_can_match_empty_text) {
    // y can match empty text because its only element is optional.
    EXPECT_EQ(findings_of("x = *y, 'a';\ny = ?'b';"), (findings{"1:5 warning: repeated element 'y'" + empty_repeat}));
    // The element ?*"" is placed at column 10, its '?'.
    EXPECT_EQ(findings_of("x = 'a', ?*\"\";"), (findings{"1:10 warning: repeated element \"\"" + empty_repeat}));
    // Empty text reached through a choice counts too: the alternative "" lets y match nothing.
    EXPECT_EQ(findings_of("x = 'a', *y;\ny = z | \"\";\nz = 'z';"),
              (findings{"1:10 warning: repeated element 'y'" + empty_repeat}));
}

TEST(check_grammar, warns_of_marks_that_a_choice_ignores) {
    // The place is joined through std::string because two string literals cannot be added with '+'
    // in C++.
    EXPECT_EQ(findings_of("x = ?'a' | 'b';"), (findings{"1:5 " + std::string("warning: ") + choice_mark}));
}

// The two cases differ in level: a main definition that may match empty text gives a warning, one
// that can match nothing else gives an error.
TEST(check_grammar, tells_a_main_definition_that_can_match_empty_text_from_one_that_matches_nothing_else) {
    // The place 1:1 is the start of the definition, not its optional element.
    EXPECT_EQ(findings_of("x = ?'a';"),
              (findings{"1:1 warning: the main definition 'x' can match empty text; a parse then fails where it "
                        "matches nothing instead of naming what was expected there"}));
    // Both the optional y and the literal "" match only empty text, so the main definition can
    // match nothing else.
    EXPECT_EQ(findings_of("x = ?y, \"\";\ny = \"\";"),
              (findings{"1:1 error: the main definition 'x' can match only empty text, so no text but white "
                        "space parses"}));
}

// Each warning here comes with a note saying what to write; the rows that expect nothing check the
// fixed or reversed form.
TEST(check_grammar, warns_of_the_traps_of_the_format_with_what_to_write_instead) {
    // Tail of the note that names the definition to mark solid, placed at the start of that
    // definition's line.
    const std::string solid_note = " to read it without white space";
    const struct {
        const char* text;
        findings expected;
    } cases[] = {
        // A solid definition calling a non-solid one, and not the other way round.
        {"solid x = *y;\ny = CTYPE_alpha;",
         {"1:12 warning: solid definition 'x' calls 'y', which is not solid: white space is skipped around the "
          "elements of 'y', so it can stand inside 'x'",
          "2:1 note: write 'solid y'" + solid_note}},
        {"x = *y;\nsolid y = CTYPE_alpha;", {}},
        // A white-space literal where white space is skipped first; in a solid definition it is matched.
        {"x = 'a', \" b\";",
         {"1:10 warning: the white-space literal \" b\" in 'x', which is not solid, is never matched: white space "
          "is skipped before it is tried",
          "1:1 note: write 'solid x' to match white space in it, or leave the white space out"}},
        {"solid x = 'a', '\t', \" b\";", {}},
        // Escapes that mean their letter, in either kind of literal; the real escapes pass.
        {"solid x = '\\r', \"a\\qb\";",
         {"1:12 warning: '\\r' is the byte 'r' itself: a backslash stands before a byte only to mean that byte, "
          "except in \\n, \\t, \\0, \\\\, \\' and \\\"",
          "1:12 note: write 'r' without the backslash, or, for a control byte, the byte itself or a class such as "
          "CTYPE_space",
          "1:19 warning: '\\q' is the byte 'q' itself: a backslash stands before a byte only to mean that byte, "
          "except in \\n, \\t, \\0, \\\\, \\' and \\\"",
          "1:19 note: write 'q' without the backslash, or, for a control byte, the byte itself or a class such as "
          "CTYPE_space"}},
        {"solid x = '\\n', '\\'', \"\\\"\\\\\\t\";", {}},
        // A literal alternative that an earlier one begins: only the later one is hidden.
        {"x = \"for\" | 'a' | \"foreach\" | \"fo\";",
         {"1:19 warning: alternative \"foreach\" never matches: the earlier alternative \"for\" matches its "
          "beginning first",
          "1:5 note: put the longer alternative first, or make the earlier one a sub definition that cannot be "
          "followed by more of the later"}},
        {"x = \"foreach\" | \"for\";", {}},
    };
    // In the escape row the backslash of '\r' is at column 12 and that of "a\qb" at column 19,
    // each warning followed by its note at the same place.
    for (const auto& row : cases) EXPECT_EQ(findings_of(row.text), row.expected) << row.text;
}

// The white-space literals as the parses will see them: the set the caller
// gives, not the default one.
TEST(check_grammar, judges_white_space_literals_under_the_set_in_force) {
    // As grammar text this reads x = 'a', ',', '\n', "\tb"; the last two hold the escapes for
    // newline and tab.
    const std::string text = "x = 'a', ',', '\\n', \"\\tb\";";
    // Runs the check under the given white-space set and keeps only the literal as each
    // white-space warning shows it.
    const auto warned = [&](const char* bytes) {
        check_options options;
        // The set is built from the bytes of the C string, so "" gives an empty set.
        options.white_space = byte_set::of(bytes);
        std::vector<std::string> literals;
        for (const diagnostic& item : check_grammar(text, options)) {
            // Messages of other kinds lack this phrase and are skipped.
            const std::size_t start = item.message.find("white-space literal ");
            if (start == std::string::npos) continue;
            const std::size_t from = start + std::string("white-space literal ").size();
            // The literal lies between the phrase and " in '", where the message goes on to name
            // its definition.
            literals.push_back(item.message.substr(from, item.message.find(" in '") - from));
        }
        return literals;
    };
    // Under the usual blank bytes, '\n' and "\tb" are warned, their bytes shown as '\x0A' and
    // "\x09b"; the ',' is not.
    EXPECT_EQ(warned(" \t\n\v\f\r"), (findings{"'\\x0A'", "\"\\x09b\""}));
    // With only space and comma in force, the ',' literal is the one warned, and newline and tab
    // no longer are.
    EXPECT_EQ(warned(" ,"), findings{"','"});
    EXPECT_EQ(warned("\t"), findings{"\"\\x09b\""});
    // With no white space in force, no literal is skipped, so none is warned.
    EXPECT_EQ(warned(""), findings{});
    // The one-argument check must match a check given default-constructed options, down to places
    // and notes.
    EXPECT_EQ(findings_of(text), [&] {
        std::vector<std::string> lines;
        for (const diagnostic& item : check_grammar(text, check_options())) append_lines(item, lines);
        return lines;
    }());
}

TEST(check_grammar, offers_the_nearest_known_name_for_an_unknown_one) {
    const struct {
        const char* text;
        const char* note;  // empty: no suggestion
    } cases[] = {
        {"x = valeu;\nvalue = 'v';", "1:5 note: did you mean 'value'?"},
        {"x = CTYPE_digt;", "1:5 note: did you mean 'CTYPE_digit'?"},
        {"x = ASCII_left_square_bracket;", "1:5 note: did you mean 'ASCII_left_squasre_bracket'?"},
        {"x = zzzzzz;", ""},
        {"x = ab;\nxb = 'y';", ""},  // one edit in a two-letter name is too far
        {"x = abcdef;\nfedcba = 'y';", ""},
    };
    for (const auto& row : cases) {
        const findings found = findings_of(row.text);
        // The unknown-name error comes first, so found[0] holds it.
        ASSERT_FALSE(found.empty()) << row.text;
        EXPECT_NE(found[0].find(missing), std::string::npos) << row.text;
        // An empty note in the row means that no line may offer a name.
        if (row.note[0] == 0) {
            for (const std::string& line : found) EXPECT_EQ(line.find("did you mean"), std::string::npos) << line;
        } else {
            // A suggestion is the note right after the error, so found[1] holds it.
            ASSERT_GE(found.size(), 2u) << row.text;
            EXPECT_EQ(found[1], row.note) << row.text;
        }
    }
}

TEST(check_grammar, puts_each_reading_fault_at_its_place_in_english) {
    // The first line mixes '|' and ',' in one definition; the second leaves a string literal open
    // until the end.
    const std::string text = "x = 'a' | 'b', 'c';\ny = \"open";
    const std::vector<diagnostic> faults = grammar_text_faults(text);
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].offset, 13u);
    EXPECT_EQ(faults[0].line, 1u);
    EXPECT_EQ(faults[0].column, 14u);
    EXPECT_EQ(faults[0].message,
              "separator ',' differs from the definition's first one, '|'; put the choice in a sub definition of its "
              "own");
    EXPECT_EQ(faults[1].message, "the grammar ends inside a string literal");
    EXPECT_EQ(faults[2].message, "the grammar ends where ',', ':', '|' or ';' is due");
    EXPECT_EQ(faults[2].offset, text.size());
    EXPECT_EQ(faults[2].line, 2u);
    EXPECT_EQ(faults[2].column, 10u);
    // Every reading fault here is an error.
    for (const diagnostic& fault : faults) EXPECT_EQ(fault.level, severity::error);
    // The whole check begins with the same faults.
    const std::vector<diagnostic> all = check_grammar(text);
    // check_grammar puts these faults first and in the same order; it may add more after them.
    ASSERT_GE(all.size(), faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(all[i].message, faults[i].message);
}

TEST(check_grammar, shows_bytes_that_are_no_printable_ascii_by_their_number) {
    // The byte 0x01 stands after the literal where a separator is due.
    const std::vector<diagnostic> faults = grammar_text_faults("x = 'a'\x01;");
    ASSERT_FALSE(faults.empty());
    // A byte outside printable ASCII is shown by its hexadecimal number.
    EXPECT_EQ(faults[0].message, "byte 0x01 cannot stand between entries: expected ',', ':', '|' or ';'");
    // Only the form of the text is read here; the unknown name y is left to the later checks.
    EXPECT_TRUE(grammar_text_faults("x = 'a', y;").empty()) << "a missing name is no fault of the text";
}

TEST(check_grammar, puts_reading_faults_first_and_refuses_an_empty_grammar) {
    // In "x = 'a' 'b';" the quotes at columns 9 and 11 stand where a separator is due, the ';' at
    // 12 where an element is due, and b at 10 is read as a name, whose error follows the reading
    // faults.
    EXPECT_EQ(findings_of("x = 'a' 'b';"),
              (findings{"1:9 error: '\\'' cannot stand between entries: expected ',', ':', '|' or ';'",
                        "1:11 error: '\\'' cannot stand between entries: expected ',', ':', '|' or ';'",
                        "1:12 error: expected an element (a name, a 'character' or a \"string\"); found ';'",
                        "1:10 error: 'b'" + missing}));
    // Text of white space alone holds no definition either; the finding has no place, so it prints
    // with "-".
    EXPECT_EQ(findings_of(" \n\t"), (findings{"- error: the grammar holds no definition"}));
    EXPECT_EQ(findings_of(""), (findings{"- error: the grammar holds no definition"}));
}

// Version 2 texts: the same checks over groups, predicates, sets and
// tokens, and the findings only they can have. Row texts follow the
// declaration line, so their first line is line 2.
std::string version2(const std::string& text) {
    return "%qen 2;\n" + text;
}

// A version 2 row: the text without its declaration and its full list of expected lines.
struct version2_case {
    const char* text;
    findings expected;
};

void expect_version2_findings(const version2_case* begin, const version2_case* end) {
    // A failing row is named by its text without the declaration.
    for (const version2_case* row = begin; row != end; ++row)
        EXPECT_EQ(findings_of(version2(row->text)), row->expected) << row->text;
}

// The shipped grammar files are checked as they are, without the declaration prefix; the sound
// version 2 constructs follow.
TEST(check_grammar, finds_nothing_in_the_shipped_version2_grammars_and_sound_constructs) {
    for (const char* file : {"data/json2.def.txt", "data/ini.def.txt", "data/csv.def.txt", "data/arithmetic.def.txt",
                             "data/small_language.def.txt"})
        EXPECT_EQ(findings_of(testing::source_file(file)), findings{}) << file;
    // Each row must give no finding.
    const version2_case cases[] = {
        {"list = '(', ?*list, ')';", {}},                     // the main definition by name
        {"solid c = \"/*\", ?*(!\"*/\", .), \"*/\";", {}},    // a predicate on text that must be there
        {"w = \"select\"i, ![A-Za-z0-9_], &[;];", {}},        // caseless with letters, predicates on sets
        {"solid x = ?*line;\nsolid line = 'a' | !.;", {}},    // empty only where the text ends
        {"solid x = '\\r', [ \\t], (' ' | 'b');", {}},        // escapes are read; solid groups match blanks
        {"x = n;\ntoken n \"a number\" = *[0-9];", {}},       // a label that shows
        {"x = (y | 'a');\ny \"a y\" = 'b';", {}},             // shown from a group
        {"solid x = \"for\" | \"FOREACH\"i | \"x1\"i;", {}},  // caseless later: \"FOR\" is not \"for\"
    };
    expect_version2_findings(std::begin(cases), std::end(cases));
}

TEST(check_grammar, warns_of_predicates_that_decide_nothing) {
    // Tails for '!' and '&' before an element that can succeed without consuming text.
    const std::string never = " matches wherever it is tried, if only empty text, so this element always fails";
    const std::string always = " matches wherever it is tried, if only empty text, so it tests nothing";
    // Ending of the note that follows, placed at the element the predicate guards.
    const std::string note = " consume text (no '?', no part that can match empty text), or drop the predicate";
    // The warning sits at the predicate and the note at what it guards: in "x = !?y" the '!' is
    // column 5 and y is column 7, past the '?'.
    const version2_case cases[] = {
        {"x = !?y, 'a';\ny = 'b';",
         {"2:5 warning: '!' before 'y' never succeeds: 'y'" + never, "2:7 note: make 'y'" + note}},
        {"x = &(?'a'), 'b';",
         {"2:5 warning: '&' before the group always succeeds: the group" + always, "2:6 note: make the group" + note}},
        // Through definitions: a sequence of optional parts, a choice with an empty alternative.
        {"x = !e, 'a';\ne = ?'b', ?*'c';",
         {"2:5 warning: '!' before 'e' never succeeds: 'e'" + never, "2:6 note: make 'e'" + note}},
        {"x = &e, 'a';\ne = 'b' | \"\";",
         {"2:5 warning: '&' before 'e' always succeeds: 'e'" + always, "2:6 note: make 'e'" + note}},
        // '?' on an alternative does not make a choice optional; a required part decides.
        {"x = !e, 'a';\ne = ?'b' | 'c';", {"3:5 warning: " + choice_mark}},
        {"x = !(?'a', 'b'), &!'c', 'd';", {}},
    };
    // In the last two rows a required 'c' or 'b' decides the predicate, so no predicate warning is
    // given; only the ignored '?' is reported.
    expect_version2_findings(std::begin(cases), std::end(cases));
}

TEST(check_grammar, warns_of_empty_and_full_sets_and_caseless_strings_without_letters) {
    // Note for a set that matches nothing, shown at the set's place.
    const std::string empty_note =
        "note: write the characters it is to match; to match only at the end of the text, write '!.'";
    // Note for a set that holds every character, shown at the set's place.
    const std::string full_note =
        "note: write '.', which matches any one character (and a byte that starts no "
        "well-formed sequence), or leave out of the set what it is not to match";
    // Tail after "'i' does nothing on" and the string: given for "12" and "-", which hold no ASCII
    // letter, and not for "a1".
    const std::string caseless = ": only ASCII letters match in either case, and it holds none";
    const version2_case cases[] = {
        {"x = [];", {"2:5 warning: the set [] holds no character, so it never matches", "2:5 " + empty_note}},
        {"x = 'a', [^\\x00-\\u{10FFFF}];",
         {"2:10 warning: the set [^\\x00-\\u{10FFFF}] holds no character, so it never matches", "2:10 " + empty_note}},
        {"x = [^];", {"2:5 warning: the set [^] holds every character", "2:5 " + full_note}},
        // Surrogates are no characters: leaving them out still holds every one.
        {"x = [\\x00-\\u{D7FF}\\u{E000}-\\u{10FFFF}];",
         {"2:5 warning: the set [\\x00-\\u{D7FF}\\u{E000}-\\u{10FFFF}] holds every character", "2:5 " + full_note}},
        {"x = [\\x00-\\u{10FFFE}] | [^\\u{80}] | [\\xFF];", {}},  // one character short, and a raw byte
        {"x = \"12\"i | \"-\"i | \"a1\"i;",
         {"2:5 warning: 'i' does nothing on \"12\"i" + caseless, "2:5 note: write the string without the 'i'",
          "2:13 warning: 'i' does nothing on \"-\"i" + caseless, "2:13 note: write the string without the 'i'"}},
    };
    expect_version2_findings(std::begin(cases), std::end(cases));
}

TEST(check_grammar, warns_of_labels_that_no_expected_list_shows) {
    // Tail for a label that no expected list can show, because every use of its definition sits
    // inside a predicate or a labelled definition.
    const std::string hidden =
        " never shows: every use of it stands inside a predicate or a labelled definition, "
        "whose label an expected list shows instead";
    // The warning is placed at the labelled definition's name: "4:7" is the d after "solid ".
    const version2_case cases[] = {
        {"x = !k, 'a';\nk \"a k\" = 'b';",
         {"3:1 warning: the label \"a k\" of 'k'" + hidden,
          "3:1 note: drop the label, or give it to the "
          "definition that uses 'k'"}},
        {"x = n;\ntoken n \"a number\" = d, ?*d;\nsolid d \"a digit\" = [0-9];",
         {"4:7 warning: the label \"a digit\" of 'd'" + hidden,
          "4:7 note: drop the label, or give it to the "
          "definition that uses 'd'"}},
        {"x \"an x\" = 'a';",
         {"2:1 warning: the label \"an x\" of the main definition 'x' never shows: where the text does not match, "
          "the expected list names what the main definition tried",
          "2:1 note: drop the label, or give it to the definitions that 'x' refers to"}},
        {"x \"a list\" = '(', ?*x, ')';", {}},  // the main definition tried by name shows its label
        // Behind an unlabelled definition the label shows; a definition never used is reported as such.
        {"x = y;\ny = z;\nz \"a z\" = 'c';", {}},
        {"x = 'a';\nz \"a z\" = 'c';",
         {"3:1 warning: definition 'z' is never used: the main definition 'x' does not reach it"}},
    };
    expect_version2_findings(std::begin(cases), std::end(cases));
}

TEST(check_grammar, judges_version2_alternatives_case_and_white_space) {
    // Tails for version 2 alternatives hidden by an earlier literal; the note is placed at the
    // earlier one.
    const std::string hides = " matches its beginning first";
    const std::string longer_first =
        "note: put the longer alternative first, or make the earlier one a sub definition that cannot be "
        "followed by more of the later";
    // Tail of the white-space literal warning, shown after the literal and its definition.
    const std::string skipped = ", which is not solid, is never matched: white space is skipped before it is tried";
    // Caseless strings count in either direction: "for"i hides "FOREACH" and "1" hides "12a"i; the
    // set [ \t] is shown with the tab first, as [\t ].
    const version2_case cases[] = {
        {"solid x = \"for\"i | \"FOREACH\";",
         {"2:20 warning: alternative \"FOREACH\" never matches: the earlier alternative \"for\"i" + hides,
          "2:11 " + longer_first}},
        {"solid x = (\"1\" | \"12a\"i);",
         {"2:18 warning: alternative \"12a\"i never matches: the earlier alternative \"1\"" + hides,
          "2:12 " + longer_first}},
        {"solid x = !\"for\" | \"foreach\" | &\"f\" | 'f';", {}},  // predicates are no literal alternatives
        {"x = 'a', [ \\t];",
         {"2:10 warning: the white-space literal [\\t ] in 'x'" + skipped,
          "2:1 note: write 'solid x' to match white space in it, or leave the white space out"}},
        {"x = 'a', (' ' | 'b');",
         {"2:11 warning: the white-space literal ' ' in 'x'" + skipped,
          "2:1 note: write 'solid x' to match white space in it, or leave the white space out"}},
        {"x = 'a', [ a], \" \"i;",
         {"2:16 warning: the white-space literal \" \"i in 'x'" + skipped,
          "2:1 note: write 'solid x' to match white space in it, or leave the white space out",
          "2:16 warning: 'i' does nothing on \" \"i: only ASCII letters match in either case, and it holds none",
          "2:16 note: write the string without the 'i'"}},
        {"token x = 'a', ' ';", {}},  // a token is solid
    };
    expect_version2_findings(std::begin(cases), std::end(cases));
}

TEST(check_grammar, follows_groups_and_predicates_in_the_version2_analyses) {
    // Groups and predicates pass through: '&y' and '?(y, ...)' reach y without consuming text, and
    // in both rows the place is the group's '('.
    const version2_case cases[] = {
        {"x = y;\ny = (&y, 'a') | 'b';",
         {"3:5 error: left recursion: 'y' can reach itself without consuming text (y -> y)" + refused}},
        {"x = y;\ny = ?(y, 'a'), 'b';",
         {"3:6 error: left recursion: 'y' can reach itself without consuming text (y -> y)" + refused}},
        {"x = *(?'a');", {"2:5 warning: repeated element the group" + empty_repeat}},
        {"solid x = ?*line;\nsolid line = 'a' | &'b';", {"2:11 warning: repeated element 'line'" + empty_repeat}},
        {"solid x = ('a' | y);\ny = 'b';",
         {"2:18 warning: solid definition 'x' calls 'y', which is not solid: white space is skipped around the "
          "elements of 'y', so it can stand inside 'x'",
          "3:1 note: write 'solid y' to read it without white space"}},
        {"x = (y | z);\nz = 'a';", {"2:6 error: 'y'" + missing}},
        {"x = ('a', y);\ny = 'a';\nq = 'b';",
         {"4:1 warning: definition 'q' is never used: the main definition 'x' does not reach it"}},
    };
    expect_version2_findings(std::begin(cases), std::end(cases));
}

// The white-space rule of a version 2 book is kept as a sub definition
// named "%space"; the book is put together here from two texts.
std::vector<std::string> messages_with_space_rule(const std::string& grammar_text, const char* space_rule) {
    // The grammar text becomes a book first; the white-space rule, if any, is added to it
    // afterwards.
    book grammar;
    grammar.make(version2(grammar_text));
    if (space_rule != nullptr) {
        // The rule is read as a version 2 grammar of its own and moved out of holder as a
        // definition.
        book holder;
        holder.make(version2(space_rule));
        definition rule = std::move(static_cast<definition&>(holder));
        // The new name replaces the name s from the rule's text, so the book holds it as "%space".
        rule.set_name("%space");
        // The rule is marked solid before it joins the book; holder is moved from and is not used
        // again.
        rule.set_solid();
        grammar.add_sub_definition(std::move(rule));
    }
    std::vector<std::string> messages;
    // check_book gets the assembled book and the text its places refer to; notes are dropped, so
    // rows list messages alone.
    for (const diagnostic& item : detail::check_book(grammar, version2(grammar_text)))
        if (item.level != severity::note) messages.push_back(item.message);
    return messages;
}

TEST(check_grammar, judges_white_space_literals_under_the_white_space_rule) {
    // The literals probe what the rule can begin with: a space, '#', "//", a newline and a
    // caseless tab.
    const std::string text = "x = 'a', ' ', '#', \"//\", '\\n', \"\\t\"i, ?comment;\nsolid comment = '#', ?*[^\\n];";
    // Builds the expected warning for a literal as the message shows it.
    const auto literal = [](const char* shown) {
        return std::string("the white-space literal ") + shown +
               " in 'x', which is not solid, is never matched: white space is skipped before it is tried";
    };
    const struct {
        const char* space_rule;
        findings expected;
    } cases[] = {
        // Without the rule: the parse option's set.
        {nullptr,
         {literal("' '"), literal("'\\x0A'"), literal("\"\\x09\"i"),
          "'i' does nothing on \"\\x09\"i: only ASCII letters match in either case, and it holds none"}},
        // A choice of single bytes and of a definition that matches whatever follows its first byte.
        {"s = ?*([ \\t] | comment);",
         {literal("' '"), literal("'#'"), literal("\"\\x09\"i"),
          "'i' does nothing on \"\\x09\"i: only ASCII letters match in either case, and it holds none"}},
        // A sequence whose second element can fail does not surely match at its first byte.
        {"s = ?*(' ' | ('#', '#'));",
         {literal("' '"),
          "'i' does nothing on \"\\x09\"i: only ASCII letters match in either case, and it holds none"}},
    };
    // The 'i' warning on "\x09"i stays in every row; only the white-space warnings change with the
    // rule, and "//" is warned in none of them.
    for (const auto& row : cases)
        EXPECT_EQ(messages_with_space_rule(text, row.space_rule), row.expected)
            << (row.space_rule != nullptr ? row.space_rule : "(none)");
    // A definition only the white-space rule uses is used.
    EXPECT_EQ(messages_with_space_rule("x = 'a';\nsolid comment = '#';", "s = ?*(' ' | comment);"), findings{});
    // Without the rule nothing reaches comment, so it is reported as unused.
    EXPECT_EQ(messages_with_space_rule("x = 'a';\nsolid comment = '#';", nullptr),
              findings{"definition 'comment' is never used: the main definition 'x' does not reach it"});
}

}  // namespace
}  // namespace qen
