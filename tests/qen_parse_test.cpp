// Parsing with options: what a failed parse tells as data (furthest failure,
// expected items, found byte, message), each option against its default,
// node spans, and reports reaching a caller's sink.
#include <memory>
#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

// A parse whose reports go to a list, so standard output stays untouched.
struct quiet_parse {
    parse_result result;
    report_list reports;
    std::string printed;  // standard output meanwhile
};

std::unique_ptr<quiet_parse> parse_quietly(const std::string& grammar_text, const std::string& text,
                                           parse_options options = {}) {
    auto run = std::make_unique<quiet_parse>();
    run->printed = testing::capture_stdout([&] {
        book grammar;
        grammar.make(grammar_text, run->reports);
        options.sink = &run->reports;
        run->result = grammar.parse(text, options);
    });
    return run;
}

struct failure_case {
    const char* what;
    const char* grammar;
    std::string text;
    bool strict;
    std::string message;
};

// The failure is where the parse got furthest; a definition that failed
// without getting past its first step stands for what it tried there.
TEST(parse_failure, points_at_the_furthest_position_with_what_could_match) {
    const failure_case cases[] = {
        {"sequence", "s = 'a', 'b', 'c';", "abx", false, "1:3: expected 'c'; found 'x'"},
        {"choice", "s = 'a' | \"bc\" | CTYPE_digit | ASCII_dollar;", "x", false,
         "1:1: expected one of 'a', 'bc', CTYPE_digit, ASCII_dollar; found 'x'"},
        {"repetition", "s = *CTYPE_digit, ';';", "12a", false, "1:3: expected one of CTYPE_digit, ';'; found 'a'"},
        {"solid", "solid s = 'a', 'b';", "a b", false, "1:2: expected 'b'; found ' '"},
        {"inside a sub definition",
         "s = key, '=', value, ';'; key = *CTYPE_alpha; value = number | \"on\";\n"
         "solid number = ?'-', *CTYPE_digit;",
         "width = 80;\nport = = 80;", false, "2:8: expected value; found '='"},
        {"a sub definition that got further keeps its own failure",
         "s = '[', list, ']'; list = CTYPE_digit, *more; more = ',', CTYPE_digit;", "[1,2,x]", false,
         "1:6: expected CTYPE_digit; found 'x'"},
        {"duplicates are left out", "s = 'a', 'b' | 'a', 'c'; t = 'x';", "q", false, "1:1: expected 'a'; found 'q'"},
        {"end of the text", "s = '(', 'x', ')';", "(x", true, "1:3: expected ')'; found end of text"},
        {"a zero byte", "s = *CTYPE_alpha;", std::string("ab\0cd", 5), true,
         "1:3: expected CTYPE_alpha; found byte 0x00"},
        {"columns count UTF-8 characters", "s = CTYPE_utf8 | CTYPE_alpha | '\\n';", "ab\n\xC3\xA9\xC3\xA9!", false,
         "2:3: expected one of CTYPE_utf8, CTYPE_alpha, '\\n'; found '!'"},
    };
    for (const failure_case& c : cases) {
        parse_options options;
        options.strict = c.strict;
        const auto run = parse_quietly(c.grammar, c.text, options);
        EXPECT_FALSE(run->result.ok()) << c.what;
        EXPECT_EQ(run->result.error.failure, parse_failure::mismatch) << c.what;
        EXPECT_EQ(run->result.error.message, c.message) << c.what;
        EXPECT_EQ(run->printed, "") << c.what;
    }
}

TEST(parse_failure, gives_offset_line_column_expected_and_found_as_data) {
    const auto run = parse_quietly("s = key, '=', value, ';'; key = *CTYPE_alpha; value = CTYPE_digit | \"on\";",
                                   "a = 1;\nb = on;\nc = = 2;");
    const parse_error& error = run->result.error;
    EXPECT_EQ(error.where.offset, 19u);
    EXPECT_EQ(error.where.line, 3u);
    EXPECT_EQ(error.where.column, 5u);
    EXPECT_EQ(error.expected, (std::vector<std::string>{"value"}));
    EXPECT_EQ(error.found, '=');
}

// The default sink still gets the mismatch report of the console programs,
// byte for byte; the data comes with it.
TEST(parse_failure, the_default_sink_prints_the_mismatch_report) {
    book grammar;
    grammar.make("s = 'a', 'b';");
    parse_result result;
    const std::string printed = testing::capture_stdout([&] { result = grammar.parse("ax", parse_options{}); });
    EXPECT_EQ(printed.rfind("定義に一致しない文字列が現れました。\n", 0), 0u);
    EXPECT_EQ(result.error.message, "1:2: expected 'b'; found 'x'");
}

struct option_case {
    const char* what;
    const char* grammar;
    std::string text;
    bool passes_by_default;
    bool passes_with_option;
    std::string message_with_option;  // when it fails
};

void check_option(const option_case& c, const parse_options& options) {
    EXPECT_EQ(parse_quietly(c.grammar, c.text)->result.ok(), c.passes_by_default) << c.what;
    const auto run = parse_quietly(c.grammar, c.text, options);
    EXPECT_EQ(run->result.ok(), c.passes_with_option) << c.what;
    if (!c.passes_with_option) {
        EXPECT_EQ(run->result.error.message, c.message_with_option) << c.what;
    }
}

TEST(parse_options, strict_fails_texts_that_end_early_and_zero_bytes) {
    parse_options strict;
    strict.strict = true;
    const option_case cases[] = {
        {"a cut-off sequence", "s = '[', CTYPE_digit, ']';", "[1", true, false, "1:3: expected ']'; found end of text"},
        {"a complete text", "s = '[', CTYPE_digit, ']';", "[1]", true, true, ""},
        {"omittable elements may still be absent at the end", "s = 'a', ?'b', ?*'c';", "a", true, true, ""},
        {"a sub definition that matches empty text at the end", "s = 'a', t; t = ?'b';", "a", true, true, ""},
        {"a zero byte before the end", "s = *CTYPE_alpha;", std::string("ab\0", 3), true, false,
         "1:3: expected CTYPE_alpha; found byte 0x00"},
        {"even a literal zero cannot take it", "s = 'a', '\\0';", std::string("a\0", 2), true, false,
         "1:2: expected '\\0'; found byte 0x00"},
    };
    for (const option_case& c : cases) check_option(c, strict);
}

TEST(parse_options, single_wants_exactly_one_piece) {
    parse_options single;
    single.single = true;
    const option_case cases[] = {
        {"one piece", "s = 'a', 'b';", " ab ", true, true, ""},
        {"a second piece", "s = 'a', 'b';", "ab ab", true, false, "1:4: expected end of text; found 'a'"},
        {"an empty text", "s = 'a';", "", true, false, "1:1: expected s; found end of text"},
        {"a blank text", "s = 'a';", " \n ", true, false, "2:2: expected s; found end of text"},
    };
    for (const option_case& c : cases) check_option(c, single);
}

TEST(parse_options, white_space_is_the_set_given) {
    parse_options underscores;
    underscores.white_space = byte_set::of("_");
    const option_case cases[] = {
        {"its bytes are skipped", "s = 'a', 'b';", "_a__b_", false, true, ""},
        {"the default set is not", "s = 'a', 'b';", "a b", true, false, "1:2: expected 'b'; found ' '"},
    };
    for (const option_case& c : cases) check_option(c, underscores);
}

TEST(parse_options, max_depth_bounds_the_nesting) {
    parse_options shallow;
    shallow.max_depth = 2;
    const char* grammar = "s = p; p = '(', ?p, ')';";
    check_option({"two levels", grammar, "(())", true, true, ""}, shallow);
    const auto run = parse_quietly(grammar, "((()))", shallow);
    EXPECT_FALSE(run->result.ok());
    ASSERT_FALSE(run->reports.reports.empty());
    EXPECT_EQ(run->reports.reports.front().message, "definition [p] nests deeper than 2 levels.\n");
}

// Spans: from the first byte of the first element that matched to the end
// of the last, white space around left out; an empty match sits where it
// was tried.
TEST(node_spans, cover_what_each_node_matched) {
    book grammar;
    grammar.make("s = '(', p, \"bc\", q, \"\", ')'; p = CTYPE_alpha, CTYPE_alpha; q = ?'x';");
    const std::string text = " ( ab bc  ) ";
    const auto tree = grammar.parse(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->matched_text(text), "( ab bc  )");
    const node& s = *tree->first_child();
    EXPECT_EQ(s.matched_text(text), "( ab bc  )");

    struct expected_span {
        const char* name;
        std::size_t begin, end;
    };
    const expected_span children[] = {{"<CHARACTER>", 1, 2}, {"p", 3, 5},          {"<STRING>", 6, 8},
                                      {"q", 10, 10},         {"<STRING>", 10, 10}, {"<CHARACTER>", 10, 11}};
    std::size_t index = 0;
    for (const node& child : s.children()) {
        ASSERT_LT(index, std::size(children));
        EXPECT_STREQ(child.name(), children[index].name) << index;
        EXPECT_EQ(child.span_begin(), children[index].begin) << index;
        EXPECT_EQ(child.span_end(), children[index].end) << index;
        ++index;
    }
    EXPECT_EQ(index, std::size(children));
    EXPECT_EQ(s.find_child("p")->matched_text(text), "ab");
    EXPECT_EQ(s.find_child("p")->first_child()->matched_text(text), "a");
    EXPECT_EQ(s.find_child("nothing"), nullptr);
    EXPECT_EQ(s.find_child("<STRING>")->character(), ' ');  // the tree print keeps its space
}

// A definition that ends (or begins) with a sub definition covers what that
// sub definition covers, not the white space the sub definition's own
// elements skipped after (or before) it.
TEST(node_spans, a_definition_ends_where_its_last_sub_definition_ends) {
    book grammar;
    grammar.make(
        "pair = key, '=', value; key = *CTYPE_alpha; value = \"on\";\n"
        "solid outer = inner, '.'; inner = 'x';");
    const std::string text = "ab = on  x=on";
    const auto tree = grammar.parse(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->first_child()->matched_text(text), "ab = on");
    EXPECT_EQ(tree->first_child()->find_child("value")->matched_text(text), "on");
    EXPECT_EQ(tree->matched_text(text), text);

    book solid;
    solid.make("solid outer = inner, '.'; inner = 'x';");
    const std::string dotted = " x.";
    const auto with_space = solid.parse(dotted);
    ASSERT_NE(with_space, nullptr);
    EXPECT_EQ(with_space->first_child()->matched_text(dotted), "x.");
}

TEST(node_spans, a_solid_definition_keeps_its_inner_white_space_and_nodes_made_by_hand_have_none) {
    book grammar;
    grammar.make("s = w, ';'; solid w = CTYPE_alpha, ' ', CTYPE_alpha;");
    const std::string text = "  a b ;";
    const auto tree = grammar.parse(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->first_child()->find_child("w")->matched_text(text), "a b");
    node by_hand("x", 'x');
    EXPECT_FALSE(by_hand.has_span());
    EXPECT_EQ(by_hand.matched_text(text), "");
    EXPECT_EQ(by_hand.character(), 'x');
}

// Every kind of report reaches the caller's sink, with its place in the
// text, and nothing reaches standard output.
TEST(report_sinks, receive_every_kind_of_report_and_standard_output_stays_untouched) {
    report_list reports;
    const std::string printed = testing::capture_stdout([&] {
        book grammar;
        grammar.set_report_sink(&reports);
        EXPECT_FALSE(grammar.make("s = p | missing | 'x';\np = p, 'a';\nq = 'b\" ;\nr = 'c'", reports));
        grammar.parse("y");
        node root("", 0);
        node* entry = new node("entry", 0);
        entry->add_child(new node("separator", 0));
        node* definition_node = new node("definition", 0);
        definition_node->add_child(entry);
        root.add_child(definition_node);
        grammar.book_from_tree(root);

        book looping;
        looping.make("s = ?'a';");
        parse_options options;
        options.sink = &reports;
        looping.parse("b", options);
    });
    EXPECT_EQ(printed, "");
    std::vector<std::string> sites;
    for (const report& item : reports.reports)
        sites.push_back(item.has_site() ? std::string(item.source) + " " + std::to_string(item.line) : "(no site)");
    const std::vector<std::string> expected = {
        "qen_definition_scan 47",   // the unclosed character literal of q
        "qen_definition_scan 182",  // r's text ends inside its entry
        "qen_book_compare 214",     // p enters p again at once
        "qen_book_compare 185",     // missing
        "(no site)",                // the mismatch report at 'y'
        "qen_book_read 190",        // a separator without a character
        "qen_book 159",             // a piece that reads nothing: the loop report
    };
    EXPECT_EQ(sites, expected);
    ASSERT_EQ(reports.reports.size(), expected.size());
    EXPECT_EQ(reports.reports[0].where.line, 3u);
    EXPECT_EQ(reports.reports[0].where.column, 7u);
    EXPECT_TRUE(reports.reports[0].message_first);
    EXPECT_EQ(reports.reports[1].where.line, 4u);
    EXPECT_EQ(reports.reports[3].message, "definition [missing] is not found.\ny.\n");
    EXPECT_EQ(reports.reports[3].where.offset, 0u);
}

// printed_form gives exactly what the default sink prints.
TEST(report_sinks, the_default_sink_prints_each_report_in_its_printed_form) {
    report_list reports;
    book grammar;
    grammar.make("s = 'a\" ;", reports);
    std::string expected;
    for (const report& item : reports.reports) expected += printed_form(item);
    book again;
    EXPECT_EQ(testing::capture_stdout([&] { again.make("s = 'a\" ;"); }), expected);
}

// Thousands of faulty lines each repeat the rest of the grammar in their
// report; the reports of one make stop at their bound with one note (the
// fault: 20,000 such lines printed 2 GB).
// Counts what reaches it and keeps the last message.
struct counting_sink : report_sink {
    std::size_t bytes = 0;
    std::size_t count = 0;
    std::string last;
    void receive(const report& item) override {
        bytes += printed_form(item).size();
        ++count;
        last = item.message;
    }
};

TEST(report_sinks, the_reports_of_one_make_are_bounded) {
    std::string grammar_text;
    for (int line = 0; line < 20'000; ++line) grammar_text += "d" + std::to_string(line) + " = 'xy';\n";
    counting_sink sink;
    book grammar;
    EXPECT_FALSE(grammar.make(grammar_text, sink));
    const std::size_t bound = std::max(min_report_bytes, report_bytes_per_text_byte * grammar_text.size());
    EXPECT_LE(sink.bytes, bound + 200);
    EXPECT_GT(sink.bytes, bound / 2);
    EXPECT_EQ(sink.last.rfind("further reports are left out", 0), 0u) << sink.last;
    EXPECT_EQ(grammar.subdefinitions().size(), 19'999u);  // reading went on; only the reports stopped
}

// A failed attempt nested thousands of levels deep, and one of a chain of
// thousands of definitions that matched nothing: their tree prints (the
// indentation grows with the square of the depth) would print far more than
// the bound, so the note stands in place of the report, and the parse still
// tells its failure as data. The memory taken is checked by
// programs.failure_reports_within_bounds under a limit of address space.
TEST(report_sinks, a_failure_report_beyond_the_bound_is_left_out) {
    const std::string arithmetic =
        "statement = sum, ';'; sum = product, ?*sum_tail; sum_tail = additive_operator, product;"
        "additive_operator = '+' | '-'; product = factor, ?*product_tail;"
        "product_tail = multiplicative_operator, factor; multiplicative_operator = '*' | '/';"
        "factor = number | parenthesized | negated; parenthesized = '(', sum, ')'; negated = '-', factor;"
        "solid number = *CTYPE_digit;";
    std::string chain = "main = a1;";
    for (int index = 1; index < 10'000; ++index)
        chain += " a" + std::to_string(index) + " = a" + std::to_string(index + 1) + ";";
    chain += " a10000 = ?'x';";
    const struct {
        const char* name;
        std::string grammar_text;
        std::string text;
        parse_failure failure;
        std::size_t offset;
    } cases[] = {
        {"mismatch", arithmetic, std::string(4000, '(') + "1" + std::string(4000, ')') + " x", parse_failure::mismatch,
         8002},
        {"loop", chain, "yy", parse_failure::loop, 0},
    };
    for (const auto& row : cases) {
        counting_sink sink;
        book grammar;
        ASSERT_TRUE(grammar.make(row.grammar_text, sink)) << row.name;
        parse_options options;
        options.sink = &sink;
        const parse_result result = grammar.parse(row.text, options);
        EXPECT_FALSE(result.ok()) << row.name;
        EXPECT_EQ(result.error.failure, row.failure) << row.name;
        EXPECT_EQ(result.error.where.offset, row.offset) << row.name;
        EXPECT_EQ(sink.count, 1u) << row.name;
        EXPECT_EQ(sink.last, "further reports are left out: they would print more than 1048576 bytes.\n") << row.name;
    }
}

// The same failures a few levels deep fit, and come whole: the mismatch
// report holds the attempt's tree and the rest of the text, the loop report
// its place line.
TEST(report_sinks, a_failure_report_within_the_bound_comes_whole) {
    report_list reports;
    book grammar;
    grammar.make("main = p, ';'; p = '(', ?p, ')';", reports);
    parse_options options;
    options.sink = &reports;
    EXPECT_FALSE(grammar.parse("((())) x", options).ok());
    ASSERT_EQ(reports.reports.size(), 1u);
    const std::string& message = reports.reports[0].message;
    EXPECT_NE(message.find("\n      p{\n        <CHARACTER> = '('\n"), std::string::npos) << message;  // 3 levels
    EXPECT_NE(message.find("\nx\n残りのテキスト終わり\n"), std::string::npos) << message;  // the rest of the text
    reports.reports.clear();
    book empty;
    empty.make("s = ?'x';", reports);
    EXPECT_FALSE(empty.parse("y", options).ok());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].line, 159);
}

TEST(report_sinks, positions_count_lines_and_utf8_characters) {
    const std::string text = "ab\n\xC3\xA9x\n";
    const struct {
        std::size_t offset, line, column;
    } cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {5, 2, 2}, {6, 2, 3}, {7, 3, 1}, {99, 3, 1}};
    for (const auto& c : cases) {
        const text_position where = position_in(text, c.offset);
        EXPECT_EQ(where.line, c.line) << c.offset;
        EXPECT_EQ(where.column, c.column) << c.offset;
    }
}

}  // namespace
}  // namespace qen
