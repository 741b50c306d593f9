// The matcher: sequences and choices with their marks, white space and solid
// definitions, identifiers of all three kinds, sub definitions, the reports,
// and the guards against left recursion, empty repetition, deep nesting and
// exponential work.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qen/book.h"
#include "qen_matcher.h"
#include "test_support.h"

namespace qen {
namespace {

// Everything that making the book, parsing the input and printing the tree
// write to standard output.
std::string parse_output(const char* grammar_text, const std::string& input) {
    return testing::capture_stdout([&] {
        book grammar;
        grammar.make(grammar_text);
        if (auto tree = grammar.parse(input)) tree->print_tree(stdout);
    });
}

// The mismatch report of the parse driver around a failed attempt's print.
std::string mismatch_report(const char* count, const std::string& attempt_print, const std::string& rest) {
    return std::string("定義に一致しない文字列が現れました。\n") + "ここまでで、" + count +
           "個の一致がありました。以下は失敗のノード\n" + attempt_print + "失敗のノード終わり\n" +
           "以下は残りのテキスト\n" + rest + "\n残りのテキスト終わり\n";
}

const std::string not_found_line = "[report in qen_book_compare] 185 compare1\n";
const std::string left_recursion_line = "[report in qen_book_compare] 214 match_subdefinition\n";
const std::string nesting_line = "[report in qen_book_compare] 221 match_subdefinition\n";

struct matcher_case {
    const char* what;
    const char* grammar;
    std::string input;
    std::string expected;
};

void run_cases(const std::vector<matcher_case>& cases) {
    for (const matcher_case& c : cases) EXPECT_EQ(parse_output(c.grammar, c.input), c.expected) << c.what;
}

TEST(matcher, sequences_and_their_marks) {
    run_cases({
        {"one leaf per element", "s = 'a', 'b';", "ab",
         "{\n  s{\n    <CHARACTER> = 'a'\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
        {"white space around elements gives no node", "s = 'a', 'b';", " a \n b\t",
         "{\n  s{\n    <CHARACTER> = 'a'\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
        {"the end of the text ends a sequence with success", "s = 'a', 'b', 'c';", "ab",
         "{\n  s{\n    <CHARACTER> = 'a'\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
        {"a required first element that fails", "s = 'a', 'b';", "b", mismatch_report("  0", "s = '", "b")},
        {"an omittable first element is passed over", "s = ?'a', 'b';", "b", "{\n  s = 'b'\n}\n"},
        {"a repeat needs one match", "s = *'a', 'b';", "b", mismatch_report("  0", "s = '", "b")},
        {"repeat and omittable allow none", "s = ?*'a', 'b';", "b", "{\n  s = 'b'\n}\n"},
        {"a failed sequence keeps the nodes before the failing element", "s = 'a', 'b', 'c';", "abx",
         mismatch_report("  0", "s{\n  <CHARACTER> = 'a'\n  <CHARACTER> = 'b'\n}\n", "x")},
        {"repetition is greedy: the next element is tried only after it", "s = *CTYPE_alpha, 'x';", "abx1",
         mismatch_report("  0", "s{\n  CTYPE_alpha = 'a'\n  CTYPE_alpha = 'b'\n  CTYPE_alpha = 'x'\n}\n", "1")},
        {"the count holds the complete matches before the failing one", "s = 'a';", "aab",
         mismatch_report("  2", "s = '", "b")},
    });
}

TEST(matcher, choices_and_their_marks) {
    run_cases({
        {"the first alternative that matches", "s = 'a' | 'b';", "ba", "{\n  s = 'b'\n  s = 'a'\n}\n"},
        {"an omittable alternative does not make the choice succeed", "s = ?'a' | 'b';", "c",
         mismatch_report("  0", "s = '", "c")},
        {"a repeated alternative", "s = *'a' | 'b';", "aab",
         "{\n  s{\n    <CHARACTER> = 'a'\n    <CHARACTER> = 'a'\n  }\n\n  s = 'b'\n}\n"},
        {"a failed alternative gives back what it matched", "s = p | q; p = 'a', 'b'; q = 'a', 'c';", "ac",
         "{\n  s{\n    q{\n      <CHARACTER> = 'a'\n      <CHARACTER> = 'c'\n    }\n\n  }\n\n}\n"},
        {"white space only: a choice fails at the end of the text", "s = 'a' | 'b';", " \n ",
         mismatch_report("  0", "s = '", "")},
        {"white space only: a sequence matches at the end of the text; the root's only child is childless",
         "s = 'a', 'b';", " \n ", " = '"},
    });
}

TEST(matcher, solid_definitions_skip_no_white_space) {
    run_cases({
        {"solid elements must touch", "solid s = 'a', 'b';", "a b", mismatch_report("  0", "s = 'a'", " b")},
        {"solid sub definition: white space around it, none inside", "s = 'x', w, 'y'; solid w = 'a', 'b';", "x ab y",
         "{\n  s{\n    <CHARACTER> = 'x'\n    w{\n      <CHARACTER> = 'a'\n      <CHARACTER> = 'b'\n    }\n\n"
         "    <CHARACTER> = 'y'\n  }\n\n}\n"},
        {"solid sub definition with a space inside", "s = 'x', w, 'y'; solid w = 'a', 'b';", "x a b y",
         mismatch_report("  0", "s = 'x'", "a b y")},
    });
}

TEST(matcher, literals_classes_and_named_characters) {
    run_cases({
        {"a string leaf holds a space", "s = \"if\", CTYPE_alpha;", "if x",
         "{\n  s{\n    <STRING> = ' '\n    CTYPE_alpha = 'x'\n  }\n\n}\n"},
        {"an empty string matches and adds its leaf", "s = \"\", 'a';", "a",
         "{\n  s{\n    <STRING> = ' '\n    <CHARACTER> = 'a'\n  }\n\n}\n"},
        {"classes and named characters are named by the identifier", "s = CTYPE_digit, ASCII_comma, CTYPE_utf8;",
         "7,\xC3", "{\n  s{\n    CTYPE_digit = '7'\n    ASCII_comma = ','\n    CTYPE_utf8 = '\xC3'\n  }\n\n}\n"},
        {"a character literal above 0x7F matches the same byte", "s = '\xE9', CTYPE_alpha;", "\xE9z",
         "{\n  s{\n    <CHARACTER> = '\xE9'\n    CTYPE_alpha = 'z'\n  }\n\n}\n"},
        {"a character literal above 0x7F does not match another byte", "s = '\xE9';", "\xC9",
         mismatch_report("  0", "s = '", "\xC9")},
        {"built-in names win over a sub definition of the same name", "s = CTYPE_digit, 'y'; CTYPE_digit = 'x';", "1y",
         "{\n  s{\n    CTYPE_digit = '1'\n    <CHARACTER> = 'y'\n  }\n\n}\n"},
        {"an unknown CTYPE_ name is looked up as a sub definition", "s = CTYPE_digits; CTYPE_digits = 'x';", "x",
         "{\n  s{\n    CTYPE_digits = 'x'\n  }\n\n}\n"},
        {"an unknown ASCII_ name with no sub definition is not found", "s = ASCII_commas;", ",",
         not_found_line + "definition [ASCII_commas] is not found.\n,.\n" + mismatch_report("  0", "s = '", ",")},
        {"a name that is not found is reported each time it is tried", "s = ?nothing, 'a';", "a a",
         not_found_line + "definition [nothing] is not found.\na a.\n" + not_found_line +
             "definition [nothing] is not found.\na.\n{\n  s = 'a'\n  s = 'a'\n}\n"},
        {"the main definition is not found by its name", "s = 'a', ?s;", "aa",
         not_found_line + "definition [s] is not found.\na.\n{\n  s = 'a'\n  s = 'a'\n}\n"},
    });
}

TEST(matcher, sub_definitions) {
    run_cases({
        {"nested sub definitions nest their nodes", "s = p; p = '(', ?p, ')';", "(())",
         "{\n  s{\n    p{\n      <CHARACTER> = '('\n      p{\n        <CHARACTER> = '('\n        <CHARACTER> = ')'\n"
         "      }\n\n      <CHARACTER> = ')'\n    }\n\n  }\n\n}\n"},
        {"a sub definition that matches nothing gets a childless node", "s = 'a', t, 'b'; t = ?'x';", "ab",
         "{\n  s{\n    <CHARACTER> = 'a'\n    t = '\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
        {"a failed sub definition leaves no node and no moved cursor", "s = ?t, 'a', 'b'; t = 'a', 'c';", "ab",
         "{\n  s{\n    <CHARACTER> = 'a'\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
    });
}

TEST(matcher, termination_guards) {
    const std::string left_recursion_of_a =
        left_recursion_line + "definition [a] is entered again before it consumed any text.\n";
    run_cases({
        {"direct left recursion fails that attempt, the next alternative matches", "s = a; a = a | 'y';", "y",
         left_recursion_of_a + "{\n  s{\n    a = 'y'\n  }\n\n}\n"},
        {"indirect left recursion", "s = a; a = ax | 'y'; ax = a, 'x';", "y",
         left_recursion_of_a + "{\n  s{\n    a = 'y'\n  }\n\n}\n"},
        {"recursion after consuming text is no left recursion", "s = a; a = 'x', ?a;", "xx",
         "{\n  s{\n    a{\n      <CHARACTER> = 'x'\n      a = 'x'\n    }\n\n  }\n\n}\n"},
        {"a definition tried again at the same position after it ended is no left recursion",
         "s = x, 'c'; x = u | t; u = t, 'b'; t = 'a';", "ac",
         "{\n  s{\n    x{\n      t = 'a'\n    }\n\n    <CHARACTER> = 'c'\n  }\n\n}\n"},
        {"an empty repetition ends and is dropped", "s = *t, 'b'; t = ?'a';", "aab",
         "{\n  s{\n    t = 'a'\n    t = 'a'\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
        {"the first match of a repeat is kept even when empty", "s = *t, 'b'; t = ?'a';", "b",
         "{\n  s{\n    t = '\n    <CHARACTER> = 'b'\n  }\n\n}\n"},
        {"a repeated empty string keeps only its first leaf", "s = *\"\", 'a';", "a",
         "{\n  s{\n    <STRING> = ' '\n    <CHARACTER> = 'a'\n  }\n\n}\n"},
        {"a repeated empty alternative ends, and the driver reports the empty match", "s = *\"\" | 'a';", "a",
         "[report in qen_book] 159 parse\nループしました。\n以下残りのテキスト\na\n\n残りのテキスト\u3000終わり\n"
         "続いて最終ノード\ns = ' '\n最終ノード\u3000終わり\n"},
    });
}

// Parentheses nested `levels` deep, each level one sub definition deeper.
std::string nested(int levels) {
    return std::string(levels, '(') + std::string(levels, ')');
}

const char* const nesting_grammar = "doc = list; list = '(', ?*list, ')';";

// The innermost list of a text nested k deep tries one more list at its ')',
// so k levels enter sub definitions k + 1 deep.
struct nesting_result {
    std::string output;
    std::string collected;  // the tree's text, or "(none)"
};

nesting_result parse_nested(int levels) {
    book grammar;
    grammar.make(nesting_grammar);
    nesting_result result;
    std::unique_ptr<node> tree;
    result.output = testing::capture_stdout([&] { tree = grammar.parse(nested(levels)); });
    if (tree == nullptr) {
        result.collected = "(none)";
    } else {
        tree->collect_text(result.collected);
    }
    return result;
}

const std::string nesting_report =
    nesting_line + "definition [list] nests deeper than " + std::to_string(max_nesting_depth) + " levels.\n";

TEST(matcher, nesting_just_under_the_limit_parses_silently) {
    nesting_result result = parse_nested(max_nesting_depth - 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.collected, nested(max_nesting_depth - 1));
}

TEST(matcher, nesting_at_the_limit_refuses_only_the_attempt_beyond_it) {
    nesting_result result = parse_nested(max_nesting_depth);
    EXPECT_EQ(result.output, nesting_report);  // that attempt stood on a ')' and could not have matched
    EXPECT_EQ(result.collected, nested(max_nesting_depth));
}

TEST(matcher, nesting_over_the_limit_is_reported_once_and_fails) {
    nesting_result result = parse_nested(max_nesting_depth + 1);
    EXPECT_EQ(result.output, nesting_report + mismatch_report("  0", "doc = '", nested(max_nesting_depth + 1)));
    EXPECT_EQ(result.collected, "(none)");
}

// A text nested a million levels deep must end with the report, not with a
// stack overflow, in every build.
TEST(matcher, a_million_levels_end_with_the_report) {
    book grammar;
    grammar.make(nesting_grammar);
    std::unique_ptr<node> tree;
    const std::string output = testing::capture_stdout([&] { tree = grammar.parse(nested(1'000'000)); });
    EXPECT_EQ(tree, nullptr);
    const std::size_t first = output.find(nesting_line);
    ASSERT_EQ(first, 0u);
    EXPECT_EQ(output.find(nesting_line, first + 1), std::string::npos);
}

// A grammar whose every level tries the level below twice, so that matching
// it takes time exponential in its depth: c<k> = p<k> | q<k>, p<k> =
// c<k-1>, 'y' and q<k> = c<k-1>, 'z', down to c1 = 'x'. On "x" followed by
// depth - 1 letters 'z', c<depth> makes 2^(depth+1) - 3 sub-definition
// attempts; each 'w' of the tail after it makes one more.
std::string doubling_grammar(int depth) {
    std::string text = "m = c" + std::to_string(depth) + ", ?*w; w = 'w'; c1 = 'x';\n";
    for (int k = 2; k <= depth; ++k) {
        const std::string level = std::to_string(k), below = std::to_string(k - 1);
        text += "c" + level + " = p" + level + " | q" + level + "; p" + level + " = c" + below + ", 'y'; q" + level +
                " = c" + below + ", 'z';\n";
    }
    return text;
}

std::string doubling_text(int depth, int tail, std::size_t length) {
    std::string text = "x" + std::string(depth - 1, 'z') + std::string(tail, 'w');
    text.resize(std::max(length, text.size()), ' ');
    return text;
}

std::string budget_report(std::uint64_t limit) {
    return "[report in qen_book_compare] 228 match_element\n"
           "the matcher's work exceeds the limit of " +
           std::to_string(limit) + " steps for this text; the parse gives up.\n";
}

// A parse through the default sink: its result and everything it printed.
struct printed_parse {
    parse_result result;
    std::string output;
};

printed_parse parse_printing(const book& grammar, const std::string& text, const parse_options& options = {}) {
    printed_parse run;
    run.output = testing::capture_stdout([&] { run.result = grammar.parse(text, options); });
    return run;
}

// 2^31 sub-definition attempts without a budget: the first step beyond it
// is reported and the parse ends there with no tree (the fault: it went on
// with every attempt failing and could return a tree the grammar would not
// produce).
TEST(matcher, work_budget_ends_exponential_work_with_a_report_and_no_tree) {
    book grammar;
    grammar.make(doubling_grammar(30));
    const printed_parse run = parse_printing(grammar, doubling_text(30, 0, 0));
    EXPECT_EQ(run.output, budget_report(min_work_budget));
    EXPECT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error.failure, parse_failure::work_budget);
    EXPECT_EQ(grammar.parse(doubling_text(30, 0, 0)), nullptr);
}

// Above the floor the budget grows with the text, blanks included: the
// allowance per byte that just covers the work a parse needs lets it
// through, one less stops it with the report.
TEST(matcher, work_budget_holds_exactly_at_its_limit) {
    book grammar;
    grammar.make(doubling_grammar(19));
    const std::string text = doubling_text(19, 0, 1000);
    parse_options options;
    options.work_per_byte = 1'000'000;
    const parse_result measured = grammar.parse(text, options);
    ASSERT_TRUE(measured.ok());
    options.work_per_byte = (measured.work + text.size() - 1) / text.size();
    ASSERT_GT((options.work_per_byte - 1) * text.size(), min_work_budget);

    const printed_parse enough = parse_printing(grammar, text, options);
    EXPECT_TRUE(enough.result.ok());
    EXPECT_EQ(enough.result.work, measured.work);
    EXPECT_EQ(enough.output, "");

    options.work_per_byte -= 1;
    const printed_parse short_of_it = parse_printing(grammar, text, options);
    EXPECT_FALSE(short_of_it.result.ok());
    EXPECT_EQ(short_of_it.output, budget_report(options.work_per_byte * text.size()));
}

// Every element tried counts, and so does every 64 bytes of a report: a
// not-found report that prints a rest 640 bytes longer costs ten steps more,
// besides the 640 elements that match the longer text.
TEST(matcher, work_counts_every_element_and_reports_by_what_they_print) {
    book grammar;
    grammar.make("m = ?nope, *'v';");
    const printed_parse short_text = parse_printing(grammar, std::string(640, 'v'));
    const printed_parse long_text = parse_printing(grammar, std::string(1280, 'v'));
    ASSERT_TRUE(short_text.result.ok());
    ASSERT_TRUE(long_text.result.ok());
    EXPECT_EQ(long_text.result.work - short_text.result.work, 640u + 10u);
}

// A sub definition that scans a run and then fails, tried at every
// position, takes time quadratic in the run (the fault: 52 s on 100,000
// letters, since only sub-definition attempts were counted). Each letter it
// scans is work, so the parse ends at the budget.
TEST(matcher, work_budget_ends_quadratic_scans) {
    book grammar;
    grammar.make("main = b | CTYPE_alpha | '#'; b = *CTYPE_alpha, '!';");
    const std::string text = std::string(20'000, 'a') + "#";
    const printed_parse run = parse_printing(grammar, text);
    EXPECT_EQ(run.result.error.failure, parse_failure::work_budget);
    EXPECT_EQ(run.output, budget_report(work_per_text_byte * text.size()));
}

// Empty string literals cost no text: eight levels of eight-fold fan-out
// build two million leaves on one byte. The node budget stops the parse
// before that memory is taken.
TEST(matcher, node_budget_ends_trees_that_grow_without_text) {
    std::string grammar_text = "m = a1, 'x';\n";
    for (int level = 1; level <= 7; ++level) {
        const std::string below = level < 7 ? "a" + std::to_string(level + 1) : "\"\"";
        grammar_text += "a" + std::to_string(level) + " = " + below;
        for (int copy = 1; copy < 8; ++copy) grammar_text += ", " + below;
        grammar_text += ";\n";
    }
    book grammar;
    grammar.make(grammar_text);
    const std::string text(20'000, 'x');
    const printed_parse run = parse_printing(grammar, text);
    EXPECT_EQ(run.result.error.failure, parse_failure::node_budget);
    EXPECT_EQ(run.output, "[report in qen_book_compare] 235 add_leaf\nthe parse holds more than " +
                              std::to_string(nodes_per_text_byte * text.size()) +
                              " nodes for this text; the parse gives up.\n");
}

// The parse driver once more, over states that carry no parse context: then
// the matcher resolves every identifier by name at each attempt and tries
// every sub definition it meets, without the fast paths that parse uses. It
// prints what parse prints, except that no work budget applies.
std::string reference_parse(const book& grammar, const std::string& text) {
    return testing::capture_stdout([&] {
        node root("", 0);
        const char* cursor = text.c_str();
        const char* const end = cursor + text.size();
        while (*cursor != 0 && cursor < end) {
            auto attempt = std::make_unique<node>(grammar.name().c_str(), 0);
            const char* match_cursor = cursor;
            if (!grammar.is_solid()) skip_spaces(match_cursor);
            match_state state{match_cursor, end, attempt.get()};
            std::string attempt_print;
            printer to_string(0, nullptr, &attempt_print);
            if (!match_definition(grammar, state, grammar)) {
                attempt->print_tree(to_string);
                char count[8];
                std::snprintf(count, sizeof count, "%3d", static_cast<int>(root.child_count()));
                std::printf("%s", mismatch_report(count, attempt_print, match_cursor).c_str());
                return;
            }
            if (!grammar.is_solid()) skip_spaces(match_cursor);
            if (match_cursor == cursor) {
                attempt->print_tree(to_string);
                std::printf("[report in qen_book] 159 parse\nループしました。\n以下残りのテキスト\n%s\n", cursor);
                std::printf("\n残りのテキスト\u3000終わり\n続いて最終ノード\n%s\n最終ノード\u3000終わり\n",
                            attempt_print.c_str());
                return;
            }
            cursor = match_cursor;
            root.add_child(attempt.release());
        }
        root.print_tree(stdout);
    });
}

std::string fast_parse(const book& grammar, const std::string& text) {
    return testing::capture_stdout([&] {
        if (auto tree = grammar.parse(text)) tree->print_tree(stdout);
    });
}

// Small random grammars over a few literals, classes, named characters, an
// unknown name and each other, with random marks, separators and solid
// flags, on short random texts of the bytes they name.
struct random_case {
    std::string grammar;
    std::string text;
};

random_case make_random_case(std::mt19937& random) {
    static const char* const atoms[] = {"'a'",         "'b'",     "' '",         "'('",         "')'",
                                        "\"ab\"",      "\"\"",    "'\\0'",       "CTYPE_digit", "CTYPE_alpha",
                                        "CTYPE_space", "ASCII_a", "ASCII_space", "zz"};
    static const char* const marks[] = {"", "", "?", "*", "?*"};
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    random_case made;
    const int definitions = 1 + pick(6);
    for (int d = 0; d < definitions; ++d) {
        if (pick(3) == 0) made.grammar += "solid ";
        made.grammar += "d" + std::to_string(d) + " = ";
        const char* separator = pick(2) == 0 ? ", " : " | ";
        for (int e = pick(5); e > 0; --e) {
            made.grammar += marks[pick(5)];
            made.grammar += pick(3) == 0 ? "d" + std::to_string(pick(definitions)) : std::string(atoms[pick(14)]);
            if (e > 1) made.grammar += separator;
        }
        made.grammar += ";\n";
    }
    for (int length = pick(15); length > 0; --length) made.text += "aab()  1\tx"[pick(11)];
    return made;
}

TEST(matcher, parse_gives_what_the_matcher_gives_without_its_fast_paths) {
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        const random_case c = make_random_case(random);
        book grammar;
        testing::capture_stdout([&] { grammar.make(c.grammar); });
        ASSERT_EQ(fast_parse(grammar, c.text), reference_parse(grammar, c.text)) << c.grammar << "text: " << c.text;
    }
}

// Each parse resolves identifiers afresh, so changes to the book between two
// parses count: a name that named nothing, a sub definition put in front of
// the one found before, and one removed again.
TEST(matcher, identifiers_follow_changes_to_the_book_between_parses) {
    book grammar;
    grammar.make("s = x, *y; y = 'b';");
    const std::string not_found =
        not_found_line + "definition [x] is not found.\nab.\n" + mismatch_report("  0", "s = '", "ab");
    EXPECT_EQ(fast_parse(grammar, "ab"), not_found);

    const char* definition_text = "x = 'a';";
    grammar.add_sub_definition(definition());
    grammar.subdefinitions().back().reset(definition_text);
    EXPECT_EQ(fast_parse(grammar, "ab"), "{\n  s{\n    x = 'a'\n    y = 'b'\n  }\n\n}\n");

    definition_text = "y = CTYPE_alpha, 'c';";
    grammar.subdefinitions().emplace_front();
    grammar.subdefinitions().front().reset(definition_text);
    EXPECT_EQ(fast_parse(grammar, "abc"),
              "{\n  s{\n    x = 'a'\n    y{\n      CTYPE_alpha = 'b'\n      <CHARACTER> = 'c'\n    }\n\n  }\n\n}\n");

    grammar.subdefinitions().pop_front();
    grammar.subdefinitions().pop_back();
    EXPECT_EQ(fast_parse(grammar, "ab"), not_found);
}

TEST(matcher, shipped_grammars_give_what_the_matcher_gives_without_its_fast_paths) {
    book format;
    format.make(testing::source_file("data/qenfmt.def.txt"));
    for (const char* file : {"data/qenfmt.def.txt", "data/json.def.txt"}) {
        const std::string text = testing::source_file(file);
        EXPECT_EQ(fast_parse(format, text), reference_parse(format, text)) << file;
    }
    book json;
    json.make(testing::source_file("data/json.def.txt"));
    for (const char* text : {"{\"a\": [1, -2.5e+3, true, null, \"x\\u0041y\"], \"b\": {}}", "[0, 01]", "{\"a\" 1}"})
        EXPECT_EQ(fast_parse(json, text), reference_parse(json, text)) << text;
}

// A grammar built in memory, for what definition text cannot express.
struct direct_match : ::testing::Test {
    book grammar;
    node target{"target", 0};

    bool match(const definition& rule, const char*& cursor) {
        match_state state{cursor, cursor + std::strlen(cursor), &target};
        return match_definition(grammar, state, rule);
    }
    std::string built() {
        std::string out;
        printer to_string(0, nullptr, &out);
        target.print_tree(to_string);
        return out;
    }
};

TEST_F(direct_match, at_the_end_a_choice_fails_and_a_sequence_succeeds) {
    grammar.make("s = ?'a' | ?'b'; t = ?'a', ?'b';");
    const char* text = "";
    const char* cursor = text;
    EXPECT_FALSE(match(grammar, cursor));
    EXPECT_TRUE(match(*grammar.find("t"), cursor));
    EXPECT_EQ(cursor, text);
    EXPECT_EQ(target.child_count(), 0u);
}

TEST_F(direct_match, failures_leave_the_cursor_as_each_construct_promises) {
    grammar.make("s = 'a', 'b', 'c'; t = p | 'x'; p = 'a', 'b', 'c';");
    const char* text = "a b d";
    const char* cursor = text;
    EXPECT_FALSE(match(grammar, cursor));  // a sequence stays after what matched
    EXPECT_EQ(cursor, text + 4);
    EXPECT_EQ(built(), "target{\n  <CHARACTER> = 'a'\n  <CHARACTER> = 'b'\n}\n");

    target.destroy_children_after(nullptr);
    cursor = text;
    EXPECT_FALSE(match(*grammar.find("t"), cursor));  // a choice and a sub definition give everything back
    EXPECT_EQ(cursor, text);
    EXPECT_EQ(target.child_count(), 0u);
}

TEST_F(direct_match, a_state_without_target_moves_the_cursor_and_builds_nothing) {
    grammar.make("s = p, *CTYPE_digit, \"xy\"; p = '(', ?p, ')';");
    const char* text = "(()) 12 xy!";
    const char* cursor = text;
    match_state state{cursor, text + std::strlen(text), nullptr};
    EXPECT_TRUE(match_definition(grammar, state, grammar));
    EXPECT_EQ(cursor, text + 10);
}

TEST_F(direct_match, a_sub_definition_is_not_tried_on_the_zero_byte) {
    grammar.make("s = x; t = nothing;");
    const std::string text("\0a", 2);
    const char* cursor = text.c_str();
    match_state state{cursor, text.c_str() + text.size(), &target};
    std::string output =
        testing::capture_stdout([&] { EXPECT_FALSE(match_subdefinition(grammar, state, *grammar.find("t"))); });
    EXPECT_EQ(output, "");  // the not-found report would show that it was tried
    EXPECT_EQ(target.child_count(), 0u);
}

TEST_F(direct_match, classes_and_codes_take_bytes_above_0x7f_and_never_the_zero_byte) {
    const char* text = "\xC3,";
    const char* cursor = text;
    match_state state{cursor, text + 2, &target};
    EXPECT_TRUE(match_class(state, 9, "CTYPE_utf8"));
    EXPECT_EQ(target.last_child()->character(), -61);  // held as a signed char
    EXPECT_FALSE(match_class(state, 9, "CTYPE_utf8"));
    EXPECT_TRUE(match_code(state, ',', "ASCII_comma"));
    EXPECT_EQ(target.last_child()->character(), ',');
    EXPECT_FALSE(match_code(state, 0, "ASCII_zero"));  // the terminating zero is never taken
    EXPECT_FALSE(match_class(state, 6, "CTYPE_space"));
    EXPECT_EQ(cursor, text + 2);
    EXPECT_EQ(built(), "target{\n  CTYPE_utf8 = '\xC3'\n  ASCII_comma = ','\n}\n");
}

TEST_F(direct_match, null_and_unknown_elements_are_reported) {
    definition rule("s");
    rule.append(element(0, 'a'));
    rule.append(element());
    rule.append(element(0, 'b'));
    const char* cursor = "ab";
    std::string output = testing::capture_stdout([&] { EXPECT_FALSE(match(rule, cursor)); });
    EXPECT_EQ(output, "[report in qen_book_compare] 125 compare1\n");

    // No operation makes an element of another kind; write one over the kind
    // byte, which leads the element, and put it back before it is destroyed.
    element odd(0, 'a');
    unsigned char& kind_byte = reinterpret_cast<unsigned char*>(&odd)[0];
    kind_byte = 7;
    cursor = "a";
    match_state state{cursor, cursor + 1, &target};
    output = testing::capture_stdout([&] { EXPECT_FALSE(compare1(grammar, state, odd)); });
    kind_byte = static_cast<unsigned char>(element_kind::character);
    EXPECT_EQ(output, "[report in qen_book_compare] 192 compare1\n");
}

}  // namespace
}  // namespace qen
