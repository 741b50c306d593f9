// The definition a failed parse left open: its name and where it began, for
// failures at the end of the text and at a byte that cannot go on, in both
// versions of the definition format, strict and lenient.
#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

enum class strictness { lenient, strict };

struct open_case {
    const char* what;
    std::string grammar;  // a definition text, or a file of the source tree when it ends in .def.txt
    std::string text;
    strictness how;
    const char* name;  // "" when no definition is open
    std::size_t line;
    std::size_t column;
};

std::string open_test_grammar(const std::string& grammar) {
    const std::string file_ending = ".def.txt";
    const bool is_file = grammar.size() > file_ending.size() &&
                         grammar.compare(grammar.size() - file_ending.size(), file_ending.size(), file_ending) == 0;
    return is_file ? testing::source_file(grammar.c_str()) : grammar;
}

// Strict for a version 1 book; a version 2 book is strict unless lenient.
parse_options open_test_options(strictness how) {
    parse_options options;
    options.strict = how == strictness::strict;
    options.lenient = how == strictness::lenient;
    return options;
}

parse_result parse_for_open(const std::string& grammar, const std::string& text, parse_options options,
                            report_list& reports) {
    book made;
    EXPECT_TRUE(made.make(open_test_grammar(grammar), reports)) << grammar;
    options.sink = &reports;
    return made.parse(text, options);
}

TEST(open_definition, names_the_innermost_definition_begun_before_the_failure) {
    const std::string json1 = "data/json.def.txt";
    const std::string json2 = "data/json2.def.txt";
    const std::string statements = "s = *stmt; stmt = expr, ';'; expr = CTYPE_digit, ?*more; more = '+', CTYPE_digit;";
    const std::string commented =
        "%qen 2;\n%space = ?*([ \\t\\n] | comment);\nlist = '(', inner;\ninner = item, ?*(',', item), ')';\n"
        "token item = *[a-z];\nsolid comment = \"/*\", ?*(!\"*/\", .), \"*/\";";
    const open_case cases[] = {
        {"an unclosed array at the end", json1, "{\"a\": [1, 2", strictness::strict, "array", 1, 7},
        {"an unclosed array, version 2", json2, "{\"a\": [1, 2", strictness::strict, "array", 1, 7},
        {"an unclosed string at the end", json1, "\"abc", strictness::strict, "string", 1, 1},
        {"a byte that cannot go on, lenient", json1, "{\"a\": [1, 2 x", strictness::lenient, "array", 1, 7},
        {"a byte that cannot go on, version 2 lenient", json2, "{\"a\": [1, 2 x", strictness::lenient, "array", 1, 7},
        {"lines before the failure", json2, "[1,\n  {\"k\": \"v\",\n   \"z\": [true, nul", strictness::strict, "array",
         3, 9},
        {"a value not begun yet is not open", json2, "[1, ", strictness::strict, "array", 1, 1},
        {"a member whose value is wrong", json1, "{\"open\": tru}", strictness::lenient, "member", 1, 2},
        {"a statement without its end", statements, "1 + 2", strictness::strict, "stmt", 1, 1},
        {"a sum cut after its operator", statements, "1 + 2;\n3 +", strictness::strict, "more", 2, 3},
        {"white space before a definition is not part of it", "s = 'x', inner; inner = '(', CTYPE_digit, ')';",
         "x   (1", strictness::strict, "inner", 1, 5},
        {"a token", "%qen 2;\nm = *word; token word = [a-z], ?*[a-z], '.';", "ab. cd", strictness::strict, "word", 1,
         5},
        {"a group is part of its definition", "%qen 2;\nsolid m = '<', *(item, ';'), '>'; solid item = [a-z], ?*[a-z];",
         "<ab;cd", strictness::strict, "m", 1, 1},
        {"white space by a rule, then the end", commented, "(a, /* c */ ", strictness::strict, "inner", 1, 2},
        {"white space by a rule where a definition is entered", commented, "(/* c */", strictness::strict, "list", 1,
         1},
        {"a failure at the first byte leaves nothing open", json1, "x", strictness::lenient, "", 0, 0},
        {"a piece that fails where it begins leaves nothing open", json1, "{\"a\": 1} x", strictness::lenient, "", 0,
         0},
        {"a labelled definition fails where it began", json2, "\"abc", strictness::strict, "", 0, 0},
    };
    for (const open_case& c : cases) {
        report_list reports;
        const parse_result result = parse_for_open(c.grammar, c.text, open_test_options(c.how), reports);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error.failure, parse_failure::mismatch) << c.what;
        EXPECT_EQ(result.error.open_definition, c.name) << c.what;
        if (*c.name == 0) {
            EXPECT_FALSE(result.error.open_began.known()) << c.what;
            continue;
        }
        EXPECT_EQ(result.error.open_began.line, c.line) << c.what;
        EXPECT_EQ(result.error.open_began.column, c.column) << c.what;
        EXPECT_LT(result.error.open_began.offset, result.error.where.offset) << c.what;
        const text_position again = position_in(c.text, result.error.open_began.offset);
        EXPECT_EQ(again.line, c.line) << c.what;
        EXPECT_EQ(again.column, c.column) << c.what;
    }
}

// Where the end of the text ends every open sequence, a cut-off text may
// match: there is no failure, so nothing is open.
TEST(open_definition, a_lenient_parse_that_the_end_of_the_text_completes_has_none) {
    for (const char* grammar : {"data/json.def.txt", "data/json2.def.txt"}) {
        report_list reports;
        const parse_result result =
            parse_for_open(grammar, "{\"a\": [1, 2", open_test_options(strictness::lenient), reports);
        EXPECT_TRUE(result.ok()) << grammar;
        EXPECT_TRUE(result.error.open_definition.empty()) << grammar;
    }
}

// Every cut of a nested document fails inside something: the definition
// named begins before the failure, with its own first byte.
TEST(open_definition, every_cut_of_a_document_points_at_a_construct_that_begins_there) {
    const std::string document =
        "{\"name\": \"qen\",\n \"tags\": [\"a\", \"b\\n\"],\n \"deep\": {\"x\": [[1, 2.5e3]]}}";
    const std::string first_bytes[][2] = {{"array", "["},    {"object", "{"},       {"string", "\""},
                                          {"member", "\""},  {"more_members", ","}, {"more_elements", ","},
                                          {"fraction", "."}, {"exponent", "e"},     {"escape", "\\"}};
    for (const char* grammar : {"data/json.def.txt", "data/json2.def.txt"}) {
        for (std::size_t cut = 1; cut < document.size(); ++cut) {
            const std::string text = document.substr(0, cut);
            report_list reports;
            const parse_result result = parse_for_open(grammar, text, open_test_options(strictness::strict), reports);
            const std::string where = std::string(grammar) + " cut at " + std::to_string(cut);
            ASSERT_FALSE(result.ok()) << where;
            const parse_error& error = result.error;
            if (error.open_definition.empty()) continue;
            ASSERT_LT(error.open_began.offset, error.where.offset) << where;
            for (const auto& [name, first] : first_bytes) {
                if (error.open_definition == name) {
                    EXPECT_EQ(text.substr(error.open_began.offset, 1), first) << where;
                }
            }
        }
    }
}

// Only a mismatch is looked into: a budget that ran out, or a piece too
// many where one is allowed, leaves the fields empty.
TEST(open_definition, other_failures_have_none) {
    struct other_case {
        const char* what;
        const char* grammar;
        std::string text;
        parse_options options;
        parse_failure failure;
    };
    parse_options tight;
    tight.work_per_byte = 1;
    parse_options single;
    single.single = true;
    const other_case cases[] = {
        {"work budget", "s = *a; a = 'x' | 'y';", std::string(600'000, 'x') + "(", tight, parse_failure::work_budget},
        {"a second piece", "s = '(', *CTYPE_digit, ')';", "(12) (3", single, parse_failure::mismatch},
    };
    for (const other_case& c : cases) {
        report_list reports;
        const parse_result result = parse_for_open(c.grammar, c.text, c.options, reports);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error.failure, c.failure) << c.what;
        EXPECT_TRUE(result.error.open_definition.empty()) << c.what;
        EXPECT_FALSE(result.error.open_began.known()) << c.what;
    }
}

// Finding the open definition runs the parse a second time; the caller's
// sink still gets each report of the parse once.
TEST(open_definition, the_reports_come_once) {
    report_list reports;
    const parse_result result = parse_for_open("s = '(', x, *more; x = missing | CTYPE_digit; more = ',', x;", "(1,2,",
                                               open_test_options(strictness::strict), reports);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error.open_definition, "more");
    std::vector<report_kind> kinds;
    for (const report& item : reports.reports) kinds.push_back(item.kind);
    // "missing" is tried where each x begins (before 1, before 2 and at the
    // end), then the one mismatch.
    const std::vector<report_kind> expected = {report_kind::name_not_found, report_kind::name_not_found,
                                               report_kind::name_not_found, report_kind::mismatch};
    EXPECT_EQ(kinds, expected);
}

}  // namespace
}  // namespace qen
