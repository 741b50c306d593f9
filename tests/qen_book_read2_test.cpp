// Rebuilding version 2 books from the trees that the format's description
// of itself gives: the rebuilt book dumps exactly as the book made from the
// text, for every shipped version 2 grammar and for texts that hold each
// construct in its forms.
#include <gtest/gtest.h>

#include <string>

#include "qen/book.h"
#include "test_support.h"

namespace qen {
namespace {

const book& format2_book() {
    static const book grammar = [] {
        book made;
        report_list reports;
        EXPECT_TRUE(made.make(testing::source_file("data/qenfmt2.def.txt"), reports));
        return made;
    }();
    return grammar;
}

// The dump of the book made from `text`, and of the book rebuilt from the
// tree of `text`; a failed parse gives its message in place of the second.
struct two_dumps {
    std::string made;
    std::string rebuilt;
};

two_dumps dumps_of(const std::string& text) {
    book made;
    report_list reports;
    EXPECT_TRUE(made.make(text, reports)) << "the text reads with faults:\n" << text;
    parse_options options;
    options.sink = &reports;
    const parse_result parsed = format2_book().parse(text, options);
    if (!parsed) return {testing::dump_of(made), "no tree: " + parsed.error.message};
    book rebuilt;
    rebuilt.book_from_version2_tree(parsed.value.root());
    EXPECT_EQ(rebuilt.format_version(), 2);
    return {testing::dump_of(made), testing::dump_of(rebuilt)};
}

TEST(book_from_version2_tree, rebuilds_every_shipped_version2_grammar) {
    for (const char* file : {"data/json2.def.txt", "data/ini.def.txt", "data/csv.def.txt", "data/arithmetic.def.txt",
                             "data/small_language.def.txt", "data/qenfmt2.def.txt"}) {
        const two_dumps dumps = dumps_of(testing::source_file(file));
        EXPECT_NE(dumps.made.find("%qen 2;"), std::string::npos) << file;
        EXPECT_EQ(dumps.rebuilt, dumps.made) << file;
    }
}

TEST(book_from_version2_tree, rebuilds_each_construct) {
    const char* texts[] = {
        // Keywords, labels (with escapes), a name that is the keyword itself.
        "solid x = y;\ntoken y \"a \\\"y\\\"\" = 'y';",
        "token = token;\ntoken token = 'a';\nsolid token t = 'b';",
        // Marks in any order, all three separators, nested groups, comments and blanks anywhere.
        "x = ?*a : !&b : *?!c;\na = 'a';b='b'; c = ( 'c' | ( d , ?*e ) );\nd = 'd';\ne = # a comment\n 'e'   ;",
        // Strings: escapes, caseless, raw UTF-8, a raw byte, and "i" as a name after a blank.
        "x = \"a\\n\\r\\t\\\\\\'\\\"\\x41\\u{E9}\\u{1F600}\", \"Select\"i, \"caf\xC3\xA9\", \"\\xFF\", i;\ni = 'i';",
        // Characters: escapes, the zero byte, a character of several bytes, a raw byte.
        "x = '\\0' | '\\n' | '\\'' | '\"' | '\\x7F' | '\\xC3' | '\\u{E9}' | '\xE2\x82\xAC' | '\xFF';",
        // Sets: negated, ranges, set escapes, '-' first and last, empty and full, and the any character.
        "x = [a-z0-9_], [^\"\\\\\\x00-\\x1F], [\\]\\-\\^], [-a-], [], [^], [\\u{80}-\\u{10FFFF}\\x80-\\xFF], .;",
        // The main definition by name, a predicate on a group.
        "list = '(', ?*list, !(',', ')'), ')';",
    };
    for (const char* body : texts) {
        const std::string text = std::string("# before\n%qen  2 ;\n") + body + "\n";
        const two_dumps dumps = dumps_of(text);
        EXPECT_EQ(dumps.rebuilt, dumps.made) << text;
    }
}

// The white-space rule is a solid sub definition named "%space", wherever
// it stands; the main definition is the first other one.
TEST(book_from_version2_tree, keeps_the_white_space_rule_as_a_solid_sub_definition) {
    const std::string text = "%qen 2;\n%space = ?*[ \\t];\nx = y;\ny = 'a';";
    const parse_result parsed = format2_book().parse(text, parse_options());
    ASSERT_TRUE(parsed) << parsed.error.message;
    book rebuilt;
    rebuilt.book_from_version2_tree(parsed.value.root());
    EXPECT_EQ(rebuilt.name(), "x");
    ASSERT_EQ(rebuilt.subdefinitions().size(), 2u);
    const definition& space = rebuilt.subdefinitions().front();
    EXPECT_EQ(space.name(), "%space");
    EXPECT_TRUE(space.is_solid());
    ASSERT_EQ(space.elements().size(), 1u);
    EXPECT_EQ(space.elements().front().kind(), element_kind::set);
    EXPECT_EQ(space.elements().front().marks(), omittable_mark | repeat_mark);
    EXPECT_EQ(rebuilt.subdefinitions().back().name(), "y");
    EXPECT_FALSE(format2_book().parse("%qen 2;\n%spaces = 'a';", parse_options())) << "a longer word is no rule";
}

TEST(book_from_version2_tree, replaces_what_the_book_held) {
    book grammar;
    grammar.make("a = 'a';\nb = 'b';");
    const std::string text = "%qen 2;\nx = 'x';";
    const parse_result parsed = format2_book().parse(text, parse_options());
    ASSERT_TRUE(parsed);
    grammar.book_from_version2_tree(parsed.value.root());
    book made;
    made.make(text);
    EXPECT_EQ(testing::dump_of(grammar), testing::dump_of(made));
    EXPECT_TRUE(grammar.subdefinitions().empty());
}

}  // namespace
}  // namespace qen
