// The budgets that end a parse which would take too long or hold too much,
// and the white-space table, as both engines use them.
#include "qen_parse_limits.h"

#include <algorithm>

#include "qen_report.h"
#include "qen_report_kinds.h"

namespace qen {

namespace {

std::uint64_t budget_for(std::uint64_t per_byte, std::uint64_t floor, std::size_t text_length) {
    const std::uint64_t length = text_length;
    if (per_byte != 0 && length > UINT64_MAX / per_byte) return UINT64_MAX;
    return std::max(floor, per_byte * length);
}

}  // namespace

std::uint64_t work_budget_for(const parse_options& options, std::size_t text_length) {
    return budget_for(options.work_per_byte, min_work_budget, text_length);
}

std::int64_t node_budget_for(const parse_options& options, std::size_t text_length) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(budget_for(options.nodes_per_byte, min_node_budget, text_length), INT64_MAX));
}

void report_work_refused(std::uint64_t budget, const char* at) {
    detail::report_work_budget_spent(budget, at);
}

void report_node_refused(std::int64_t budget, const char* at) {
    detail::report_node_budget_spent(budget, at);
}

void fill_space_table(const parse_options& options, bool (&table)[256]) {
    for (int byte = 0; byte < 256; ++byte) table[byte] = byte != 0 && options.white_space.has(byte);
}

}  // namespace qen
