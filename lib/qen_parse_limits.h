// What both matching engines share: how work is counted, the budgets of a
// parse, the reports of a budget spent, the white-space table of the options
// and the items of the expected list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qen/book.h"

namespace qen {

// Work is counted in steps: one an element or sub-definition attempt, and
// one more for each run of this many bytes that white space, a string
// comparison or a report goes over, so that every byte the matcher touches
// counts. About as long as one attempt takes (release build, measured:
// about 1.5 ns a byte, 70-100 ns an attempt).
inline constexpr std::size_t bytes_per_work_step = 64;

// The budgets of a parse of a text of that length under the options (see
// work_per_text_byte and nodes_per_text_byte).
std::uint64_t work_budget_for(const parse_options& options, std::size_t text_length);
std::int64_t node_budget_for(const parse_options& options, std::size_t text_length);

// The reports of a budget spent, pointing at `at`.
void report_work_refused(std::uint64_t budget, const char* at);
void report_node_refused(std::int64_t budget, const char* at);

// The white-space table of the options: the set's bytes, never the zero byte.
void fill_space_table(const parse_options& options, bool (&table)[256]);

// Something that could have matched where a parse got furthest.
struct expectation {
    const element* item = nullptr;     // a literal, class or named character
    const definition* rule = nullptr;  // a definition tried there
    bool operator==(const expectation& other) const { return item == other.item && rule == other.rule; }
};

// The expected list stays short: past this many different items the
// message would be no help, and the list is scanned for duplicates.
inline constexpr std::size_t max_expectations = 32;

// The expected list as it stood when a sub definition was entered.
struct expectation_mark {
    const char* furthest;
    std::size_t count;
};

}  // namespace qen
