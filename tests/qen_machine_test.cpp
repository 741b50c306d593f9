// The matching machine held against the reference operations: the same trees
// (names, bytes and spans), reports, failures and work on random grammars and
// texts, on every golden case and on budgets that run out; the program kept
// on the book and what makes it stale; packed trees through the node API.
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "parse_observation.h"
#include "qen/book.h"
#include "qen_reference_parse.h"
#include "qen_report.h"
#include "qen_report_kinds.h"
#include "test_support.h"

namespace qen {
namespace {

using namespace observation;

// The machine and the reference on one grammar and text; a failure names
// what differs.
void expect_same(const book& grammar, const std::string& text, const parse_options& options, const std::string& what) {
    const observed machine = observe(machine_parse, grammar, text, options);
    const observed reference = observe(detail::reference_parse, grammar, text, options);
    EXPECT_EQ(machine.tree, reference.tree) << what;
    EXPECT_EQ(machine.reports, reference.reports) << what;
    EXPECT_EQ(machine.error, reference.error) << what;
    EXPECT_EQ(machine.work, reference.work) << what;
}

book make_book(const std::string& grammar_text) {
    book grammar;
    report_list ignored;
    grammar.make(grammar_text, ignored);
    return grammar;
}

// ---------------------------------------------------------------------------
// Random grammars and texts
// ---------------------------------------------------------------------------

struct random_case {
    std::string grammar;
    std::string text;
    parse_options options;
};

// A random grammar as it is drawn, before it becomes definition text.
struct drawn_element {
    int atom;  // an index into atoms, or -1 - k for definition dk
    const char* marks;
};
struct drawn_definition {
    int name;
    bool solid;
    const char* separator;
    std::vector<drawn_element> elements;
};

// Literals (strings of every length up to a few bytes, the empty one and
// zero bytes included), classes, named characters and unknown names, each
// with a text it matches.
struct atom {
    const char* written;
    const char* matches;
};
const atom atoms[] = {
    {"'a'", "a"},       {"'b'", "b"},         {"' '", " "},         {"'('", "("},
    {"')'", ")"},       {"\"ab\"", "ab"},     {"\"\"", ""},         {"\"a b\"", "a b"},
    {"'\\0'", ""},      {"CTYPE_digit", "1"}, {"CTYPE_alpha", "x"}, {"CTYPE_space", "\t"},
    {"CTYPE_nope", ""}, {"ASCII_a", "a"},     {"ASCII_space", " "}, {"ASCII_nope", ""},
    {"zz", ""},         {"'\\xE9'", "\xE9"},  {"\"((\"", "(("},
};
constexpr int atom_count = static_cast<int>(sizeof atoms / sizeof atoms[0]);

class case_maker {
public:
    explicit case_maker(std::uint32_t seed) : random_(seed) {}

    // Definitions d0 (the main one) to dN over atoms and each other, with
    // random marks, separators and solid flags; some names twice, so the
    // first one counts. The text is drawn from the grammar half the time,
    // else from the bytes it names, zero bytes and blanks included.
    random_case make() {
        std::vector<drawn_definition> definitions(1 + pick(6));
        const int count = static_cast<int>(definitions.size());
        for (int d = 0; d < count; ++d) {
            drawn_definition& made = definitions[d];
            made.name = d > 1 && pick(8) == 0 ? d - 1 : d;
            made.solid = pick(3) == 0;
            made.separator = pick(3) == 0 ? " | " : pick(2) == 0 ? ", " : " : ";
            static const char* const marks[] = {"", "", "?", "*", "?*"};
            for (int e = pick(5); e > 0; --e)
                made.elements.push_back({pick(3) == 0 ? -1 - pick(count) : pick(atom_count), marks[pick(5)]});
        }
        random_case made;
        for (const drawn_definition& d : definitions) made.grammar += written(d);
        if (pick(2) == 0) {
            sentence(definitions, 0, 0, made.text);
            if (pick(3) == 0 && !made.text.empty()) made.text[pick(static_cast<int>(made.text.size()))] = ')';
        } else {
            static const char bytes[] = "aab()  1\tx\n\xE9";
            for (int length = pick(16); length > 0; --length)
                made.text += pick(20) == 0 ? '\0' : bytes[pick(static_cast<int>(sizeof bytes) - 1)];
        }
        made.options.strict = pick(3) == 0;
        made.options.single = pick(4) == 0;
        if (pick(4) == 0) made.options.white_space = byte_set::of(" ");
        if (pick(5) == 0) made.options.max_depth = pick(4);
        return made;
    }

private:
    int pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }

    static std::string written(const drawn_definition& d) {
        std::string text = std::string(d.solid ? "solid " : "") + "d" + std::to_string(d.name) + " = ";
        for (std::size_t e = 0; e < d.elements.size(); ++e) {
            if (e != 0) text += d.separator;
            text += d.elements[e].marks;
            const int what = d.elements[e].atom;
            text += what >= 0 ? std::string(atoms[what].written) : "d" + std::to_string(-1 - what);
        }
        return text + ";\n";
    }

    // A text the definition would match, more or less: a choice takes one
    // element, a sequence each (marked ones none to a few times), with
    // blanks between them now and then.
    void sentence(const std::vector<drawn_definition>& definitions, int index, int depth, std::string& text) {
        const drawn_definition& d = definitions[index];
        if (depth > 6 || d.elements.empty()) return;
        const bool choice = std::string(d.separator) == " | ";
        const std::size_t from = choice ? pick(static_cast<int>(d.elements.size())) : 0;
        const std::size_t to = choice ? from + 1 : d.elements.size();
        for (std::size_t e = from; e < to; ++e) {
            const std::string marks = d.elements[e].marks;
            int times = 1;
            if (marks.find('?') != std::string::npos) times = pick(2);
            if (marks.find('*') != std::string::npos) times += pick(3);
            for (; times > 0; --times) {
                if (pick(4) == 0) text += pick(2) == 0 ? " " : "\n ";
                const int what = d.elements[e].atom;
                if (what >= 0) {
                    text += atoms[what].matches;
                } else {
                    sentence(definitions, std::min(-1 - what, static_cast<int>(definitions.size()) - 1), depth + 1,
                             text);
                }
            }
        }
    }

    std::mt19937 random_;
};

TEST(machine, gives_what_the_reference_gives_on_random_grammars_and_texts) {
    case_maker maker(20250101);
    for (int i = 0; i < 6000; ++i) {
        const random_case c = maker.make();
        const book grammar = make_book(c.grammar);
        expect_same(grammar, c.text, c.options, c.grammar + "text: " + c.text);
        if (HasFailure()) return;
    }
}

// Rows a random grammar reaches only by luck, each written out.
TEST(machine, gives_what_the_reference_gives_on_the_rare_paths) {
    struct row {
        const char* what;
        std::string grammar;
        std::string text;
    };
    const row rows[] = {
        {"a failed element gives back its white space, also in a non-solid definition called from a solid one "
         "whose omittable first element fails after white space",
         "solid s = 'a', t, 'b'; t = ?'x', 'y';", "a b"},
        {"the same with the omittable element matching further on", "solid s = 'a', t, ' ', 'b'; t = ?'x', ?'y';",
         "a  b"},
        {"a literal_starts definition skipped at a blank", "s = 'a', *t; t = 'b' | 'c';", "a b c d"},
        {"left recursion through two definitions, then a match", "s = a; a = b | 'y'; b = a, 'x';", "yx"},
        {"an empty repetition in a choice and the loop report", "s = *\"\" | 'a';", "a"},
        {"an empty repetition after white space gives back the end of the match before it",
         "m = s | ';'; s = 'x', *t; solid t = ?'a';", "xa ;"},
        {"a not-found name in every piece", "s = ?nothing, 'a';", "a a a"},
        {"a null element", "s = 'a', , 'b';", "ab"},
        {"the main definition is not found by its name", "s = 'a', ?s;", "aa"},
        {"a string literal longer than a short leaf holds", "s = \"" + std::string(300, 'q') + "\", 'x';",
         std::string(300, 'q') + "x"},
        {"a zero byte inside the text", "s = 'a' | '\\0';", std::string("a\0a", 3)},
        {"white space only, sequence", "s = 'a', 'b';", " \n "},
        {"white space only, choice", "s = 'a' | 'b';", " \n "},
    };
    for (const row& r : rows) {
        const book grammar = make_book(r.grammar);
        for (bool strict : {false, true}) {
            for (bool single : {false, true}) {
                parse_options options;
                options.strict = strict;
                options.single = single;
                expect_same(grammar, r.text, options, r.what);
            }
        }
    }
}

// Every grammar and text of the golden cases and examples, and the format's
// self-description, under each option that changes the matching. The
// reference nests on the call stack, so the nesting limit is lowered to what
// the stack holds (no case but the deep-nesting one comes near it).
TEST(machine, gives_what_the_reference_gives_on_every_golden_case) {
    std::vector<std::pair<std::string, std::string>> cases;  // grammar file, text file
    for (const char* folder : {"tests/golden", "examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(QEN_SOURCE_DIR) + "/" + folder)) {
            const std::string command = load_file((entry.path() / "command").c_str());
            std::vector<std::string> words;
            for (std::size_t at = 0; at < command.size();) {
                const std::size_t line_end = std::min(command.find('\n', at), command.size());
                if (line_end > at) words.push_back(command.substr(at, line_end - at));
                at = line_end + 1;
            }
            if (words.size() >= 3 && words[0] == "print_qen")
                cases.emplace_back((entry.path() / words[1]).string(), (entry.path() / words[2]).string());
            if (std::filesystem::exists(entry.path() / "qenfmt.def.txt"))
                cases.emplace_back((entry.path() / "qenfmt.def.txt").string(),
                                   (entry.path() / "qenfmt.def.txt").string());
        }
    }
    const std::string shipped = std::string(QEN_SOURCE_DIR) + "/data/";
    cases.emplace_back(shipped + "qenfmt.def.txt", shipped + "qenfmt.def.txt");
    cases.emplace_back(shipped + "qenfmt.def.txt", shipped + "json.def.txt");
    ASSERT_GT(cases.size(), 20u);
    for (const auto& [grammar_file, text_file] : cases) {
        const book grammar = make_book(load_file(grammar_file.c_str()));
        const std::string text = load_file(text_file.c_str());
        for (int variant = 0; variant < 3; ++variant) {
            parse_options options;
            options.strict = variant == 1;
            options.single = variant == 2;
            options.max_depth = 2000;
            expect_same(grammar, text, options, grammar_file + " on " + text_file);
        }
    }
}

TEST(machine, gives_what_the_reference_gives_on_json) {
    const book json = make_book(testing::source_file("data/json.def.txt"));
    const char* const texts[] = {
        "{\"a\": [1, -2.5e+3, true, null, \"x\\u0041y\"], \"b\": {}}",
        "[0, 01]",
        "{\"a\" 1}",
        "[1, 2",
        "[\"\\uZZZZ\"]",
        "{\"k\": \"caf\xC3\xA9\"} {\"second\": 2}",
        "",
        "   ",
        "[[[[[[[[[[]]]]]]]]]]",
    };
    for (const char* text : texts) {
        for (int variant = 0; variant < 3; ++variant) {
            parse_options options;
            options.strict = variant == 1;
            options.single = variant == 2;
            options.white_space = byte_set::json_white_space();
            expect_same(json, text, options, text);
        }
    }
    // The public conformance cases, when the suite is at hand; some nest
    // deeper than the reference's recursion may go on this stack.
    const char* suite = std::getenv("QEN_JSON_TEST_SUITE");
    if (suite == nullptr || !std::filesystem::is_directory(suite)) return;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        parse_options options;
        options.strict = options.single = true;
        options.max_depth = 2000;
        expect_same(json, load_file(entry.path().c_str()), options, entry.path().string());
    }
}

// ---------------------------------------------------------------------------
// Faults a comparison must reach
// ---------------------------------------------------------------------------

// The first node of that name in the walk (lines "depth name byte [begin,end)"),
// as "name byte [begin,end)".
std::string walk_line(const std::string& walk, const std::string& name) {
    for (std::size_t at = 0; at < walk.size();) {
        const std::size_t end = std::min(walk.find('\n', at), walk.size());
        const std::string line = walk.substr(at, end - at);
        const std::size_t space = line.find(' ');
        const bool is_walk_line = space != std::string::npos && space > 0 &&
                                  line.find_first_not_of("0123456789") == space && line.back() == ')';
        if (is_walk_line && line.compare(space + 1, name.size() + 1, name + " ") == 0) return line.substr(space + 1);
        at = end + 1;
    }
    return "(no node " + name + ")";
}

// Leaving a sub definition gives the outer frame back its left-recursion
// mark: without it, `a` looks left-recursive at every later byte (the
// report thousands of times and the work budget spent) instead of twice.
TEST(machine_reaches, the_left_recursion_mark_of_the_outer_frame) {
    const book grammar = make_book("m = a; a = x | a; x = 'a', a;");
    expect_same(grammar, "ab", {}, "left recursion");
    const observed seen = observe(machine_parse, grammar, "ab", {});
    std::size_t reports = 0;
    for (std::size_t at = seen.reports.find("entered again"); at != std::string::npos;
         at = seen.reports.find("entered again", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << seen.reports;
    EXPECT_NE(seen.error.find("expected a; found 'b'"), std::string::npos) << seen.error;
}

// A definition that matched no element spans the empty text where it was
// tried: after the white space its caller skipped, not before it.
TEST(machine_reaches, the_span_of_an_empty_definition_after_white_space) {
    const book grammar = make_book("solid m = 'a', i; i = e, 'b'; e = ?'x';");
    expect_same(grammar, "a b", {}, "empty span");
    const observed seen = observe(machine_parse, grammar, "a b", {});
    EXPECT_EQ(walk_line(seen.tree, "e"), "e 0 [2,2)");
    EXPECT_EQ(walk_line(seen.tree, "i"), "i 0 [2,3)");
}

// Records are packed into 64 KiB chunks: texts of every length around the
// end of the first chunk, with two record sizes mixed, start a record at
// each of the last words of a chunk, so that some straddle it.
TEST(machine_reaches, records_across_the_end_of_a_chunk) {
    const book grammar = make_book("m = *e; e = 'a' | s; s = 'b';");
    for (int b_count = 0; b_count < 8; ++b_count) {
        for (int a_count = 3262; a_count < 3282; ++a_count) {
            const std::string text = std::string(b_count, 'b') + std::string(a_count, 'a');
            expect_same(grammar, text, {}, std::to_string(b_count) + " b, " + std::to_string(a_count) + " a");
            if (HasFailure()) return;
        }
    }
}

// A definition whose subtree needs more words than a record's extent field
// holds keeps its extent on a side list. Here one is made inside an
// alternative that then fails, and one of a larger extent at the same place
// by the one that matches: the rollback must take the first one's entry off
// the list, or the tree reads the smaller extent.
TEST(machine_reaches, long_extents_made_and_rolled_back) {
    const book grammar =
        make_book("m = x | y; x = pairs, 'z'; y = big, 'w'; pairs = *two; two = \"aa\"; big = *e; e = 'a';");
    const std::string text = std::string(40000, 'a') + "w";
    expect_same(grammar, text, {}, "long extents");
    const parse_result result = grammar.parse(text, parse_options{});
    ASSERT_TRUE(result.ok());
    const observed seen = observe(machine_parse, grammar, text, {});
    EXPECT_EQ(walk_line(seen.tree, "big"), "big 0 [0,40000)");
    EXPECT_EQ(walk_line(seen.tree, "y"), "y 0 [0,40001)");
}

// What a failure tells, on both engines: each expected item once, and the
// byte found written so that it can be read whatever it is.
TEST(machine_reaches, the_failure_as_a_user_reads_it) {
    report_list ignored;
    parse_options quietly;
    quietly.sink = &ignored;
    // A choice whose alternatives all fail at the byte (passed over at once)
    // and a sequence tried one element at a time.
    for (const char* twice : {"m = 'a' | 'a';", "m = ?'a', 'a';"}) {
        const book grammar = make_book(twice);
        expect_same(grammar, "b", {}, twice);
        const parse_result result = grammar.parse("b", quietly);
        EXPECT_EQ(result.error.expected, std::vector<std::string>{"'a'"}) << twice;
    }

    struct row {
        char byte;
        const char* shown;
    };
    const row rows[] = {
        {'\x1F', "byte 0x1F"}, {' ', "' '"}, {'~', "'~'"}, {'\x7F', "byte 0x7F"}, {'\x80', "byte 0x80"},
    };
    const book one = make_book("solid m = 'a';");
    report_list quiet;
    parse_options options;
    options.sink = &quiet;
    for (const row& r : rows) {
        const std::string text(1, r.byte);
        expect_same(one, text, {}, r.shown);
        const parse_result failed = one.parse(text, options);
        EXPECT_EQ(failed.error.found, static_cast<unsigned char>(r.byte));
        EXPECT_NE(failed.error.message.find(std::string("found ") + r.shown), std::string::npos)
            << failed.error.message;
    }
}

// A report made after another but earlier in the text gets its own line
// and column, not ones counted on from the later place.
TEST(machine_reaches, the_place_of_a_report_earlier_than_the_one_before) {
    const book grammar = make_book("m = x | y; x = 'a', 'b', missing; y = missing;");
    const std::string text = "a\nbc";
    expect_same(grammar, text, {}, "report places");
    report_list sink;
    parse_options options;
    options.sink = &sink;
    grammar.parse(text, options);
    ASSERT_GE(sink.reports.size(), 2u);
    EXPECT_EQ(sink.reports[0].where.offset, 3u);
    EXPECT_EQ(sink.reports[0].where.line, 2u);
    EXPECT_EQ(sink.reports[0].where.column, 2u);
    EXPECT_EQ(sink.reports[1].where.offset, 0u);
    EXPECT_EQ(sink.reports[1].where.line, 1u);
    EXPECT_EQ(sink.reports[1].where.column, 1u);
}

// The reports of a parse print at most the bound: one that fills what is
// left exactly still goes through, one byte more and the note that further
// reports are left out comes in its place.
TEST(machine_reaches, a_report_that_exactly_fills_the_bound) {
    const detail::report_form& site = detail::form_of(report_kind::parse_loop);
    const std::size_t place_line =
        detail::format("[report in %s] %d %s\n", site.source, site.line, site.operation).size();
    for (std::size_t over : {0u, 1u}) {
        report_list sink;
        {
            detail::report_route route(sink, "");
            detail::report_parse_loop(std::string(min_report_bytes - place_line + over, 'x'), nullptr);
        }
        ASSERT_EQ(sink.reports.size(), 1u);
        if (over == 0) {
            EXPECT_EQ(printed_form(sink.reports[0]).size(), min_report_bytes);
        } else {
            EXPECT_EQ(sink.reports[0].message.rfind("further reports are left out", 0), 0u);
        }
    }
}

// ---------------------------------------------------------------------------
// Budgets
// ---------------------------------------------------------------------------

// c<k> = p<k> | q<k> with p<k> = c<k-1>, 'y' and q<k> = c<k-1>, 'z': the
// work doubles with each level, so the budget runs out in the middle of the
// alternatives, where every later step still counts.
std::string doubling_grammar(int depth) {
    std::string text = "m = c" + std::to_string(depth) + ", ?*w; w = 'w' | ?nothing; c1 = 'x';\n";
    for (int k = 2; k <= depth; ++k) {
        const std::string level = std::to_string(k), below = std::to_string(k - 1);
        text += "c" + level + " = p" + level + " | q" + level + "; p" + level + " = c" + below + ", 'y'; q" + level +
                " = c" + below + ", 'z';\n";
    }
    return text;
}

TEST(machine, gives_what_the_reference_gives_when_the_work_budget_runs_out) {
    const book grammar = make_book(doubling_grammar(20));
    const std::string text = "x" + std::string(19, 'z') + "ww" + std::string(2000, ' ');
    parse_options options;
    options.work_per_byte = 1'000'000;
    const parse_result enough = grammar.parse(text, options);
    ASSERT_TRUE(enough.ok());
    std::mt19937 random(7);
    for (int i = 0; i < 6; ++i) {
        const std::uint64_t short_by = 1 + random() % (enough.work / 2);
        options.work_per_byte = (enough.work - short_by) / text.size();
        ASSERT_GT(options.work_per_byte * text.size(), min_work_budget);
        expect_same(grammar, text, options, "short by " + std::to_string(short_by));
    }
}

// The budget is at least min_work_budget, so a text a little longer than
// that with one step of work per byte gives a budget of its length: pieces
// of "   z" then spend it in a choice of 26 one-byte alternatives, the first
// 25 passed over at once. Blanks added at the end move the point where it
// runs out one step at a time over a whole piece, through that fast path.
TEST(machine, gives_what_the_reference_gives_at_every_budget_through_a_choice) {
    std::string grammar_text = "m = c; c = 'a'";
    for (char letter = 'b'; letter <= 'z'; ++letter) grammar_text += std::string(" | '") + letter + "'";
    const book grammar = make_book(grammar_text + ";");
    std::string text;
    while (text.size() < min_work_budget) text += "   z";
    parse_options options;
    options.work_per_byte = 1;
    const parse_result enough = grammar.parse(text, parse_options{});
    ASSERT_TRUE(enough.ok());
    const std::uint64_t work_per_piece = enough.work / (text.size() / 4);
    ASSERT_GT(enough.work, text.size());
    for (std::uint64_t blanks = 0; blanks <= work_per_piece + 1; ++blanks) {
        const std::string padded = text + std::string(blanks, ' ');
        expect_same(grammar, padded, options, std::to_string(blanks) + " blanks at the end");
        if (HasFailure()) return;
    }
}

TEST(machine, gives_what_the_reference_gives_when_the_node_budget_runs_out) {
    // Empty string literals build nodes without reading text: eight-fold
    // fan-out over six levels, once per 'x'.
    std::string grammar_text = "m = a1, 'x' | 'y';\n";
    for (int level = 1; level <= 6; ++level) {
        const std::string below = level < 6 ? "a" + std::to_string(level + 1) : "\"\"";
        grammar_text += "a" + std::to_string(level) + " = " + below;
        for (int copy = 1; copy < 8; ++copy) grammar_text += ", " + below;
        grammar_text += ";\n";
    }
    const book grammar = make_book(grammar_text);
    for (std::uint64_t nodes_per_byte : {1u, 300u, 330u}) {
        parse_options options;
        options.nodes_per_byte = nodes_per_byte;
        expect_same(grammar, std::string(4000, 'x') + "y", options, std::to_string(nodes_per_byte) + " per byte");
    }
}

// ---------------------------------------------------------------------------
// The program kept on the book
// ---------------------------------------------------------------------------

// The reports, then each piece's tree on a line of its own.
std::string printed_parse(const book& grammar, const std::string& text) {
    report_list sink;
    parse_options options;
    options.sink = &sink;
    parse_result result = grammar.parse(text, options);
    std::string out;
    for (const report& item : sink.reports) out += printed_form(item);
    if (result.tree == nullptr) return out + "(no tree)";
    for (const node& piece : result.tree->children()) out += testing::tree_of(piece) + "\n";
    return out;
}

// Each change between two parses counts: a definition changed in place, its
// name, its solid flag, a new one in front, the main definition replaced.
TEST(machine_program, follows_every_change_to_the_book_between_parses) {
    book grammar = make_book("s = x, 'b'; x = 'a';");
    EXPECT_EQ(printed_parse(grammar, "ab"), "s{\n  x = 'a'\n  <CHARACTER> = 'b'\n}\n\n");

    const char* replacement = "x = 'c';";
    grammar.subdefinitions().front().reset(replacement);
    EXPECT_EQ(printed_parse(grammar, "cb"), "s{\n  x = 'c'\n  <CHARACTER> = 'b'\n}\n\n");

    grammar.subdefinitions().front().set_name("y");
    EXPECT_EQ(printed_parse(grammar, "cb").rfind("[report in qen_book_compare] 185 compare1\n", 0), 0u);

    grammar.subdefinitions().front().set_name("x");
    grammar.set_solid();
    EXPECT_EQ(printed_parse(grammar, "c b"), printed_parse(make_book("solid s = x, 'b'; x = 'c';"), "c b"));

    const char* in_front = "x = 'd';";
    grammar.subdefinitions().emplace_front();
    grammar.subdefinitions().front().reset(in_front);
    EXPECT_EQ(printed_parse(grammar, "db"), "s{\n  x = 'd'\n  <CHARACTER> = 'b'\n}\n\n");

    grammar.set_main_definition(definition());
    const char* main_text = "t = x;";
    grammar.reset(main_text);
    EXPECT_EQ(printed_parse(grammar, "d"), "t{\n  x = 'd'\n}\n\n");
}

// A definition destroyed and another made in its place (often at the same
// address) is a change too.
TEST(machine_program, a_definition_made_again_in_the_same_place_is_a_change) {
    book grammar = make_book("s = x; x = 'a';");
    for (char byte = 'b'; byte <= 'f'; ++byte) {
        grammar.subdefinitions().pop_back();
        const std::string text = std::string("x = '") + byte + "';";
        const char* cursor = text.c_str();
        grammar.subdefinitions().emplace_back();
        grammar.subdefinitions().back().reset(cursor);
        EXPECT_EQ(printed_parse(grammar, std::string(1, byte)), std::string("s{\n  x = '") + byte + "'\n}\n\n");
    }
}

TEST(machine_program, a_moved_book_parses_as_before_and_the_moved_from_one_as_the_empty_book) {
    book grammar = make_book("s = x, 'b'; x = 'a';");
    const std::string before = printed_parse(grammar, "ab");
    book moved(std::move(grammar));
    EXPECT_EQ(printed_parse(moved, "ab"), before);
    EXPECT_EQ(printed_parse(grammar, ""), printed_parse(book(), ""));
    grammar = std::move(moved);
    EXPECT_EQ(printed_parse(grammar, "ab"), before);
}

// Several threads parse with one const book at once, the first parse of
// each racing for the program; every tree comes out as on one thread.
TEST(machine_program, threads_share_one_book) {
    const book json = make_book(testing::source_file("data/json.def.txt"));
    const std::string text = "{\"a\": [1, 2, {\"b\": null}], \"c\": \"d\"}";
    const std::string expected = printed_parse(make_book(testing::source_file("data/json.def.txt")), text);
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::string& result : results)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) result = printed_parse(json, text);
        });
    for (std::thread& thread : threads) thread.join();
    for (const std::string& result : results) EXPECT_EQ(result, expected);
}

// A choice naming 100,000 definitions: the names are looked up through the
// program's index, not by walking the list once per name (the fault: 45 s
// for a 10-byte text).
TEST(machine_program, a_choice_of_a_hundred_thousand_definitions_parses_quickly) {
    constexpr int count = 100'000;
    std::string grammar_text = "main = d0";
    for (int i = 1; i < count; ++i) grammar_text += " | d" + std::to_string(i);
    grammar_text += ";\n";
    for (int i = 0; i < count; ++i) grammar_text += "d" + std::to_string(i) + " = \"w" + std::to_string(i) + ";\";\n";
    const book grammar = make_book(grammar_text);
    const std::string text = "w99999; w7;";  // the last one, and an early one
    std::string printed;
    for (int round = 0; round < 2; ++round) printed = printed_parse(grammar, text);
    EXPECT_EQ(printed, "main{\n  d99999 = ' '\n}\n\nmain{\n  d7 = ' '\n}\n\n");
}

// ---------------------------------------------------------------------------
// Nesting bounded by memory, not by the call stack
// ---------------------------------------------------------------------------

// Runs the action on a thread with a 256 KiB stack (std::thread cannot set
// the size of its stack).
template <typename Action>
void on_small_stack(Action& action) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto body = [](void* argument) -> void* {
        (*static_cast<Action*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &action), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// The node below `from` that leads down: the first child with children of
// its own, else the first child; the walk unpacks one level at a time.
const node* step_down(const node& from) {
    for (const node& child : from.children())
        if (child.first_child() != nullptr) return &child;
    return from.first_child();
}

// Each level of brackets is value, array and elements: "[1]" puts its digit
// at depth 8 (root, json, value, array, elements, value, number, integer).
TEST(machine_depth, json_nested_a_hundred_thousand_levels_parses_whole_on_a_small_stack) {
    const book json = make_book(testing::source_file("data/json.def.txt"));
    constexpr int levels = 100'000;
    const std::string text = std::string(levels, '[') + "1" + std::string(levels, ']');
    auto parse_and_walk = [&] {
        report_list sink;
        parse_options options;
        options.sink = &sink;
        parse_result result = json.parse(text, options);
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(sink.reports.empty());
        std::string collected;
        result.tree->collect_text(collected);
        EXPECT_EQ(collected, text);
        const node* bottom = result.tree.get();
        int depth = 0;
        while (const node* below = step_down(*bottom)) {
            bottom = below;
            ++depth;
        }
        EXPECT_EQ(depth, 3 * levels + 5);
        EXPECT_EQ(bottom->depth(), depth);
        EXPECT_EQ(bottom->character(), '1');
        EXPECT_EQ(bottom->span_begin(), static_cast<std::size_t>(levels));
        result.tree.reset();
    };
    on_small_stack(parse_and_walk);
}

// At the limit and one over it, on the small stack, for the default limit
// and a low one set in the options: the attempt one level too deep is
// refused with the report, and only that attempt.
TEST(machine_depth, the_nesting_limit_holds_on_a_small_stack) {
    const book grammar = make_book("doc = list; list = '(', ?*list, ')';");
    for (const int limit : {2000, max_nesting_depth}) {
        auto parse_at = [&](int levels) {
            const std::string text = std::string(levels, '(') + std::string(levels, ')');
            parse_options options;
            options.max_depth = limit;
            report_list sink;
            options.sink = &sink;
            std::unique_ptr<node> tree;
            auto run = [&] { tree = grammar.parse(text, options).tree; };
            on_small_stack(run);
            std::string reports;
            for (const report& item : sink.reports) reports += printed_form(item);
            return std::make_pair(tree != nullptr, reports);
        };
        const std::string refused =
            "[report in qen_book_compare] 221 match_subdefinition\n"
            "definition [list] nests deeper than " +
            std::to_string(limit) + " levels.\n";
        EXPECT_EQ(parse_at(limit - 1), std::make_pair(true, std::string())) << limit;
        EXPECT_EQ(parse_at(limit), std::make_pair(true, refused)) << limit;  // the refused attempt stood on a ')'
        const auto over = parse_at(limit + 1);
        EXPECT_FALSE(over.first) << limit;
        EXPECT_EQ(over.second.rfind(refused, 0), 0u) << limit;
    }
}

// ---------------------------------------------------------------------------
// Packed trees through the node API
// ---------------------------------------------------------------------------

const char* const list_grammar = "doc = item, *more; more = ',', item; item = CTYPE_alpha, ?*CTYPE_alpha;";

TEST(packed_tree, reads_like_a_tree_of_nodes) {
    const book grammar = make_book(list_grammar);
    const std::string text = "ab, c";
    std::unique_ptr<node> tree = grammar.parse(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->child_count(), 1u);
    const node& doc = *tree->first_child();
    EXPECT_EQ(doc.parent(), tree.get());
    EXPECT_EQ(doc.depth(), 1);
    EXPECT_EQ(doc.matched_text(text), "ab, c");
    const node* more = doc.find_child("more");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->matched_text(text), ", c");
    EXPECT_EQ(more->first_child()->character(), ',');
    EXPECT_EQ(more->last_child()->matched_text(text), "c");
    EXPECT_EQ(more->last_child()->depth(), 3);
    node_cursor cursor(doc);
    EXPECT_TRUE(cursor.current().is_named("item"));
    EXPECT_TRUE(cursor.next());
    EXPECT_EQ(&cursor.current(), more);
    EXPECT_FALSE(cursor.next());
    std::string collected;
    tree->collect_text(collected);
    EXPECT_EQ(collected, "ab,c");
}

// Changing a parsed tree: a node added under a packed node, children cut
// off, a child taken out and kept past its tree.
TEST(packed_tree, takes_changes_like_any_tree) {
    const book grammar = make_book(list_grammar);
    std::unique_ptr<node> tree = grammar.parse("ab, c, de");
    ASSERT_NE(tree, nullptr);
    node* doc = tree->first_child();
    doc->add_child(new node("added", 'z'));
    EXPECT_EQ(doc->child_count(), 4u);
    EXPECT_STREQ(doc->last_child()->name(), "added");

    node* second_more = doc->first_child()->next_sibling()->next_sibling();
    ASSERT_TRUE(second_more->is_named("more"));
    second_more->destroy_children_after(second_more->first_child());  // keeps the ','
    EXPECT_EQ(testing::tree_of(*second_more), "more = ','");

    std::unique_ptr<node> taken(tree->take_only_child());
    ASSERT_EQ(taken.get(), doc);
    tree.reset();
    std::string collected;
    taken->collect_text(collected);
    EXPECT_EQ(collected, "ab,c,z");
}

// A subtree taken out while still packed keeps the records it reads alive
// after the rest of its tree is gone.
TEST(packed_tree, a_packed_subtree_outlives_its_root) {
    const book grammar = make_book(list_grammar);
    std::unique_ptr<node> tree = grammar.parse("ab, c");
    ASSERT_NE(tree, nullptr);
    const std::string print = testing::tree_of(*tree->first_child());
    std::unique_ptr<node> taken(tree->take_only_child());
    tree.reset();
    EXPECT_EQ(testing::tree_of(*taken), print);
    EXPECT_EQ(walk_of(*taken).substr(0, 13), "0 doc 0 [0,5)");
}

TEST(packed_tree, destroying_a_tree_partly_unpacked_frees_everything) {
    const book json = make_book(testing::source_file("data/json.def.txt"));
    std::unique_ptr<node> tree = json.parse("{\"a\": [1, 2, [3, [4]]], \"b\": {\"c\": true}}");
    ASSERT_NE(tree, nullptr);
    const node* deep = tree.get();
    while (deep->last_child() != nullptr) deep = deep->last_child();  // unpacks one path only
    EXPECT_EQ(deep->character(), '}');
    tree.reset();  // the sanitizer build finds a leak or a double free here
}

}  // namespace
}  // namespace qen
