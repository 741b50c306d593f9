// Places of definitions and elements: exact offsets for a grammar that uses
// every part of the format, and for faulty texts one place for each
// definition and element the book gets.
#include "qen_grammar_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "qen/book.h"

namespace qen::detail {
namespace {

TEST(locate_definitions, finds_headers_names_marks_and_elements) {
    //                        0         1         2         3         4
    //                        0123456789012345678901234567890123456789012345
    const std::string text = "main = a, ?* b;\n  solid s =\"x\\\"y\" | '\\'' |\n CTYPE_digit ;";
    const std::vector<definition_place> places = locate_definitions(text);
    ASSERT_EQ(places.size(), 2u);
    // The first definition has no text before its name, so its header and name share offset 0.
    EXPECT_EQ(places[0].header, 0u);
    EXPECT_EQ(places[0].name, 0u);
    ASSERT_EQ(places[0].elements.size(), 2u);
    // A plain element has its entry and its element at one offset. For `?* b` the entry is the `?`
    // at 10 and the element is `b` at 13, after the marks and a space.
    EXPECT_EQ(places[0].elements[0].entry, 7u);
    EXPECT_EQ(places[0].elements[0].element, 7u);
    EXPECT_EQ(places[0].elements[1].entry, 10u);
    EXPECT_EQ(places[0].elements[1].element, 13u);
    // Offsets count the text itself, with escapes already resolved. Header 18 is the `s` of
    // `solid`, after the newline at 15 and two spaces; the name `s` follows at 24.
    EXPECT_EQ(places[1].header, 18u);
    EXPECT_EQ(places[1].name, 24u);
    ASSERT_EQ(places[1].elements.size(), 3u);
    // 27 is the opening double quote of "x\"y", 36 is the first single quote of '\'', and 44 is
    // the first letter of CTYPE_digit after the newline and one space.
    EXPECT_EQ(places[1].elements[0].element, 27u);
    EXPECT_EQ(places[1].elements[1].element, 36u);
    EXPECT_EQ(places[1].elements[2].element, 44u);
}

TEST(locate_definitions, gives_each_definition_and_element_the_book_gets_even_from_faulty_texts) {
    // These texts are checked only for counts that match what the book builds, not for offsets.
    // The last one is built with an explicit length so the string keeps its embedded zero byte and
    // the text after it.
    const std::string texts[] = {
        "x = 'a' 'b';",
        "x = ? *y;",
        "x = 'ab';",
        "x = 'a', 'b' | 'c';",
        "x = ;",
        "x = a,, b;",
        "!!!",
        "x = a; !!!",
        "x = \"open",
        "x = 'a",
        "x = a",
        "x a, b;",
        "solid = a;",
        "solid  x = a;",
        "x = a;\n\n  y = \"\\0\", '\\\\';\n",
        "x = \"a\\",
        std::string("x = a; y = b\0; z = c;", 21),  // reading ends at the zero byte
    };
    for (const std::string& text : texts) {
        qen::book grammar;
        qen::report_list reports;
        grammar.make(text, reports);
        const std::vector<definition_place> places = locate_definitions(text);
        // The book's own elements are compared with places[0], and each subdefinition with the
        // place after it. So even a faulty text must give exactly one place more than the book has
        // subdefinitions.
        ASSERT_EQ(places.size(), grammar.subdefinitions().size() + 1) << text;
        EXPECT_EQ(places[0].elements.size(), grammar.elements().size()) << text;
        std::size_t index = 1;
        for (const qen::definition& sub : grammar.subdefinitions())
            EXPECT_EQ(places[index++].elements.size(), sub.elements().size()) << text << " " << sub.name();
    }
}

// An empty text gives no place at all, not one empty definition.
TEST(locate_definitions, finds_nothing_in_an_empty_text) {
    EXPECT_TRUE(locate_definitions("").empty());
}

}  // namespace
}  // namespace qen::detail
