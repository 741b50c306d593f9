// Where make found each definition and element: exact places for a grammar
// that uses every part of the format, one place for every element of faulty
// texts, and none for definitions that were not read from a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qen/book.h"

namespace qen {
namespace {

// The book itself is converted to a definition and comes first, followed by its subdefinitions. So
// index 0 is the first definition read, main here.
std::vector<const definition*> read_definitions(const book& grammar) {
    std::vector<const definition*> all{&grammar};
    for (const definition& sub : grammar.subdefinitions()) all.push_back(&sub);
    return all;
}

TEST(definition_places, make_keeps_headers_names_marks_and_elements) {
    //                        0         1         2         3         4
    //                        0123456789012345678901234567890123456789012345
    const std::string text = "main = a, ?* b;\n  solid s =\"x\\\"y\" | '\\'' |\n CTYPE_digit ;";
    book grammar;
    report_list reports;
    grammar.make(text, reports);
    const std::vector<const definition*> all = read_definitions(grammar);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->header_place().offset, 0u);
    EXPECT_EQ(all[0]->name_place().offset, 0u);
    const std::vector<element_place>& main_places = all[0]->element_places();
    ASSERT_EQ(main_places.size(), 2u);
    EXPECT_EQ(main_places[0].entry.offset, 7u);
    EXPECT_EQ(main_places[0].element.offset, 7u);
    EXPECT_EQ(main_places[1].entry.offset, 10u);
    EXPECT_EQ(main_places[1].element.offset, 13u);
    EXPECT_EQ(all[1]->header_place().offset, 18u);
    EXPECT_EQ(all[1]->header_place().line, 2u);
    EXPECT_EQ(all[1]->header_place().column, 3u);
    EXPECT_EQ(all[1]->name_place().offset, 24u);
    const std::vector<element_place>& sub_places = all[1]->element_places();
    ASSERT_EQ(sub_places.size(), 3u);
    EXPECT_EQ(sub_places[0].element.offset, 27u);
    EXPECT_EQ(sub_places[1].element.offset, 36u);
    EXPECT_EQ(sub_places[2].element.offset, 44u);
    EXPECT_EQ(sub_places[2].element.line, 3u);
    EXPECT_EQ(sub_places[2].element.column, 2u);
}

// Even after errors, each definition read has a known header place and one place per element. Each
// entry also lies at or before its element, and no element lies past the end of the text.
TEST(definition_places, every_element_has_a_place_even_in_faulty_texts) {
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
    // Each text is read into a fresh book, so places cannot carry over between texts.
    for (const std::string& text : texts) {
        book grammar;
        report_list reports;
        grammar.make(text, reports);
        for (const definition* rule : read_definitions(grammar)) {
            EXPECT_TRUE(rule->header_place().known()) << text << " " << rule->name();
            EXPECT_EQ(rule->element_places().size(), rule->elements().size()) << text << " " << rule->name();
            for (const element_place& place : rule->element_places()) {
                EXPECT_LE(place.entry.offset, place.element.offset) << text;
                EXPECT_LE(place.element.offset, text.size()) << text;
            }
        }
    }
}

TEST(definition_places, a_definition_not_read_from_a_text_has_none) {
    // A definition built in code has no text, so its header place is unknown and it has no element
    // places.
    definition made("d");
    made.append(element(0, 'a'));
    EXPECT_FALSE(made.header_place().known());
    EXPECT_TRUE(made.element_places().empty());

    // Read by reset alone, outside make: no text to count places in.
    definition read;
    const char* cursor = "s = 'a';";
    // reset reads from a bare cursor, so element places are either missing or unknown.
    read.reset(cursor);
    EXPECT_EQ(read.elements().size(), 1u);
    EXPECT_FALSE(read.header_place().known());
    EXPECT_TRUE(read.element_places().empty() || !read.element_places()[0].element.known());

    // A moved definition takes its places along.
    book grammar;
    report_list reports;
    grammar.make("s = 'a';", reports);
    // const_cast is needed because read_definitions gives const pointers. The moved definition
    // keeps the place of 'a' at offset 4 in "s = 'a';".
    definition moved(std::move(const_cast<definition&>(*read_definitions(grammar)[0])));
    ASSERT_EQ(moved.element_places().size(), 1u);
    EXPECT_EQ(moved.element_places()[0].element.offset, 4u);
}

}  // namespace
}  // namespace qen
