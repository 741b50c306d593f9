// The reports the library makes, one function per kind. Each fills the
// report's typed fields and formats its message from the kind's fixed form;
// the table in qen_report_kinds.cpp is the one place that knows each kind's
// source, line, operation and message form.
//
// A new kind takes: its value in qen::report_kind (public report.h), its row
// in the table, its sentence in describe (qen_report_describe.cpp) and a
// function here; the compiler points at the table and describe when one is
// missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qen/report.h"

namespace qen::detail {

// Where a kind's reports come from and how their message is formed.
struct report_form {
    report_kind kind;
    const char* source;     // null for a report of no place
    int line;               // the fixed line number printed with the place
    const char* operation;  // null for a report of no place
    bool message_first;     // the message is printed before the place line
    const char* message;    // printf form of the message (null: written by the caller)
};

const report_form& form_of(report_kind kind);

// A report of `kind` with its place and nothing else filled in.
qen::report report_of(report_kind kind);

// Reading a definition text. `at` points into the text being read; without
// it, a report points at the entry the scanner reads.
void report_definition_without_name(const char* at);
void report_text_too_long(bool is_string, std::size_t limit);
void report_separator_unusable(int byte);
void report_separator_mixed(int first, int found);
void report_character_unclosed(const char* at);  // copies the rest of the text
void report_string_unterminated(const char* at);
void report_entry_without_element(const char* at);
void report_text_ended_in_entry(const char* at);
void report_reading_stuck(const char* at);  // copies the rest of the text
void report_element_damaged(int kind);
// A fault of a version 2 text at `at`: an escape or set (`character`), or
// its syntax; `what` says what is wrong, without a line end.
void report_version2_fault(bool character, const std::string& what, const char* at);

// Rebuilding a book from a syntax tree.
void report_separator_without_character();
void report_string_element_empty();

// Converting UTF-8 to UTF-16.
void report_unit_beyond_bmp();

// Matching; `at` points into the text being parsed.
void report_null_element(const char* at);
void report_unknown_element_kind(const char* at);
void report_name_not_found(const std::string& name, const char* at);  // copies the rest of the text
void report_left_recursion(const std::string& name, const char* at);
void report_nesting_too_deep(const std::string& name, int limit, const char* at);
void report_work_budget_spent(std::uint64_t budget, const char* at);
void report_node_budget_spent(std::int64_t budget, const char* at);

// The parse of a whole text. The mismatch and loop messages print the failed
// attempt and the rest of the text; the parse writes them within
// report_room(kind).
void report_mismatch(std::string message, std::size_t pieces, const char* at);
void report_parse_loop(std::string message, const char* at);
void report_text_too_large(std::size_t limit);
void report_out_of_memory();
void report_not_single(const std::string& failure, bool second_piece, const char* at);

// The note that replaces the first report beyond the bound of `bound` bytes.
qen::report left_out_note(std::size_t bound);

// The bytes the innermost route lets the message of one more report of
// `kind` print, its place line already counted; unbounded with no route open.
std::size_t report_room(report_kind kind);

}  // namespace qen::detail
