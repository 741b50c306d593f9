// The matcher's reports as the command shows them: the kind of each report
// says whether it repeats the parse's failure and how serious it is; the
// library's sentence for it is the message.
#include "report_messages.h"

#include <map>
#include <string>

namespace qen_command {

namespace {

// Reports that repeat the parse's own failure, which the caller reports as
// an error: the budgets, the mismatch and the parse driver's reports.
bool repeats_the_failure(qen::report_kind kind) {
    switch (kind) {
        case qen::report_kind::work_budget_spent:
        case qen::report_kind::node_budget_spent:
        case qen::report_kind::mismatch:
        case qen::report_kind::parse_loop:
        case qen::report_kind::text_too_large:
        case qen::report_kind::out_of_memory:
        case qen::report_kind::not_single:
            return true;
        default:
            return false;
    }
}

// The warning or note for one report of a parse.
diagnostic parse_report_message(const qen::report& item) {
    diagnostic out;
    out.level = item.kind == qen::report_kind::reports_left_out ? severity::note : severity::warning;
    out.offset = item.where.known() ? item.where.offset : diagnostic::no_place;
    out.message = qen::describe(item);
    if (item.kind == qen::report_kind::nesting_too_deep) out.message += " (see --max-depth)";
    return out;
}

}  // namespace

std::vector<diagnostic> parse_warnings(const std::vector<qen::report>& reports) {
    std::vector<diagnostic> warnings;
    std::vector<std::size_t> repeats;
    std::map<std::string, std::size_t> index_of_message;
    for (const qen::report& item : reports) {
        if (repeats_the_failure(item.kind)) continue;
        diagnostic warning = parse_report_message(item);
        const auto [known, is_new] = index_of_message.try_emplace(warning.message, warnings.size());
        if (!is_new) {
            ++repeats[known->second];
            continue;
        }
        warnings.push_back(std::move(warning));
        repeats.push_back(0);
    }
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        if (repeats[i] > 0) warnings[i].message += " (reported " + std::to_string(repeats[i] + 1) + " times)";
    }
    return warnings;
}

}  // namespace qen_command
