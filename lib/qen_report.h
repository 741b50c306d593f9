// Report lines: "[report in SOURCE] LINE OPERATION\n" and the message of each.
// Every place the library reports from is listed here once, with the fixed
// line number that its lines carry, so the numbers never drift with the code.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qen/report.h"

#if defined(__GNUC__)
#define QEN_PRINTF_LIKE(format_index, first_argument) __attribute__((format(printf, format_index, first_argument)))
#else
#define QEN_PRINTF_LIKE(format_index, first_argument)
#endif

namespace qen::detail {

struct report_site {
    const char* source;
    int line;
    const char* operation;
};

// Element and definition model.
inline constexpr report_site reset_without_name{"qen_definition", 75, "reset"};
inline constexpr report_site set_string_too_long{"qen_definition", 112, "set_string"};
inline constexpr report_site set_identifier_too_long{"qen_definition", 112, "set_identifier"};
inline constexpr report_site separator_unusable{"qen_definition", 158, "set_separator"};
inline constexpr report_site separator_mixed{"qen_definition", 171, "set_separator"};

// Definition text scanner.
inline constexpr report_site character_unclosed{"qen_definition_scan", 47, "scan_character"};
inline constexpr report_site string_unterminated{"qen_definition_scan", 83, "scan_string"};
inline constexpr report_site entry_without_element{"qen_definition_scan", 168, "scan"};
inline constexpr report_site text_ended_in_entry{"qen_definition_scan", 182, "scan"};

// Version 2 definition text reader.
inline constexpr report_site version2_character_fault{"qen_definition_read2", 40, "read_character"};
inline constexpr report_site version2_syntax_fault{"qen_definition_read2", 60, "read_definition"};

// Encodings.
inline constexpr report_site unit_beyond_bmp{"qen_unicode", 87, "to_u16string"};

// Book and parse driver.
inline constexpr report_site make_loop{"qen_book", 62, "make"};
inline constexpr report_site parse_loop{"qen_book", 159, "parse"};
inline constexpr report_site parse_text_too_large{"qen_book", 166, "parse"};
inline constexpr report_site parse_out_of_memory{"qen_book", 173, "parse"};
inline constexpr report_site parse_not_single{"qen_book", 180, "parse"};

// Matcher.
inline constexpr report_site null_element{"qen_book_compare", 125, "compare1"};
inline constexpr report_site definition_not_found{"qen_book_compare", 185, "compare1"};
inline constexpr report_site unknown_element_kind{"qen_book_compare", 192, "compare1"};
inline constexpr report_site left_recursion{"qen_book_compare", 214, "match_subdefinition"};
inline constexpr report_site nesting_too_deep{"qen_book_compare", 221, "match_subdefinition"};
inline constexpr report_site work_budget_spent{"qen_book_compare", 228, "match_element"};
inline constexpr report_site node_budget_spent{"qen_book_compare", 235, "add_leaf"};

// Book from syntax tree.
inline constexpr report_site separator_without_character{"qen_book_read", 190, "read_entry"};
inline constexpr report_site string_element_empty{"qen_book_read", 246, "read_string_element"};

// Where the reports of the running operation go: its sink, the text they
// point into and the bound on their printed bytes. make, parse and
// book_from_tree open one on the thread that runs them (they nest); a report
// made with none open prints to standard output, as the default sink does.
class report_route {
public:
    report_route(report_sink& sink, std::string_view text);
    ~report_route();
    report_route(const report_route&) = delete;
    report_route& operator=(const report_route&) = delete;

    // The place a report without a position of its own points at.
    void set_place(const char* at) { place_ = at; }
    std::size_t reports() const { return delivered_; }
    bool left_out() const { return left_out_; }

    void deliver(qen::report& item, const char* at);
    // The bytes one more report may print before the bound is passed.
    std::size_t room() const { return left_out_ ? 0 : bound_ - printed_; }
    // Stops delivering: the note that further reports are left out goes to
    // the sink in place of the report that did not fit (once).
    void leave_out();

private:
    text_position position_of(const char* at);

    report_sink& sink_;
    std::string_view text_;
    std::size_t bound_;
    std::size_t printed_ = 0;
    std::size_t delivered_ = 0;
    bool left_out_ = false;
    const char* place_ = nullptr;
    text_position last_;  // positions are found from the last one when they come in order
    report_route* outer_;
};

// The report of a place: its line, then the message (already formatted,
// each line ending in a line end), pointing at `at` in the route's text.
void report(const report_site& site, std::string message = {}, const char* at = nullptr);
// The same with the message printed before the place line.
void report_after(std::string message, const report_site& site, const char* at = nullptr);
// The place in the route's text that later reports without a position of
// their own point at (the scanner sets it at each entry it reads).
void set_report_place(const char* at);
// Whether the innermost route has stopped delivering reports: a report that
// would copy much of the text can be left unmade.
bool reports_left_out();
// A report of no place, such as the parse failure report.
void report_text(std::string message, const char* at = nullptr);

// The bytes the innermost route lets the message of one more report print,
// the place line of `site` (when given) already counted; unbounded with no
// route open. A report that copies the text or prints a tree writes its
// message through a printer limited to this room, so that one that would not
// fit ends at the bound instead of being made whole first.
std::size_t report_room(const report_site* site = nullptr);
// The report being made did not fit its room: the innermost route delivers
// the note that further reports are left out in its place.
void leave_reports_out();

// printf into a string, whole (no cut).
std::string format(const char* format, ...) QEN_PRINTF_LIKE(1, 2);

}  // namespace qen::detail
