// Reports as typed values: every kind has its place and an English sentence,
// and the reports of real reads and parses carry the kind and details their
// messages are made from.
#include "qen_report_kinds.h"

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "qen/book.h"
#include "qen/node.h"
#include "test_support.h"

namespace qen {
namespace {

// Turns a number from 0 up to report_kind_count into its kind, so a test can visit every kind with
// a counting loop; this relies on the kinds being numbered densely from zero.
report_kind kind_number(std::size_t index) {
    return static_cast<report_kind>(index);
}

// Each sentence must be non-empty, differ from the fallback for an unknown kind, keep to one line,
// end without a full stop, and differ from every other kind's sentence.
TEST(report_kinds, every_kind_has_a_sentence_of_its_own_in_the_form_diagnostics_use) {
    std::set<std::string> sentences;
    for (std::size_t index = 0; index < report_kind_count; ++index) {
        report item = detail::report_of(kind_number(index));
        // Fixed details are filled in so that sentences quoting a name, a byte, a separator or a
        // bound come out whole and can be compared.
        item.name = "n";
        item.byte = 'b';
        item.first_separator = ',';
        item.limit = 7;
        const std::string sentence = describe(item);
        SCOPED_TRACE(sentence);
        ASSERT_FALSE(sentence.empty());
        EXPECT_NE(sentence, "a report of unknown kind");
        EXPECT_EQ(sentence.find('\n'), std::string::npos);
        EXPECT_NE(sentence.back(), '.');
        // insert returns false in second when an earlier kind already gave an equal sentence.
        EXPECT_TRUE(sentences.insert(sentence).second) << "two kinds share a sentence";
    }
}

// The printed place of a kind identifies it: no two kinds print the same
// place line, so a reader of the default sink's output can tell them apart.
TEST(report_kinds, no_two_kinds_print_the_same_place) {
    // The key is source, line and operation together, so two kinds may share a source or a line as
    // long as the triple differs.
    std::set<std::tuple<std::string, int, std::string>> places;
    for (std::size_t index = 0; index < report_kind_count; ++index) {
        const detail::report_form& form = detail::form_of(kind_number(index));
        EXPECT_EQ(form.kind, kind_number(index));
        // A kind whose form has no source prints no place, so it takes no part in the comparison.
        if (form.source == nullptr) continue;
        EXPECT_TRUE(places.insert({form.source, form.line, form.operation}).second)
            << form.source << " " << form.line << " " << form.operation;
    }
}

// The reports of one make and one parse, kept.
std::vector<report> reports_of(const std::string& grammar_text, const std::string& text, parse_options options = {}) {
    // One list receives the reports of both make and parse, in that order.
    report_list reports;
    book grammar;
    grammar.make(grammar_text, reports);
    // An empty text means only the grammar is read, and parse is skipped.
    if (!text.empty()) {
        // The caller's options keep their other fields, but their sink is always replaced by this
        // list.
        options.sink = &reports;
        grammar.parse(text, options);
    }
    // The reports are returned by value because the list and the book end with this function.
    return reports.reports;
}

// One row: the grammar and text to run, and what the first report must carry.
struct real_report_case {
    const char* what;
    std::string grammar;
    std::string text;  // empty: the grammar is only read
    parse_options options;
    report_kind kind;  // of the first report
    std::string sentence;
    std::size_t line, column;  // of the first report
};

// Default options except for the nesting bound.
parse_options with_depth(int depth) {
    parse_options options;
    options.max_depth = depth;
    return options;
}

// Default options except that the text may hold only one piece.
parse_options single_piece() {
    parse_options options;
    options.single = true;
    return options;
}

TEST(report_kinds, real_reports_carry_their_kind_details_and_sentence) {
    // 70000 bytes are over the 65535-byte bound the sentence names; the report is placed at column
    // 5, where the string's opening quote stands.
    const std::string long_string = "s = \"" + std::string(70000, 'x') + "\";";
    const real_report_case cases[] = {
        {"unclosed character literal",
         "s = 'ab';",
         "",
         {},
         report_kind::character_unclosed,
         "a character literal holds one byte or one escape: expected an apostrophe to close it; found 'b'",
         1,
         7},
        {"unusable separator",
         "s = 'a' ! 'b';",
         "",
         {},
         report_kind::separator_unusable,
         "'!' cannot stand between entries: expected ',', ':', '|' or ';'",
         1,
         9},
        {"mixed separators",
         "s = 'a', 'b' | 'c';",
         "",
         {},
         report_kind::separator_mixed,
         "separator '|' differs from the definition's first one, ','; put the choice in a sub definition of its own",
         1,
         14},
        {"entry without element",
         "s = 'a',\n  ;",
         "",
         {},
         report_kind::entry_without_element,
         "expected an element (a name, a 'character' or a \"string\"); found ';'",
         2,
         3},
        {"unterminated string",
         "s = \"ab",
         "",
         {},
         report_kind::string_unterminated,
         "the grammar ends inside a string literal",
         1,
         8},
        {"no name",
         "= 'a';",
         "",
         {},
         report_kind::definition_without_name,
         "a definition must begin with its name",
         1,
         1},
        {"text ends in an entry",
         "s = 'a'",
         "",
         {},
         report_kind::text_ended_in_entry,
         "the grammar ends where ',', ':', '|' or ';' is due",
         1,
         8},
        {"string too long",
         long_string,
         "",
         {},
         report_kind::string_too_long,
         "a string literal longer than 65535 bytes is cut to 65535 bytes",
         1,
         5},
        {"missing name",
         "s = 'b' | missing | 'a';",
         "a",
         {},
         report_kind::name_not_found,
         "'missing' names no character class, named character or sub definition, so it never matches",
         1,
         1},
        {"left recursion",
         "x = s;\ns = a | 'd';\na = s, '+';",
         "\n d",
         {},
         report_kind::left_recursion,
         "left recursion: 's' is entered again before it consumed any text; that attempt fails",
         2,
         2},
        {"nesting", "s = p; p = '(', ?p, ')';", "((()))", with_depth(2), report_kind::nesting_too_deep,
         "'p' nests deeper than 2 levels; that attempt fails", 1, 3},
        {"mismatch after a piece",
         "s = 'a';",
         "a b",
         {},
         report_kind::mismatch,
         "the text does not match the grammar here, after 1 piece that did",
         1,
         3},
        {"a piece of no text",
         "s = ?'a';",
         "b",
         {},
         report_kind::parse_loop,
         "a piece matched no text and would be matched again forever, so the parse stops here",
         1,
         1},
        {"a second piece", "s = 'a', 'b';", "ab ab", single_piece(), report_kind::not_single,
         "the text holds a second piece, where it may hold only one", 1, 4},
    };
    // SCOPED_TRACE labels every failure below with the row's name.
    for (const real_report_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<report> reports = reports_of(c.grammar, c.text, c.options);
        ASSERT_FALSE(reports.empty());
        // Only the first report is checked; later ones, such as repeats on the same input, are
        // not.
        const report& first = reports.front();
        EXPECT_EQ(first.kind, c.kind);
        EXPECT_EQ(describe(first), c.sentence);
        EXPECT_EQ(first.where.line, c.line);
        EXPECT_EQ(first.where.column, c.column);
        // The report's recorded source and line must equal those registered for its kind, which
        // ties every report to the one form it belongs to.
        const detail::report_form& form = detail::form_of(first.kind);
        EXPECT_EQ(first.source, form.source);
        EXPECT_EQ(first.line, form.line);
    }
}

// The details are the values the message shows, typed: a program reads them
// instead of the message.
TEST(report_kinds, details_match_what_the_message_shows) {
    // With no text only the grammar is read, and the mixed separators give exactly one report.
    const std::vector<report> mixed = reports_of("s = 'a', 'b' | 'c';", "");
    ASSERT_EQ(mixed.size(), 1u);
    // The byte is the separator that differs and first_separator the one the definition began
    // with, the two characters the message quotes.
    EXPECT_EQ(mixed[0].byte, '|');
    EXPECT_EQ(mixed[0].first_separator, ',');
    EXPECT_EQ(mixed[0].message, ", = |  違うセパレーターが混在しています\n");

    // Six nested parentheses against a bound of 2 produce the nesting report.
    const std::vector<report> deep = reports_of("s = p; p = '(', ?p, ')';", "((()))", with_depth(2));
    ASSERT_FALSE(deep.empty());
    // The name and limit carry 'p' and 2, the values written in the message.
    EXPECT_EQ(deep[0].name, "p");
    EXPECT_EQ(deep[0].limit, 2u);
    EXPECT_EQ(deep[0].message, "definition [p] nests deeper than 2 levels.\n");

    // A byte beyond ASCII is quoted by its number, the end of the text as such.
    const std::vector<report> high = reports_of("s = '\xC3\xA9';", "");
    ASSERT_FALSE(high.empty());
    EXPECT_EQ(high[0].byte, 0xA9);
    EXPECT_EQ(describe(high[0]),
              "a character literal holds one byte or one escape: expected an apostrophe to close it; found byte 0xA9");
    // The grammar ends right after 'a, so the report has the same kind but the sentence names the
    // end of the grammar instead of a byte.
    const std::vector<report> ended = reports_of("s = 'a", "");
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended[0].kind, report_kind::character_unclosed);
    EXPECT_EQ(describe(ended[0]),
              "a character literal holds one byte or one escape: expected an apostrophe to close it; found the end of "
              "the grammar");
}

TEST(report_kinds, the_note_of_reports_left_out_carries_the_bound) {
    // Each attempt at the missing name copies the rest of the text: far more
    // than the bound of the parse.
    std::string text;
    // 3000 pieces, 6000 bytes of text in all.
    for (int i = 0; i < 3000; ++i) text += "a ";
    const std::vector<report> reports = reports_of("s = missing | 'a';", text);
    ASSERT_FALSE(reports.empty());
    // The note closes the list, so it is the last report.
    const report& note = reports.back();
    EXPECT_EQ(note.kind, report_kind::reports_left_out);
    // The note refers to the whole list, not to a place in the grammar or text.
    EXPECT_FALSE(note.has_site());
    // The bound is min_report_bytes, and the sentence prints that value.
    EXPECT_EQ(note.limit, min_report_bytes);
    EXPECT_EQ(describe(note), "further reports are left out: they would print more than 1048576 bytes");
}

// The tree has the shape of a read grammar, but its separator node has no child to hold a
// character, and rebuilding the book from it gives exactly one report.
TEST(report_kinds, a_book_rebuilt_from_a_damaged_tree_reports_by_kind) {
    report_list reports;
    book grammar;
    // book_from_tree is given no report list, so the sink has to be set beforehand for the report
    // to be caught.
    grammar.set_report_sink(&reports);
    // The root owns the definition, entry and separator nodes added to it and frees them when it
    // goes out of scope.
    node root("", 0);
    node* entry = new node("entry", 0);
    entry->add_child(new node("separator", 0));
    node* definition_node = new node("definition", 0);
    definition_node->add_child(entry);
    root.add_child(definition_node);
    grammar.book_from_tree(root);
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_EQ(reports.reports[0].kind, report_kind::separator_without_character);
    EXPECT_EQ(describe(reports.reports[0]),
              "a separator node of the syntax tree holds no character; it is passed over");
}

}  // namespace
}  // namespace qen
