// JSON export: strings valid whatever their bytes, trees with spans and
// leaves as the command promises, and trees deeper than any stack.
#include "tree_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "qen/book.h"

namespace qen_command {
namespace {

// Wraps append_json_string so each case compares a fresh string; the expected values show that the
// output includes the surrounding quotes.
std::string json_string(std::string_view bytes) {
    std::string out;
    append_json_string(out, bytes);
    return out;
}

TEST(append_json_string, escapes_what_json_requires_and_keeps_valid_utf8) {
    const struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"", R"("")"},
        {"plain <CHARACTER>", R"("plain <CHARACTER>")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
        {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001F")"},
        {"\x7f", "\"\x7f\""},
        {"h\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", "\"h\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80\""},
        {"\xe2\x80\xa8", "\"\xe2\x80\xa8\""},
    };
    // The raw bytes are streamed on failure so that the failing row can be found.
    for (const auto& row : cases) EXPECT_EQ(json_string(row.bytes), row.expected) << row.bytes;
}

TEST(append_json_string, turns_each_byte_of_no_valid_sequence_into_the_character_of_its_number) {
    const struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"\xff", R"("\u00FF")"},
        {"a\x80z", R"("a\u0080z")"},
        {"\xc3", R"("\u00C3")"},                                // cut at the end
        {"\xc3z", R"("\u00C3z")"},                              // a lead byte without its continuation
        {"\xc0\xaf", R"("\u00C0\u00AF")"},                      // overlong '/'
        {"\xed\xa0\x80", R"("\u00ED\u00A0\u0080")"},            // a surrogate
        {"\xf4\x90\x80\x80", R"("\u00F4\u0090\u0080\u0080")"},  // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80", R"("\u00F8\u0088\u0080\u0080\u0080")"},
    };
    for (const auto& row : cases) EXPECT_EQ(json_string(row.bytes), row.expected) << row.bytes;
}

TEST(append_tree_json, gives_names_spans_children_and_leaf_bytes) {
    qen::book grammar;
    qen::report_list reports;
    ASSERT_TRUE(grammar.make("pair = key, '=', ?value;\nsolid key = *CTYPE_alpha;\nsolid value = \"on\";\n", reports));
    qen::parse_options options;
    options.sink = &reports;
    // The text holds two pairs, "ab = on" at 0..7 and "x=" at 8..10, and the second has no
    // optional value. The blanks belong to no node, so the first '=' is at 3..4 and the value at
    // 5..7.
    const std::string text = "ab = on x=";
    const qen::parse_result parsed = grammar.parse(text, options);
    ASSERT_TRUE(parsed.ok()) << parsed.error.message;
    std::string out;
    // The root has an empty name and spans the whole text, 0..10. Inner nodes carry a children
    // array. Leaves carry the byte value instead, for example 'a' as 97 and '=' as 61.
    append_tree_json(out, parsed.value.root());
    EXPECT_EQ(
        out,
        R"({"name":"","begin":0,"end":10,"children":[)"
        R"({"name":"pair","begin":0,"end":7,"children":[)"
        R"({"name":"key","begin":0,"end":2,"children":[)"
        R"({"name":"CTYPE_alpha","begin":0,"end":1,"character":97},)"
        R"({"name":"CTYPE_alpha","begin":1,"end":2,"character":98}]},)"
        R"({"name":"<CHARACTER>","begin":3,"end":4,"character":61},)"
        R"({"name":"value","begin":5,"end":7,"children":[{"name":"<STRING>","begin":5,"end":7,"character":32}]}]},)"
        R"({"name":"pair","begin":8,"end":10,"children":[)"
        R"({"name":"key","begin":8,"end":9,"children":[{"name":"CTYPE_alpha","begin":8,"end":9,"character":120}]},)"
        R"({"name":"<CHARACTER>","begin":9,"end":10,"character":61}]}]})");
}

TEST(append_tree_json, keeps_a_definition_that_matched_nothing_an_inner_node_and_high_bytes_unsigned) {
    qen::book grammar;
    qen::report_list reports;
    // nothing is an optional 'x' that finds no 'x' before 'y'. It still appears as a node spanning
    // 1..1 with an empty children array.
    ASSERT_TRUE(grammar.make("item = CTYPE_utf8, nothing, 'y';\nnothing = ?'x';\n", reports));
    qen::parse_options options;
    options.sink = &reports;
    const qen::parse_result parsed = grammar.parse("\xe9y", options);
    ASSERT_TRUE(parsed.ok()) << parsed.error.message;
    std::string out;
    // Starting at first_child makes the output open with item rather than the nameless root.
    append_tree_json(out, parsed.value.root().first_child());
    // The byte 0xE9 is written as 233, not -23, so the byte is read as unsigned.
    EXPECT_EQ(out, R"({"name":"item","begin":0,"end":2,"children":[)"
                   R"({"name":"CTYPE_utf8","begin":0,"end":1,"character":233},)"
                   R"({"name":"nothing","begin":1,"end":1,"children":[]},)"
                   R"({"name":"<CHARACTER>","begin":1,"end":2,"character":121}]})");
}

// Without recursion the walk takes no stack per level: a chain of nested
// parentheses far deeper than a recursive walk could follow is written
// whole, in pieces no longer than asked for plus one node.
TEST(append_tree_json, writes_a_tree_of_four_hundred_thousand_levels_in_pieces) {
    constexpr std::size_t depth = 400000;
    qen::book grammar;
    qen::report_list reports;
    ASSERT_TRUE(grammar.make("doc = level;\nlevel = '(', ?level, ')';\n", reports));
    qen::parse_options options;
    options.sink = &reports;
    // There are 400000 opening parentheses, then 400000 closing ones, for a text of 800000 bytes.
    // Each level nests inside the previous one.
    const std::string text = std::string(depth, '(') + std::string(depth, ')');
    const qen::parse_result parsed = grammar.parse(text, options);
    ASSERT_TRUE(parsed.ok()) << parsed.error.message;

    // whole is the one-shot output that the streamed pieces must reproduce exactly.
    std::string whole;
    append_tree_json(whole, parsed.value.root());
    std::string pieces;
    std::string pending;
    std::size_t longest = 0;
    ASSERT_TRUE(write_tree_json(parsed.value.root(), pending, 4096, [&](std::string_view piece) {
        longest = std::max(longest, piece.size());
        pieces.append(piece);
        return true;
    }));
    pieces += pending;
    EXPECT_EQ(pieces, whole);
    // The longest piece reaches the 4096 limit and overshoots it by less than 200 bytes, that is,
    // by at most about one node's text.
    EXPECT_GE(longest, 4096u);
    EXPECT_LT(longest, 4096u + 200);

    // Root, doc and the outer level all span 0..800000. Each nested level starts one byte later
    // and ends one byte earlier, so the second level spans 1..799999.
    const std::string outermost = R"({"name":"","begin":0,"end":800000,"children":[)"
                                  R"({"name":"doc","begin":0,"end":800000,"children":[)"
                                  R"({"name":"level","begin":0,"end":800000,"children":[)"
                                  R"({"name":"<CHARACTER>","begin":0,"end":1,"character":40},)"
                                  R"({"name":"level","begin":1,"end":799999,"children":[)";
    EXPECT_EQ(whole.substr(0, outermost.size()), outermost);
    // The innermost level spans 399999..400001 and holds only '(' and ')', because there its
    // optional inner level matched nothing.
    const std::string innermost = R"({"name":"level","begin":399999,"end":400001,"children":[)"
                                  R"({"name":"<CHARACTER>","begin":399999,"end":400000,"character":40},)"
                                  R"({"name":"<CHARACTER>","begin":400000,"end":400001,"character":41}]})";
    EXPECT_NE(whole.find(innermost), std::string::npos);
    const std::string last = R"({"name":"<CHARACTER>","begin":799999,"end":800000,"character":41}]}]}]})";
    EXPECT_EQ(whole.substr(whole.size() - last.size()), last);
    // Each inner node opens one '['. That makes 400000 levels plus root and doc, which is depth +
    // 2. Leaves open none, and no name contains '['.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '['), static_cast<long>(depth + 2));
}

}  // namespace
}  // namespace qen_command
