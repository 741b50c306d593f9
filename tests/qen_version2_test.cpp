// Version 2 of the definition format: each construct on a table of grammar,
// text and the tree or failure expected (PEG semantics: ordered choice,
// greedy repetition, predicates that consume nothing), the reading faults
// with their line and column, and version 1 texts read as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

// A tree in one line: a definition as name(children), a leaf as the text
// it covers in quotes, after its name unless that is <CHARACTER> or
// <STRING>; the root's pieces apart by blanks.
void compact(const node& at, std::string_view text, std::string& out) {
    const bool leaf = at.name()[0] == '<' || at.character() != 0;
    if (leaf) {
        const std::string_view name = at.name();
        if (name != "<CHARACTER>" && name != "<STRING>") out += name;
        out += "'" + std::string(at.matched_text(text)) + "'";
        return;
    }
    out += at.name();
    out += '(';
    bool first = true;
    for (const node& child : at.children()) {
        if (!first) out += ' ';
        compact(child, text, out);
        first = false;
    }
    out += ')';
}

// The compact tree of a parse, or "fail L:C" with the failure's place.
std::string outcome(const std::string& grammar_text, const std::string& text, parse_options options = {}) {
    book grammar;
    report_list reports;
    EXPECT_TRUE(grammar.make(grammar_text, reports)) << grammar_text;
    report_list parse_reports;
    options.sink = &parse_reports;
    const parse_result result = grammar.parse(text, options);
    if (!result)
        return "fail " + std::to_string(result.error.where.line) + ":" + std::to_string(result.error.where.column);
    std::string out;
    bool first = true;
    for (const node& piece : result.tree->children()) {
        if (!first) out += ' ';
        compact(piece, text, out);
        first = false;
    }
    return out;
}

// A parse that must fail, its reports kept; the failure.
parse_result failed_parse(const std::string& grammar_text, const std::string& text) {
    book grammar;
    report_list reports;
    EXPECT_TRUE(grammar.make(grammar_text, reports)) << grammar_text;
    parse_options options;
    options.sink = &reports;
    parse_result result = grammar.parse(text, options);
    EXPECT_FALSE(result) << grammar_text << "\ntext: " << text;
    return result;
}

struct parse_case {
    const char* grammar;
    const char* text;
    const char* expected;
};

void run_table(const std::vector<parse_case>& cases) {
    for (const parse_case& c : cases)
        EXPECT_EQ(outcome(std::string("%qen 2;\n") + c.grammar, c.text), c.expected)
            << "grammar: " << c.grammar << "\ntext: " << c.text;
}

TEST(Version2Test, CommentsAndEscapes) {
    run_table({
        {"# a comment\nm = 'a', # between entries\n 'b'; # after", "ab", "m('a' 'b')"},
        {"m = \"#\", 'x';", "#x", "m('#' 'x')"},
        {"solid m = '\\r', '\\n';", "\r\n", "m('\r' '\n')"},
        {"solid m = \"\\t\\\\\\'\\\"\";", "\t\\'\"", "m('\t\\'\"')"},
        {"m = '\\x41', \"\\u{e9}\";", "A\xC3\xA9", "m('A' '\xC3\xA9')"},
        {"m = '\\u{20AC}';", "\xE2\x82\xAC", "m('\xE2\x82\xAC')"},
        {"m = \"\\xFF\";", "\xFF", "m('\xFF')"},
    });
}

TEST(Version2Test, CharacterSets) {
    run_table({
        {"solid m = *[a-z0-9_];", "ab_9", "m('a' 'b' '_' '9')"},
        {"solid m = *[a-z0-9_];", "abC", "fail 1:3"},
        {"m = [^\"\\\\];", "x", "m('x')"},
        {"m = [^\"\\\\];", "\"", "fail 1:1"},
        {"m = [^\"\\\\];", "\\", "fail 1:1"},
        {"m = [\\]\\-\\^];", "-", "m('-')"},
        {"m = [\\]\\-\\^];", "^", "m('^')"},
        {"m = [\\]\\-\\^];", "a", "fail 1:1"},
        {"m = [a-];", "-", "m('-')"},
        // a set matches whole UTF-8 characters, by code point
        {"m = [\\u{e0}-\\u{ff}];", "\xC3\xA9", "m('\xC3\xA9')"},
        {"m = [^a];", "\xE2\x82\xAC", "m('\xE2\x82\xAC')"},
        // a byte that starts no well-formed sequence: only a set naming it
        {"m = [^a];", "\xFF", "fail 1:1"},
        {"m = [\\xFF];", "\xFF", "m('\xFF')"},
        {"m = [\\xC3];", "\xC3\xA9", "fail 1:1"},
        {"m = [^a];", "\xC3", "fail 1:1"},
    });
}

// In a strict parse the zero byte is a character like any other.
TEST(Version2Test, ZeroByteIsACharacter) {
    const std::string zero("\0", 1);
    EXPECT_EQ(outcome("%qen 2;\nm = [\\0];", zero), "m('" + zero + "')");
    EXPECT_EQ(outcome("%qen 2;\nm = 'a', .;", "a" + zero), "m('a' '" + zero + "')");
    EXPECT_EQ(outcome("%qen 2;\nm = [a-z];", zero), "fail 1:1");
}

TEST(Version2Test, AnyCharacter) {
    run_table({
        {"solid m = *.;", "a\xC3\xA9z", "m('a' '\xC3\xA9' 'z')"},
        {"solid m = 'a', .;", "a", "fail 1:2"},
        {"m = .;", "\xFF", "m('\xFF')"},
        {"m = ., .;", "\xE2\x82", "m('\xE2' '\x82')"},
    });
}

TEST(Version2Test, CaseInsensitiveStrings) {
    run_table({
        {"m = \"select\"i;", "SeLeCt", "m('SeLeCt')"},
        {"m = \"select\"i;", "selec", "fail 1:1"},
        {"m = \"a-1\"i;", "A-1", "m('A-1')"},
        {"m = \"\\u{e9}\"i;", "\xC3\x89", "fail 1:1"},  // only ASCII letters fold
        {"m = \"x\";", "X", "fail 1:1"},
    });
}

TEST(Version2Test, Predicates) {
    run_table({
        // a keyword is not the start of a longer word
        {"solid m = \"print\", ![a-z];", "print", "m('print')"},
        {"solid m = \"print\", ![a-z];", "printx", "fail 1:6"},
        {"m = &'a', [a-z];", "a", "m('a')"},
        {"m = &'a', [a-z];", "b", "fail 1:1"},
        // a predicate makes no node, even where its element is a definition
        {"m = !k, w; k = 'k'; solid w = *[a-z];", "ab", "m(w('a' 'b'))"},
        {"m = !k, w; k = 'k'; solid w = *[a-z];", "kb", "fail 1:1"},
        {"m = &k, w; k = 'k'; solid w = *[a-z];", "kb", "m(w('k' 'b'))"},
        // the element of a failed '&' or a matched '!' leaves nothing behind
        {"m = !(\"ab\"), [a-z], [a-z];", "ac", "m('a' 'c')"},
        {"m = ?!'a', 'a';", "a", "m('a')"},
        // the /* ... */ comment
        {"solid m = \"/*\", *(!\"*/\", .), \"*/\";", "/* a * b */", "m('/*' ' ' 'a' ' ' '*' ' ' 'b' ' ' '*/')"},
        {"solid m = \"/*\", *(!\"*/\", .), \"*/\";", "/* a", "fail 1:5"},
    });
}

TEST(Version2Test, Groups) {
    run_table({
        {"m = 'a', ?(',', 'b');", "a,b", "m('a' ',' 'b')"},
        {"m = 'a', ?(',', 'b');", "a", "m('a')"},
        {"m = 'a', ?(',', 'b');", "a,", "fail 1:3"},
        {"m = *('a' | 'b'), 'c';", "abbac", "m('a' 'b' 'b' 'a' 'c')"},
        // a group is one element to the marks and to the choice around it
        {"m = ('a', 'b') | ('a', 'c');", "ac", "m('a' 'c')"},
        {"m = x, *(',', x); x = [0-9];", "1, 2,3", "m(x('1') ',' x('2') ',' x('3'))"},
        // nested groups, and a group in a solid definition skips no space
        {"solid m = ('a', ('b' | 'c'));", "ac", "m('a' 'c')"},
        {"solid m = ('a', ('b' | 'c'));", "a c", "fail 1:2"},
        // ordered choice: the first alternative that matches wins
        {"m = (\"a\" | \"ab\"), 'b';", "ab", "m('a' 'b')"},
    });
}

TEST(Version2Test, Tokens) {
    run_table({
        // one leaf of the token's name, holding its span: no node per byte
        {"m = number, *(',', number); token number = ?'-', *[0-9];", "12, -3", "m(number'12' ',' number'-3')"},
        // a token is solid: no white space inside it
        {"m = *word; token word = *[a-z];", "ab cd", "m(word'ab' word'cd')"},
        {"m = w; token w = 'a', 'b';", "a b", "fail 1:2"},
        // tokens within tokens leave nothing of their own
        {"m = t; token t = u, u; token u = [a-z];", "xy", "m(t'xy')"},
        {"m = 'a', ?t; token t = ?'x';", "a", "m('a' t'')"},
        // a definition named token, and a token named token
        {"m = token; token = 'a';", "a", "m(token('a'))"},
        {"m = token; token token = 'a';", "a", "m(token'a')"},
    });
}

// The white-space rule: what it matches is skipped wherever the option's set
// would be (around the elements of definitions that are not solid, and
// around the whole text), makes no node, and skips nothing inside itself.
TEST(Version2Test, WhiteSpaceRule) {
    const std::string comment = "solid comment = \"/*\", ?*(!\"*/\", .), \"*/\";\n";
    const std::string list =
        "%space = ?*([ \\t\\n] | comment);\nlist = item, ?*(',', item);\ntoken item = *[a-z];\n" + comment;
    run_table({
        // comments between elements and around the text, no node for them
        {list.c_str(), "a /* x */, b", "list(item'a' ',' item'b')"},
        {list.c_str(), " /* c */ a\n,b /* end */\n", "list(item'a' ',' item'b')"},
        {list.c_str(), "a /* x , b", "fail 1:3"},
        // the rule stands instead of the option's set: a tab is no white space here
        {"%space = ?*' ';\nm = 'a', 'b';", "a  b", "m('a' 'b')"},
        {"%space = ?*' ';\nm = 'a', 'b';", "a\tb", "fail 1:2"},
        // solid definitions and tokens skip nothing
        {"%space = ?*' ';\nm = x, y;\nsolid x = 'a', 'b';\ny = 'c';", "ab c", "m(x('a' 'b') y('c'))"},
        {"%space = ?*' ';\nm = x, y;\nsolid x = 'a', 'b';\ny = 'c';", "a b c", "fail 1:2"},
        {("%space = ?*(' ' | comment);\nm = *w;\ntoken w = *[a-z];\n" + comment).c_str(), "ab/**/cd x",
         "m(w'ab' w'cd' w'x')"},
        // inside the rule, even in a definition that is not solid, nothing is skipped
        {"%space = ?*c;\nm = 'a', 'b';\nc = '(', *[a-z], ')';", "a(xy)b", "m('a' 'b')"},
        {"%space = ?*c;\nm = 'a', 'b';\nc = '(', *[a-z], ')';", "a( xy)b", "fail 1:2"},
        // the rule may stand anywhere; the main definition is the first other one
        {"m = 'a', 'b';\n%space = ?*'-';", "a--b", "m('a' 'b')"},
    });
}

// A rule of single bytes runs as a byte table, any other as a match: the
// two must skip alike.
TEST(Version2Test, WhiteSpaceRuleAsTableOrMatch) {
    const char* grammar = "m = x, *(',', x);\nx = [a-z], ?[0-9];";
    const std::vector<std::string> rules = {"%space = ?*[ \\t];", "%space = ?*(' ' | '\\t');", "%space = *[\\t ];",
                                            "%space = ?*[ \\t], ?\"\";", "%space = ?*([ \\t] | \"\\t\\t\");"};
    for (const char* text : {"a,b", " a , b ", "a\t,\tb\t", "a 1, b", "a\n,b", "", "a,,b", "a1 ,b 2 ,c"}) {
        const std::string table = outcome("%qen 2;\n" + rules[0] + "\n" + grammar, text);
        for (const std::string& rule : rules)
            EXPECT_EQ(outcome("%qen 2;\n" + rule + "\n" + grammar, text), table) << rule << "\ntext: " << text;
    }
    EXPECT_EQ(outcome("%qen 2;\n" + rules[3] + "\n" + grammar, " a 1 ,\tb "), "m(x('a' '1') ',' x('b'))");
}

// What the rule tried where it failed is no part of the expected list: a
// rule that fails skips nothing, and the parse fails where it stood.
TEST(Version2Test, WhiteSpaceRuleFailuresAreNotExpected) {
    book grammar;
    report_list reports;
    ASSERT_TRUE(
        grammar.make("%qen 2;\n%space = ?*(' ' | comment);\nm = 'a', 'b';\n"
                     "solid comment = \"/*\", ?*(!\"*/\", .), \"*/\";",
                     reports));
    ASSERT_NE(grammar.find("%space"), nullptr);
    EXPECT_EQ(grammar.name(), "m");
    parse_options options;
    options.sink = &reports;
    for (const char* text : {"a /* x", "a /* x */ c"}) {
        const parse_result result = grammar.parse(text, options);
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(result.error.expected, (std::vector<std::string>{"'b'"})) << text;
    }
    EXPECT_EQ(grammar.parse("a /* x */ c", options).error.where.column, 11u);
    EXPECT_EQ(grammar.parse("a /* x", options).error.where.column, 3u);
}

// Each text with the default options and with `other`.
std::vector<std::pair<std::string, parse_options>> cases_in_both_modes(const std::vector<std::string>& texts,
                                                                       const parse_options& other) {
    std::vector<std::pair<std::string, parse_options>> cases;
    for (const std::string& text : texts) {
        cases.emplace_back(text, parse_options{});
        cases.emplace_back(text, other);
    }
    return cases;
}

// A labelled token is matched without the machine's frames where its rules
// allow it; without a label the same token runs in frames. Both must match
// the same texts with the same leaves, and fail on the same texts.
TEST(Version2Test, LabelledTokensMatchAsTokensDo) {
    const std::vector<std::string> bodies = {
        "?'-', ('0' | ([1-9], ?*[0-9])), ?('.', *[0-9]), ?([eE], ?[+\\-], *[0-9])",
        "'\"', ?*[^\"\\\\], ?*(e, ?*[^\"\\\\]), '\"'",
        "\"ab\"i, !'c', ?*(\"\" | 'x')",
        "*(!\"*/\", .)",
        "&[a-z], *(w | '_'), ?(\"::\", *w)",
    };
    const std::string helpers = "solid e = '\\\\', .;\nsolid w = *[a-z];\n";
    const std::vector<std::string> texts = {"0",
                                            "-12.5e+3",
                                            "01",
                                            "1.",
                                            "\"a\\\"b\"",
                                            "\"open",
                                            "AbX",
                                            "abc",
                                            "ab xx",
                                            "x */",
                                            "a_b::cd",
                                            "_a",
                                            "",
                                            "\xC3\xA9",
                                            std::string("ab\0x", 4),
                                            std::string("\"a\0", 3),
                                            "\"ab"};
    parse_options lenient;  // where a zero byte ends the text
    lenient.lenient = true;
    for (const std::string& body : bodies) {
        for (const auto& [text, options] : cases_in_both_modes(texts, lenient)) {
            const std::string framed = outcome("%qen 2;\nm = t;\ntoken t = " + body + ";\n" + helpers, text, options);
            const std::string scanned =
                outcome("%qen 2;\nm = t;\ntoken t \"a t\" = " + body + ";\n" + helpers, text, options);
            if (framed.rfind("fail", 0) == 0) {
                EXPECT_EQ(scanned.rfind("fail", 0), 0u) << body << "\ntext: " << text;
            } else {
                EXPECT_EQ(scanned, framed) << body << "\ntext: " << text;
            }
        }
    }
}

// A label names its definition in the expected list instead of what the
// definition tried inside, at the place the definition began.
TEST(Version2Test, LabelsInTheExpectedList) {
    struct label_case {
        const char* grammar;
        const char* text;
        std::vector<std::string> expected;
        const char* where;
    };
    const std::vector<label_case> cases = {
        {"m = '(', value, ')'; token value \"a value\" = *[0-9] | \"true\";", "(x)", {"a value"}, "1:2"},
        {"m = '(', value, ')'; token value = *[0-9] | \"true\";", "(x)", {"value"}, "1:2"},
        // a failure inside the labelled definition, further on, shows the label where it began
        {"m = op, op; op \"an operator\" = '+', '+';", "+-", {"an operator"}, "1:1"},
        {"m = op, op; op = '+', '+';", "+-", {"'+'"}, "1:2"},
    };
    for (const label_case& c : cases) {
        const parse_result result = failed_parse(std::string("%qen 2;\n") + c.grammar, c.text);
        EXPECT_EQ(result.error.expected, c.expected) << c.grammar;
        EXPECT_EQ(std::to_string(result.error.where.line) + ":" + std::to_string(result.error.where.column), c.where)
            << c.grammar;
    }
}

TEST(Version2Test, MainDefinitionByName) {
    run_table({
        {"list = '(', ?*list, ')';", "(()())", "list('(' list('(' ')') list('(' ')') ')')"},
        {"list = '(', ?*list, ')';", "(()", "fail 1:4"},
    });
}

// A version 2 book parses strictly unless the caller asks for the lenient
// reading: a text that ends inside a sequence fails.
TEST(Version2Test, StrictByDefault) {
    EXPECT_EQ(outcome("%qen 2;\nm = 'a', 'b';", "a"), "fail 1:2");
    parse_options lenient;
    lenient.lenient = true;
    EXPECT_EQ(outcome("%qen 2;\nm = 'a', 'b';", "a", lenient), "m('a')");
    EXPECT_EQ(outcome("m = 'a', 'b';", "a"), "m('a')");  // version 1: as ever
}

TEST(Version2Test, ExpectedSetShowsNewElements) {
    book grammar;
    report_list reports;
    ASSERT_TRUE(grammar.make("%qen 2;\nm = [a-c] | \"go\"i | ('x', .);", reports));
    parse_options options;
    options.sink = &reports;
    const parse_result result = grammar.parse("?", options);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.expected, (std::vector<std::string>{"[a-c]", "'go'i", "'x'"}));
}

// A group that fails at its first byte lists what each of its elements
// there expected, in order, and nothing of its own.
TEST(Version2Test, FailingGroupsListTheirElements) {
    struct group_case {
        const char* grammar;
        const char* text;
        std::vector<std::string> expected;
    };
    const std::vector<group_case> cases = {
        {"m = 'a', ?(?'b', [0-9], 'e'), 'f';", "ax", {"'b'", "[0-9]", "'f'"}},
        {"m = 'a', ?(k, 'e'), 'f'; k = 'k';", "ax", {"k", "'f'"}},
        {"m = 'a', ?('b' | \"cd\" | k), 'f'; k = 'k';", "a x", {"'b'", "'cd'", "k", "'f'"}},
        {"m = 'a', *(',', 'b'), 'f';", "a,b,x", {"'b'"}},
        {"m = 'a', *(',', 'b'), 'f';", "a,b x", {"','", "'f'"}},
        {"solid m = 'a', ?(' ', 'b'), 'f';", "a x", {"'b'"}},
        {"solid m = 'a', ?(' ', 'b'), 'f';", "ax", {"' '", "'f'"}},
    };
    for (const group_case& c : cases) {
        const parse_result result = failed_parse(std::string("%qen 2;\n") + c.grammar, c.text);
        EXPECT_EQ(result.error.expected, c.expected) << c.grammar << "\ntext: " << c.text;
    }
}

// Each reading fault is one report, with its line and column in the
// message and in the report's place.
TEST(Version2Test, ReadingFaults) {
    struct fault_case {
        const char* grammar;
        std::size_t line;
        std::size_t column;
        const char* message;
    };
    const std::vector<fault_case> cases = {
        {"%qen 2;\nm = \"a\\q\";", 2, 7, "unknown escape \\q"},
        {"%qen 2;\nm = 'a',\n  '\\x4';", 3, 4, "\\x takes exactly two hex digits"},
        {"%qen 2;\nm = \"\\u{D800}\";", 2, 6, "\\u names no Unicode character"},
        {"%qen 2;\nm = \"\\u20\";", 2, 6, "\\u takes a code point in braces"},
        {"%qen 2;\nm = [z-a];", 2, 7, "the range ends before it begins"},
        {"%qen 2;\nm = [ab", 2, 5, "the set is not closed"},
        {"%qen 2;\nm = [\\q];", 2, 6, "unknown escape \\q"},
        {"%qen 2;\nm = 'a', 'b' | 'c';", 2, 14, "by one kind of separator"},
        {"%qen 2;\nm = 'a' 'b';", 2, 9, "stands where a separator or ';' is due"},
        {"%qen 2;\nm = ('a', 'b';", 2, 14, "stands where a separator or ')' is due"},
        {"%qen 2;\nm 'a';", 2, 3, "'=' must follow the name"},
        {"%qen 2;\nm = ;", 2, 5, "an element is due here"},
        {"%qen 2;\nm = \"a\\0b\";", 2, 7, "\\0 cannot stand in a string"},
        {"%qen 2;\nm = 'a', '", 2, 10, "the character literal is not closed"},
        {"%qen 2;\n%space = ' ';\nm = 'a';\n%space = ?*' ';", 4, 1, "a second %space"},
        {"%qen 2;\n%space ?*' ';", 2, 8, "'=' must follow %space"},
        {"%qen 2;\n%spaces = ' ';", 2, 1, "a definition begins with its name"},
    };
    for (const fault_case& c : cases) {
        book grammar;
        report_list reports;
        EXPECT_FALSE(grammar.make(c.grammar, reports)) << c.grammar;
        ASSERT_EQ(reports.reports.size(), 1u) << c.grammar;
        const report& item = reports.reports.front();
        EXPECT_EQ(item.where.line, c.line) << c.grammar;
        EXPECT_EQ(item.where.column, c.column) << c.grammar;
        EXPECT_NE(item.message.find(c.message), std::string::npos) << item.message;
        const std::string place = "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ";
        EXPECT_EQ(item.message.rfind(place, 0), 0u) << item.message;
    }
}

// Only "%qen 2;" as the first entry declares version 2; anything else is a
// version 1 text, read as before (here: '#' is no comment there).
TEST(Version2Test, DeclarationIsTheFirstEntry) {
    book declared;
    report_list reports;
    EXPECT_TRUE(declared.make("  # note\n%qen  2 ;\nm = 'a';", reports));
    EXPECT_EQ(declared.format_version(), 2);
    for (const char* text : {"m = 'a';", "m = 'a';\n%qen 2;", "%qen 3;\nm = 'a';", "%qen2x;"}) {
        book grammar;
        report_list ignored;
        grammar.make(text, ignored);
        EXPECT_EQ(grammar.format_version(), 1) << text;
    }
}

// The dump of a version 2 book is a version 2 text that makes the same book:
// read back, it dumps the same, and it parses the same.
TEST(Version2Test, DumpReadsBackIntoTheSameBook) {
    const std::vector<std::string> grammars = {
        testing::source_file("data/json2.def.txt"),
        testing::source_file("data/ini.def.txt"),
        testing::source_file("data/csv.def.txt"),
        testing::source_file("data/arithmetic.def.txt"),
        testing::source_file("data/small_language.def.txt"),
        "%qen 2;\nm = '\\'', '\\\\', \"\\\"\\r\\n\\t\\x01\\x7F\\xFF\\u{e9}\"i, '\\0', '\\xFE';\n"
        "solid s = [^\\]\\-\\^\\\\\\x00-\\x1F\\u{100}-\\u{10FFFF}\\xC0], !&?*(a: b), (a | \"\");\n"
        "token t \"a \\\"t\\\"\" = .;",
        "%qen 2;\n%space = ?*([ \\t\\n] | comment);\nm = 'a', comment;\nsolid comment = '#', ?*[^\\n];",
    };
    for (const std::string& text : grammars) {
        book first;
        report_list reports;
        ASSERT_TRUE(first.make(text, reports)) << text;
        const std::string dumped = testing::dump_of(first);
        book second;
        EXPECT_TRUE(second.make(dumped, reports)) << dumped;
        EXPECT_EQ(testing::dump_of(second), dumped);
        EXPECT_EQ(dumped.rfind("%qen 2;\n", 0), 0u);
    }
}

// ---------------------------------------------------------------------------
// The shipped version 2 grammars on good and bad inputs
// ---------------------------------------------------------------------------

struct shipped_case {
    const char* grammar_file;
    std::string text;
    const char* expected;  // the compact tree, or "fail L:C"
};

TEST(Version2GrammarsTest, GoodAndBadInputs) {
    const std::vector<shipped_case> cases = {
        {"data/json2.def.txt", " {\"a\": [1, -2.5e3, true, null]} ",
         "json(value(object('{' member(string'\"a\"' ':' value(array('[' value(number'1') ',' "
         "value(number'-2.5e3') ',' value('true') ',' value('null') ']'))) '}')))"},
        {"data/json2.def.txt", "[1\f]", "fail 1:3"},  // no white space but the four of JSON
        {"data/json2.def.txt", "[1,]", "fail 1:4"},
        {"data/json2.def.txt", "\"a\x01\"", "fail 1:1"},
        {"data/json2.def.txt", "[1] [2]", "fail 1:5"},
        {"data/json2.def.txt", "", "fail 1:1"},

        {"data/ini.def.txt", "[main]\nwidth = 80 ; wide\n",
         "ini(line(section('[' section_name'main' ']') newline'\n') "
         "line(pair(key'width' '=' value'80') newline'\n'))"},
        {"data/ini.def.txt", "# only a comment", "ini(line())"},
        {"data/ini.def.txt", "k = a b ; c\n", "ini(line(pair(key'k' '=' value'a b') newline'\n'))"},
        {"data/ini.def.txt", "[ a b ]\r\nk=v",
         "ini(line(section('[' section_name'a b' ']') "
         "newline'\r\n') line(pair(key'k' '=' value'v')))"},
        {"data/ini.def.txt", "[main\nk=v\n", "fail 1:6"},
        {"data/ini.def.txt", "key value\n", "fail 1:5"},

        {"data/csv.def.txt", "a,\"b,\"\"c\"\"\"\r\n1,2\r\n",
         "csv(record(field(non_escaped'a') ',' field(escaped'\"b,\"\"c\"\"\"')) crlf'\r\n' "
         "record(field(non_escaped'1') ',' field(non_escaped'2')) crlf'\r\n')"},
        {"data/csv.def.txt", "a,,b",
         "csv(record(field(non_escaped'a') ',' field(non_escaped'') ',' "
         "field(non_escaped'b')))"},
        {"data/csv.def.txt", "\"line\r\nbreak\"", "csv(record(field(escaped'\"line\r\nbreak\"')))"},
        {"data/csv.def.txt", "a\"b", "fail 1:2"},
        {"data/csv.def.txt", "\"open", "fail 1:1"},
        {"data/csv.def.txt", "a\x01b", "fail 1:2"},

        {"data/arithmetic.def.txt", "1 + 2 * 3",
         "sum(product(power(unary(primary(number'1')))) add_op'+' "
         "product(power(unary(primary(number'2'))) mul_op'*' power(unary(primary(number'3')))))"},
        {"data/arithmetic.def.txt", "2^3^4",
         "sum(product(power(unary(primary(number'2')) pow_op'^' power(unary(primary(number'3')) pow_op'^' "
         "power(unary(primary(number'4')))))))"},
        {"data/arithmetic.def.txt", "-(1.5)",
         "sum(product(power(unary('-' primary('(' sum(product(power(unary("
         "primary(number'1.5'))))) ')')))))"},
        {"data/arithmetic.def.txt", "1 + * 2", "fail 1:5"},
        {"data/arithmetic.def.txt", "(1", "fail 1:3"},

        {"data/small_language.def.txt", "let x = 1; # note\nprint x + 2;",
         "program(statement(let(let_keyword'let' name'x' '=' expression(sum(term(factor(number'1')))) ';')) "
         "statement(print(print_keyword'print' expression(sum(term(factor(name'x')) '+' "
         "term(factor(number'2')))) ';')))"},
        {"data/small_language.def.txt", "if x < 2 { print x; } else { }",
         "program(statement(if(if_keyword'if' expression(sum(term(factor(name'x'))) comparison'<' "
         "sum(term(factor(number'2')))) block('{' statement(print(print_keyword'print' "
         "expression(sum(term(factor(name'x')))) ';')) '}') else_keyword'else' block('{' '}'))))"},
        {"data/small_language.def.txt", "let x = 1 # one\n + 2;",
         "program(statement(let(let_keyword'let' name'x' '=' expression(sum(term(factor(number'1')) '+' "
         "term(factor(number'2')))) ';')))"},
        {"data/small_language.def.txt", "printx;", "fail 1:1"},  // no statement: "printx" is a name
        {"data/small_language.def.txt", "let x = if;", "fail 1:9"},
        {"data/small_language.def.txt", "print if x;", "fail 1:7"},  // a keyword and a blank are no name
        {"data/small_language.def.txt", "while x { let y = 1 }", "fail 1:21"},
    };
    for (const shipped_case& c : cases)
        EXPECT_EQ(outcome(testing::source_file(c.grammar_file), c.text), c.expected)
            << c.grammar_file << "\ntext: " << c.text;
}

}  // namespace
}  // namespace qen
