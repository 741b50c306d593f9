// The reading reports as diagnostics: the kind of each report tells whether
// it is a fault or the note that further reports were left out, and its
// sentence is the report's own English form.
#include "qen_grammar_faults.h"

#include <string>
#include <utility>

namespace qen::detail {

std::vector<diagnostic> grammar_faults(const std::vector<report>& reports) {
    std::vector<diagnostic> faults;
    for (const report& item : reports) {
        diagnostic fault;
        fault.level = item.kind == report_kind::reports_left_out ? severity::note : severity::error;
        fault.offset = item.where.known() ? item.where.offset : diagnostic::no_place;
        fault.message = describe(item);
        faults.push_back(std::move(fault));
    }
    return faults;
}

}  // namespace qen::detail
