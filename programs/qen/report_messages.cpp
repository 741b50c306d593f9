// Translation of report sites into messages. The sites are fixed (source and
// line number) and documented for users, so they identify each kind of report;
// the message text of a report only supplies its details (a name, a limit).
#include "report_messages.h"

#include <cstring>
#include <map>
#include <string>

namespace qen_command {

namespace {

// A place the library reports from: its source and fixed line number, as the
// definition format guide lists them.
struct site {
    const char* source;
    int line;
};

constexpr site null_element{"qen_book_compare", 125};
constexpr site name_not_found{"qen_book_compare", 185};
constexpr site left_recursion{"qen_book_compare", 214};
constexpr site nesting_too_deep{"qen_book_compare", 221};
constexpr site work_budget_spent{"qen_book_compare", 228};
constexpr site node_budget_spent{"qen_book_compare", 235};
constexpr const char* parse_driver = "qen_book";  // every report of the parse driver repeats its failure

bool is_site(const qen::report& item, const site& place) {
    return item.has_site() && item.line == place.line && std::strcmp(item.source, place.source) == 0;
}

std::string first_line(const std::string& message) {
    return message.substr(0, message.find('\n'));
}

// The name in "definition [NAME] ...", the way the matcher's reports begin.
std::string reported_name(const qen::report& item) {
    const std::size_t open = item.message.find('[');
    const std::size_t close = item.message.find("] ", open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return item.message.substr(open + 1, close - open - 1);
}

// Reports that repeat the parse's own failure: the work and node budgets and
// the parse driver's reports (loop, too long a text, out of memory, a second
// piece); the mismatch report has no site.
bool repeats_the_failure(const qen::report& item) {
    if (!item.has_site()) return item.message.rfind("further reports", 0) != 0;
    return is_site(item, work_budget_spent) || is_site(item, node_budget_spent) ||
           std::strcmp(item.source, parse_driver) == 0;
}

// The warning or note for one report of a parse.
diagnostic parse_report_message(const qen::report& item) {
    diagnostic out;
    out.level = severity::warning;
    out.offset = item.where.known() ? item.where.offset : diagnostic::no_place;
    if (is_site(item, name_not_found)) {
        out.message = "'" + reported_name(item) +
                      "' names no character class, named character or sub definition, so it never matches";
    } else if (is_site(item, left_recursion)) {
        out.message = "left recursion: '" + reported_name(item) +
                      "' is entered again before it consumed any text; that attempt fails";
    } else if (is_site(item, nesting_too_deep)) {
        const std::string line = first_line(item.message);
        const std::size_t after_name = line.find("] ");
        const std::string limit = after_name == std::string::npos ? line : line.substr(after_name + 2);
        out.message = "'" + reported_name(item) + "' " + limit.substr(0, limit.find_last_not_of('.') + 1) +
                      "; that attempt fails (see --max-depth)";
    } else if (is_site(item, null_element)) {
        out.message = "an element left empty by a fault in the grammar is tried here; it never matches";
    } else if (!item.has_site()) {
        out.level = severity::note;
        out.message = first_line(item.message);
    } else {
        out.message = first_line(qen::printed_form(item));
    }
    return out;
}

}  // namespace

std::vector<diagnostic> parse_warnings(const std::vector<qen::report>& reports) {
    std::vector<diagnostic> warnings;
    std::vector<std::size_t> repeats;
    std::map<std::string, std::size_t> index_of_message;
    for (const qen::report& item : reports) {
        if (repeats_the_failure(item)) continue;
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
