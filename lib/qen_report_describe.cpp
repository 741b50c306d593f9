// One English sentence per report kind, made from the report's typed fields
// (never from its message, which keeps the library's original wording).
#include <cstdio>
#include <string>

#include "qen/report.h"

namespace qen {

namespace {

// A byte as the sentences quote it: 'c' when printable ('\'' and '\\' for
// the apostrophe and the backslash), "the end of the grammar" for the zero
// byte that ends a definition text, else "byte 0xHH".
std::string quoted_byte(int byte) {
    // Sixteen bytes hold the longest form made here, for example "byte 0x1B" is nine characters
    // plus the terminator.
    char shown[16];
    // Any value of zero or below counts as the end of the text, not only the zero byte.
    if (byte <= 0) return "the end of the grammar";
    // The apostrophe and the backslash are shown escaped so the quote stays readable: an
    // apostrophe prints as '\'' rather than '''.
    if (byte == '\'' || byte == '\\') {
        std::snprintf(shown, sizeof shown, "'\\%c'", byte);
    } else if (byte >= 0x20 && byte < 0x7F) {
        std::snprintf(shown, sizeof shown, "'%c'", byte);
    } else {
        // A line feed, 10, prints as "byte 0x0A".
        std::snprintf(shown, sizeof shown, "byte 0x%02X", static_cast<unsigned>(byte));
    }
    return shown;
}

// The name is wrapped as it stands; an apostrophe inside it is not escaped.
std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

// Decimal digits with no separators, so a limit of 65536 reads "65536".
std::string number(std::uint64_t value) {
    return std::to_string(value);
}

}  // namespace

// The sentence has no closing period or line end; each case reads only the typed fields its report
// function fills, such as limit, count, byte, first_separator and name.
std::string describe(const report& item) {
    switch (item.kind) {
        case report_kind::definition_without_name:
            return "a definition must begin with its name";
        case report_kind::string_too_long:
            // The same limit gives both numbers: with a limit of 255 the sentence reads "longer
            // than 255 bytes is cut to 255 bytes".
            return "a string literal longer than " + number(item.limit) + " bytes is cut to " + number(item.limit) +
                   " bytes";
        case report_kind::identifier_too_long:
            return "a name longer than " + number(item.limit) + " bytes is cut to " + number(item.limit) + " bytes";
        case report_kind::separator_unusable:
            // The byte field holds the separator as an unsigned value, so a byte above 0x7F is
            // quoted in hexadecimal.
            return quoted_byte(item.byte) + " cannot stand between entries: expected ',', ':', '|' or ';'";
        case report_kind::separator_mixed:
            // The found separator is in byte and the definition's first one in first_separator, in
            // the order report_separator_mixed stores them.
            return "separator " + quoted_byte(item.byte) + " differs from the definition's first one, " +
                   quoted_byte(item.first_separator) + "; put the choice in a sub definition of its own";
        case report_kind::character_unclosed:
            return "a character literal holds one byte or one escape: expected an apostrophe to close it; found " +
                   quoted_byte(item.byte);
        case report_kind::string_unterminated:
            return "the grammar ends inside a string literal";
        case report_kind::entry_without_element:
            return "expected an element (a name, a 'character' or a \"string\"); found " + quoted_byte(item.byte);
        case report_kind::text_ended_in_entry:
            return "the grammar ends where ',', ':', '|' or ';' is due";
        case report_kind::reading_stuck:
            return "nothing more can be read as a definition; the rest is ignored";
        case report_kind::element_damaged:
            // The element's kind travels in the limit field; a negative kind was cast to an
            // unsigned 64-bit value, so -1 prints as 18446744073709551615.
            return "an element of unknown kind " + number(item.limit) + " was cleared: the book is damaged";
        case report_kind::version2_character_fault:
            // The name field carries the text that says what is wrong; when it is empty the
            // sentence ends after "read".
            return "an escape or a set cannot be read" + (item.name.empty() ? "" : ": " + item.name);
        case report_kind::version2_syntax_fault:
            return "the version 2 grammar cannot be read here" + (item.name.empty() ? "" : ": " + item.name);
        case report_kind::separator_without_character:
            return "a separator node of the syntax tree holds no character; it is passed over";
        case report_kind::string_element_empty:
            return "a string element node of the syntax tree holds no character; '~' stands in for it";
        case report_kind::unit_beyond_bmp:
            return "the text holds a byte sequence that is no UTF-8 character of at most three bytes; the conversion "
                   "to UTF-16 stops there";
        case report_kind::null_element:
            return "an element left empty by a fault in the grammar is tried here; it never matches";
        case report_kind::unknown_element_kind:
            return "an element of unknown kind is tried here; it never matches";
        case report_kind::name_not_found:
            return quoted(item.name) +
                   " names no character class, named character or sub definition, so it never matches";
        case report_kind::left_recursion:
            return "left recursion: " + quoted(item.name) +
                   " is entered again before it consumed any text; that attempt fails";
        case report_kind::nesting_too_deep:
            return quoted(item.name) + " nests deeper than " + number(item.limit) + " levels; that attempt fails";
        case report_kind::work_budget_spent:
            return "the matcher's work exceeds the limit of " + number(item.limit) +
                   " steps for this text; the parse gives up";
        case report_kind::node_budget_spent:
            return "the parse holds more than " + number(item.limit) + " nodes for this text; the parse gives up";
        case report_kind::mismatch:
            // Only a count of exactly 1 takes the singular, so 0 pieces reads "after 0 pieces that
            // did".
            return "the text does not match the grammar here, after " + number(item.count) +
                   (item.count == 1 ? " piece" : " pieces") + " that did";
        case report_kind::parse_loop:
            return "a piece matched no text and would be matched again forever, so the parse stops here";
        case report_kind::text_too_large:
            return "the text is longer than " + number(item.limit) + " bytes; the parse gives up";
        case report_kind::out_of_memory:
            return "memory ran out; the parse gives up";
        case report_kind::not_single:
            // report_not_single stores 0 for a text without any piece and 2 for a second piece;
            // any count other than 0 takes the second sentence.
            return item.count == 0 ? "the text holds no piece, where it must hold exactly one"
                                   : "the text holds a second piece, where it may hold only one";
        case report_kind::reports_left_out:
            // The limit is the route's bound in bytes, as left_out_note stores it.
            return "further reports are left out: they would print more than " + number(item.limit) + " bytes";
    }
    // A kind value that names no enumerator falls out of the switch to this sentence.
    return "a report of unknown kind";
}

}  // namespace qen
