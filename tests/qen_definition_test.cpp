// Elements (storage, moves, print form), definitions (moves, dump form, the
// separator rule) and the reading of a definition header by reset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qen/definition.h"
#include "test_support.h"

namespace qen {
namespace {

using testing::capture_stdout;
using testing::dump_of;
using testing::print_of;
using namespace std::string_literals;

// Both mark bits in one value; the print form puts "?" before "*", as the expected strings "?*'x'"
// and "?*(null)" show.
constexpr std::uint8_t both_marks = omittable_mark | repeat_mark;

// True when the text lies inside the element object itself, not on the heap.
bool stored_in_place(const element& item) {
    // Treats the element's own bytes as a range: a text pointer at or after its first byte and
    // before one past its last byte is taken to lie inside the object.
    const char* first = reinterpret_cast<const char*>(&item);
    return item.text() >= first && item.text() < first + sizeof(element);
}

// ---------------------------------------------------------------------------
// element

TEST(Element, TextsUpToThreeBytesStayInPlaceLongerOnesGoToTheHeap) {
    struct row {
        const char* text;
        bool in_place;
    };
    // The boundary sits between three and four bytes: "abc" is expected in place and "abcd" on the
    // heap, and the empty text counts as in place.
    const row rows[] = {{"", true}, {"a", true}, {"abc", true}, {"abcd", false}, {"a longer identifier", false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // Both string and identifier kinds are run through every row, so the placement is expected
        // to depend on length alone, not on kind.
        for (element_kind kind : {element_kind::string, element_kind::identifier}) {
            const element item(kind, repeat_mark, r.text);
            EXPECT_EQ(item.kind(), kind);
            EXPECT_EQ(item.marks(), repeat_mark);
            EXPECT_EQ(item.length(), std::strlen(r.text));
            EXPECT_STREQ(item.text(), r.text);
            EXPECT_EQ(stored_in_place(item), r.in_place);
        }
    }
}

TEST(Element, SettersReplaceTheTextAndKindWhateverWasStoredBefore) {
    // Starts from a heap text, then switches to an in-place one ("abc"), back to the heap, then to
    // a character, so each setter runs over a different kind of prior storage.
    element item(element_kind::string, 0, "on the heap");
    item.set_identifier(omittable_mark, "abc");
    EXPECT_EQ(item.kind(), element_kind::identifier);
    EXPECT_STREQ(item.text(), "abc");
    item.set_string(repeat_mark, "another heap text");
    EXPECT_EQ(item.kind(), element_kind::string);
    // 17 is the byte count of "another heap text".
    EXPECT_EQ(item.length(), 17);
    item.set_character(both_marks, 'x');
    EXPECT_EQ(item.kind(), element_kind::character);
    // A character element reports length 0; its value is read through character(), not through the
    // text.
    EXPECT_EQ(item.length(), 0);
    EXPECT_EQ(item.character(), 'x');
    EXPECT_EQ(print_of(item), "?*'x'");
}

TEST(Element, SettersAcceptTheElementsOwnText) {
    for (const char* text : {"abc", "on the heap"}) {
        element item(element_kind::string, 0, text);
        // Passing item.text() hands the setter a pointer into the element's own storage; the text
        // is expected to survive for both the in-place "abc" and the heap "on the heap".
        item.set_identifier(repeat_mark, item.text());
        EXPECT_EQ(item.kind(), element_kind::identifier);
        EXPECT_STREQ(item.text(), text);
        // text() + 1 overlaps the current text and is one byte shorter: "bc" from "abc", "n the
        // heap" from the heap text.
        item.set_string(0, item.text() + 1);
        EXPECT_STREQ(item.text(), text + 1);
    }
}

TEST(Element, CharacterReadsBackAsSignedByte) {
    EXPECT_EQ(element(0, 'a').character(), 'a');
    // The byte reads back as a signed char: 0x7F stays 127, 0x80 becomes -128, 0xE3 (227) becomes
    // 227 - 256 = -29, and -1 comes back as -1.
    EXPECT_EQ(element(0, 0x7F).character(), 127);
    EXPECT_EQ(element(0, 0x80).character(), -128);
    EXPECT_EQ(element(0, 0xE3).character(), -29);
    EXPECT_EQ(element(0, -1).character(), -1);
}

TEST(Element, MoveLeavesSourceNullAndTargetIntact) {
    for (const char* text : {"ab", "heap text"}) {
        SCOPED_TRACE(text);
        element source(element_kind::identifier, both_marks, text);
        // The source's text pointer is kept so a heap text can be shown to be handed over; for the
        // in-place "ab" the pointer check below is skipped, because that text lives inside
        // whichever object holds it.
        const char* heap_before = source.text();
        element moved(std::move(source));
        // After the move the source reports the null kind and length 0, whatever kind and length
        // it had.
        EXPECT_EQ(source.kind(), element_kind::null);
        EXPECT_EQ(source.length(), 0);
        source.clear();  // frees nothing: the heap copy now belongs to `moved`
        EXPECT_EQ(moved.kind(), element_kind::identifier);
        EXPECT_EQ(moved.marks(), both_marks);
        EXPECT_STREQ(moved.text(), text);
        if (!stored_in_place(moved)) {
            EXPECT_EQ(moved.text(), heap_before);  // a heap text is handed over, never copied
        }

        element assigned;
        assigned = std::move(moved);
        EXPECT_EQ(moved.kind(), element_kind::null);
        EXPECT_STREQ(assigned.text(), text);
        // An identifier prints as its marks followed by the bare text, with no quotes.
        EXPECT_EQ(print_of(assigned), std::string("?*") + text);
    }
}

TEST(Element, MoveAssignmentOverAHeapTextFreesIt) {
    // Both texts are longer than three bytes, so each is held on the heap before the assignment.
    element target(element_kind::string, 0, "old heap text");
    element source(element_kind::string, 0, "new heap text");
    target = std::move(source);  // the sanitizer build reports a leak if the old copy is kept
    EXPECT_STREQ(target.text(), "new heap text");
}

TEST(Element, ClearKeepsTheMarks) {
    element item(element_kind::identifier, repeat_mark, "item");
    // clear resets kind and length but leaves the marks, so the print still starts with "*".
    item.clear();
    EXPECT_EQ(item.kind(), element_kind::null);
    EXPECT_EQ(item.length(), 0);
    EXPECT_EQ(item.marks(), repeat_mark);
    EXPECT_EQ(print_of(item), "*(null)");
}

TEST(Element, PrintForms) {
    // A string prints as quote, text, quote through a write capped at 255 bytes: 1 + 253 + 1 = 255
    // fits, while 1 + 254 already fills the cap and the closing quote falls outside. The 300-byte
    // identifier row shows identifiers are not cut this way.
    const std::string long_253(253, 's');
    const std::string long_254(254, 's');
    struct row {
        element item;
        std::string printed;
    };
    // Strings print with their contents unescaped: the embedded quotes and the newline come out as
    // they are.
    row rows[] = {
        {element(), "(null)"},
        {element(both_marks), "?*(null)"},
        {element(omittable_mark, 'a'), "?'a'"},
        {element(0, '\n'), "'\n'"},  // nothing is escaped
        {element(0, 0), "'"},        // the formatted write stops at the zero
        {element(0, 0xE3), "'\xE3'"},
        {element(element_kind::string, 0, ""), "\"\""},
        {element(element_kind::string, repeat_mark, "say \"hi\"\n"), "*\"say \"hi\"\n\""},
        {element(element_kind::string, 0, long_253.c_str()), "\"" + long_253 + "\""},  // exactly 255 bytes
        {element(element_kind::string, 0, long_254.c_str()), "\"" + long_254},         // closing quote cut off
        {element(element_kind::identifier, omittable_mark, "item"), "?item"},
        {element(element_kind::identifier, 0, std::string(300, 'i').c_str()), std::string(300, 'i')},  // not cut
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.printed);
        EXPECT_EQ(print_of(r.item), r.printed);
    }
}

TEST(Element, TextsBeyondTheLengthLimitAreCutWithAReport) {
    struct row {
        element_kind kind;
        std::size_t length;
        std::size_t stored_length;
        std::string printed;
    };
    // One byte over max_element_text is cut back to the limit and one report line goes to standard
    // output, naming the setter that cut; a 200000-byte input gives the same single report.
    const row rows[] = {
        {element_kind::string, max_element_text, max_element_text, ""},
        {element_kind::string, max_element_text + 1, max_element_text, "[report in qen_definition] 112 set_string\n"},
        {element_kind::identifier, max_element_text, max_element_text, ""},
        {element_kind::identifier, max_element_text + 1, max_element_text,
         "[report in qen_definition] 112 set_identifier\n"},
        {element_kind::identifier, 200000, max_element_text, "[report in qen_definition] 112 set_identifier\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.length);
        const std::string text(r.length, 'x');
        element item;
        // The constructor's report names set_string or set_identifier, so construction is expected
        // to pass through the same setter rule.
        EXPECT_EQ(capture_stdout([&] { item = element(r.kind, omittable_mark, text.c_str()); }), r.printed);
        EXPECT_EQ(item.length(), r.stored_length);
        // What is kept is the first max_element_text bytes of the input.
        EXPECT_EQ(std::string(item.text()), text.substr(0, r.stored_length));

        // The setters go through the same rule.
        element set;
        const std::string output = capture_stdout([&] {
            if (r.kind == element_kind::string) {
                set.set_string(0, text.c_str());
            } else {
                set.set_identifier(0, text.c_str());
            }
        });
        EXPECT_EQ(output, r.printed);
        EXPECT_EQ(set.length(), r.stored_length);
    }
}

// ---------------------------------------------------------------------------
// definition

// A definition built through the interface the book builder uses.
definition make_rule(const char* name, bool solid, int separator, std::vector<element> items) {
    // Follows the builder's order: name, solid flag, elements, then the separator last; a
    // separator of 0 means none is set.
    definition rule(name);
    if (solid) rule.set_solid();
    for (element& item : items) rule.append(std::move(item));
    if (separator != 0) rule.set_separator(separator);
    return rule;
}

// An initializer list would copy its elements; these helpers move each element into the vector
// instead.
std::vector<element> elements_of(element a) {
    std::vector<element> items;
    items.push_back(std::move(a));
    return items;
}

std::vector<element> elements_of(element a, element b, element c) {
    std::vector<element> items = elements_of(std::move(a));
    items.push_back(std::move(b));
    items.push_back(std::move(c));
    return items;
}

TEST(Definition, NewDefinitionIsEmpty) {
    const definition unnamed;
    EXPECT_EQ(unnamed.name(), "");
    EXPECT_TRUE(unnamed.elements().empty());
    EXPECT_FALSE(unnamed.is_solid());
    EXPECT_EQ(unnamed.separator(), 0);
    EXPECT_FALSE(unnamed.is_alternatives());
    // Empty dump form: brackets around an empty name, " = ", no elements, then ";".
    EXPECT_EQ(dump_of(unnamed), "[] = ;");
    EXPECT_EQ(definition("x").name(), "x");
}

TEST(Definition, DumpForms) {
    const element_kind id = element_kind::identifier;
    struct row {
        definition rule;
        const char* dumped;
    };
    // Dumps put SOLID before the bracketed name, join elements with the separator, fall back to
    // ':' when none is set (row d), and show no joiner at all for a single element (row s).
    row rows[] = {
        {make_rule("x", false, 0, {}), "[x] = ;"},
        {make_rule("digits", true, 0, elements_of(element(id, both_marks, "item"))), "SOLID[digits] = ?*item;"},
        {make_rule("pair", false, ',', elements_of(element(id, 0, "key"), element(0, ':'), element(id, 0, "value"))),
         "[pair] = key,':',value;"},
        {make_rule("d", false, 0, elements_of(element(id, 0, "a"), element(), element(id, 0, "b"))),
         "[d] = a:(null):b;"},  // no separator set: ':' between elements
        {make_rule("c", false, '|', elements_of(element(0, 'a'), element(element_kind::string, 0, "bc"), element(1))),
         "[c] = 'a'|\"bc\"|?(null);"},
        {make_rule("s", false, ';', elements_of(element(id, 0, "a"))), "[s] = a;"},
    };
    for (const row& r : rows) EXPECT_EQ(dump_of(r.rule), r.dumped);
}

TEST(Definition, DumpHeadGoesThroughTheFormattedWriteAndIsCutThere) {
    // 300 bytes exceeds the 255-byte cap of the formatted write, so the closing bracket and " = "
    // never appear.
    const std::string name(300, 'n');
    const definition rule(name.c_str());
    // "[" and the first 254 name bytes fill the 255 bytes; then the raw ';'.
    EXPECT_EQ(dump_of(rule), "[" + name.substr(0, 254) + ";");
}

TEST(Definition, SeparatorRule) {
    // Two reports: one for a byte that cannot be a separator (such as 'x' or '='), one for a
    // second, different usable separator after one is already kept.
    const std::string unusable = "[report in qen_definition] 158 set_separator\n";
    const std::string mixed = "[report in qen_definition] 171 set_separator\n";
    struct row {
        const char* offered;  // handed to set_separator one by one
        int kept;
        std::string printed;
        const char* dumped;
    };
    // The first usable separator wins and repeats of it are silent; in ",x|" the 'x' is refused,
    // then '|' is reported as mixed and ',' stays.
    const row rows[] = {
        {",", ',', "", "[d] = a,b;"},
        {":", ':', "", "[d] = a:b;"},
        {";", ';', "", "[d] = a;b;"},
        {"|", '|', "", "[d] = a|b;"},
        {",,", ',', "", "[d] = a,b;"},
        {",,|", ',', mixed + ", = |  違うセパレーターが混在しています\n", "[d] = a,b;"},
        {"|:", '|', mixed + "| = :  違うセパレーターが混在しています\n", "[d] = a|b;"},
        {"x", 0, unusable + "x  使えないセパレーターです\n", "[d] = a:b;"},
        {"=,", ',', unusable + "=  使えないセパレーターです\n", "[d] = a,b;"},
        {",x|", ',', unusable + "x  使えないセパレーターです\n" + mixed + ", = |  違うセパレーターが混在しています\n",
         "[d] = a,b;"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.offered);
        definition rule("d");
        rule.append(element(element_kind::identifier, 0, "a"));
        rule.append(element(element_kind::identifier, 0, "b"));
        const std::string printed = capture_stdout([&] {
            // Each byte of `offered` goes to set_separator in turn, so each row checks a sequence
            // of calls, not a single one.
            for (const char* c = r.offered; *c != 0; ++c) rule.set_separator(*c);
        });
        EXPECT_EQ(printed, r.printed);
        EXPECT_EQ(rule.separator(), r.kept);
        // is_alternatives is expected to be true exactly when the kept separator is '|'.
        EXPECT_EQ(rule.is_alternatives(), r.kept == '|');
        EXPECT_EQ(dump_of(rule), r.dumped);
    }
}

TEST(Definition, MovesTakeEverythingAndLeaveTheSourceEmpty) {
    definition source = make_rule(
        "pair", true, ',',
        elements_of(element(element_kind::identifier, 0, "k"), element(0, ':'), element(element_kind::string, 0, "v")));
    // Address and text pointer are taken before the moves: the front element must keep its address
    // and its in-place text "k" its pointer.
    const element* first = &source.elements().front();
    const char* first_text = first->text();

    definition moved(std::move(source));
    EXPECT_EQ(dump_of(moved), "SOLID[pair] = k,':',\"v\";");
    EXPECT_EQ(&moved.elements().front(), first);  // elements never move, nor do their in-place texts
    EXPECT_EQ(moved.elements().front().text(), first_text);
    // The moved-from source dumps as empty, name included, and its separator is back to 0.
    EXPECT_EQ(dump_of(source), "[] = ;");
    EXPECT_EQ(source.separator(), 0);

    definition assigned("old");
    assigned.append(element());
    // assigned held a name and one null element; the assignment replaces both.
    assigned = std::move(moved);
    EXPECT_EQ(dump_of(assigned), "SOLID[pair] = k,':',\"v\";");
    EXPECT_EQ(&assigned.elements().front(), first);
    EXPECT_EQ(dump_of(moved), "[] = ;");
}

TEST(Definition, ClearKeepsOnlyTheName) {
    definition rule = make_rule("x", true, '|', elements_of(element(0, 'a')));
    // clear drops the elements, the solid flag and the separator but keeps the name "x"; set_name
    // still works afterwards.
    rule.clear();
    EXPECT_EQ(dump_of(rule), "[x] = ;");
    EXPECT_FALSE(rule.is_solid());
    EXPECT_EQ(rule.separator(), 0);
    rule.set_name("renamed");
    EXPECT_EQ(rule.name(), "renamed");
}

// ---------------------------------------------------------------------------
// reset

struct reset_row {
    std::string text;
    std::string dumped;  // the definition started as "SOLID[old] = |'z';"
    std::string printed;
    std::size_t cursor;  // where reset leaves the cursor, as an offset into the text
};

void check_reset(const reset_row& r) {
    SCOPED_TRACE(r.text);
    // Every row starts from a solid, named rule with one element, so the dump shows what reset
    // replaced and what it left.
    definition rule = make_rule("old", true, '|', elements_of(element(0, 'z')));
    const char* cursor = r.text.c_str();
    // reset advances the cursor it is given; the offset from the text start is compared with the
    // row.
    EXPECT_EQ(capture_stdout([&] { rule.reset(cursor); }), r.printed);
    EXPECT_EQ(dump_of(rule), r.dumped);
    EXPECT_EQ(static_cast<std::size_t>(cursor - r.text.c_str()), r.cursor);
}

TEST(DefinitionReset, ReadsTheHeaderAndTheEntries) {
    // "solid" is a keyword only when white space follows: "solid=" and "solidity" become names.
    // The cursor ends just after the first ';', so in the white-space row 17 leaves " rest = b;"
    // unread.
    const reset_row rows[] = {
        {"x = 'a';", "[x] = 'a';", "", 8},
        {"x='a';", "[x] = 'a';", "", 6},
        {"solid x = 'a';", "SOLID[x] = 'a';", "", 14},
        {"solid   x = 'a';", "SOLID[x] = 'a';", "", 16},
        {"solid= 'a';", "[solid] = 'a';", "", 11},
        {"solidity = 'a';", "[solidity] = 'a';", "", 15},
        {" \t\r\n  x \n=\n 'a' ; rest = b;", "[x] = 'a';", "", 17},
        {"9_Az = a, b;", "[9_Az] = a,b;", "", 12},
        // The text ends after '=': the entry starts no element (the zero byte is shown) and is unterminated.
        {"x = ", "[x] = (null);",
         "[report in qen_definition_scan] 168 scan\n**\0**\n[report in qen_definition_scan] 182 scan\n"s, 4},
    };
    for (const reset_row& r : rows) check_reset(r);
}

TEST(DefinitionReset, MissingNameIsReportedAndKeepsTheCursorAfterTheWhiteSpace) {
    const std::string no_name = "[report in qen_definition] 75 reset\n";
    // Without a name the old name stays and the elements are dropped; solid is cleared unless the
    // keyword was read, as in "solid = 'a';", where the cursor stays on '=' at offset 6.
    const reset_row rows[] = {
        {"", "[old] = ;", no_name, 0},
        {"   ", "[old] = ;", no_name, 3},
        {"!x = 'a';", "[old] = ;", no_name, 0},
        {"  = 'a';", "[old] = ;", no_name, 2},
        {"solid = 'a';", "SOLID[old] = ;", no_name, 6},  // the keyword is taken, the cursor stays on '='
        {"solid ", "SOLID[old] = ;", no_name, 6},
        {"\xE3\x81\x82 = 'a';", "[old] = ;", no_name, 0},  // bytes above 0x7F are no name bytes
    };
    for (const reset_row& r : rows) check_reset(r);
}

// A name without '=' after it still counts as read: the name is taken, the
// cursor is not moved past it, and the entries are scanned from the name.
TEST(DefinitionReset, NameWithoutEqualsIsTakenAndScannedAgain) {
    const std::string unusable = "[report in qen_definition] 158 set_separator\n";
    // The name is scanned again as the first element; the quote bytes are offered as separators
    // and refused twice, so x and a come out as bare identifiers and the entry ends in a null
    // element.
    const reset_row rows[] = {
        {"x 'a';", "[x] = x:a:(null);",
         unusable + "'  使えないセパレーターです\n" + unusable + "'  使えないセパレーターです\n" +
             "[report in qen_definition_scan] 168 scan\n**;**\n",
         6},
        {"x", "[x] = x;", "[report in qen_definition_scan] 182 scan\n", 1},
        {"solid y;", "SOLID[y] = y;", "", 8},
        // The keyword needs a blank: "solid" is read as a name without '=' and scanned again.
        {"solid\tx = 'a';", "[solid] = solid:(null):'a';",
         unusable + "x  使えないセパレーターです\n" + "[report in qen_definition_scan] 168 scan\n**=**\n" + unusable +
             "=  使えないセパレーターです\n",
         14},
    };
    for (const reset_row& r : rows) check_reset(r);
}

TEST(DefinitionReset, NamesOfUpTo256BytesAreTakenWholeLongerOnesAreCut) {
    const std::string name_256(256, 'n');
    const std::string name_257 = name_256 + "q";
    definition rule;
    const std::string whole = name_256 + " = 'a';";
    const char* cursor = whole.c_str();
    // 256 bytes is the longest name taken whole: no report, one character element, and the cursor
    // at the text's end.
    EXPECT_EQ(capture_stdout([&] { rule.reset(cursor); }), "");
    EXPECT_EQ(rule.name(), name_256);
    EXPECT_EQ(cursor, whole.c_str() + whole.size());
    ASSERT_EQ(rule.elements().size(), 1u);
    EXPECT_EQ(rule.elements().front().character(), 'a');

    // The 257th byte is not '=', so the read name is scanned again as an identifier.
    const std::string cut = name_257 + " = 'a';";
    cursor = cut.c_str();
    EXPECT_EQ(capture_stdout([&] { rule.reset(cursor); }),
              "[report in qen_definition] 158 set_separator\n=  使えないセパレーターです\n");
    // The 257-byte name is cut to 256, yet the scan again reads all 257 bytes as the first
    // element, and the refused '=' leaves 'a' as the second.
    EXPECT_EQ(rule.name(), name_256);
    EXPECT_EQ(cursor, cut.c_str() + cut.size());
    ASSERT_EQ(rule.elements().size(), 2u);
    EXPECT_STREQ(rule.elements().front().text(), name_257.c_str());
    EXPECT_EQ(rule.elements().back().character(), 'a');
}

}  // namespace
}  // namespace qen
