// The book: reading definition texts (make), looking up sub definitions,
// the dump format, handing definitions over, and the parse driver with its
// two failure reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

using testing::capture_stdout;
using testing::dump_of;
using testing::source_file;
using testing::tree_of;
using namespace std::string_literals;

const std::string report_75 = "[report in qen_definition] 75 reset\n";
const std::string report_62 = "[report in qen_book] 62 make\n";

// The dump of a book whose main line and sub lines are given.
std::string book_dump(const std::string& main_line, const std::vector<std::string>& sub_lines) {
    char count_line[64];
    std::snprintf(count_line, sizeof count_line, "book has %4d sub definitions.\n", static_cast<int>(sub_lines.size()));
    std::string out = "book has a main definition.\n" + main_line + "\n" + count_line + "--------\n";
    for (const std::string& line : sub_lines) out += line + "\n";
    return out + "--------\n";
}

// ---------------------------------------------------------------------------
// make and dump

TEST(BookMake, ReadsDefinitionsInTextOrder) {
    struct row {
        std::string text;
        std::string dumped;
        std::string printed;
    };
    const row rows[] = {
        {"", book_dump("[] = ;", {}), ""},
        {"m = 'a';", book_dump("[m] = 'a';", {}), ""},
        {"m = 'a';\n\n \t ", book_dump("[m] = 'a';", {}), ""},  // trailing white space ends quietly
        {"m = a, b;\na = 'x';\nb = \"y\";\n", book_dump("[m] = a,b;", {"[a] = 'x';", "[b] = \"y\";"}), ""},
        {"m = a;\0b = c;"s, book_dump("[m] = a;", {}), ""},  // a zero byte ends the text
        {"solid m=?*x;x=CTYPE_digit;", book_dump("SOLID[m] = ?*x;", {"[x] = CTYPE_digit;"}), ""},
        // Faults inside a definition are reported and reading goes on.
        {"m = a b;\nn = 'x';", book_dump("[m] = a:(null);", {"[n] = 'x';"}),
         "[report in qen_definition] 158 set_separator\nb  使えないセパレーターです\n"
         "[report in qen_definition_scan] 168 scan\n**;**\n"},
        {"m = 'a'", book_dump("[m] = 'a';", {}), "[report in qen_definition_scan] 182 scan\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        book grammar;
        EXPECT_EQ(capture_stdout([&] { grammar.make(r.text); }), r.printed);
        EXPECT_EQ(dump_of(grammar), r.dumped);
    }
}

TEST(BookMake, StopsWithTheLoopReportWhenReadingNoLongerMoves) {
    struct row {
        std::string text;
        std::string dumped;
        std::string printed;
    };
    const row rows[] = {
        {"!!!", book_dump("[] = ;", {}), report_75 + report_62 + "**loop**!!!\n"},
        // The sub definition appended for the failed attempt stays, empty.
        {"m = a; !!!", book_dump("[m] = a;", {"[] = ;"}), report_75 + report_62 + "**loop**!!!\n"},
        // The main attempt moved over white space, so the next attempt is a sub definition.
        {"  !", book_dump("[] = ;", {"[] = ;"}), report_75 + report_75 + report_62 + "**loop**!\n"},
        // "solid " alone moves the cursor; the '=' after it then stops the reading.
        {"m = 'a';\nsolid = x;", book_dump("[m] = 'a';", {"SOLID[] = ;", "[] = ;"}),
         report_75 + report_75 + report_62 + "**loop**= x;\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        book grammar;
        EXPECT_EQ(capture_stdout([&] { grammar.make(r.text); }), r.printed);
        EXPECT_EQ(dump_of(grammar), r.dumped);
    }
}

// A second make reads a new grammar: nothing of the first is left, neither
// its sub definitions (which a name of the new text would otherwise find)
// nor, for an empty text, its main definition.
TEST(BookMake, SecondTextReplacesTheWholeBook) {
    book grammar;
    grammar.make("m = a;\na = 'x';");
    grammar.make("solid n = b, ?a;\nb = 'y';\nc = 'z';");
    EXPECT_EQ(dump_of(grammar), book_dump("SOLID[n] = b,?a;", {"[b] = 'y';", "[c] = 'z';"}));
    EXPECT_EQ(grammar.find("a"), nullptr);
    report_list reports;
    parse_options options;
    options.sink = &reports;
    EXPECT_FALSE(grammar.parse("yx", options).ok());  // 'a' of the first text is gone
    EXPECT_TRUE(grammar.parse("y", options).ok());

    EXPECT_TRUE(grammar.make("", reports));
    EXPECT_EQ(dump_of(grammar), book_dump("[] = ;", {}));
}

TEST(BookMake, GrammarFileDumpsAsWrittenByHand) {
    const std::string text = source_file("tests/data/book_dump/grammar.def.txt");
    const std::string expected = source_file("tests/data/book_dump/expected_dump.txt");
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(expected.empty());
    book grammar;
    EXPECT_EQ(capture_stdout([&] { grammar.make(text); }), "");
    EXPECT_EQ(dump_of(grammar), expected);
    EXPECT_EQ(capture_stdout([&] { grammar.dump(stdout); }), expected);
}

TEST(BookDump, StreamAndStringTargetsGetTheSameBytes) {
    book grammar;
    grammar.make("m = a, b;\na = 'x';\nb = \"y\";");
    const std::string expected =
        "book has a main definition.\n"
        "[m] = a,b;\n"
        "book has    2 sub definitions.\n"
        "--------\n"
        "[a] = 'x';\n"
        "[b] = \"y\";\n"
        "--------\n";
    std::string collected;
    printer both(0, stdout, &collected);
    EXPECT_EQ(capture_stdout([&] { grammar.dump(both); }), expected);
    EXPECT_EQ(collected, expected);
}

// Every formatted or text write indents, so at level 1 the elements that are
// written that way carry the indentation too; the book is dumped at level 0.
TEST(BookDump, FormattedWritesCarryTheIndentationRawCharactersDoNot) {
    book grammar;
    grammar.make("m = a;\na = 'x';");
    std::string out;
    printer indented(1, nullptr, &out);
    grammar.dump(indented);
    EXPECT_EQ(out,
              "  book has a main definition.\n"
              "  [m] =   a;\n"
              "  book has    1 sub definitions.\n"
              "  --------\n"
              "  [a] =   'x';\n"
              "  --------\n");
}

// ---------------------------------------------------------------------------
// find and the handing over of definitions

TEST(BookFind, FirstSubDefinitionOfThatNameOnly) {
    book grammar;
    EXPECT_EQ(capture_stdout([&] { grammar.make("m = a;\na = \"first\";\nb = 'x';\na = \"second\";\nm = 'y';"); }), "");
    const definition* a = grammar.find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, &grammar.subdefinitions().front());  // the book's own definition, not a copy
    EXPECT_STREQ(a->elements().front().text(), "first");
    EXPECT_EQ(grammar.find("m"), &grammar.subdefinitions().back());
    EXPECT_EQ(grammar.find("A"), nullptr);   // case matters
    EXPECT_EQ(grammar.find("a "), nullptr);  // nothing is trimmed
    EXPECT_EQ(grammar.find(""), nullptr);

    book main_only;
    main_only.make("m = 'a';");
    EXPECT_EQ(main_only.find("m"), nullptr);  // the main definition is never found
}

TEST(BookDefinitions, HandedOverDefinitionsLeaveTheirSourceEmpty) {
    book grammar;
    grammar.make("old = 'o';\nkept = 'k';");
    definition main_rule("m");
    main_rule.set_solid();
    main_rule.append(element(element_kind::identifier, 0, "a"));
    main_rule.set_separator('|');
    grammar.set_main_definition(std::move(main_rule));
    EXPECT_EQ(main_rule.name(), "");
    EXPECT_TRUE(main_rule.elements().empty());
    EXPECT_FALSE(main_rule.is_solid());
    EXPECT_EQ(main_rule.separator(), 0);

    definition sub("a");
    sub.append(element(0, 'x'));
    grammar.add_sub_definition(std::move(sub));
    EXPECT_TRUE(sub.elements().empty());
    EXPECT_EQ(dump_of(grammar), book_dump("SOLID[m] = a;", {"[kept] = 'k';", "[a] = 'x';"}));
    EXPECT_TRUE(grammar.is_alternatives());

    grammar.clear_sub_definitions();
    EXPECT_EQ(dump_of(grammar), book_dump("SOLID[m] = a;", {}));
}

// ---------------------------------------------------------------------------
// parse

const std::string mismatch_head = "定義に一致しない文字列が現れました。\n";

// The mismatch report after `matches` complete matches.
std::string mismatch(int matches, const std::string& attempt, const std::string& rest) {
    char count_line[128];
    std::snprintf(count_line, sizeof count_line, "ここまでで、%3d個の一致がありました。以下は失敗のノード\n", matches);
    return mismatch_head + count_line + attempt + "失敗のノード終わり\n以下は残りのテキスト\n" + rest +
           "\n残りのテキスト終わり\n";
}

// The loop report; the two end lines hold an ideographic space (E3 80 80).
std::string loop(const std::string& rest, const std::string& attempt) {
    return "[report in qen_book] 159 parse\nループしました。\n以下残りのテキスト\n" + rest +
           "\n\n残りのテキスト\xE3\x80\x80終わり\n続いて最終ノード\n" + attempt + "\n最終ノード\xE3\x80\x80終わり\n";
}

struct parse_row {
    std::string grammar;
    std::string text;
    bool parsed;
    std::size_t matches;  // children of the returned root
    std::string tree;     // the returned tree's print
    std::string printed;  // everything parse wrote to standard output
};

void check_parse(const parse_row& r) {
    SCOPED_TRACE(r.grammar + " <- " + r.text);
    book grammar;
    ASSERT_EQ(capture_stdout([&] { grammar.make(r.grammar); }), "");
    std::unique_ptr<node> root;
    EXPECT_EQ(capture_stdout([&] { root = grammar.parse(r.text); }), r.printed);
    ASSERT_EQ(root != nullptr, r.parsed);
    if (root == nullptr) return;
    EXPECT_EQ(root->child_count(), r.matches);
    EXPECT_EQ(tree_of(*root), r.tree);
}

const char* const pair_grammar = "m = 'a', 'b';";
const std::string pair_tree = "  m{\n    <CHARACTER> = 'a'\n    <CHARACTER> = 'b'\n  }\n\n";

TEST(BookParse, PiecesBecomeChildrenOfAnUnnamedRoot) {
    const parse_row rows[] = {
        {pair_grammar, "", true, 0, " = '", ""},
        {pair_grammar, "ab", true, 1, "{\n" + pair_tree + "}\n", ""},
        {pair_grammar, " a b\n\tab \n", true, 2, "{\n" + pair_tree + pair_tree + "}\n", ""},
        {pair_grammar, "ab\0ab"s, true, 1, "{\n" + pair_tree + "}\n", ""},  // a zero byte ends the text
        // White space alone is progress for a sequence: one childless match.
        {"m = 'a';", "   ", true, 1, " = '", ""},
        {"solid m = 'a';", "aa", true, 2, "{\n  m = 'a'\n  m = 'a'\n}\n", ""},
        {"m = pair;\npair = 'k', ':', 'v';", "k : v", true, 1,
         "{\n  m{\n    pair{\n      <CHARACTER> = 'k'\n      <CHARACTER> = ':'\n      <CHARACTER> = 'v'\n    }\n\n"
         "  }\n\n}\n",
         ""},
    };
    for (const parse_row& r : rows) check_parse(r);
}

TEST(BookParse, MismatchReport) {
    const parse_row rows[] = {
        // The rest starts after the elements that matched; the attempt holds their nodes.
        {pair_grammar, "ab ac", false, 0, "", mismatch(1, "m = 'a'", "c")},
        {pair_grammar, "  x", false, 0, "", mismatch(0, "m = '", "x")},
        {"m = 'a';", "aaaaaaaaaaaa b", false, 0, "", mismatch(12, "m = '", "b")},
        // A choice fails at the end of the text, after the white space.
        {"m = 'a' | 'b';", "  ", false, 0, "", mismatch(0, "m = '", "")},
        // A solid main definition skips no white space.
        {"solid m = 'a';", " a", false, 0, "", mismatch(0, "m = '", " a")},
        // An attempt printed in the brace form ends its own line.
        {"m = pair, ';';\npair = 'k', ':', 'v';", "k:v;k:v!", false, 0, "",
         mismatch(1, "m{\n  pair{\n    <CHARACTER> = 'k'\n    <CHARACTER> = ':'\n    <CHARACTER> = 'v'\n  }\n\n}\n",
                  "!")},
        // Reports of the matcher come first.
        {"m = x;", "abc", false, 0, "",
         "[report in qen_book_compare] 185 compare1\ndefinition [x] is not found.\nabc.\n" +
             mismatch(0, "m = '", "abc")},
    };
    for (const parse_row& r : rows) check_parse(r);
}

TEST(BookParse, LoopReport) {
    const parse_row rows[] = {
        {"m = ?'a';", "b", false, 0, "", loop("b", "m = '")},
        // The rest starts where the empty attempt began, after the earlier matches.
        {"m = ?'a';", "a a  b c", false, 0, "", loop("b c", "m = '")},
        {"m = ?*'a', ?'b';", "aab c", false, 0, "", loop("c", "m = '")},
    };
    for (const parse_row& r : rows) check_parse(r);
}

TEST(BookParse, MainDefinitionWithoutElementsLoopsAtTheFirstByte) {
    book grammar;
    grammar.set_main_definition(definition("empty"));
    EXPECT_EQ(capture_stdout([&] { EXPECT_EQ(grammar.parse("  x"), nullptr); }), loop("x", "empty = '"));
    std::unique_ptr<node> root;
    EXPECT_EQ(capture_stdout([&] { root = grammar.parse(" \n "); }), "");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->child_count(), 1u);
}

TEST(BookParse, TreesOfOneBookAreIndependent) {
    book grammar;
    grammar.make(pair_grammar);
    std::unique_ptr<node> first = grammar.parse("ab");
    std::unique_ptr<node> second = grammar.parse("ab ab");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first.reset();
    EXPECT_EQ(tree_of(*second), "{\n" + pair_tree + pair_tree + "}\n");
    EXPECT_EQ(second->first_child()->name(), grammar.name().c_str());  // names are borrowed from the book
}

}  // namespace
}  // namespace qen
