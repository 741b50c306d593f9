// Reports as values: everything the library reports while it reads a
// definition text, parses a text or rebuilds a book reaches one sink, which
// the caller chooses; the default sink prints to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qen/export.h"

namespace qen {

// A place in a text: the byte offset, the 1-based line and the 1-based
// column counted in UTF-8 characters (bytes that are no continuation byte).
struct text_position {
    static constexpr std::size_t unknown = static_cast<std::size_t>(-1);
    std::size_t offset = unknown;
    std::size_t line = 0;
    std::size_t column = 0;
    bool known() const { return offset != unknown; }
};

// The position of a byte offset in a text (an offset past its end counts as
// its end).
QEN_API text_position position_in(std::string_view text, std::size_t offset);

// What a report is about: one kind per place in the library that reports.
// A program tells reports apart by their kind and reads the details from the
// typed fields of the report; the message text is for printing only.
enum class report_kind : std::uint8_t {
    // Reading a definition text.
    definition_without_name,  // a definition does not begin with its name
    string_too_long,          // a string literal longer than `limit` bytes is cut to it
    identifier_too_long,      // a name longer than `limit` bytes is cut to it
    separator_unusable,       // `byte` stands where a separator is due but is none
    separator_mixed,          // separator `byte` differs from the definition's first one, `first_separator`
    character_unclosed,       // a character literal is not closed: `byte` stands where its apostrophe is due
    string_unterminated,      // the text ends inside a string literal
    entry_without_element,    // an entry holds no element: `byte` stands where it is due
    text_ended_in_entry,      // the text ends where a separator is due
    reading_stuck,            // nothing more of the text reads as a definition; the rest is ignored
    element_damaged,          // an element of no known kind (`limit`) was cleared: a damaged book
    // Reading a version 2 definition text; `name` holds what is wrong there.
    version2_character_fault,  // an escape or a set that cannot be read
    version2_syntax_fault,     // a definition, entry or element that cannot be read
    // Rebuilding a book from a syntax tree.
    separator_without_character,  // a separator node holds no character; it is passed over
    string_element_empty,         // a string element node holds no character; '~' stands in
    // Converting UTF-8 to UTF-16.
    unit_beyond_bmp,  // a byte sequence that is no character of at most three bytes ends the conversion
    // Matching.
    null_element,          // an element left empty by a reading fault is tried; it never matches
    unknown_element_kind,  // an element of no known kind is tried; it never matches
    name_not_found,        // identifier `name` names no class, named character or sub definition
    left_recursion,        // definition `name` is entered again before it consumed any text
    nesting_too_deep,      // definition `name` nests deeper than `limit` levels
    work_budget_spent,     // the matcher's work passed its budget of `limit` steps; the parse gives up
    node_budget_spent,     // the parse holds more than `limit` nodes; the parse gives up
    // The parse of a whole text.
    mismatch,        // the text does not match; `count` pieces matched before the one that failed
    parse_loop,      // a piece matched no text, so it would be repeated forever; the parse stops
    text_too_large,  // the text is longer than `limit` bytes; the parse gives up
    out_of_memory,   // memory ran out; the parse gives up
    not_single,      // a text parsed as one piece holds a second one (`count` 2) or none (`count` 0)
    // Any operation.
    reports_left_out,  // further reports would print more than `limit` bytes, so they are left out
};

// The number of report kinds; the kinds are 0 up to it.
inline constexpr std::size_t report_kind_count = static_cast<std::size_t>(report_kind::reports_left_out) + 1;

// One report: its kind, the details its message is made from, and the
// message as the default sink prints it. Reports made at a fixed place of
// the library carry that place (source file name without extension, its
// fixed line number and the operation); the mismatch report and the note
// that further reports were left out carry none.
struct report {
    report_kind kind = report_kind::mismatch;
    const char* source = nullptr;     // e.g. "qen_book_compare", or null
    int line = 0;                     // the fixed line number of the place
    const char* operation = nullptr;  // e.g. "match_subdefinition"
    std::string message;              // the lines that come with it, each ending in a line end
    bool message_first = false;       // the message is printed before the place line
    text_position where;              // in the text being read or parsed, when it concerns a place there

    // The details, as the kind's comment above names them; the others keep
    // these defaults.
    std::string name;          // a definition's or identifier's name
    int byte = -1;             // a byte of the text (0-255; 0 is its end), or -1
    int first_separator = -1;  // the separator a definition took first, or -1
    std::uint64_t limit = 0;   // the bound that was passed, or the kind of a damaged element
    std::size_t count = 0;     // pieces, as the kind's comment says

    bool has_site() const { return source != nullptr; }
};

// One English sentence about the report, in the form compilers' diagnostics
// use: lower case, no full stop, no place (`where` holds that), e.g.
// "'valeu' names no character class, named character or sub definition, so
// it never matches". Every kind has one.
QEN_API std::string describe(const report& item);

// The bytes the default sink prints for a report: the line
// "[report in SOURCE] LINE OPERATION" and the message, in their order.
QEN_API std::string printed_form(const report& item);

// Receives the reports of the operations it is given to. Called on the
// thread that runs the operation, one report at a time; a sink given to
// operations on several threads at once must guard itself.
class QEN_API report_sink {
public:
    virtual ~report_sink() = default;
    virtual void receive(const report& item) = 0;
};

// Prints each report's printed_form to standard output through C stdio. One
// instance serves every thread (each report is one write).
QEN_API report_sink& standard_output_sink();

// Keeps every report it receives, in order.
class QEN_API report_list : public report_sink {
public:
    void receive(const report& item) override { reports.push_back(item); }
    std::vector<report> reports;
};

// Reports of one make or one parse print at most this many bytes in all, or
// report_bytes_per_text_byte times the text's size when that is more: a
// grammar of thousands of faulty lines, each report repeating the rest of
// the text, would otherwise print quadratic output. The first report beyond
// the bound is replaced by one note that further reports are left out.
inline constexpr std::size_t min_report_bytes = std::size_t{1} << 20;
inline constexpr std::size_t report_bytes_per_text_byte = 16;

}  // namespace qen
