// Report lines: "[report in SOURCE] LINE OPERATION\n" on standard output.
// Every place the library reports from is listed here once, with the fixed
// line number that its lines carry, so the numbers never drift with the code.
#pragma once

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

// Encodings.
inline constexpr report_site unit_beyond_bmp{"qen_unicode", 87, "to_u16string"};

// Book and parse driver.
inline constexpr report_site make_loop{"qen_book", 62, "make"};
inline constexpr report_site parse_loop{"qen_book", 159, "parse"};

// Matcher.
inline constexpr report_site null_element{"qen_book_compare", 125, "compare1"};
inline constexpr report_site definition_not_found{"qen_book_compare", 185, "compare1"};
inline constexpr report_site unknown_element_kind{"qen_book_compare", 192, "compare1"};
inline constexpr report_site left_recursion{"qen_book_compare", 214, "match_subdefinition"};
inline constexpr report_site nesting_too_deep{"qen_book_compare", 221, "match_subdefinition"};
inline constexpr report_site work_budget_spent{"qen_book_compare", 228, "match_subdefinition"};

// Book from syntax tree.
inline constexpr report_site separator_without_character{"qen_book_read", 190, "read_entry"};
inline constexpr report_site string_element_empty{"qen_book_read", 246, "read_string_element"};

// Prints the report line of the site to standard output.
void report(const report_site& site);

}  // namespace qen::detail
